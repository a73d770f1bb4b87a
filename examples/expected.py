#!/usr/bin/env python3
"""Writes what the example's runs must produce, from the orders alone and without the engine: the text in
code page 037 through Python's codecs, the packed numbers nibble by nibble, the amounts with decimal and the
dates with datetime. usage: examples/expected.py (from the top of the repository)"""
import csv
import datetime
import decimal
import pathlib

HERE = pathlib.Path(__file__).resolve().parent


def packed(value, size, places, signed):
    """Packed decimal in `size` bytes: two digits a byte, the last half-byte the sign (C plus, D minus, F
    unsigned)."""
    digits = int(abs(value) * 10**places)
    text = str(digits).rjust(2 * size - 1, "0")
    assert len(text) == 2 * size - 1, value
    sign = "F" if not signed else ("D" if value < 0 else "C")
    return bytes.fromhex(text + sign)


def orders(name):
    """The orders of a file whose fields are all good."""
    good = []
    with open(HERE / name, newline="") as file:
        for id_, customer, ordered, quantity, price in csv.reader(file):
            try:
                day = datetime.date.fromisoformat(ordered)
            except ValueError:
                continue  # an invalid order is not mapped
            good.append((id_, customer, day, int(quantity), decimal.Decimal(price)))
    return good


def record(order):
    id_, customer, day, quantity, price = order
    return (
        id_.ljust(6).encode("cp037")
        + customer.ljust(20).encode("cp037")
        + day.strftime("%Y%m%d").encode("cp037")
        + packed(quantity, 3, 0, signed=False)
        + packed(price, 4, 2, signed=True)
    )


def line(order):
    id_, customer, day, quantity, price = order
    months = "Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec".split()
    spelled = f"{day.day:02d} {months[day.month - 1]} {day.year}"
    amount = (quantity * price).quantize(decimal.Decimal("0.01"))
    return (
        id_.ljust(8)
        + customer.ljust(22)
        + spelled
        + str(quantity).rjust(10)
        + f"{price:.2f}".rjust(10)
        + f"{amount:.2f}".rjust(12)
        + "\n"
    )


TITLE = "Order   Customer              Date          Quantity     Price      Amount\n"

good = orders("orders.csv")
(HERE / "expected" / "records.dat").write_bytes(b"".join(record(order) for order in good))
(HERE / "expected" / "report.txt").write_text(TITLE + "".join(line(order) for order in good))
(HERE / "expected" / "records-bad.dat").write_bytes(b"".join(record(order) for order in orders("orders-bad.csv")))
