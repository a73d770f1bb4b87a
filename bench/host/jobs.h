// The maps and the data of the jobs that run in this process, on the in-memory host.
#pragma once

#include <cstdint>
#include <string>

#include "mapbuilder/mapbuilder.h"

namespace nexapi::bench {

// Rows of `id,article,customer,quantity,price`, with what the order maps must write for them.
struct Orders {
  std::string input;
  std::string output;   // by the order map
  std::string indexed;  // by the busy one: each line with its row's index
  std::string summary;  // and its summary
};

// `rows` rows drawn from `seed`: the same arguments give the same rows.
Orders MakeOrders(uint64_t rows, uint32_t seed = 20261229);

// Validates and records all five fields of every row, which may hold a release character, and writes each as
// `customer|id|ARTICLE|amount`, the amount being quantity times price to two places.
mapbuilder::Map OrderMap();

// The order map with more to do: a rule on every row, its index and a running check against the line
// written before it, a total, the large orders taken out, and every row in the audit log.
mapbuilder::Map BusyOrderMap();

// Keys in one input and a sorted table of keys in another: the keys sorted, the keys without repeats, and
// each key's entry looked up in the table.
mapbuilder::Map SelectionMap();
// Its two inputs for `rows` keys, of which the table has every tenth, and what it must write.
struct Selection {
  std::string keys;
  std::string table;
  std::string sorted;
  std::string unique;
  std::string found;
};
Selection MakeSelection(uint64_t rows, uint32_t seed = 20261229);

}  // namespace nexapi::bench
