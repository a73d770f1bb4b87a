// The messages of the trace file.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace nexapi {

enum class Trace : uint8_t {
  EndOfRun = 0,
  ValidationHalted = 1,
  EndOfInput = 2,
  Asserted = 3,
  WrongSize = 4,
  DelimiterNotYetFound = 5,
  InitiatorNotYetFound = 6,
  TerminatorNotYetFound = 7,
  Found = 8,
  FoundInvalid = 9,
  DelimiterValue = 10,
  InitiatorValue = 11,
  TerminatorValue = 12,
  ComponentRuleFailed = 13,
  PartitioningFailed = 14,
  NoDelimiterAssigned = 15,
  DelimiterMismatch = 16,
  NotInRestrictionList = 17,
  DelimiterNotInList = 18,
  InitiatorNotInList = 19,
  TerminatorNotInList = 20,
  TooFewOccurrences = 21,
  RequiredComponentMissing = 22,
  MayOccurTooOften = 23,
  DelimiterMissing = 24,
  Unused25 = 25,
  Unused26 = 26,
  ReleaseCharacterNotFound = 27,
  PresentationFailed = 28,
  RestartAttempted = 29,
  RestartCompleted = 30,
  EndOfOutput = 31,
  Building = 32,
  Built = 33,
  RuleGaveNone = 34,
  BuiltInvalid = 35,
  InputNotAvailable = 36,
  TerminatorMismatch = 37,
  ReusingWorkFile = 38,
  InitiatorMismatch = 39,
  OptionalHasNoContent = 40,
  OptionalDoesNotExist = 41,
  InputTypeInError = 42,
  InputEmpty = 43,
  InputOneByteNoContent = 44,
  InputNoContent = 45,
  OutputBuilt = 46,
  OutputInvalid = 47,
  InputValid = 48,
  InputHasInvalidObjects = 49,
  OneUnknownByte = 50,
  InvalidAndOneUnknownByte = 51,
  UnknownBytes = 52,
  InvalidAndUnknownBytes = 53,
  InputDoesNotExist = 54,
  WrongSizeWarning = 55,
  NotInRestrictionListWarning = 56,
  PresentationWarning = 57,
  KnownToExist = 58,
  WorkPageLockedValidating = 59,
  DataPageLockedValidating = 60,
  WorkPageLockedMapping = 61,
  DataPageLockedMapping = 62,
  WorkPageLockedAuditing = 63,
  DataPageLockedAuditing = 64,
  TooFewWorkPagesValidating = 65,
  TooFewDataPagesValidating = 66,
  TooFewWorkPagesMapping = 67,
  TooFewDataPagesMapping = 68,
  TooFewWorkPagesAuditing = 69,
  TooFewDataPagesAuditing = 70,
  EndOfOutputValidation = 71,
  SizeTooSmall = 72,
  SizeTooLarge = 73,
  ExternalParserError = 74,
  TooShort = 75,
  TooLong = 76,
  TooShortWarning = 77,
  TooLongWarning = 78,
  BuiltWithData = 79,
  ExternalParserFailed = 80,
  ContainsNull = 81,
};

// What fills a placeholder of a message.
enum class TraceField : uint8_t {
  Value,         // the caller's number
  ValueName,     // the qualified name of the type whose number that is
  Type,          // the number of the type
  TypeArgument,  // the caller's type as it was passed: its number plus one, or 0 for none
  Name,          // its qualified name
  Offset,        // of the object under test
  Excerpt,       // its first bytes
  Component,     // the position of the component under test, from 1
  Occurrences,   // how many of it were found
  Occurrence,    // which one is under test
  Minimum,
  Maximum,
  BytesLeft,  // behind what the card's root accounts for
  Literal,    // the caller's compiled literal, spelled out
  Text,       // the caller's text
};

struct TraceMessage {
  Trace number;
  std::string_view format;  // with the placeholders %d, %ld, %04X and %s
  std::array<TraceField, 5> fields;
};

const TraceMessage& MessageOf(Trace number);

}  // namespace nexapi
