// A host's ExitProc for tests: it keeps what each call brought and answers as it is told. It sees only the
// public header.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "nexapi/nexapi.h"

namespace nexapi::test {

// What one call brought. A NULL pointer is nothing.
struct ExitSeen {
  uint16_t kind = 0;
  std::optional<std::string> text1;
  std::optional<std::string> text2;
  std::optional<std::string> buffer;  // the dwBufSize bytes at lpBuffer
  uint32_t bufSize = 0;
  bool nulAfterBuffer = false;  // of an engine's buffer with room: the byte after it
  // Of EXTERNAL_FUNC and JEXIT, whose lpCommand is the ExitArgs.
  std::array<std::optional<std::string>, 4> args;  // each up to its NUL
  std::array<uint32_t, 4> argLengths{};
};

// What the host gives back.
struct ExitAnswer {
  int32_t success = 1;
  std::optional<std::string> result;  // nothing for a result length of 0
  int32_t code = 0;
  std::string error;  // copied into szErrorText; a text of 364 bytes or more fills it without a NUL
  uint16_t resultType = 0;
  std::optional<std::string> dateFormat;
  std::optional<std::string> numberFormat;
  // With no result: lpResult is still set to a buffer of the host's own, which it frees itself.
  bool strayResult = false;
};

class ExitHost {
 public:
  // The callback for RunOptions::onExit. `answer` gives the reply to each call; by default success and the
  // result "ok".
  std::function<int32_t(uint16_t, const char*, const char*, ExitParms*)> Proc();

  std::function<ExitAnswer(const ExitSeen&)> answer;
  std::vector<ExitSeen> calls;

 private:
  int32_t Call(uint16_t kind, const char* text1, const char* text2, ExitParms* parms);

  // The formats that the engine reads after the call returns.
  std::string dateFormat_;
  std::string numberFormat_;
  std::vector<char> stray_ = std::vector<char>(8, 'x');
};

}  // namespace nexapi::test
