/*
 * Turns definition lines of the form name:letter into table fields. TFieldList keeps the lines
 * with blanks removed, and on Add it parses each line into a field appended after the existing
 * ones; Insert, Put and Exchange change only the stored text. Each new field's offset is the sum
 * of the earlier fields' sizes, plus one flag byte for indexed tables, so lines must be added in
 * record order.
 */
#include "kord/definition.h"

#include <string>
#include <utility>

#include "kord/errors.h"
#include "kord/field.h"
#include "kord/table.h"
#include "platform/ascii.h"
#include "platform/regional.h"
#include "platform/win1250.h"

namespace kord {
namespace {

using platform::Utf8ToWin1250;

// Text between position `from` (exclusive) and the first ';' of `s`; empty
// when the ';' is missing or comes first, as the platform's copy gives.
std::string Between(std::string_view s, size_t from) {
  // Between("A,30;", 1) gives "30".
  const size_t semi = s.find(';');
  if (semi == std::string_view::npos || semi <= from) return {};
  return std::string(s.substr(from + 1, semi - from - 1));
}

uint16_t ToSize(std::string_view text, const std::string& name) {
  const int32_t v = platform::StrToInt(text);
  // Held in 16 bits: a larger or negative length cannot describe a record.
  if (v < 0 || v > 65535) throw EKordTableError(Utf8ToWin1250("Chybná definice položky:") + name);
  return static_cast<uint16_t>(v);
}

}  // namespace

// ---------------------------------------------------------------- TFieldList

int TFieldList::Add(std::string_view line) {
  std::string s;
  s.reserve(line.size());
  // All spaces are removed, including any inside the name.
  for (char c : line)
    if (c != ' ') s += c;
  const size_t colon = s.find(':');
  // A line without a colon, or one that ends at the colon, is not stored.
  if (colon == std::string::npos || colon + 1 == s.size()) return -1;
  lines_.push_back(s);
  const int index = Count() - 1;
  ParseFieldDefinition(s, *FOwner);
  return index;
}

void TFieldList::Clear() {
  lines_.clear();
  FOwner->Fields().Clear();
}

void TFieldList::Delete(int index) {
  CheckIndex(index);
  lines_.erase(lines_.begin() + index);
  FOwner->Fields().Delete(index);
}

void TFieldList::Insert(int index, std::string_view line) {
  if (index < 0 || index > Count()) ThrowListIndexError(index);
  lines_.insert(lines_.begin() + index, std::string(line));
}

void TFieldList::Put(int index, std::string_view line) {
  CheckIndex(index);
  lines_[index] = std::string(line);
}

void TFieldList::Exchange(int a, int b) {
  CheckIndex(a);
  CheckIndex(b);
  std::swap(lines_[a], lines_[b]);
}

const std::string& TFieldList::Strings(int index) const {
  CheckIndex(index);
  return lines_[index];
}

void TFieldList::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) ThrowListIndexError(index);
}

// ------------------------------------------------------ ParseFieldDefinition

void ParseFieldDefinition(std::string_view line, TKordTable& table) {
  // Empty lines and lines with no type letter after the colon are ignored. A line without any ';'
  // is an error, and this is checked before an unknown letter is silently skipped.
  if (line.empty()) return;
  const size_t c = line.find(':');
  if (c == std::string_view::npos || c + 1 >= line.size()) return;
  const std::string name(line.substr(0, c));
  const char letter = platform::AsciiUpper(line[c + 1]);
  std::string rest(line.substr(c + 1));
  if (line.find(';') == std::string_view::npos)
    throw EKordTableError(Utf8ToWin1250("Neukončená definice položky:") + name);
  if (std::string_view("ABDFNRT").find(letter) == std::string_view::npos) return;

  // The new field's offset: for an indexed table whose earlier fields take 30 and 5 bytes, it is 1
  // + 30 + 5 = 36.
  int64_t offset = table.Indexed() ? 1 : 0;
  for (int i = 0; i < table.Fields().Count(); ++i) offset += table.Fields().Fields(i)->DataSize();
  const std::string badDefinition = Utf8ToWin1250("Chybná definice položky:") + name;

  std::unique_ptr<TKordField> field;
  switch (letter) {
    case 'A': {
      auto a = std::make_unique<TKordFieldA>(&table, name, offset);
      // A '!' anywhere in the line marks the text as scrambled. It is removed from rest so that it
      // does not end up in the size text.
      a->SetScrambled(line.find('!') != std::string_view::npos);
      const size_t bang = rest.find('!');
      if (bang != std::string::npos) rest.erase(bang, 1);
      const size_t comma = rest.find(',');
      if (comma == std::string::npos) throw EKordTableError(badDefinition);
      // For "Jmeno:A,30;", rest is "A,30;" and the size is 30, which ToSize checks to lie within 0
      // to 65535.
      a->SetSize(ToSize(Between(rest, comma), name));
      field = std::move(a);
      break;
    }
    case 'N': {
      auto n = std::make_unique<TKordFieldN>(&table, name, offset);
      const size_t comma = rest.find(',');
      if (comma == std::string::npos) throw EKordTableError(badDefinition);
      n->SetDigits(ToSize(Between(rest, comma), name));
      field = std::move(n);
      break;
    }
    case 'F': {
      auto f = std::make_unique<TKordFieldF>(&table, name, offset);
      const size_t comma = rest.find(',');
      if (comma == std::string::npos)
        throw EKordTableError(Utf8ToWin1250("Chybná definice položky") + name);
      // For "Castka:F,8.2;", the tail is "8.2;". The integer digits end at the next ',' or '.',
      // and the decimals run to ';', giving 8 and 2; SetDigits then accepts 1 to 18 digits in all.
      const std::string tail = rest.substr(comma + 1);
      size_t sep = tail.find(',');
      if (sep == std::string::npos) sep = tail.find('.');
      if (sep == std::string::npos) throw EKordTableError(badDefinition);
      const int32_t intDigits = platform::StrToInt(tail.substr(0, sep));
      const int32_t decDigits = platform::StrToInt(Between(tail, sep));
      f->SetDigits(intDigits, decDigits);
      field = std::move(f);
      break;
    }
    // R, D and B fields carry no size in the line.
    case 'R':
      field = std::make_unique<TKordFieldR>(&table, name, offset);
      break;
    case 'D':
      field = std::make_unique<TKordFieldD>(&table, name, offset);
      break;
    case 'B':
      field = std::make_unique<TKordFieldB>(&table, name, offset);
      break;
    case 'T': {
      auto t = std::make_unique<TKordFieldT>(&table, name, offset);
      t->SetScrambled(line.find('!') != std::string_view::npos);
      field = std::move(t);
      break;
    }
  }
  table.Fields().Add(std::move(field));
}

}  // namespace kord
