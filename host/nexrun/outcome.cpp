/*
 * Turns a load status or run code into an Error with a one-line message and the code as its exit
 * status. The table gives the words for a code and says where its subject is found: among the
 * host's failures, among its verdicts, or in the card that the monitor saw last. RunError follows
 * that choice and falls back on the last card when no noted failure fits the code. File names are
 * turned into card descriptions wherever a card uses the file.
 */
#include "host/nexrun/outcome.h"

#include <algorithm>

namespace nexrun {
namespace {

// Where to find the card or file that a code is about.
enum class Subject { Nothing, FailedFile, JudgedCard, LastCard };

struct Meaning {
  uint16_t code;
  Subject subject;
  const char* words;
};

// The subject decides which branch of RunError builds the message, so a new code needs the right
// one as well as its words. A code without an entry gets the general words of MeaningOf.
constexpr Meaning kMeanings[] = {
    {NEX_CANCELLED, Subject::LastCard, "the run was cancelled"},
    {NEX_OUT_OF_MEMORY, Subject::LastCard, "out of memory"},
    {NEX_MAP_NOT_OPENED, Subject::FailedFile, "cannot open the map"},
    {NEX_MAP_DAMAGED, Subject::FailedFile, "not a compiled map, or a damaged one"},
    {NEX_BAD_MAP_HANDLE, Subject::Nothing, "cannot make an instance of the map"},
    {NEX_BAD_OVERRIDE, Subject::Nothing,
     "the map's cards do not agree with its numbers of inputs and outputs"},
    {NEX_INPUT_TYPE_IN_ERROR, Subject::JudgedCard, "the data is not of the card's type"},
    {NEX_OUTPUT_FAILED, Subject::FailedFile, "cannot create or close the data"},
    {NEX_WORK_FILE_FULL, Subject::LastCard, "too many objects for this --page-size"},
    {NEX_TRACE_WRITE_FAILED, Subject::FailedFile, "cannot write the trace"},
    {NEX_INPUT_FAILED, Subject::FailedFile, "cannot read the data"},
    {NEX_WORK_FILE_NOT_CREATED, Subject::FailedFile, "cannot create a work file"},
    {NEX_OUTPUT_INVALID, Subject::JudgedCard, "invalid objects were built"},
    {NEX_MAP_VERSION, Subject::Nothing, "this version of compiled map is not supported"},
    {NEX_WRITE_FAILED, Subject::FailedFile, "cannot write"},
    {NEX_READ_BACK_FAILED, Subject::FailedFile, "cannot read back a page"},
    {NEX_RESOURCES_HELD, Subject::Nothing, "the engine left pages or buffers held"},
    {NEX_BAD_OPTIONS, Subject::Nothing, "the engine refused the options"},
    {NEX_CLOSE_FAILED, Subject::FailedFile, "cannot close the data"},
    {NEX_UNKNOWN_DATA_AT_END, Subject::JudgedCard, "valid data is followed by unknown data"},
    {NEX_PAGE_SIZE_UNUSABLE, Subject::Nothing, "this --page-size does not suit the map"},
    {NEX_WORK_FILE_NOT_REUSABLE, Subject::LastCard, "the work file of an earlier run cannot be used again"},
    {NEX_DATABASE_CLOSE_FAILED, Subject::FailedFile, "cannot close the database"},
    {NEX_AUDITED_OUTPUT_IN_ERROR, Subject::JudgedCard, "the audit found data that is not of the card's type"},
    {NEX_EXTERNAL_INVALID, Subject::JudgedCard, "an external parser or the audit found invalid data"},
    {NEX_INPUT_INVALID, Subject::JudgedCard, "the data contains invalid objects"},
    {NEX_AUDITED_OUTPUT_UNKNOWN_DATA, Subject::JudgedCard, "the audit found unknown data at the end"},
    {NEX_FAIL, Subject::LastCard, "a rule called FAIL"},
    {NEX_PAGE_BUDGET_EXCEEDED, Subject::Nothing, "the run needed more than its --pages"},
    {NEX_PAGE_CACHE_FULL, Subject::LastCard, "no further page can be held in memory"},
    {NEX_SCRATCH_FILE_FAILED, Subject::FailedFile, "cannot open the scratch file"},
    {NEX_FUNCTION_NOT_ALLOWED, Subject::LastCard, "a rule uses a function that the map forbids"},
};

Meaning MeaningOf(uint16_t code) {
  for (const Meaning& meaning : kMeanings) {
    if (meaning.code == code) return meaning;
  }
  return {code, Subject::Nothing, "the run failed"};
}

// "subject: words: detail", without the parts that are empty.
Error Sentence(uint16_t code, const std::string& subject, std::string detail) {
  // Line breaks and other control characters in the detail, which may be a rule's own text, would
  // break the single line. The byte is taken as unsigned because those of 128 and above, as in
  // UTF-8, could otherwise count as negative and be blanked too.
  std::replace_if(
      detail.begin(), detail.end(), [](unsigned char byte) { return byte < ' '; }, ' ');
  return {code, (subject.empty() ? "" : subject + ": ") + MeaningOf(code).words +
                    (detail.empty() ? "" : ": " + detail)};
}

// A card where the file is a card's.
std::string DescribeFile(const std::string& file, const Cards& cards) {
  for (const CardInfo& card : cards.all()) {
    // When several cards use the same file, the first one is named.
    if (file == card.szCommand) return cards.Describe(card);
  }
  return file;
}

std::string DescribeLastCard(CurrentCard last, const Cards& cards) {
  const std::span<const CardInfo> among = last.isInput ? cards.inputs() : cards.outputs();
  // Number 0 means that no card was begun. It and a number beyond the cards give an empty subject,
  // which Sentence leaves out.
  return last.number >= 1 && last.number <= among.size() ? cards.Describe(among[last.number - 1]) : "";
}

// Not every such code comes with a card's verdict. Then all the cards that it can be about are named.
std::string DescribeJudgedCard(uint16_t code, const Cards& cards, const filehost::FileHost& host) {
  for (const filehost::Verdict& verdict : host.verdicts()) {
    // The oldest verdict with this code wins; verdicts with other codes are passed over.
    if (verdict.code == code) return DescribeFile(verdict.file, cards);
  }
  const bool aboutInput =
      code == NEX_INPUT_TYPE_IN_ERROR || code == NEX_UNKNOWN_DATA_AT_END || code == NEX_INPUT_INVALID;
  std::string names;
  // An external parser or the audit may be meant, so that code can concern a card on either side.
  // With two inputs and no verdict, NEX_INPUT_INVALID names "input 1 ... or input 2 ...".
  for (const CardInfo& card : code == NEX_EXTERNAL_INVALID ? cards.all()
                              : aboutInput                 ? cards.inputs()
                                                           : cards.outputs()) {
    names += (names.empty() ? "" : " or ") + cards.Describe(card);
  }
  return names;
}

// The engine goes on without a trace file, and without a work file to use again.
bool CanExplain(const filehost::Failure& failure, uint16_t code, const Cards& cards) {
  // A description contains more than the file name, so a different text means that the file
  // belongs to a card. Such a failure is accepted for whatever code.
  if (DescribeFile(failure.file, cards) != failure.file) return true;
  if (failure.fileClass == NEX_FILE_TRACE) return code == NEX_TRACE_WRITE_FAILED;
  // A work file that does not exist is a reason only when the code says that one could not be
  // created. Any other error on a work file, such as a refused permission, is accepted.
  return failure.fileClass != NEX_FILE_WORK || failure.error != std::errc::no_such_file_or_directory ||
         code == NEX_WORK_FILE_NOT_CREATED;
}

}  // namespace

Error LoadError(uint16_t status, const std::string& map, const filehost::FileHost& host) {
  const std::vector<filehost::Failure>& failures = host.failures();
  // The oldest failure is taken as the cause. Without one, as when a file can be read but is not a
  // map, the message ends after the words.
  return Sentence(status, map, failures.empty() ? "" : failures.front().error.message());
}

Error RunError(const Outcome& outcome, const Cards& cards, const filehost::FileHost& host) {
  const uint16_t code = outcome.code;
  switch (MeaningOf(code).subject) {
    case Subject::Nothing:
      return Sentence(code, "", "");
    case Subject::JudgedCard:
      return Sentence(code, DescribeJudgedCard(code, cards, host), "");
    case Subject::FailedFile:
      for (const filehost::Failure& failure : host.failures()) {
        // Failures that did not stop the run are skipped, so that they don't take the blame. If
        // the trace could not be opened and an input then failed to read, NEX_INPUT_FAILED is
        // explained by the input.
        if (!CanExplain(failure, code, cards)) continue;
        return Sentence(code, DescribeFile(failure.file, cards), failure.error.message());
      }
      break;
    case Subject::LastCard:
      break;
  }
  // Reached for codes about the last card and for file codes that no failure explains. This is the
  // one place where the text of a FAIL enters the message.
  return Sentence(code, DescribeLastCard(outcome.lastCard, cards), outcome.failText);
}

}  // namespace nexrun
