// Every realistic map runs on its own data and gives the run code and the output bytes worked out for it
// without the engine; the payments map's trace and audit log are worked out whole from its data.
#include <algorithm>
#include <cstdio>
#include <regex>
#include <set>

#include <gmock/gmock.h>

#include "realistic/phone_book.h"
#include "realistic/realistic_maps.h"

namespace nexapi::test {
namespace {

const RealisticMap& Named(const std::string& name) {
  const std::vector<RealisticMap>& maps = RealisticMaps();
  const auto found =
      std::find_if(maps.begin(), maps.end(), [&](const RealisticMap& map) { return map.name == name; });
  if (found == maps.end()) throw std::invalid_argument("no realistic map " + name);
  return *found;
}

TEST(RealisticMaps, GiveTheirExpectedCodeAndOutput) {
  std::set<std::string> names;
  for (const RealisticMap& sample : RealisticMaps()) {
    EXPECT_TRUE(names.insert(sample.name).second) << sample.name << " names two maps";
    const RunResult result = RunRealistic(sample);
    EXPECT_EQ(result.code, sample.code) << sample.name << ": " << result.failText;
    EXPECT_EQ(result.outputs, sample.outputs) << sample.name;
  }
}

// printf into a string.
template <typename... Args>
std::string Format(const char* format, Args... args) {
  char line[512];
  std::snprintf(line, sizeof line, format, args...);
  return line;
}

// What a trace message shows of an object's data: at most 16 bytes, and "..." after them when there are
// more.
std::string Excerpt(const std::string& data) { return data.size() > 16 ? data.substr(0, 16) + "..." : data; }

// The lines of the trace, from the templates of its messages. Type numbers are those of the payments map,
// counted from 1 in the order its types are made; data-item places are page 0 and the slot that the next item
// will take, from 1.
class TraceOfPayments {
 public:
  // A message of validation, with the place in the data that it is about.
  void Validation(int level, size_t offset, const std::string& data, int component, int components,
                  int occurrence, const std::string& message) {
    text_ += Format("\n(Level %d: Offset %zu, len %zu, comp %d of %d, #%d, DI 0000%04X:)", level, offset,
                    data.size(), component, components, occurrence, slot_);
    text_ += message;
  }
  static std::string Found(size_t offset, const std::string& data, int type, const char* name) {
    return Format("\nData at offset %zu ('%s') was found to be of TYPE\n   X'%04X' (%s).\n", offset,
                  Excerpt(data).c_str(), type, name);
  }
  static std::string Invalid(size_t offset, const std::string& data, int type, const char* name) {
    return Format("\nData at offset %zu ('%s') is INVALID data of TYPE\n   X'%04X' (%s).\n", offset,
                  Excerpt(data).c_str(), type, name);
  }
  static std::string NotInList(size_t offset, const std::string& data, int type, const char* name) {
    return Format("\nData at offset %zu ('%s') not in RESTRICTION LIST of TYPE\n   X'%04X' (%s).\n", offset,
                  Excerpt(data).c_str(), type, name);
  }
  static std::string NotPresented(size_t offset, const std::string& data, int type, const char* name) {
    return Format("\nData at offset %zu ('%s') failed item presentation test for TYPE\n   X'%04X' (%s).\n",
                  offset, Excerpt(data).c_str(), type, name);
  }

  // A message of mapping, after the time (which the comparison masks) and the place in the output.
  void Mapping(int map, const std::string& message) {
    static const char* const kMaps[] = {"Payments", "ToLine"};
    text_ +=
        Format("\n(time)\n(Offset %zu: Map Number %d (%s), DI 0000%04X:)", offset_, map, kMaps[map], slot_);
    text_ += message;
  }
  static std::string Building(int type, const char* name) {
    return Format("\nBuilding TYPE X'%04X' (%s).\n", type, name);
  }
  static std::string Built(int type, const char* name) {
    return Format("\nTYPE X'%04X' (%s) has been built.\n", type, name);
  }
  static std::string BuiltItem(int type, const char* name, const std::string& bytes) {
    return Format("\nTYPE X'%04X' (%s) has been built. ('%s')\n", type, name, Excerpt(bytes).c_str());
  }
  static std::string None(int type, const char* name) {
    return Format("\nThe rule for TYPE X'%04X' (%s) evaluated to NONE.\n", type, name);
  }

  // An item of the output written where the output stands: it is announced and given its value, written,
  // recorded, and then reported with the bytes written since the last item (the syntax before it too).
  void Item(int map, int type, const char* name, const std::string& syntax, const std::string& value) {
    offset_ += syntax.size();
    Mapping(map, Building(type, name));
    Mapping(map, Built(type, name));
    offset_ += value.size();
    ++slot_;
    Mapping(map, BuiltItem(type, name, syntax + value));
  }
  // A group of the output is reported built before its terminator, and recorded when that is written.
  void GroupBuilt(int map, int type, const char* name, const std::string& terminator) {
    Mapping(map, Built(type, name));
    offset_ += terminator.size();
    ++slot_;
  }

  void Add(const std::string& text) { text_ += text; }
  void Record() { ++slot_; }
  void StartOutput() { offset_ = 0, slot_ = 1; }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
  size_t offset_ = 0;
  int slot_ = 1;
};

std::vector<std::string> Split(const std::string& text, const std::string& separator) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, from)) {
    parts.push_back(text.substr(from, at - from));
    from = at + separator.size();
  }
  parts.push_back(text.substr(from));
  return parts;
}

// The clock's time of the mapping messages is the only part of the trace that differs between two runs.
std::string WithoutTimes(const std::string& trace) {
  static const std::regex kTime(
      R"(\n[0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{1,3}  [A-Z][a-z]{2} [0-9]{1,2} [0-9]{4})");
  return std::regex_replace(trace, kTime, "\n(time)");
}

// Payments 3, 4 and 5 are invalid: XYZ is no currency of the list, 0.00 is below the least amount, and 2026
// has no 29 February. The three others become lines of the settlement.
TEST(RealisticMaps, PaymentsTraceBothValidationAndMappingWholly) {
  const RealisticMap& payments = Named("payments");
  ASSERT_EQ(payments.options.trace, NEX_TRACE_VALIDATION | NEX_TRACE_MAPPING);
  const RunResult result = RunRealistic(payments);
  ASSERT_EQ(result.code, NEX_INPUT_INVALID) << result.failText;

  struct Field {
    int type;
    const char* name;
  };
  static const Field kFields[] = {
      {1, "PaymentId"}, {2, "Booked"}, {3, "Valued"}, {4, "Currency"}, {5, "Amount"}};
  enum Fault { kNone, kNotInList, kNotPresented };
  // For each payment, the field that is at fault and how.
  const std::vector<std::pair<int, Fault>> faults = {{0, kNone},      {0, kNone},         {3, kNotInList},
                                                     {4, kNotInList}, {1, kNotPresented}, {0, kNone}};
  TraceOfPayments expected;
  const std::vector<std::string> records = Split(payments.inputs[0], "\r\n");
  ASSERT_EQ(records.size(), 7u);  // the last is empty, after the last terminator
  size_t start = 0;
  for (size_t record = 0; record < 6; ++record) {
    const std::vector<std::string> fields = Split(records[record], "|");
    ASSERT_EQ(fields.size(), 5u);
    size_t offset = start;
    for (int field = 0; field < 5; ++field) {
      const Field& f = kFields[field];
      const std::string& data = fields[field];
      const bool faulty = faults[record].second != kNone && faults[record].first == field;
      const auto validation = [&](const std::string& message) {
        expected.Validation(2, offset, data, field + 1, 5, 1, message);
      };
      if (faulty) {
        validation(faults[record].second == kNotInList
                       ? TraceOfPayments::NotInList(offset, data, f.type, f.name)
                       : TraceOfPayments::NotPresented(offset, data, f.type, f.name));
        validation(TraceOfPayments::Invalid(offset, data, f.type, f.name));
      } else {
        validation(TraceOfPayments::Found(offset, data, f.type, f.name));
      }
      expected.Record();
      offset += data.size() + 1;
    }
    const std::string& data = records[record];
    expected.Validation(1, start, data, 1, 1, static_cast<int>(record) + 1,
                        faults[record].second == kNone ? TraceOfPayments::Found(start, data, 6, "Payment")
                                                       : TraceOfPayments::Invalid(start, data, 6, "Payment"));
    expected.Record();
    start += data.size() + 2;
  }
  // The card's own level has no components of its own.
  expected.Validation(0, 0, payments.inputs[0], 1, 0, 1,
                      TraceOfPayments::Found(0, payments.inputs[0], 7, "Payments"));
  expected.Add("\n   INPUT 1 was valid, but it contained invalid objects.\n");
  expected.Add("\n   End of Validation messages for INPUT CARD 1.\n");

  // Each line is built by the functional map, map number 1, called by the map's rule for the lines; the call
  // after the last valid payment gives none. The lines are of fixed fields without separators.
  static const Field kLineFields[] = {{8, "LineId"},        {9, "LineDay"},      {10, "LineTime"},
                                      {11, "LineZone"},     {12, "LineWeekday"}, {13, "LineSettles"},
                                      {14, "LineCurrency"}, {15, "LineAmount"}};
  static const size_t kWidths[] = {8, 11, 9, 6, 10, 9, 3, 12};
  expected.StartOutput();
  expected.Mapping(0, TraceOfPayments::Building(22, "Settlement"));
  const std::vector<std::string> lines = Split(payments.outputs[0], "\n");
  ASSERT_EQ(lines.size(), 5u);  // three lines, the totals, and nothing after the last terminator
  for (int line = 0; line < 3; ++line) {
    expected.Mapping(0, TraceOfPayments::Building(16, "Line"));
    expected.Mapping(1, TraceOfPayments::Building(16, "Line"));
    size_t at = 0;
    for (int field = 0; field < 8; ++field) {
      expected.Item(1, kLineFields[field].type, kLineFields[field].name, "",
                    lines[line].substr(at, kWidths[field]));
      at += kWidths[field];
    }
    ASSERT_EQ(at, lines[line].size());
    expected.GroupBuilt(1, 16, "Line", "\n");
  }
  expected.Mapping(0, TraceOfPayments::Building(16, "Line"));
  expected.Mapping(0, TraceOfPayments::None(16, "Line"));
  // The totals are delimited: each field after the first is written behind a semicolon.
  expected.Mapping(0, TraceOfPayments::Building(21, "Totals"));
  static const Field kTotals[] = {{17, "Count"}, {18, "FirstBooked"}, {19, "NokTotal"}, {20, "LastBooked"}};
  const std::vector<std::string> totals = Split(lines[3], ";");
  ASSERT_EQ(totals.size(), 4u);
  for (int field = 0; field < 4; ++field) {
    expected.Item(0, kTotals[field].type, kTotals[field].name, field == 0 ? "" : ";", totals[field]);
  }
  expected.GroupBuilt(0, 21, "Totals", "\n");
  expected.Mapping(0, TraceOfPayments::Built(22, "Settlement"));
  expected.Add("\n   OUTPUT 1 was built successfully.\n");
  expected.Add("\n   End of Mapping messages for OUTPUT CARD 1.\n");
  expected.Add("\n\n   End of Execution messages.\n");

  EXPECT_EQ(WithoutTimes(result.trace), expected.text());
}

// An object line of the audit log puts its attributes in columns, counted from the line's leading newline.
std::string ObjectLine(int index, int level, size_t size, const std::string& status,
                       const std::string& name) {
  std::string line = Format("\n <object index=\"%d\"", index);
  line.resize(28, ' ');
  line += Format("level=\"%d\"", level);
  line.resize(40, ' ');
  line += Format("size=\"%zu\"", size);
  line.resize(57, ' ');
  line += "status=\"" + status + "\"";
  line.resize(69, ' ');
  return line + ">" + name + "</object>";
}

// The log lists every payment, the invalid ones with the status of a group that holds an invalid component.
// No payment asks for the details of what it holds, so no more is listed.
TEST(RealisticMaps, PaymentsAuditEveryPaymentWithItsStatus) {
  const RealisticMap& payments = Named("payments");
  ASSERT_TRUE(payments.options.audit);
  const RunResult result = RunRealistic(payments);
  ASSERT_EQ(result.code, NEX_INPUT_INVALID) << result.failText;

  const std::vector<std::string> records = Split(payments.inputs[0], "\r\n");
  const std::set<int> invalid = {3, 4, 5};
  std::string expected = "\n<DataLog>\n\n<input card=\"1\">";
  for (int record = 1; record <= 6; ++record) {
    expected += ObjectLine(record, 1, records[record - 1].size(), invalid.contains(record) ? "E07" : "V00",
                           "Payment");
  }
  expected += "\n</input>\n\n</DataLog>\n";
  EXPECT_EQ(result.audit, expected);
}

// A debugger that watches the phone book map hears every rule start and end and every function evaluated,
// and no break point, for none is set; in the map of the older release as in the current.
// The directory's rule starts for each of the ten names and once more to find the sorted names used up; the
// copy's rule once; the printer's rule for each of the ten entries, and after the last it finds no entry to
// start for: its end is told without a start.
TEST(RealisticMaps, PhoneBookTellsItsDebuggerOfEveryRuleAndFunction) {
  for (const char* name : {"phone_book", "phone_book_minor_3"}) {
    Heard() = {};
    const RealisticMap& book = Named(name);
    const RunResult result = RunRealistic(book);
    EXPECT_EQ(result.outputs, book.outputs) << name;
    const DebuggerHeard& heard = Heard();
    EXPECT_TRUE(heard.sound) << name;
    EXPECT_EQ(heard.rules, 11 + 1 + 10) << name;
    EXPECT_EQ(heard.endsAlone, 1) << name;
    EXPECT_GE(heard.functions, heard.rules) << name;
    EXPECT_EQ(heard.rulesOpen, 0) << name;
    EXPECT_EQ(heard.functionsOpen, 0) << name;
  }
}

}  // namespace
}  // namespace nexapi::test
