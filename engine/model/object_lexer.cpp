/*
 * Turns the text object format into tokens one at a time, with one token of lookahead: Peek lexes
 * into peeked_ and holds it, and Next hands it over and clears the flag. Lex skips whitespace
 * while counting lines, records the token's line and column, then picks the identifier, number,
 * string or binary reader by the first byte. Strings go through ReadPieces, which feeds quoted
 * bytes and #codes into a Utf16Sink so that surrogate pairs split across pieces still join, and
 * which follows '+' joins across lines. Every error throws TemplateError through Fail, with the
 * file name and a 1-based line and column.
 */
#include "engine/model/object_lexer.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/model/object_tree.h"
#include "platform/code_pages.h"
#include "platform/utf8.h"

namespace engine {
namespace {

// Only ASCII letters and '_' start a name, so bytes of 0x80 and up outside strings reach the error
// branch of Lex.
bool IsIdentStart(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsIdentChar(unsigned char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
// Returns the nibble 0 to 15, or -1 for any other byte, so one call both tests for a hex digit and
// gives its value.
int HexValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Printable ASCII is shown in quotes; anything else is shown as two hex digits, including space
// because the range starts at 0x21. A tab gives "byte 0x09".
std::string DescribeByte(unsigned char c) {
  if (c >= 0x21 && c < 0x7F) return std::string("'") + static_cast<char>(c) + "'";
  static const char* kHex = "0123456789ABCDEF";
  return std::string("byte 0x") + kHex[c >> 4] + kHex[c & 15];
}

// Decodes a string's UTF-16 code units into UTF-8, pairing surrogates that
// the writer may have split over pieces.
class Utf16Sink {
 public:
  // The sink appends to the caller's string, so it must not outlive that string.
  explicit Utf16Sink(std::string& out) : out_(out) {}
  // Because the destructor flushes, a high surrogate left at the end of a string becomes U+FFFD
  // when ReadPieces returns, or while an error unwinds.
  ~Utf16Sink() { Flush(); }
  void Unit(char32_t u) {
    if (u >= 0xD800 && u <= 0xDBFF) {
      Flush();
      high_ = u;
      return;
    }
    // Example: units 0xD83D then 0xDE00 give 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
    if (u >= 0xDC00 && u <= 0xDFFF && high_) {
      platform::AppendUtf8(out_, 0x10000 + ((high_ - 0xD800) << 10) + (u - 0xDC00));
      high_ = 0;
      return;
    }
    Flush();
    platform::AppendUtf8(out_, u);
  }
  // Appends the byte verbatim, which also carries the bytes of UTF-8 sequences. A pending high
  // surrogate is first replaced by U+FFFD.
  void Ascii(char c) {
    if (high_) Flush();
    out_ += c;
  }

 private:
  void Flush() {
    if (high_) platform::AppendUtf8(out_, 0xFFFD);
    high_ = 0;
  }
  std::string& out_;
  char32_t high_ = 0;
};

}  // namespace

// Strings and binary data are described by their kind alone; identifiers, numbers and symbols show
// their source text.
std::string DescribeToken(const Token& t) {
  switch (t.kind) {
    case TokenKind::kEnd:
      return "the end of the file";
    case TokenKind::kIdent:
      return "'" + std::string(t.text) + "'";
    case TokenKind::kInteger:
    case TokenKind::kFloat:
      return "the number " + std::string(t.text);
    case TokenKind::kString:
      return "a string";
    case TokenKind::kBinary:
      return "binary data";
    case TokenKind::kSymbol:
      return std::string("'") + t.symbol + "'";
  }
  // Reached only when kind holds a value outside the enumerators.
  return "?";
}

ObjectLexer::ObjectLexer(std::string_view text, std::string_view fileName, int codePage)
    : text_(text), fileName_(fileName), codePage_(codePage) {}

void ObjectLexer::Fail(int line, int column, const std::string& message) const {
  throw TemplateError(fileName_, line, column, message);
}

// The token is lexed on the first Peek only; later Peeks return the same token until Next consumes
// it.
const Token& ObjectLexer::Peek() {
  if (!hasPeeked_) {
    Lex(peeked_);
    hasPeeked_ = true;
  }
  return peeked_;
}

// Moving out of peeked_ is harmless, because Lex resets every field before the token is reused.
Token ObjectLexer::Next() {
  if (!hasPeeked_) Lex(peeked_);
  hasPeeked_ = false;
  return std::move(peeked_);
}

// A newline advances line_ and moves lineStart_ past it, and Column measures from lineStart_. In
// "\r\n" the '\r' is plain space, so the pair counts as one line.
void ObjectLexer::SkipSpace() {
  while (pos_ < text_.size()) {
    const char c = text_[pos_];
    if (c == '\n') {
      ++line_;
      lineStart_ = ++pos_;
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
      ++pos_;
    } else {
      break;
    }
  }
}

// The fields are reset first because one Token object is reused across calls. Line and column are
// taken after the space is skipped, so they point at the token's first byte.
void ObjectLexer::Lex(Token& t) {
  SkipSpace();
  t.value.clear();
  t.rawBytes = false;
  t.integer = 0;
  t.number = 0;
  t.symbol = 0;
  t.line = line_;
  t.column = Column();
  if (pos_ >= text_.size()) {
    t.kind = TokenKind::kEnd;
    t.text = {};
    return;
  }
  const size_t start = pos_;
  const unsigned char c = static_cast<unsigned char>(text_[pos_]);
  // Example: "dmReports.ppPipeline1" is one token. In "a.1", or with a trailing "a.", the dot is
  // not taken and the name ends at "a".
  if (IsIdentStart(c)) {
    // Dotted names: Font.Name, dmReports.ppPipeline1.
    ++pos_;
    for (;;) {
      while (pos_ < text_.size() && IsIdentChar(static_cast<unsigned char>(text_[pos_]))) ++pos_;
      if (pos_ + 1 < text_.size() && text_[pos_] == '.' &&
          IsIdentStart(static_cast<unsigned char>(text_[pos_ + 1])))
        ++pos_;
      else
        break;
    }
    t.kind = TokenKind::kIdent;
    t.text = text_.substr(start, pos_ - start);
    return;
  }
  // '-' and '$' always start a number, so a '-' without digits after it is an error, not a symbol.
  if (IsDigit(c) || c == '-' || c == '$') {
    LexNumber(t);
    return;
  }
  if (c == '\'' || c == '#') {
    LexString(t);
    return;
  }
  if (c == '{') {
    LexBinary(t);
    return;
  }
  switch (c) {
    case '=': case ':': case '[': case ']': case '(': case ')': case '<': case '>': case ',':
      ++pos_;
      t.kind = TokenKind::kSymbol;
      t.symbol = static_cast<char>(c);
      t.text = text_.substr(start, 1);
      return;
    // A '+' only reaches this point when no string comes before it, since ReadPieces consumes the
    // '+' that follows a string. Fail never returns, so this case does not fall into the default.
    case '+':
      Fail(t.line, t.column, "'+' without a string before it");
    default:
      Fail(t.line, t.column, "unexpected " + DescribeByte(c));
  }
}

void ObjectLexer::LexNumber(Token& t) {
  const size_t start = pos_;
  // Sixteen hex digits is the most a uint64_t holds. The value is then converted to int64_t, so
  // $FFFFFFFFFFFFFFFF reads as -1.
  if (text_[pos_] == '$') {
    ++pos_;
    uint64_t v = 0;
    int digits = 0;
    while (pos_ < text_.size() && HexValue(static_cast<unsigned char>(text_[pos_])) >= 0) {
      if (++digits > 16) Fail(t.line, t.column, "hexadecimal number too long");
      v = v * 16 + static_cast<uint64_t>(HexValue(static_cast<unsigned char>(text_[pos_++])));
    }
    if (digits == 0) Fail(t.line, t.column, "expected hexadecimal digits after '$'");
    t.kind = TokenKind::kInteger;
    t.integer = static_cast<int64_t>(v);
    t.number = static_cast<double>(t.integer);
    t.text = text_.substr(start, pos_ - start);
    return;
  }
  if (text_[pos_] == '-') ++pos_;
  const size_t digitsStart = pos_;
  while (pos_ < text_.size() && IsDigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
  // Example: "-$10" fails here, because a '-' must be followed by decimal digits.
  if (pos_ == digitsStart) Fail(t.line, t.column, "expected digits after '-'");
  bool isFloat = false;
  // A '.' counts only when a digit follows it. "1." therefore stops before the dot, and the next
  // Lex rejects that '.'.
  if (pos_ + 1 < text_.size() && text_[pos_] == '.' &&
      IsDigit(static_cast<unsigned char>(text_[pos_ + 1]))) {
    isFloat = true;
    ++pos_;
    while (pos_ < text_.size() && IsDigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
  }
  // An exponent is taken only when digits follow its optional sign. Otherwise the 'e' stays and
  // the check below rejects it, as in "1e".
  if (pos_ < text_.size() && (text_[pos_] == 'E' || text_[pos_] == 'e')) {
    size_t p = pos_ + 1;
    if (p < text_.size() && (text_[p] == '+' || text_[p] == '-')) ++p;
    if (p < text_.size() && IsDigit(static_cast<unsigned char>(text_[p]))) {
      isFloat = true;
      pos_ = p;
      while (pos_ < text_.size() && IsDigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    }
  }
  // `number` is cut before any type letter, so strtod and strtoll see only the number itself; the
  // letter stays in t.text.
  const std::string number(text_.substr(start, pos_ - start));
  // The writer marks single, currency and date floats with a letter.
  if (isFloat && pos_ < text_.size() &&
      (text_[pos_] == 's' || text_[pos_] == 'S' || text_[pos_] == 'c' || text_[pos_] == 'C' ||
       text_[pos_] == 'd' || text_[pos_] == 'D'))
    ++pos_;
  // A letter, digit or '_' right after the number, such as a type letter on an integer like "12s",
  // is an error and does not start a new token.
  if (pos_ < text_.size() && IsIdentChar(static_cast<unsigned char>(text_[pos_])))
    Fail(line_, Column(), "unexpected " + DescribeByte(static_cast<unsigned char>(text_[pos_])) +
                              " after the number " + number);
  t.text = text_.substr(start, pos_ - start);
  if (isFloat) {
    t.kind = TokenKind::kFloat;
    // strtod overflows to infinity for input such as 1e999, and that is rejected.
    t.number = std::strtod(number.c_str(), nullptr);
    if (!std::isfinite(t.number)) Fail(t.line, t.column, "number out of range: " + number);
    return;
  }
  errno = 0;
  char* end = nullptr;
  // strtoll sets ERANGE for values beyond the int64 range, such as 9223372036854775808.
  const long long v = std::strtoll(number.c_str(), &end, 10);
  if (errno == ERANGE) Fail(t.line, t.column, "number out of range: " + number);
  t.kind = TokenKind::kInteger;
  t.integer = v;
  t.number = static_cast<double>(v);
}

void ObjectLexer::LexString(Token& t) {
  const size_t start = pos_;
  t.kind = TokenKind::kString;
  // codePage_ decodes the raw bytes here; the parser may later read the same span again through
  // Redecode.
  t.rawBytes = ReadPieces(t.value, codePage_);
  // The text runs from the first quote or '#' to the end of the last joined piece, with any '+'
  // and newlines in between.
  t.text = text_.substr(start, pos_ - start);
}

// A fresh lexer over just the string's source runs ReadPieces again with the other code page. This
// lexer's position is left untouched, which is why the method can be const.
std::string ObjectLexer::Redecode(std::string_view stringSource, int codePage) const {
  ObjectLexer again(stringSource, fileName_, codePage);
  std::string out;
  again.ReadPieces(out, codePage);
  return out;
}

bool ObjectLexer::ReadPieces(std::string& out, int codePage) {
  bool raw = false;
  // The sink's destructor runs on return, so `out` is complete before the caller reads it.
  Utf16Sink sink(out);
  for (;;) {
    // One run of pieces written without space between them.
    while (pos_ < text_.size() && (text_[pos_] == '\'' || text_[pos_] == '#')) {
      if (text_[pos_] == '\'') {
        const int line = line_, column = Column();
        ++pos_;
        for (;;) {
          // A quoted piece must close on its own line; a doubled quote inside it stands for one
          // quote.
          if (pos_ >= text_.size() || text_[pos_] == '\n' || text_[pos_] == '\r')
            Fail(line, column, "unterminated string");
          const unsigned char c = static_cast<unsigned char>(text_[pos_]);
          if (c == '\'') {
            if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\'') {
              sink.Ascii('\'');
              pos_ += 2;
              continue;
            }
            ++pos_;
            break;
          }
          if (c < 0x80) {
            sink.Ascii(static_cast<char>(c));
            ++pos_;
          } else if (codePage == platform::kUtf8CodePage) {
            const size_t n = platform::Utf8SequenceLength(text_, pos_);
            if (n == 0) {
              sink.Unit(0xFFFD);
              ++pos_;
            } else {
              for (size_t k = 0; k < n; ++k) sink.Ascii(text_[pos_ + k]);
              pos_ += n;
            }
            // raw marks that the result depends on the code page; the parser uses it to queue a
            // fixup.
            raw = true;
          } else {
            sink.Unit(platform::CodePageToCodePoint(codePage, c));
            ++pos_;
            raw = true;
          }
        }
      } else {
        const int line = line_, column = Column();
        ++pos_;
        uint32_t code = 0;
        int digits = 0;
        // Hex codes allow 8 digits and decimal codes 7, so `code` cannot overflow uint32_t before
        // the 0xFFFF check: the largest values are 0xFFFFFFFF and 9999999.
        if (pos_ < text_.size() && text_[pos_] == '$') {
          ++pos_;
          while (pos_ < text_.size() && HexValue(static_cast<unsigned char>(text_[pos_])) >= 0) {
            if (++digits > 8) Fail(line, column, "character code too long");
            code = code * 16 + static_cast<uint32_t>(HexValue(static_cast<unsigned char>(text_[pos_++])));
          }
        } else {
          while (pos_ < text_.size() && IsDigit(static_cast<unsigned char>(text_[pos_]))) {
            if (++digits > 7) Fail(line, column, "character code too long");
            code = code * 10 + static_cast<uint32_t>(text_[pos_++] - '0');
          }
        }
        if (digits == 0) Fail(line, column, "expected a character code after '#'");
        // Codes are UTF-16 units, so a character above U+FFFF is written as two surrogate codes
        // and the sink pairs them. Example: #55357#56832 gives U+1F600.
        if (code > 0xFFFF)
          Fail(line, column, "character code #" + std::to_string(code) + " is out of range");
        sink.Unit(code);
      }
    }
    // A '+' joins the next run, usually on the next line.
    size_t p = pos_;
    int line = line_;
    size_t lineStart = lineStart_;
    while (p < text_.size() && (text_[p] == ' ' || text_[p] == '\t' || text_[p] == '\r' ||
                                text_[p] == '\n')) {
      if (text_[p] == '\n') {
        ++line;
        lineStart = p + 1;
      }
      ++p;
    }
    if (p >= text_.size() || text_[p] != '+') return raw;
    // The error points at the '+' itself; its column is taken from the scan's own line start.
    const int plusLine = line, plusColumn = static_cast<int>(p - lineStart) + 1;
    ++p;
    while (p < text_.size() && (text_[p] == ' ' || text_[p] == '\t' || text_[p] == '\r' ||
                                text_[p] == '\n')) {
      if (text_[p] == '\n') {
        ++line;
        lineStart = p + 1;
      }
      ++p;
    }
    if (p >= text_.size() || (text_[p] != '\'' && text_[p] != '#'))
      Fail(plusLine, plusColumn, "expected a string after '+'");
    // The position and line counters are committed only once a piece is confirmed, and then the
    // outer loop reads the next run.
    pos_ = p;
    line_ = line;
    lineStart_ = lineStart;
  }
}

// Whitespace and newlines may sit between any two hex digits, even inside one byte. pending holds
// the high nibble until its partner arrives. Example: "{0A 1B}" gives bytes 0x0A and 0x1B.
void ObjectLexer::LexBinary(Token& t) {
  const size_t start = pos_;
  ++pos_;
  int pending = -1;
  for (;;) {
    SkipSpace();
    if (pos_ >= text_.size()) Fail(t.line, t.column, "unterminated binary data (no '}')");
    const unsigned char c = static_cast<unsigned char>(text_[pos_]);
    if (c == '}') {
      // A '}' with a high nibble still pending means the block has an odd number of digits.
      if (pending >= 0) Fail(line_, Column(), "odd number of hex digits in binary data");
      ++pos_;
      break;
    }
    const int h = HexValue(c);
    if (h < 0)
      Fail(line_, Column(), "expected a hex digit in binary data, found " + DescribeByte(c));
    if (pending < 0) {
      pending = h;
    } else {
      t.value += static_cast<char>(pending * 16 + h);
      pending = -1;
    }
    ++pos_;
  }
  // t.value holds raw bytes here, not UTF-8.
  t.kind = TokenKind::kBinary;
  t.text = text_.substr(start, pos_ - start);
}

}  // namespace engine
