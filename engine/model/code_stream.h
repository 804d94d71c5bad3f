// The binary property stream a code module keeps its handlers in
// (ProgramStream): records, each a 1 byte, a class name (TraEventHandler)
// and pairs of property name and typed value closed by a 0 byte; a 0 byte
// in place of the next record ends the stream. Texts come out as UTF-8.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

struct StreamValue {
  enum class Kind { kNull, kInteger, kReal, kBoolean, kText, kIdent, kList, kBinary, kSet };
  Kind kind = Kind::kNull;
  int64_t integer = 0;                // kInteger, kBoolean
  double real = 0;                    // kReal
  std::string text;                   // kText, kIdent (UTF-8), kBinary (bytes)
  std::vector<StreamValue> items;     // kList; kSet: identifiers
};

struct StreamRecord {
  std::string className;
  std::vector<std::pair<std::string, StreamValue>> properties;

  const StreamValue* Find(std::string_view name) const;  // ASCII case-insensitive
};

// A stream that does not read: the byte offset and what was expected there.
class CodeStreamError : public std::runtime_error {
 public:
  CodeStreamError(size_t offset, const std::string& message)
      : std::runtime_error("byte " + std::to_string(offset) + ": " + message) {}
};

// Reads the records; an empty stream or a lone 0 holds none. 8-bit texts
// are read in `codePage` (see code_pages.h). Throws CodeStreamError.
std::vector<StreamRecord> ReadCodeStream(std::string_view bytes, int codePage);

}  // namespace engine
