// The value handlers compute with: empty (unassigned, or a null field), a
// Boolean, a whole number, a real, a date-time or a text, mixed by the
// Variant rules of the handlers' Pascal dialect: a text meeting a number is
// read as a number (an error when it is none), two texts join under '+',
// an empty value is '' beside a text and 0 beside a number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/layout/record_source.h"
#include "engine/model/script_lexer.h"
#include "engine/model/script_tree.h"

namespace engine::script {

// No text a handler builds grows beyond this: a doubling loop stops here.
constexpr size_t kMaxTextBytes = 1 << 20;

struct Value {
  enum class Type { kEmpty, kBoolean, kInteger, kReal, kDateTime, kText };
  Type type = Type::kEmpty;
  int64_t integer = 0;  // kBoolean (0, 1), kInteger
  double real = 0;      // kReal, kDateTime
  std::string text;     // kText

  static Value Boolean(bool b) { return {Type::kBoolean, b ? 1 : 0, 0, {}}; }
  static Value Integer(int64_t i) { return {Type::kInteger, i, 0, {}}; }
  static Value Real(double d) { return {Type::kReal, 0, d, {}}; }
  static Value Date(double d) { return {Type::kDateTime, 0, d, {}}; }
  static Value Text(std::string s) { return {Type::kText, 0, 0, std::move(s)}; }
};

// The printed form of numbers and dates in texts.
struct TextRules {
  char decimal = ',';
};

// A record's field value as a handler sees it (null: empty, currency: real).
Value FromField(const FieldValue& v);

// Conversions; each throws ScriptError at `line` when the value has none.
std::string ToText(const Value& v, const TextRules& rules);
double ToReal(const Value& v, const TextRules& rules, int line);
int64_t ToInteger(const Value& v, const TextRules& rules, int line);  // reals round half to even
bool ToBoolean(const Value& v, int line);
// A number (or a date, a Boolean) from a text; empty: 0. Keeps whole numbers whole.
Value ToNumber(const Value& v, const TextRules& rules, int line);
// The value as a local variable of that type holds it.
Value ToType(const Value& v, VarType type, const TextRules& rules, int line);

// A binary operator (not the short-circuit Boolean 'and'/'or', which the
// evaluator handles before calling) and the unary ones.
Value Apply(Op op, const Value& a, const Value& b, const TextRules& rules, int line);
Value ApplyUnary(Op op, const Value& a, const TextRules& rules, int line);

// Equality and order for 'case' labels and relations: -1, 0, 1.
int Compare(const Value& a, const Value& b, const TextRules& rules, int line);

// The type's name in messages ("a text", "a number").
std::string TypeName(const Value& v);

}  // namespace engine::script
