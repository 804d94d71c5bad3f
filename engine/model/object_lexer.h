// The tokens of the text object format: identifiers (dotted), integers,
// floats, strings (quoted pieces and #codes, joined by '+' across lines),
// binary blocks and punctuation, each with its line and column.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

enum class TokenKind { kEnd, kIdent, kInteger, kFloat, kString, kBinary, kSymbol };

struct Token {
  TokenKind kind = TokenKind::kEnd;
  std::string_view text;  // the source of the token (a string's whole joined span)
  int64_t integer = 0;
  double number = 0;
  std::string value;      // kString: UTF-8; kBinary: the bytes
  bool rawBytes = false;  // kString: 8-bit bytes inside quotes, read in the lexer's code page
  char symbol = 0;        // kSymbol: one of = : [ ] ( ) < > ,
  int line = 0, column = 0;
};

class ObjectLexer {
 public:
  // `codePage` reads raw 8-bit bytes inside quotes until a caller re-reads a
  // string in another one.
  ObjectLexer(std::string_view text, std::string_view fileName, int codePage);

  const Token& Peek();
  Token Next();

  // A string token's text read again with raw bytes in `codePage`.
  std::string Redecode(std::string_view stringSource, int codePage) const;

  // Where the lexer stands: the end of the text once everything is read.
  int Line() const { return line_; }
  int Column() const { return static_cast<int>(pos_ - lineStart_) + 1; }

  [[noreturn]] void Fail(int line, int column, const std::string& message) const;

  std::string_view FileName() const { return fileName_; }

 private:
  void Lex(Token& t);
  void SkipSpace();
  void LexNumber(Token& t);
  void LexString(Token& t);
  void LexBinary(Token& t);
  // Decodes the pieces starting at pos_ (one quoted piece or #code after
  // another, '+' joins included) into `out`; returns whether raw bytes occurred.
  bool ReadPieces(std::string& out, int codePage);

  std::string_view text_;
  std::string fileName_;
  int codePage_;
  size_t pos_ = 0, lineStart_ = 0;
  int line_ = 1;
  Token peeked_;
  bool hasPeeked_ = false;
};

// Describes a token for "expected X, found Y".
std::string DescribeToken(const Token& t);

}  // namespace engine
