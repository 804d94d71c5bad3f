/*
 * Turns a handler's source into a flat vector of tokens for the parser, then names tokens back for
 * error messages. A Lexer walks a string_view with a byte cursor and a 1-based line counter. Run
 * alternates SkipBlanks, which eats whitespace and the three comment forms, with Next, which picks
 * Word, Number, Text or the operator switch by the first byte. Every failure is thrown as
 * ScriptError carrying the current line. Describe reuses the keyword table for keyword kinds.
 */
#include "engine/model/script_lexer.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "engine/model/object_lexer.h"
#include "platform/ascii.h"
#include "platform/utf8.h"

namespace engine::script {
namespace {

struct Keyword {
  const char* name;
  Tok kind;
};

// Matched case-insensitively against whole words. Describe also searches this table by kind. "end"
// maps to kEndKw because kEnd marks the end of the text.
constexpr Keyword kKeywords[] = {
    {"and", Tok::kAnd},       {"begin", Tok::kBegin},   {"case", Tok::kCase},
    {"const", Tok::kConst},   {"div", Tok::kDiv},       {"do", Tok::kDo},
    {"downto", Tok::kDownto}, {"else", Tok::kElse},     {"end", Tok::kEndKw},
    {"for", Tok::kFor},       {"function", Tok::kFunction}, {"if", Tok::kIf},
    {"in", Tok::kIn},         {"mod", Tok::kMod},       {"not", Tok::kNot},
    {"of", Tok::kOf},         {"or", Tok::kOr},         {"procedure", Tok::kProcedure},
    {"repeat", Tok::kRepeat}, {"shl", Tok::kShl},       {"shr", Tok::kShr},
    {"then", Tok::kThen},     {"to", Tok::kTo},         {"until", Tok::kUntil},
    {"var", Tok::kVar},       {"while", Tok::kWhile},   {"xor", Tok::kXor},
};

bool IsIdentStart(unsigned char c) { return std::isalpha(c) || c == '_'; }
bool IsIdentChar(unsigned char c) { return std::isalnum(c) || c == '_'; }

class Lexer {
 public:
  explicit Lexer(std::string_view s) : s_(s) {}

  // The last token pushed is a default Token whose kind is kEnd, carrying the line reached after
  // any trailing blanks and comments.
  std::vector<Token> Run() {
    std::vector<Token> out;
    for (;;) {
      SkipBlanks();
      Token t;
      t.line = line_;
      if (at_ >= s_.size()) {
        out.push_back(t);
        return out;
      }
      Next(t);
      out.push_back(std::move(t));
    }
  }

 private:
  // Returns '\0' past the end, so lookahead tests never index out of range; '\0' matches none of
  // the characters the callers test for.
  char Peek(size_t ahead = 0) const { return at_ + ahead < s_.size() ? s_[at_ + ahead] : '\0'; }

  // A '//' comment stops before its newline, so the next pass still counts that line.
  void SkipBlanks() {
    while (at_ < s_.size()) {
      const char c = s_[at_];
      if (c == '\n') {
        ++line_;
        ++at_;
      } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
        ++at_;
      } else if (c == '/' && Peek(1) == '/') {
        while (at_ < s_.size() && s_[at_] != '\n') ++at_;
      } else if (c == '{') {
        // Brace comments do not nest: the first '}' closes one, whatever '{' came before it.
        SkipComment("}", 1);
      } else if (c == '(' && Peek(1) == '*') {
        SkipComment("*)", 2);
      } else {
        return;
      }
    }
  }

  // open is the opener's length, skipped first. An unclosed comment is reported at the line where
  // it opened, not where the text ran out.
  void SkipComment(std::string_view close, size_t open) {
    const int start = line_;
    at_ += open;
    for (;;) {
      if (at_ >= s_.size()) throw ScriptError(start, "comment not closed");
      if (s_.substr(at_, close.size()) == close) {
        at_ += close.size();
        return;
      }
      if (s_[at_] == '\n') ++line_;
      ++at_;
    }
  }

  void Next(Token& t) {
    // The cast keeps bytes of 0x80 and above valid arguments for the <cctype> tests.
    const unsigned char c = static_cast<unsigned char>(s_[at_]);
    if (IsIdentStart(c)) return Word(t);
    if (std::isdigit(c) || c == '$') return Number(t);
    if (c == '\'' || c == '#') return Text(t);
    // The first character is consumed here; a two-character operator consumes its second inside
    // the comma expression, as in ':=' giving kAssign.
    ++at_;
    switch (c) {
      case ':':
        t.kind = Peek() == '=' ? (++at_, Tok::kAssign) : Tok::kColon;
        return;
      case ';': t.kind = Tok::kSemicolon; return;
      case ',': t.kind = Tok::kComma; return;
      case '.':
        t.kind = Peek() == '.' ? (++at_, Tok::kDotDot) : Tok::kDot;
        return;
      case '(': t.kind = Tok::kLParen; return;
      case ')': t.kind = Tok::kRParen; return;
      case '[': t.kind = Tok::kLBracket; return;
      case ']': t.kind = Tok::kRBracket; return;
      case '+': t.kind = Tok::kPlus; return;
      case '-': t.kind = Tok::kMinus; return;
      case '*': t.kind = Tok::kStar; return;
      case '/': t.kind = Tok::kSlash; return;
      case '=': t.kind = Tok::kEq; return;
      case '<':
        if (Peek() == '>') {
          ++at_;
          t.kind = Tok::kNe;
        } else if (Peek() == '=') {
          ++at_;
          t.kind = Tok::kLe;
        } else {
          t.kind = Tok::kLt;
        }
        return;
      case '>':
        t.kind = Peek() == '=' ? (++at_, Tok::kGe) : Tok::kGt;
        return;
      default: break;
    }
    // Bytes outside printable ASCII are shown by number, e.g. a UTF-8 lead byte as "byte 195".
    std::string shown = c >= 0x20 && c < 0x7F ? std::string(1, static_cast<char>(c))
                                              : "byte " + std::to_string(c);
    throw ScriptError(line_, "unexpected character " + shown);
  }

  // text keeps the spelling as written; only the kind changes, so "BEGIN" and "Begin" both give
  // kBegin.
  void Word(Token& t) {
    const size_t start = at_;
    while (at_ < s_.size() && IsIdentChar(static_cast<unsigned char>(s_[at_]))) ++at_;
    t.text.assign(s_.substr(start, at_ - start));
    t.kind = Tok::kIdent;
    for (const Keyword& k : kKeywords)
      if (platform::SameAscii(t.text, k.name)) t.kind = k.kind;
  }

  void Number(Token& t) {
    const size_t start = at_;
    if (s_[at_] == '$') {
      ++at_;
      uint64_t v = 0;
      size_t digits = 0;
      while (at_ < s_.size() && std::isxdigit(static_cast<unsigned char>(s_[at_]))) {
        // Checked before each digit: once the value needs more than 60 bits, another digit would
        // overflow 64. Sixteen hex digits fit, and values above INT64_MAX become negative at the
        // cast, so $FFFFFFFFFFFFFFFF gives -1.
        if (v >> 60) throw ScriptError(line_, "hexadecimal number too large");
        const char h = platform::AsciiLower(s_[at_++]);
        v = v * 16 + static_cast<uint64_t>(h <= '9' ? h - '0' : h - 'a' + 10);
        ++digits;
      }
      if (!digits) throw ScriptError(line_, "'$' without hexadecimal digits");
      t.kind = Tok::kInteger;
      t.integer = static_cast<int64_t>(v);
      return;
    }
    while (at_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[at_]))) ++at_;
    bool real = false;
    // A fraction needs a digit after the dot, so "1..5" lexes as 1, '..', 5 and "3." as 3 then
    // '.'.
    if (Peek() == '.' && std::isdigit(static_cast<unsigned char>(Peek(1)))) {
      real = true;
      ++at_;
      while (at_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[at_]))) ++at_;
    }
    // The exponent is taken only if a digit follows the optional sign; in "2e" the 'e' is left to
    // start an identifier.
    if (Peek() == 'e' || Peek() == 'E') {
      size_t k = 1;
      if (Peek(k) == '+' || Peek(k) == '-') ++k;
      if (std::isdigit(static_cast<unsigned char>(Peek(k)))) {
        real = true;
        at_ += k;
        while (at_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[at_]))) ++at_;
      }
    }
    const std::string text(s_.substr(start, at_ - start));
    // strtoll only sets errno on failure, so it is cleared first. A decimal integer out of int64
    // range gets ERANGE and falls through to a real: "99999999999999999999" becomes about 1e20.
    errno = 0;
    if (!real) {
      const long long v = std::strtoll(text.c_str(), nullptr, 10);
      if (errno != ERANGE) {
        t.kind = Tok::kInteger;
        t.integer = v;
        return;
      }
    }
    t.kind = Tok::kReal;
    t.real = std::strtod(text.c_str(), nullptr);
  }

  // Joins adjacent quoted parts and #codes into one string, so 'a'#13#10'b' is one token. Any
  // other character, including a blank, ends it.
  void Text(Token& t) {
    t.kind = Tok::kString;
    while (at_ < s_.size()) {
      if (s_[at_] == '\'') {
        ++at_;
        for (;;) {
          if (at_ >= s_.size() || s_[at_] == '\n' || s_[at_] == '\r')
            throw ScriptError(line_, "text not closed on its line");
          // A doubled quote stands for one quote: in 'it''s' the first quote is skipped and the
          // second appended, giving it's.
          if (s_[at_] == '\'') {
            if (Peek(1) != '\'') break;
            ++at_;
          }
          t.text += s_[at_++];
        }
        ++at_;
      } else if (s_[at_] == '#') {
        ++at_;
        uint32_t code = 0;
        size_t digits = 0;
        // "#$41" reads the code in hex, "#65" in decimal.
        const bool hex = Peek() == '$';
        if (hex) ++at_;
        while (at_ < s_.size() && (hex ? std::isxdigit(static_cast<unsigned char>(s_[at_]))
                                       : std::isdigit(static_cast<unsigned char>(s_[at_])))) {
          const char h = platform::AsciiLower(s_[at_++]);
          code = code * (hex ? 16 : 10) + static_cast<uint32_t>(h <= '9' ? h - '0' : h - 'a' + 10);
          // Checked after every digit, so the running code never exceeds 0x10FFFF * 16 + 15 and
          // cannot overflow uint32.
          if (code > 0x10FFFF) throw ScriptError(line_, "character code too large");
          ++digits;
        }
        if (!digits) throw ScriptError(line_, "'#' without a character code");
        // Surrogate code points have no UTF-8 form of their own, so they become U+FFFD.
        if (code >= 0xD800 && code <= 0xDFFF) code = 0xFFFD;
        platform::AppendUtf8(t.text, code);
      } else {
        return;
      }
    }
  }

  std::string_view s_;
  size_t at_ = 0;
  int line_ = 1;
};

}  // namespace

// The Lexer only lives for this call; tokens hold their own string copies, so source need not
// outlive the result.
std::vector<Token> Tokenize(std::string_view source) { return Lexer(source).Run(); }

// Punctuation is shown quoted, keywords come from kKeywords as written there (kEndKw gives 'end'),
// and values are named by category only.
std::string Describe(const Token& t) {
  switch (t.kind) {
    case Tok::kEnd: return "the end of the text";
    case Tok::kIdent: return "'" + t.text + "'";
    case Tok::kInteger:
    case Tok::kReal: return "a number";
    case Tok::kString: return "a text";
    case Tok::kAssign: return "':='";
    case Tok::kColon: return "':'";
    case Tok::kSemicolon: return "';'";
    case Tok::kComma: return "','";
    case Tok::kDot: return "'.'";
    case Tok::kDotDot: return "'..'";
    case Tok::kLParen: return "'('";
    case Tok::kRParen: return "')'";
    case Tok::kLBracket: return "'['";
    case Tok::kRBracket: return "']'";
    case Tok::kPlus: return "'+'";
    case Tok::kMinus: return "'-'";
    case Tok::kStar: return "'*'";
    case Tok::kSlash: return "'/'";
    case Tok::kEq: return "'='";
    case Tok::kNe: return "'<>'";
    case Tok::kLt: return "'<'";
    case Tok::kGt: return "'>'";
    case Tok::kLe: return "'<='";
    case Tok::kGe: return "'>='";
    default: break;
  }
  for (const Keyword& k : kKeywords)
    if (k.kind == t.kind) return "'" + std::string(k.name) + "'";
  return "a token";
}

}  // namespace engine::script
