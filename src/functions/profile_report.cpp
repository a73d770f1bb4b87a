// The profile report: a header, then up to four sections, each of which the host's options switch on. The
// records are first gathered back from the files that full chunks went to; labels and progress texts come
// from the host by key.
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <utility>

#include "base/scoped.h"
#include "functions/profile_block.h"
#include "runtime/instance.h"

namespace nexapi {
namespace {

constexpr char kEngineVersion[] = "1.0";
constexpr uint16_t kEveryRow = NEX_PROFILE_EVERY_ROW;
// The first opcode with a row in the function summary; it is subtracted from an opcode to index
// byOpcode_.
constexpr uint16_t kFirstCounted = static_cast<uint16_t>(Opcode::VALIDATE_CARD);
constexpr uint16_t kLastCounted = static_cast<uint16_t>(Opcode::NORMWS);
// Records handled between two questions to the host, so that a long report can still be cancelled.
constexpr uint32_t kRecordsAPiece = 10'000;
constexpr uint32_t kTypeBytesAPiece = 1'000'000;

// Formats twice: the first pass only measures, the second writes into a string of that length. The
// first pass uses up its argument list, hence the copy. A format error gives an empty string.
[[gnu::format(printf, 1, 2)]] std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(static_cast<size_t>(std::max(length, 0)), '\0');
  std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  return text;
}

// Gives the exact type that %llu expects, since uint64_t is a different type on some platforms.
unsigned long long Ms(uint64_t time) { return time; }

// A stretch of consecutive records with one map and one type.
struct TypeRun {
  uint32_t first = 0;
  // Inclusive, so a run of one record has first equal to last.
  uint32_t last = 0;
  uint64_t time = 0;
};

// One row of the type summary, for a pair of map and type. Here runs counts the stretches of
// consecutive records, not the records themselves.
struct TypeTotal {
  uint32_t mapName = 0;
  std::string type;
  uint32_t runs = 0;
  uint64_t time = 0;
};

// Builds the report in one pass over the profile. Gather fills records_ and types_, both indexed
// by record number like the times in the block. FunctionBreakdown then nets the times and fills
// byOpcode_, and TypeBreakdown sums those times into totals_, from which the summaries print. The
// block is changed on the way, as type names are moved out and elapsed times overwritten, so it
// serves one report only.
class ProfileReport {
 public:
  ProfileReport(ProfileBlock& profile, IS& is, const HOSTIO& host) : p_(profile), is_(is), host_(host) {}

  bool Write() {
    // Gathering comes before the file is created, so a failed or cancelled gathering leaves no
    // report behind.
    if (!Gather()) return false;
    const char* path = p_.options.lpszReportFile ? p_.options.lpszReportFile : "";
    report_ = host_.lpfnCreate(host_.lpArg, path, NEX_FILE_PROFILE, 0);
    if (report_ < 0) return false;
    // Starts false so that leaving the block by an exception also deletes the file.
    bool whole = false;
    {
      // A report that the host or a lack of memory cut short would pass for the whole one: it goes. One that
      // the host cancelled says so in its headings, and stays.
      const ScopeExit end([&] {
        // A failing close makes the report incomplete too. The guard runs at the end of the inner
        // block, so the return below already sees this result.
        whole &= host_.lpfnClose(host_.lpArg, std::exchange(report_, HostFile::kClosed), 0) >= 0;
        if (!whole) host_.lpfnDelete(host_.lpArg, path, NEX_FILE_PROFILE);
      });
      Header();
      // This order is fixed: each breakdown computes what later sections read, and so runs even
      // when its own rows are switched off.
      FunctionBreakdown();
      TypeBreakdown();
      TypeSummary();
      FunctionSummary();
      // The last flush also reports a write that failed earlier, during Put.
      whole = Flush();
    }
    return whole && !cancelled_;
  }

 private:
  // The host's text for a key; the key itself when the host has none.
  std::string Label(const char* key, uint32_t size) const {
    if (!host_.lpfnGetMessage) return key;
    std::string buffer(size, '\0');
    const char* text = host_.lpfnGetMessage(host_.lpArg, key, buffer.data(), size);
    if (!text) return key;
    // The host may answer with the buffer or with a pointer of its own. The length is capped at
    // size in case no 0 byte comes within it, and the text is copied before the buffer goes.
    return std::string(text, strnlen(text, size));
  }
  std::string Heading(const char* key) const { return Label(key, 100); }
  std::string Column(const char* key) const { return Label(key, 20); }

  // Tells the host how far the report is; false when it asks to stop.
  bool Progress(const char* key) {
    if (!is_.map().statusProc) return true;
    const std::string text = Heading(key);
    if (is_.map().statusProc(host_.lpArg, text.c_str(), &is_.Status) != 0) return true;
    // Stays set for the rest of the report, so Write returns false even though the file is kept.
    cancelled_ = true;
    return false;
  }

  // Brings the spilled records and their type names back, before those still in memory.
  bool Gather() {
    // Records numbered below chunkBase are in the files; the chunk in memory goes on from there.
    const uint32_t spilled = p_.chunkBase;
    records_.reserve(p_.records);
    types_.reserve(p_.records);
    if (spilled != 0) {
      if (!GatherRecords(spilled) || !GatherTypes(spilled)) return false;
    }
    // Appended after the spilled ones, so that an index in records_ is still the record number
    // used by startTimes and elapsed.
    records_.insert(records_.end(), p_.chunk.begin(), p_.chunk.end());
    for (std::string& type : p_.chunkTypes) types_.push_back(std::move(type));
    return true;
  }

  bool GatherRecords(uint32_t spilled) {
    const HostFile file = HostFile::Borrow(host_, p_.recordFile);
    if (!file.Seek(0)) return false;
    records_.resize(spilled);
    bool asking = true;
    for (uint32_t done = 0; done < spilled;) {
      if (asking && !Progress("GatheringProfileData")) asking = false;
      // With 50,000 spilled records the host is asked five times, once for each 10,000. After it
      // asks to stop, the remainder is read in one piece without asking again.
      const uint32_t piece = asking ? std::min(kRecordsAPiece, spilled - done) : spilled - done;
      // The bytes go straight into the structs, so the file has to hold ProfileRecord exactly as
      // it lies in memory.
      MutableBytes into(reinterpret_cast<uint8_t*>(&records_[done]), size_t{piece} * sizeof(ProfileRecord));
      if (!file.ReadAll(into)) return false;
      done += piece;
    }
    return !cancelled_;
  }

  bool GatherTypes(uint32_t spilled) {
    const HostFile file = HostFile::Borrow(host_, p_.typeFile);
    const std::optional<uint32_t> size = file.Size();
    if (!size || !file.Seek(0)) return false;
    // All the names are read before any is split off, so a name may lie across two pieces.
    std::string text(*size, '\0');
    for (uint32_t done = 0; done < *size;) {
      if (!Progress("GatheringProfileTypes")) return false;
      const uint32_t piece = std::min(kTypeBytesAPiece, *size - done);
      if (!file.ReadAll({reinterpret_cast<uint8_t*>(text.data() + done), piece})) return false;
      done += piece;
    }
    size_t at = 0;
    for (uint32_t record = 0; record < spilled; ++record) {
      if (record % kRecordsAPiece == 0 && !Progress("AnalyzingProfileTypes")) return false;
      const size_t end = text.find('\0', at);
      // Each spilled record needs its own 0 byte; a file with fewer of them fails the gathering.
      if (end == std::string::npos) return false;
      // An empty name is kept as an entry: the bytes A, 0, 0, B, 0 give A, an empty name and B.
      // Dropping it would shift the types of all later records.
      types_.push_back(text.substr(at, end - at));
      at = end + 1;
    }
    return true;
  }

  void Put(std::string text) {
    out_ += text;
    // Output is collected up to 1 MiB to keep host writes few. The result can be ignored here
    // because writeFailed_ remembers a failure.
    if (out_.size() >= (1u << 20)) Flush();
  }
  bool Flush() {
    const bool written = out_.empty() || HostFile::Borrow(host_, report_).Write(AsBytes(out_));
    writeFailed_ |= !written;
    // Cleared after a failed write too, so the buffer does not keep growing while the sections run
    // on.
    out_.clear();
    return !writeFailed_;
  }
  // The column labels of a fixed-column section are underlined, a little beyond.
  void Columns(const std::string& line) {
    Put(line);
    if (!csv()) Put(std::string(line.size() + 8, '-') + "\n");
  }
  bool csv() const { return p_.options.dwCSV != 0; }
  // The threshold itself is not shown: with 5, a time of 5 is left out and 6 is printed. A
  // threshold of 0 hides rows of no measured time, which only kEveryRow brings in.
  static bool Shows(uint16_t threshold, uint64_t time) { return threshold == kEveryRow || time > threshold; }
  const char* MapName(const ProfileRecord& record) const { return p_.mapNames.at(record.mapName).c_str(); }
  void RunLevelLine(uint16_t level) {
    Put(Format("============================= RUN MAP %s %d =============================\n",
               Heading("Level").c_str(), level));
  }

  void Header() {
    Put(Format("libnexapi %s %s\n", kEngineVersion, Heading("MapProfilerResults").c_str()));
    Put("Times are in milliseconds; the time spent keeping the profile is not counted.\n");
    const std::time_t now = std::time(nullptr);
    char date[64] = "";
    std::tm local{};
    // When the local time cannot be had, date stays empty and the line is printed blank.
    if (localtime_r(&now, &local)) std::strftime(date, sizeof date, "%a %b %e %H:%M:%S %Y", &local);
    Put(Format("%s\n\n", date));
    Put(Format("%s %s\n", Heading("ProfilingFor").c_str(), p_.mapFile.c_str()));
    Put(Format("%s: %u\n", Heading("TotalEntries").c_str(), p_.records));
    Put(Format("%s: %u\n\n", Heading("TotalMapSets").c_str(), p_.unloadedMaps + 1));
  }

  // Every record, with the time of the chunks written during it taken off.
  void FunctionBreakdown() {
    // Governs the printing of rows only; the loop below must run in any case for the net times and
    // the counts by opcode.
    const bool shown = p_.options.wFnBreakdown != 0;
    const std::string function = Column("Function"), depth = Column("Depth"),
                      iterations = Label("Iterations", 30), time = Column("Time"), map = Column("Map"),
                      type = Column("Type");
    if (shown) {
      Put(Format("%s\n", Heading("IndividualFnBreakdown").c_str()));
      Columns(csv() ? Format("%s,%s,%s,%s,%s,%s\n", function.c_str(), depth.c_str(), iterations.c_str(),
                             time.c_str(), map.c_str(), type.c_str())
                    : Format("%s          %s %s    %s      %s                   \t%s\n\n", function.c_str(),
                             depth.c_str(), iterations.c_str(), time.c_str(), map.c_str(), type.c_str()));
      Put(Format("%s\n", Heading("Validation").c_str()));
    }
    // A run level line is printed on a change only, so records at level 0 at the start get none.
    uint16_t level = 0;
    for (uint32_t index = 0; index < records_.size(); ++index) {
      ProfileRecord& record = records_[index];
      const uint64_t elapsed = Elapsed(index);
      // Written back because TypeBreakdown adds up the net times from here.
      p_.elapsed[index] = elapsed;
      // Relies on the opcode lying between kFirstCounted and kLastCounted, the range that the
      // table covers.
      Counted& counted = byOpcode_[record.opcode - kFirstCounted];
      counted.iterations += record.iterations;
      counted.time += elapsed;
      if (record.runLevel != level) RunLevelLine(level = record.runLevel);
      if (shown) {
        // Stands before the threshold test, so the heading appears even when the first mapping
        // record has no row.
        if (index == p_.firstMapping) Put(Format("\n%s\n", Heading("Mapping").c_str()));
        if (Shows(p_.options.wFnThreshold, elapsed)) {
          const char* name = InfoOf(static_cast<Opcode>(record.opcode)).name.data();
          // The name is printed by its length, as a string view need not end in a 0 byte.
          const int nameLength = static_cast<int>(InfoOf(static_cast<Opcode>(record.opcode)).name.size());
          Put(csv() ? Format("%.*s,%u,%u,%llu,%s,%s\n", nameLength, name, record.depth, record.iterations,
                             Ms(elapsed), MapName(record), types_[index].c_str())
                    : Format("%-15.*s\t%7u\t%7u\t%10llu\t%-20s\t%s\n", nameLength, name, record.depth,
                             record.iterations, Ms(elapsed), MapName(record), types_[index].c_str()));
        }
      }
      // Asked at record 0 and then at every 10,000th. Stopping here leaves later times not netted,
      // which is why TypeBreakdown returns early once cancelled.
      if (index % kRecordsAPiece == 0 && !Progress("LoggingFunctionData")) break;
    }
  }

  // Only a spill strictly inside the record's span is taken off. A record that starts at 100 and
  // lasts 50 ends at 150; a spill from 110 to 130 leaves 30.
  uint64_t Elapsed(uint32_t index) const {
    const uint64_t start = p_.startTimes[index];
    uint64_t elapsed = p_.elapsed[index];
    // Taken before any subtraction, so that every spill is compared with the full span.
    const uint64_t end = start + elapsed;
    for (const Spill& spill : p_.spills) {
      // The minimum keeps the unsigned time from wrapping below zero.
      if (spill.start > start && spill.end < end) elapsed -= std::min(elapsed, spill.end - spill.start);
    }
    return elapsed;
  }

  void TypeBreakdown() {
    const bool shown = p_.options.wTypeBreakdown != 0;
    if (shown) {
      const std::string time = Column("Time"), map = Column("Map"), type = Column("Type");
      Put(Format("\n\n%s\n", Heading("TypePerRuleBreakdown").c_str()));
      Columns(
          csv() ? Format("%s,%s,%s\n", time.c_str(), map.c_str(), type.c_str())
                : Format("      %s      %s                 \t%s\n", time.c_str(), map.c_str(), type.c_str()));
      Put(Format("%s\n", Heading("Validation").c_str()));
    }
    if (cancelled_) return;
    uint16_t level = 0;
    for (uint32_t first = 0; first < records_.size();) {
      // A run begins with one record, so the outer loop moves on by at least one each time.
      TypeRun run{.first = first, .last = first};
      while (run.last + 1 < records_.size() && records_[run.last + 1].mapName == records_[first].mapName &&
             types_[run.last + 1] == types_[first]) {
        ++run.last;
      }
      for (uint32_t index = run.first; index <= run.last; ++index) run.time += p_.elapsed[index];
      const ProfileRecord& record = records_[first];
      if (record.runLevel != level) RunLevelLine(level = record.runLevel);
      // True for the run that holds the first mapping record and for all later ones. With that
      // record at 12, the run 10 to 14 prints the heading below, while 15 to 18 only counts as
      // mapping.
      const bool reachesMapping = p_.firstMapping != ProfileBlock::kNone && run.last >= p_.firstMapping;
      if (shown) {
        if (reachesMapping && run.first <= p_.firstMapping) Put(Format("\n%s\n", Heading("Mapping").c_str()));
        if (Shows(p_.options.wTypeThreshold, run.time)) {
          Put(csv()
                  ? Format("%llu,%s,%s\n", Ms(run.time), MapName(record), types_[first].c_str())
                  : Format("%10llu      %-20s\t%s\n", Ms(run.time), MapName(record), types_[first].c_str()));
        }
      }
      // Done for runs under the threshold as well, so the summary holds their time.
      AddToTotals(run, reachesMapping);
      // Progress is told each time the runs pass another ten thousand records.
      const bool pastPiece = run.first / kRecordsAPiece != (run.last + 1) / kRecordsAPiece || run.first == 0;
      first = run.last + 1;
      // A run from 9,990 to 10,004 asks the host, one from 9,990 to 9,998 does not; the run at
      // record 0 always does.
      if (pastPiece && !Progress("LoggingTypeData")) return;
    }
  }

  // Adds the run to the total of its map and type, or opens a new one. Totals therefore stand in
  // order of first appearance, and a pair first met in validation keeps that place and takes in
  // its mapping time too.
  void AddToTotals(const TypeRun& run, bool reachesMapping) {
    const ProfileRecord& record = records_[run.first];
    for (TypeTotal& total : totals_) {
      if (total.mapName == record.mapName && total.type == types_[run.first]) {
        ++total.runs;
        total.time += run.time;
        return;
      }
    }
    // Taken before the push, when the size is the index that the new total will get.
    if (reachesMapping && firstMappingTotal_ == SIZE_MAX) firstMappingTotal_ = totals_.size();
    totals_.push_back({.mapName = record.mapName, .type = types_[run.first], .runs = 1, .time = run.time});
  }

  void TypeSummary() {
    if (p_.options.wTypeSummary == 0) return;
    const std::string iterations = Label("Iterations", 30), time = Column("Time"), map = Column("Map"),
                      type = Column("Type");
    Put(Format("\n\n%s\n", Heading("TypePerRuleSummary").c_str()));
    Columns(csv() ? Format("%s,%s,%s,%s\n", iterations.c_str(), time.c_str(), map.c_str(), type.c_str())
                  : Format("%s        %s  %s                 \t%s\n", iterations.c_str(), time.c_str(),
                           map.c_str(), type.c_str()));
    Put(Format("%s\n", Heading("Validation").c_str()));
    for (size_t index = 0; index < totals_.size(); ++index) {
      // Tested before the empty types are skipped, so the heading is not lost with them. SIZE_MAX
      // matches no index, and then no heading is printed.
      if (index == firstMappingTotal_) Put(Format("\n%s\n", Heading("Mapping").c_str()));
      const TypeTotal& total = totals_[index];
      if (total.type.empty()) continue;
      const char* mapName = p_.mapNames.at(total.mapName).c_str();
      Put(csv()
              ? Format("%u,%llu,%s,%s\n", total.runs, Ms(total.time), mapName, total.type.c_str())
              : Format("%10u  %10llu  %-20s\t%s\n", total.runs, Ms(total.time), mapName, total.type.c_str()));
    }
  }

  void FunctionSummary() {
    if (p_.options.wFnSummary == 0) return;
    const std::string function = Column("Function"), iterations = Label("Iterations", 30),
                      time = Column("Time");
    Put(Format("\n\n%s\n", Heading("FunctionSummary").c_str()));
    Columns(csv()
                ? Format("%s,%s,%s\n", function.c_str(), iterations.c_str(), time.c_str())
                : Format("%s        %s            %s\n", function.c_str(), iterations.c_str(), time.c_str()));
    // Rows follow the opcode numbers, not the order of first use, and opcodes without iterations
    // are left out.
    for (uint16_t opcode = kFirstCounted; opcode <= kLastCounted; ++opcode) {
      const Counted& counted = byOpcode_[opcode - kFirstCounted];
      if (counted.iterations == 0) continue;
      const std::string_view name = InfoOf(static_cast<Opcode>(opcode)).name;
      const int length = static_cast<int>(name.size());
      Put(csv() ? Format("%.*s,%llu,%llu\n", length, name.data(), Ms(counted.iterations), Ms(counted.time))
                : Format("%-15.*s\t%10llu\t%10llu\n", length, name.data(), Ms(counted.iterations),
                         Ms(counted.time)));
    }
  }

  // Sums in 64 bits, since the 32-bit counts of many records may exceed that width together.
  struct Counted {
    uint64_t iterations = 0;
    uint64_t time = 0;
  };

  ProfileBlock& p_;
  IS& is_;
  const HOSTIO& host_;
  int32_t report_ = HostFile::kClosed;
  std::vector<ProfileRecord> records_;
  std::vector<std::string> types_;
  std::vector<TypeTotal> totals_;
  size_t firstMappingTotal_ = SIZE_MAX;
  // One more than the difference, as both end opcodes have an entry; all start at zero.
  Counted byOpcode_[kLastCounted - kFirstCounted + 1];
  std::string out_;
  bool cancelled_ = false;
  bool writeFailed_ = false;
};

}  // namespace

bool WriteProfileReport(ProfileBlock& profile, IS& is, const HOSTIO& host) {
  return ProfileReport(profile, is, host).Write();
}

}  // namespace nexapi
