/*
 * Builds an Object tree from one template's tokens by recursive descent. ParseRoot reads the
 * single root object; ParseObject reads a header, then properties and child objects up to 'end';
 * ParseValue reads each value and recurses into lists and collection items. A string with raw
 * 8-bit bytes is first decoded in the file's default code page, and its place is recorded as a
 * Fixup path. When the object closes, ApplyFixups tags those strings with the code page CodePageOf
 * picks and reads again any whose page differs from the default. Each error throws TemplateError
 * at the failing token, and one depth cap covers objects and values alike.
 */
#include <utility>

#include "engine/model/object_lexer.h"
#include "engine/model/object_tree.h"
#include "platform/ascii.h"
#include "platform/code_pages.h"

namespace engine {
namespace {

// Deeper nesting than any report needs; it keeps hostile input off the stack's end.
constexpr int kMaxDepth = 200;

// Keywords compare ASCII case-insensitively, so "OBJECT" and "End" are accepted.
bool IsWord(const Token& t, std::string_view word) {
  return t.kind == TokenKind::kIdent && platform::SameAscii(t.text, word);
}

bool IsHeaderWord(const Token& t) {
  return IsWord(t, "object") || IsWord(t, "inherited") || IsWord(t, "inline");
}

bool IsSymbol(const Token& t, char c) { return t.kind == TokenKind::kSymbol && t.symbol == c; }

// A string whose raw bytes were read before its object's Font.Charset was
// known: where it sits (property index, then list item or collection item and
// property indices) and its source.
struct Fixup {
  // Starts with the property's index. Each deeper level adds either one list index or an item
  // index and a property index for a collection; ApplyFixups walks them in that order.
  std::vector<int> path;
  // Points into the template text, as tokens do, so that text must outlive the parse.
  std::string_view source;
};

// In error messages, an unnamed object is labelled by its class.
std::string ObjectLabel(const Object& o) {
  return o.name.empty() ? o.className : o.name;
}

class Parser {
 public:
  Parser(std::string_view text, std::string_view fileName, int codePage)
      : lex_(text, fileName, codePage), defaultCodePage_(codePage) {}

  // Only object, inherited or inline may open the file, and nothing but the end of the file may
  // follow the root's 'end'.
  Object ParseRoot() {
    const Token& t = lex_.Peek();
    if (!IsHeaderWord(t))
      Fail(t, "expected 'object' at the start of the template, found " + DescribeToken(t));
    Object root = ParseObject(0, defaultCodePage_);
    const Token& after = lex_.Peek();
    if (after.kind != TokenKind::kEnd)
      Fail(after, "expected the end of the file after the root object's 'end', found " +
                      DescribeToken(after));
    return root;
  }

 private:
  [[noreturn]] void Fail(const Token& t, const std::string& message) const {
    lex_.Fail(t.line, t.column, message);
  }

  // Consumes the next token and throws unless it has the expected kind. Example message: "expected
  // a class name after 'object', found the number 3".
  Token Expect(TokenKind kind, const std::string& what) {
    Token t = lex_.Next();
    if (t.kind != kind) Fail(t, "expected " + what + ", found " + DescribeToken(t));
    return t;
  }

  // `context` follows the quoted symbol directly, so it must begin with a space.
  void ExpectSymbol(char c, const std::string& context) {
    Token t = lex_.Next();
    if (!IsSymbol(t, c))
      Fail(t, std::string("expected '") + c + "'" + context + ", found " + DescribeToken(t));
  }

  // The code page of raw bytes in this object's strings: its own font's
  // character set; for ANSI and DEFAULT (or none) the script its font's name
  // ends in; else ANSI's and DEFAULT's own page; else the enclosing object's.
  int CodePageOf(const Object& o, int parentCodePage) const {
    // In a UTF-8 file, raw bytes were already read as UTF-8, so font settings play no part. Only
    // the low byte of an integer charset counts; an identifier charset is looked up by its name.
    if (defaultCodePage_ == platform::kUtf8CodePage) return platform::kUtf8CodePage;
    std::optional<int> charset;
    if (const Property* p = o.Find("Font.Charset")) {
      if (p->value.kind == ValueKind::kInteger)
        charset = static_cast<int>(p->value.integer & 0xFF);
      else if (p->value.kind == ValueKind::kIdent)
        charset = platform::CharsetFromName(p->value.text);
    }
    if (charset && *charset != platform::kAnsiCharset && *charset != platform::kDefaultCharset)
      return platform::CodePageOfCharset(*charset);
    // Font.Name decides only when the charset is absent, ANSI or DEFAULT, and only if the name
    // maps to a code page.
    if (const Property* name = o.Find("Font.Name"); name && name->value.kind == ValueKind::kString)
      if (const auto page = platform::CodePageOfFontName(name->value.text)) return *page;
    return charset ? platform::CodePageOfCharset(*charset) : parentCodePage;
  }

  // A string whose page equals the default was already decoded correctly and is only tagged; any
  // other is read again from its source. Example: on a collection property, path {3, 1, 0}
  // resolves to properties[3].value.items[1][0].value.
  void ApplyFixups(Object& o, const std::vector<Fixup>& fixups, int codePage) {
    for (const Fixup& f : fixups) {
      Value* v = &o.properties[static_cast<size_t>(f.path[0])].value;
      for (size_t i = 1; i < f.path.size(); ++i) {
        if (v->kind == ValueKind::kList) {
          v = &v->list[static_cast<size_t>(f.path[i])];
        } else {
          // A collection level uses two indices, item then property, hence the extra ++i.
          v = &v->items[static_cast<size_t>(f.path[i])][static_cast<size_t>(f.path[i + 1])].value;
          ++i;
        }
      }
      v->codePage = codePage;
      if (codePage != defaultCodePage_) v->text = lex_.Redecode(f.source, codePage);
    }
  }

  Object ParseObject(int depth, int parentCodePage) {
    Token keyword = lex_.Next();
    // Depth is checked after the keyword is consumed, so the error points at that keyword.
    if (depth > kMaxDepth) Fail(keyword, "objects nested deeper than " + std::to_string(kMaxDepth) + " levels");
    Object o;
    o.kind = IsWord(keyword, "object")      ? ObjectKind::kObject
             : IsWord(keyword, "inherited") ? ObjectKind::kInherited
                                            : ObjectKind::kInline;
    o.line = keyword.line;
    o.column = keyword.column;
    const std::string afterKeyword = " after '" + std::string(keyword.text) + "'";
    Token first = Expect(TokenKind::kIdent, "a class name" + afterKeyword);
    // The header is either "Name: Class" or just "Class"; a following colon tells which.
    if (IsSymbol(lex_.Peek(), ':')) {
      lex_.Next();
      Token cls = Expect(TokenKind::kIdent, "a class name after '" + std::string(first.text) + ":'");
      o.name = std::string(first.text);
      o.className = std::string(cls.text);
    } else {
      o.className = std::string(first.text);
    }
    if (IsSymbol(lex_.Peek(), '[')) {
      lex_.Next();
      Token index = Expect(TokenKind::kInteger, "an order index after '['");
      // The index must fit an int, and negative values are refused.
      if (index.integer < 0 || index.integer > 0x7FFFFFFF) Fail(index, "order index out of range");
      o.orderIndex = static_cast<int>(index.integer);
      ExpectSymbol(']', " after the order index");
    }

    std::vector<Fixup> fixups;
    std::vector<int> path;
    // The page handed to children starts as the parent's, until the first child forces it to be
    // worked out.
    int codePage = parentCodePage;
    bool codePageKnown = false;
    for (;;) {
      const Token& t = lex_.Peek();
      if (t.kind == TokenKind::kIdent) {
        if (IsWord(t, "end")) {
          lex_.Next();
          break;
        }
        if (IsHeaderWord(t)) {
          // The writer puts every property before the first child.
          if (!codePageKnown) {
            // Computed once, from the properties read so far, and passed to every child as its
            // fallback.
            codePage = CodePageOf(o, parentCodePage);
            codePageKnown = true;
          }
          o.children.push_back(ParseObject(depth + 1, codePage));
          continue;
        }
        Token name = lex_.Next();
        Property p;
        p.name = std::string(name.text);
        p.line = name.line;
        p.column = name.column;
        ExpectSymbol('=', " after the property name " + p.name);
        // Each property starts a fresh path holding its own index; ParseValue extends it for
        // nested lists and items.
        path.assign(1, static_cast<int>(o.properties.size()));
        p.value = ParseValue(depth + 1, path, fixups);
        o.properties.push_back(std::move(p));
        continue;
      }
      if (t.kind == TokenKind::kEnd)
        Fail(t, "unexpected end of the file: 'end' missing for the object " + ObjectLabel(o) +
                    " begun on line " + std::to_string(o.line));
      Fail(t, "expected a property, an object or 'end', found " + DescribeToken(t));
    }
    // Fixups wait until 'end', so a Font.Charset or Font.Name written after the string still
    // counts; the page is worked out again with every property present.
    if (!fixups.empty()) ApplyFixups(o, fixups, CodePageOf(o, parentCodePage));
    return o;
  }

  // depth counts object nesting and value nesting together.
  Value ParseValue(int depth, std::vector<int>& path, std::vector<Fixup>& fixups) {
    Token t = lex_.Next();
    if (depth > kMaxDepth) Fail(t, "values nested deeper than " + std::to_string(kMaxDepth) + " levels");
    Value v;
    v.line = t.line;
    v.column = t.column;
    switch (t.kind) {
      case TokenKind::kInteger:
        v.kind = ValueKind::kInteger;
        v.integer = t.integer;
        v.number = t.number;
        return v;
      case TokenKind::kFloat:
        v.kind = ValueKind::kFloat;
        v.number = t.number;
        return v;
      case TokenKind::kIdent:
        v.kind = ValueKind::kIdent;
        v.text = std::string(t.text);
        return v;
      case TokenKind::kString:
        v.kind = ValueKind::kString;
        v.text = std::move(t.value);
        // Only strings with raw bytes are tagged and queued. A string of plain ASCII and #codes
        // has no raw bytes, so it is not queued and keeps codePage 0.
        if (t.rawBytes) {
          v.codePage = defaultCodePage_;
          fixups.push_back({path, t.text});
        }
        return v;
      case TokenKind::kBinary:
        v.kind = ValueKind::kBinary;
        v.text = std::move(t.value);
        return v;
      // A symbol leaves the switch for the bracketed forms below.
      case TokenKind::kSymbol:
        break;
      case TokenKind::kEnd:
        Fail(t, "unexpected end of the file: expected a value");
    }
    // Set elements are identifiers or integers separated by commas, and "[]" is an empty set. Each
    // element is stored as its source text.
    if (t.symbol == '[') {
      v.kind = ValueKind::kSet;
      if (IsSymbol(lex_.Peek(), ']')) {
        lex_.Next();
        return v;
      }
      for (;;) {
        Token e = lex_.Next();
        if (e.kind != TokenKind::kIdent && e.kind != TokenKind::kInteger)
          Fail(e, "expected a set element, found " + DescribeToken(e));
        v.set.emplace_back(e.text);
        Token sep = lex_.Next();
        if (IsSymbol(sep, ']')) return v;
        if (!IsSymbol(sep, ','))
          Fail(sep, "expected ',' or ']' in the set, found " + DescribeToken(sep));
      }
    }
    // List items are values with no separator. Each item's index is pushed onto the path while it
    // is parsed.
    if (t.symbol == '(') {
      v.kind = ValueKind::kList;
      for (;;) {
        const Token& n = lex_.Peek();
        if (IsSymbol(n, ')')) {
          lex_.Next();
          return v;
        }
        if (n.kind == TokenKind::kEnd)
          Fail(n, "unexpected end of the file: ')' missing for the list begun on line " +
                      std::to_string(v.line));
        path.push_back(static_cast<int>(v.list.size()));
        v.list.push_back(ParseValue(depth + 1, path, fixups));
        path.pop_back();
      }
    }
    // A collection holds items: the word "item", an optional "[n]" that is checked but not stored,
    // then properties up to 'end'.
    if (t.symbol == '<') {
      v.kind = ValueKind::kCollection;
      for (;;) {
        Token n = lex_.Next();
        if (IsSymbol(n, '>')) return v;
        if (!IsWord(n, "item"))
          Fail(n, "expected 'item' or '>' in the collection, found " + DescribeToken(n));
        if (IsSymbol(lex_.Peek(), '[')) {
          lex_.Next();
          Expect(TokenKind::kInteger, "an item index after '['");
          ExpectSymbol(']', " after the item index");
        }
        const int itemLine = n.line;
        v.items.emplace_back();
        for (;;) {
          const Token& p = lex_.Peek();
          if (IsWord(p, "end")) {
            lex_.Next();
            break;
          }
          if (p.kind == TokenKind::kEnd)
            Fail(p, "unexpected end of the file: 'end' missing for the item begun on line " +
                        std::to_string(itemLine));
          Token name = lex_.Next();
          if (name.kind != TokenKind::kIdent)
            Fail(name, "expected a property or 'end' in the item, found " + DescribeToken(name));
          Property prop;
          prop.name = std::string(name.text);
          prop.line = name.line;
          prop.column = name.column;
          ExpectSymbol('=', " after the property name " + prop.name);
          // The path gains the item's index and the property's index inside the item, the pair
          // that ApplyFixups consumes.
          path.push_back(static_cast<int>(v.items.size() - 1));
          path.push_back(static_cast<int>(v.items.back().size()));
          prop.value = ParseValue(depth + 1, path, fixups);
          path.pop_back();
          path.pop_back();
          v.items.back().push_back(std::move(prop));
        }
      }
    }
    // Any other symbol, such as '=' or ')', is not a value.
    Fail(t, "expected a value, found " + DescribeToken(t));
  }

  ObjectLexer lex_;
  // The code page the lexer decodes raw bytes in and that raw strings are first tagged with;
  // ApplyFixups decodes again only strings whose page differs from it.
  int defaultCodePage_;
};

}  // namespace

TemplateError::TemplateError(std::string file, int line, int column, std::string message)
    : std::runtime_error(line > 0 ? file + ":" + std::to_string(line) + ":" +
                                        std::to_string(column) + ": " + message
                                  : file + ": " + message),
      file_(std::move(file)),
      line_(line),
      column_(column),
      message_(std::move(message)) {}

const Property* Object::Find(std::string_view propertyName) const {
  // The last one wins, as when the file sets a property twice.
  for (auto it = properties.rbegin(); it != properties.rend(); ++it)
    if (platform::SameAscii(it->name, propertyName)) return &*it;
  // Also the result when the object has no properties at all.
  return nullptr;
}

// A UTF-8 byte-order mark is removed before lexing, so first-line columns count from after it, and
// it switches raw bytes to UTF-8.
Object ParseObjectText(std::string_view text, std::string_view fileName) {
  int codePage = 1250;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") {
    text.remove_prefix(3);
    codePage = platform::kUtf8CodePage;
  }
  Parser parser(text, fileName, codePage);
  return parser.ParseRoot();
}

}  // namespace engine
