// A payroll run exported from a personnel system: the payee as the clerk typed it, an account number of
// eleven digits whose last is a check digit by weights of modulus 11, and the amount, negative for money to
// be paid back. A line whose account fails its check is set aside. The others become a bank file with the
// payees' names tidied, the account grouped as the bank prints it, the amount without its sign and marked as
// a debit or a credit, and a count and sum at the end.
#include "mapbuilder/mapbuilder.h"
#include "realistic/samples.h"

namespace nexapi::test {

using namespace mapbuilder;

namespace {

// The check digit that the first ten digits of the account call for; 10 is no digit, and no account has it.
Expr CheckDigitOf(const Expr& account) {
  const int weights[] = {5, 4, 3, 2, 7, 6, 5, 4, 3, 2};
  Expr sum = Int(0);
  for (int i = 0; i < 10; ++i) sum = sum + TextToNumber(Mid(account, Int(i + 1), Int(1))) * Int(weights[i]);
  return Mod(Int(11) - Mod(sum, Int(11)), Int(11));
}

}  // namespace

RealisticMap Payroll() {
  Map map("Payroll");
  const Type payee = map.TextItem("Payee").Size(1, 40);
  const Type account = map.TextItem("Account").Size(11).AllowedCharacters("0123456789", "0123456789");
  const Type amount = map.NumberItem("Amount").Places(0, 2);
  const Type payment =
      map.Delimited(
             "Payment", ";",
             {payee,
              One(account).Where(Eq(TextToNumber(Right(Ref(account), Int(1))), CheckDigitOf(Ref(account)))),
              amount})
          .Terminator("\n");
  const Type run = map.Sequence("PayrollRun", {OneOrMore(payment).Restart()});

  const std::vector<number::Element> money = {number::Point(".", number::Need::Required)};
  const Type linePayee = map.TextItem("LinePayee").PadRight(20);
  const Type lineAccount = map.TextItem("LineAccount").PadRight(14);
  const Type lineAmount = map.NumberItem("LineAmount").Format(money).Places(2, 2).PadLeft(10);
  const Type lineSide = map.TextItem("LineSide").Size(2);
  const Type line = map.Fixed("BankLine", {linePayee, lineAccount, lineAmount, lineSide}).Terminator("\n");
  const Type count = map.NumberItem("Payments");
  const Type net = map.NumberItem("Net")
                       .Format({number::Minus(), number::Point(".", number::Need::Required)})
                       .Places(2, 2);
  const Type end = map.Delimited("End", " ", {count, net}).Initiator("END ").Terminator("\n");
  const Type bankFile = map.Sequence("BankFile", {OneOrMore(line), end});

  const Card in = map.Input("PayrollRun", run).File("payroll.txt");
  const FunctionalMap toLine = map.Function("ToBankLine");
  const Card p = toLine.Input("Payment", payment);
  const Expr tidy =
      Call(Op::PROPERCASE,
           Call(Op::SQUEEZE, Call(Op::TRIMRIGHT, Call(Op::TRIMLEFT, p[payee], None()), None()), Text(" ")));
  const Expr grouped = Left(p[account], Int(4)) + Text(".") + Mid(p[account], Int(5), Int(2)) + Text(".") +
                       Right(p[account], Int(5));
  toLine.Output("BankLine", line,
                {{linePayee, tidy},
                 {lineAccount, grouped},
                 {lineAmount, Abs(p[amount])},
                 {lineSide, If(Lt(p[amount], Int(0)), Text("CR"), Text("DB"))}});
  map.Output(
         "BankFile", bankFile,
         {{line, toLine(in[payment])}, {end, {{count, Count(in[payment])}, {net, Sum(in[payment][amount])}}}})
      .File("bank.txt");

  return {
      .name = "payroll",
      .compiled = map.Bytes(),
      .inputs = {"  ola   NORDMANN ;86011117947;12500.00\n"
                 "kari o. hansen;15034428716;9800.50\n"
                 "PER-ARNE  LIE;97100543218;-150.00\n"
                 "Bad Check;30001234568;100.00\n"
                 "anne-lise berg;12345678903;4321.10\n"
                 "No Digit;60540211330;1.00\n"},
      // 3000123456 calls for the check digit 7, and 6054021133 for 10.
      .outputs = {"Ola Nordmann        8601.11.17947   12500.00DB\n"
                  "Kari O. Hansen      1503.44.28716    9800.50DB\n"
                  "Per-arne Lie        9710.05.43218     150.00CR\n"
                  "Anne-lise Berg      1234.56.78903    4321.10DB\n"
                  "END 4 26471.60\n"},
      .code = NEX_INPUT_INVALID,
  };
}

}  // namespace nexapi::test
