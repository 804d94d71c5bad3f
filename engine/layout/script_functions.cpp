/*
 * Implements the functions handlers call by name. Each entry of a fixed table gives a name, its
 * allowed argument counts and a call. The call converts its arguments under the job's TextRules
 * and returns a Value, or throws ScriptError at the caller's line. Text functions count positions
 * in UTF-8 characters rather than bytes, and change case only for ASCII, Latin-1 and Latin
 * Extended-A letters. QuotedStr and StringOfChar check their result size against kMaxTextBytes.
 * FindFunction builds a lower-case name index over the table on first use, and the interpreter
 * checks argument counts before it calls an entry.
 */
#include "engine/layout/script_functions.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/model/object_lexer.h"
#include "platform/ascii.h"
#include "platform/regional.h"
#include "platform/utf8.h"

namespace engine::script {
namespace {

using Args = std::vector<Value>;

// Byte offset of the character at `index` (0-based) in UTF-8 text, or its size.
size_t ByteOfChar(std::string_view s, int64_t index) {
  // A zero or negative index maps to the first byte, so callers may pass a position already
  // reduced by one without checking it.
  return index <= 0 ? 0 : platform::ByteOfCharacter(s, static_cast<size_t>(index));
}

// Counts characters, not bytes: 'hé' counts 2 though it takes 3 bytes.
int64_t CharCount(std::string_view s) {
  return static_cast<int64_t>(platform::CountCharacters(s));
}

// Letters of Latin-1 and Latin Extended-A (the Czech ones among them) change case.
uint32_t ChangeCase(uint32_t cp, bool upper) {
  // ASCII letters differ by 32 between their cases.
  if (cp < 0x80) {
    if (upper && cp >= 'a' && cp <= 'z') return cp - 32;
    if (!upper && cp >= 'A' && cp <= 'Z') return cp + 32;
    return cp;
  }
  // Latin-1 capitals run from 0xC0 to 0xDE, and their small letters sit 0x20 higher. × (0xD7), ÷
  // (0xF7) and ß (0xDF) have no partner and stay as they are.
  if (cp >= 0xC0 && cp <= 0xFE && cp != 0xD7 && cp != 0xF7 && cp != 0xDF) {
    if (upper && cp >= 0xE0) return cp - 0x20;
    if (!upper && cp < 0xE0) return cp + 0x20;
    return cp;
  }
  // The capital of ÿ lies outside Latin-1, at 0x178, so this pair is matched by hand.
  if (cp == 0xFF && upper) return 0x178;
  if (cp == 0x178 && !upper) return 0xFF;
  // Pairs with the capital on the even code, then on the odd one.
  const bool evenCapital = (cp >= 0x100 && cp <= 0x137) || (cp >= 0x14A && cp <= 0x177);
  const bool oddCapital = (cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E);
  if (evenCapital || oddCapital) {
    // A code is capital when its parity matches its range. 0x10C (Č) is even in an even-capital
    // range, so lowering gives 0x10D. 0x139 is odd in an odd-capital range and is capital too.
    // Codes between the ranges, such as 0x138 and 0x149, stay unchanged.
    const bool isCapital = (cp % 2 == 0) == evenCapital;
    if (upper && !isCapital) return cp - 1;
    if (!upper && isCapital) return cp + 1;
  }
  return cp;
}

std::string CaseOf(std::string_view s, bool upper) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    // Only one- and two-byte sequences are decoded, since every code ChangeCase alters lies below
    // 0x800. Longer sequences are copied raw. A byte that starts no sequence (length 0) is copied
    // alone, so the loop still moves on.
    const size_t n = platform::Utf8SequenceLength(s, i);
    if (n == 0 || n > 2) {  // no letter that changes case: copied as it is
      const size_t bytes = n ? n : 1;
      out.append(s.substr(i, bytes));
      i += bytes;
      continue;
    }
    // Here i moves only through NextCodePoint, which must step it past the decoded sequence for
    // the loop to end.
    platform::AppendUtf8(out, ChangeCase(platform::NextCodePoint(s, i), upper));
  }
  return out;
}

// Every byte at or below space counts as blank, so tabs, line breaks and other control bytes are
// trimmed too. Bytes of multi-byte UTF-8 characters are 0x80 or above and are never removed.
std::string Trim(std::string_view s, bool left, bool right) {
  size_t b = 0, e = s.size();
  if (left)
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  if (right)
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return std::string(s.substr(b, e - b));
}

std::string Text(const Value& v, const CallContext& ctx) { return ToText(v, ctx.rules); }

// Lets a builder reject a result larger than kMaxTextBytes with a ScriptError at the caller's
// line.
void Limit(int64_t bytes, int line) {
  if (bytes > static_cast<int64_t>(kMaxTextBytes))
    throw ScriptError(line, "text longer than " + std::to_string(kMaxTextBytes) + " bytes");
}

// Gives the value as a day count in the real part, converted the way a DateTime variable converts
// it.
double DateOf(const Value& v, const CallContext& ctx, int line) {
  return ToType(v, VarType::kDateTime, ctx.rules, line).real;
}

Value StrToIntOf(const Value& v, int line, const Value* fallback) {
  // Only a text is parsed. A real or any other non-integer value reads as empty text, so it takes
  // the fallback or throws. Leading spaces are skipped, so ' 12' reads as 12.
  const std::string s = v.type == Value::Type::kText ? v.text : std::string();
  std::string_view t = s;
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  // Integers pass through unchanged, without parsing.
  if (v.type == Value::Type::kInteger) return v;
  if (const auto i = platform::TryStrToInt64(t)) return Value::Integer(*i);
  // StrToIntDef returns its second argument as it is, without making it an integer.
  if (fallback) return *fallback;
  throw ScriptError(line, "'" + s + "' is not a valid integer value");
}

Value StrToFloatOf(const Value& v, const CallContext& ctx, int line, const Value* fallback) {
  // Numbers need no parsing; an integer becomes a real.
  if (v.type == Value::Type::kInteger || v.type == Value::Type::kReal) return Value::Real(ToReal(v, ctx.rules, line));
  const std::string s = v.type == Value::Type::kText ? v.text : std::string();
  // Text is trimmed at both ends and read with the job's decimal separator.
  if (const auto d = platform::TryStrToFloat(Trim(s, true, true), ctx.rules.decimal)) return Value::Real(*d);
  if (fallback) return *fallback;
  throw ScriptError(line, "'" + s + "' is not a valid floating point value");
}

const Function kFunctions[] = {
    {"IntToStr", 1, 1,
     [](Args& a, const CallContext& c, int line) {
       return Value::Text(std::to_string(ToInteger(a[0], c.rules, line)));
     }},
    {"FloatToStr", 1, 1,
     [](Args& a, const CallContext& c, int line) {
       // Fifteen significant digits in general format, with the job's decimal separator.
       return Value::Text(platform::FloatToStrGeneral(ToReal(a[0], c.rules, line), 15, c.rules.decimal));
     }},
    {"CurrToStr", 1, 1,
     [](Args& a, const CallContext& c, int line) {
       // Rounded to four decimals first: 2.71828 becomes 2.7183 before it is formatted.
       const double v = std::round(ToReal(a[0], c.rules, line) * 10000) / 10000;
       return Value::Text(platform::FloatToStrGeneral(v, 19, c.rules.decimal));
     }},
    {"FormatFloat", 2, 2,
     [](Args& a, const CallContext& c, int line) {
       // The format pattern is the first argument and the number the second. FormatCurr formats
       // exactly the same way.
       return Value::Text(FormatNumber(ToReal(a[1], c.rules, line), Text(a[0], c), c.separators));
     }},
    {"FormatCurr", 2, 2,
     [](Args& a, const CallContext& c, int line) {
       return Value::Text(FormatNumber(ToReal(a[1], c.rules, line), Text(a[0], c), c.separators));
     }},
    {"StrToInt", 1, 1, [](Args& a, const CallContext&, int line) { return StrToIntOf(a[0], line, nullptr); }},
    {"StrToIntDef", 2, 2, [](Args& a, const CallContext&, int line) { return StrToIntOf(a[0], line, &a[1]); }},
    {"StrToFloat", 1, 1,
     [](Args& a, const CallContext& c, int line) { return StrToFloatOf(a[0], c, line, nullptr); }},
    {"StrToFloatDef", 2, 2,
     [](Args& a, const CallContext& c, int line) { return StrToFloatOf(a[0], c, line, &a[1]); }},
    {"Copy", 2, 3,
     [](Args& a, const CallContext& c, int line) {
       const std::string s = Text(a[0], c);
       // Positions start at 1. A start below 1 counts from the first character, and with no third
       // argument the copy runs to the end.
       const int64_t from = std::max<int64_t>(1, ToInteger(a[1], c.rules, line));
       const int64_t count = a.size() > 2 ? ToInteger(a[2], c.rules, line) : INT64_MAX;
       if (count <= 0) return Value::Text({});
       const size_t b = ByteOfChar(s, from - 1);
       // A count above the byte length must reach the end, since a text never has more characters
       // than bytes. Otherwise the end is found by counting characters from the start byte.
       // Copy('héllo', 2, 3): b is byte 1, the next three characters take 4 bytes, so the result
       // is 'éll'.
       const size_t e = count > static_cast<int64_t>(s.size()) ? s.size() : b + ByteOfChar(std::string_view(s).substr(b), count);
       return Value::Text(s.substr(b, e - b));
     }},
    {"Pos", 2, 2,
     [](Args& a, const CallContext& c, int) {
       const std::string sub = Text(a[0], c), s = Text(a[1], c);
       // An empty search text gives 0. The match is found by bytes, and its offset becomes a
       // character position: Pos('l', 'héllo') finds byte 3, which has two characters before it,
       // so the result is 3.
       const size_t at = sub.empty() ? std::string::npos : s.find(sub);
       return Value::Integer(at == std::string::npos ? 0 : CharCount(std::string_view(s).substr(0, at)) + 1);
     }},
    {"Length", 1, 1,
     [](Args& a, const CallContext& c, int) { return Value::Integer(CharCount(Text(a[0], c))); }},
    {"Trim", 1, 1, [](Args& a, const CallContext& c, int) { return Value::Text(Trim(Text(a[0], c), true, true)); }},
    {"TrimLeft", 1, 1, [](Args& a, const CallContext& c, int) { return Value::Text(Trim(Text(a[0], c), true, false)); }},
    {"TrimRight", 1, 1, [](Args& a, const CallContext& c, int) { return Value::Text(Trim(Text(a[0], c), false, true)); }},
    {"UpperCase", 1, 1, [](Args& a, const CallContext& c, int) { return Value::Text(CaseOf(Text(a[0], c), true)); }},
    {"LowerCase", 1, 1, [](Args& a, const CallContext& c, int) { return Value::Text(CaseOf(Text(a[0], c), false)); }},
    {"AnsiUpperCase", 1, 1, [](Args& a, const CallContext& c, int) { return Value::Text(CaseOf(Text(a[0], c), true)); }},
    {"AnsiLowerCase", 1, 1, [](Args& a, const CallContext& c, int) { return Value::Text(CaseOf(Text(a[0], c), false)); }},
    {"QuotedStr", 1, 1,
     [](Args& a, const CallContext& c, int line) {
       std::string out = "'";
       // Every quote inside is doubled, so it's becomes 'it''s'.
       for (char ch : Text(a[0], c)) {
         out += ch;
         if (ch == '\'') out += '\'';
       }
       // The +1 counts the closing quote still to be added.
       Limit(static_cast<int64_t>(out.size()) + 1, line);
       return Value::Text(out + "'");
     }},
    {"StringOfChar", 2, 2,
     [](Args& a, const CallContext& c, int line) {
       const std::string ch = Text(a[0], c);
       // Only the first character of the text is repeated, however long the text is.
       // ByteOfChar(ch, 1) is that character's byte length.
       const std::string one = ch.substr(0, ByteOfChar(ch, 1));
       const int64_t n = std::max<int64_t>(0, ToInteger(a[1], c.rules, line));
       if (one.empty() || n == 0) return Value::Text({});
       // When the count alone passes the limit, the count itself is checked, which keeps the
       // multiplication from overflowing. Otherwise the check sees count times the character's
       // bytes, so three of 'é' make 6 bytes.
       Limit(n > static_cast<int64_t>(kMaxTextBytes) ? n : n * static_cast<int64_t>(one.size()), line);
       std::string out;
       for (int64_t k = 0; k < n; ++k) out += one;
       return Value::Text(out);
     }},
    {"Chr", 1, 1,
     [](Args& a, const CallContext& c, int line) {
       const int64_t n = ToInteger(a[0], c.rules, line);
       // Anything outside the Unicode range 0..0x10FFFF is rejected.
       if (n < 0 || n > 0x10FFFF) throw ScriptError(line, "Chr(" + std::to_string(n) + ") is no character");
       std::string out;
       platform::AppendUtf8(out, static_cast<char32_t>(n));
       return Value::Text(out);
     }},
    {"Ord", 1, 1,
     [](Args& a, const CallContext& c, int line) {
       // Booleans give their stored integer and integers give themselves. Anything else becomes
       // text, and its first character's code point is returned.
       if (a[0].type == Value::Type::kBoolean) return Value::Integer(a[0].integer);
       if (a[0].type == Value::Type::kInteger) return a[0];
       const std::string s = Text(a[0], c);
       if (s.empty()) throw ScriptError(line, "Ord of an empty text");
       size_t at = 0;
       return Value::Integer(platform::NextCodePoint(s, at));
     }},
    {"DateToStr", 1, 1,
     [](Args& a, const CallContext& c, int line) { return Value::Text(platform::DateToStr(DateOf(a[0], c, line))); }},
    {"TimeToStr", 1, 1,
     [](Args& a, const CallContext& c, int line) {
       // Uses the platform's regional long time pattern.
       return Value::Text(platform::FormatDateTimePattern(platform::Regional().longTimeFormat,
                                                          platform::DecodeDateTime(DateOf(a[0], c, line))));
     }},
    {"DateTimeToStr", 1, 1,
     [](Args& a, const CallContext& c, int line) { return Value::Text(platform::DateTimeToStr(DateOf(a[0], c, line))); }},
    {"FormatDateTime", 2, 2,
     [](Args& a, const CallContext& c, int line) {
       return Value::Text(FormatDateTimeValue(DateOf(a[1], c, line), Text(a[0], c)));
     }},
    {"StrToDate", 1, 1,
     [](Args& a, const CallContext& c, int line) { return Value::Date(DateOf(a[0], c, line)); }},
    {"StrToDateTime", 1, 1,
     [](Args& a, const CallContext& c, int line) { return Value::Date(DateOf(a[0], c, line)); }},
    {"Now", 0, 0, [](Args&, const CallContext& c, int) { return Value::Date(c.now); }},
    {"Date", 0, 0, [](Args&, const CallContext& c, int) { return Value::Date(std::floor(c.now)); }},
    {"Time", 0, 0, [](Args&, const CallContext& c, int) { return Value::Date(c.now - std::floor(c.now)); }},
    {"Round", 1, 1,
     [](Args& a, const CallContext& c, int line) { return Value::Integer(ToInteger(a[0], c.rules, line)); }},
    {"Trunc", 1, 1,
     [](Args& a, const CallContext& c, int line) {
       const double t = std::trunc(ToReal(a[0], c.rules, line));
       // The bound sits just inside the int64 range. The negated test also rejects NaN, for which
       // both comparisons are false.
       if (!(t >= -9.2e18 && t <= 9.2e18)) throw ScriptError(line, "number out of the whole-number range");
       return Value::Integer(static_cast<int64_t>(t));
     }},
    {"Int", 1, 1,
     [](Args& a, const CallContext& c, int line) { return Value::Real(std::trunc(ToReal(a[0], c.rules, line))); }},
    {"Frac", 1, 1,
     [](Args& a, const CallContext& c, int line) {
       const double v = ToReal(a[0], c.rules, line);
       // The fraction keeps the sign: -2.75 gives -0.75.
       return Value::Real(v - std::trunc(v));
     }},
    {"Abs", 1, 1,
     [](Args& a, const CallContext& c, int line) {
       const Value n = ToNumber(a[0], c.rules, line);
       // INT64_MIN has no positive int64, so that value and every real take the real path.
       if (n.type == Value::Type::kInteger && n.integer != INT64_MIN) return Value::Integer(std::llabs(n.integer));
       return Value::Real(std::fabs(ToReal(n, c.rules, line)));
     }},
    {"Max", 2, 2,
     [](Args& a, const CallContext& c, int line) { return Compare(a[0], a[1], c.rules, line) >= 0 ? a[0] : a[1]; }},
    {"Min", 2, 2,
     [](Args& a, const CallContext& c, int line) { return Compare(a[0], a[1], c.rules, line) <= 0 ? a[0] : a[1]; }},
    {"VarIsNull", 1, 1, [](Args& a, const CallContext&, int) { return Value::Boolean(a[0].type == Value::Type::kEmpty); }},
    {"VarIsEmpty", 1, 1, [](Args& a, const CallContext&, int) { return Value::Boolean(a[0].type == Value::Type::kEmpty); }},
    {"VarToStr", 1, 1, [](Args& a, const CallContext& c, int) { return Value::Text(Text(a[0], c)); }},
};

}  // namespace

// lowerName must already be lower case; the table's names are lowered once, when the index is
// built.
const Function* FindFunction(std::string_view lowerName) {
  // Built once, on the first call. The map's keys are views into the static names vector.
  static const std::unordered_map<std::string_view, const Function*> byName = [] {
    static std::vector<std::string> names;
    // Reserving the full size up front keeps push_back from reallocating, which would move the
    // strings the earlier views point into.
    names.reserve(std::size(kFunctions));
    std::unordered_map<std::string_view, const Function*> m;
    for (const Function& f : kFunctions) {
      names.push_back(platform::LowerAscii(f.name));
      m.emplace(names.back(), &f);
    }
    return m;
  }();
  const auto it = byName.find(lowerName);
  return it == byName.end() ? nullptr : it->second;
}

}  // namespace engine::script
