// The generic tree of the report engine's text object format: objects with
// their header (kind, name, class, order index), typed property values and
// nested objects, exactly as the file writes them. It carries no meaning of
// its own; the report model gives it one.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct Property;

enum class ValueKind {
  kInteger,     // -12
  kFloat,       // 0.750000000000000000
  kIdent,       // taCentered, True, clBlack, ppDBPipeline1, dm.ppPipe
  kString,      // 'a'#13#10'b' + 'c'  (UTF-8)
  kSet,         // [fsBold, fsItalic]
  kList,        // ( 'a' 'b' )
  kBinary,      // { 0A1B... }  (the decoded bytes)
  kCollection,  // < item ... end >
};

struct Value {
  ValueKind kind = ValueKind::kInteger;
  int64_t integer = 0;                     // kInteger
  double number = 0;                       // kFloat (and kInteger, converted)
  std::string text;                        // kIdent name, kString UTF-8, kBinary bytes
  std::vector<std::string> set;            // kSet identifiers, in file order
  std::vector<Value> list;                 // kList items
  std::vector<std::vector<Property>> items;  // kCollection: the properties of each item
  int line = 0, column = 0;                // where the value starts (1-based)
  int codePage = 0;  // kString with raw 8-bit bytes in quotes: the code page they were read in
};

struct Property {
  std::string name;  // dotted as written: "Font.Name", "PrinterSetup.mmMarginTop"
  Value value;
  int line = 0, column = 0;
};

enum class ObjectKind { kObject, kInherited, kInline };

struct Object {
  ObjectKind kind = ObjectKind::kObject;
  std::string name;       // empty for an unnamed root ("object TppReport")
  std::string className;  // TppReport, TppLabel, ...
  int orderIndex = -1;    // the " [n]" of the header, -1 when absent
  std::vector<Property> properties;
  std::vector<Object> children;
  int line = 0, column = 0;  // of the header

  // The property of that name (ASCII case-insensitive), or nullptr.
  const Property* Find(std::string_view propertyName) const;
};

// A template that cannot be read: the file, where, and what was expected.
// what() is "file:line:column: message" (UTF-8), or "file: message" when the
// problem has no place in the text (line 0: the file cannot be opened, is
// binary, ...).
class TemplateError : public std::runtime_error {
 public:
  TemplateError(std::string file, int line, int column, std::string message);
  const std::string& file() const { return file_; }
  int line() const { return line_; }
  int column() const { return column_; }
  const std::string& message() const { return message_; }

 private:
  std::string file_;
  int line_, column_;
  std::string message_;
};

// Reads one object (the root) from the text. `fileName` only names the source
// in errors. Raw 8-bit bytes inside quotes are read in the code page that the
// object's own Font.Charset names, else the nearest enclosing object's, else
// Windows-1250; after a UTF-8 byte-order mark they are UTF-8. Throws
// TemplateError.
Object ParseObjectText(std::string_view text, std::string_view fileName);

}  // namespace engine
