// Tokens of the Pascal subset that templates carry as event handlers:
// identifiers and keywords (case-insensitive), numbers, quoted texts with
// #nn character codes, operators; comments in braces, (* *) and //.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine::script {

// A fault in a handler's text or run: the line it is on (1-based) and what is wrong.
class ScriptError : public std::runtime_error {
 public:
  ScriptError(int line, const std::string& message)
      : std::runtime_error(message), line_(line) {}
  int line() const { return line_; }

 private:
  int line_;
};

enum class Tok {
  kEnd,
  kIdent,    // text: the name as written
  kInteger,  // integer
  kReal,     // real
  kString,   // text: UTF-8
  // Punctuation and operators.
  kAssign, kColon, kSemicolon, kComma, kDot, kDotDot, kLParen, kRParen, kLBracket, kRBracket,
  kPlus, kMinus, kStar, kSlash, kEq, kNe, kLt, kGt, kLe, kGe,
  // Keywords.
  kAnd, kBegin, kCase, kConst, kDiv, kDo, kDownto, kElse, kEndKw, kFor, kFunction, kIf, kIn,
  kMod, kNot, kOf, kOr, kProcedure, kRepeat, kShl, kShr, kThen, kTo, kUntil, kVar, kWhile, kXor,
};

struct Token {
  Tok kind = Tok::kEnd;
  std::string text;
  int64_t integer = 0;
  double real = 0;
  int line = 1;
};

// The whole text as tokens, ending with one kEnd. Throws ScriptError for a
// character that starts no token, an unclosed text or comment.
std::vector<Token> Tokenize(std::string_view source);

// How a token is named in messages ("'then'", "a number", "the end").
std::string Describe(const Token& t);

}  // namespace engine::script
