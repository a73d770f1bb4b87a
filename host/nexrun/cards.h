#pragma once

#include <span>
#include <string>
#include <vector>

#include "host/file_host.h"
#include "host/nexrun/options.h"
#include "nexapi/nexapi.h"

namespace nexrun {

// The cards of a compiled map, with the files that a run will use for them. Every method may throw Error.
class Cards {
 public:
  Cards(filehost::FileHost& host, const std::string& map);

  // Gives the cards the files that the options name.
  void AssignFiles(const Options& options);
  // Refuses a run that would write over the map or over one of its inputs.
  void CheckNothingIsOverwritten(const Options& options) const;
  void Print() const;

  std::span<CardInfo> all() { return cards_; }
  std::span<const CardInfo> all() const { return cards_; }
  std::span<const CardInfo> inputs() const { return all().first(inputCount_); }
  std::span<const CardInfo> outputs() const { return all().subspan(inputCount_); }

  // Such as: input 1 "Orders" (orders.csv)
  std::string Describe(const CardInfo& card) const;

 private:
  // Such as: input 1
  std::string Position(const CardInfo& card) const;

  std::vector<CardInfo> cards_;
  size_t inputCount_ = 0;
};

}  // namespace nexrun
