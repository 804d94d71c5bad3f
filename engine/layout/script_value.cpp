/*
 * Implements the Variant arithmetic, conversions and comparisons that handler expressions use.
 * Apply sends each binary operator down one path: '+' on texts joins them, and the other
 * arithmetic goes through Arithmetic, which keeps whole operands whole until they overflow or
 * divide. Bitwise and integer operators go through IntegerOp, and relations go through Compare.
 * Every numeric path reads its operands through ToNumber, which tries a whole number first, then a
 * real with the regional decimal, then a real with '.'. Errors throw ScriptError with the line the
 * caller passed.
 */
#include "engine/layout/script_value.h"

#include <cmath>
#include <limits>

#include "platform/ascii.h"
#include "platform/regional.h"
#include "platform/utf8.h"

namespace engine::script {
namespace {

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A text longer than 40 bytes is cut to the longest prefix of whole UTF-8 characters within 40
// bytes and marked with an ellipsis; for 39 ASCII bytes followed by a two-byte character the next
// end would be 41, so the cut stays at 39.
std::string Quoted(std::string_view s) {
  constexpr size_t kShown = 40;
  if (s.size() <= kShown) return "'" + std::string(s) + "'";
  // Whole characters only.
  size_t cut = 0;
  while (cut < kShown) {
    const size_t next = cut + platform::Utf8CharLength(s, cut);
    if (next > kShown) break;
    cut = next;
  }
  return "'" + std::string(s.substr(0, cut)) + "…'";
}

// Empty counts as numeric because it reads as 0 beside a number; text is left out.
bool IsNumeric(const Value& v) {
  return v.type == Value::Type::kInteger || v.type == Value::Type::kReal ||
         v.type == Value::Type::kBoolean || v.type == Value::Type::kDateTime ||
         v.type == Value::Type::kEmpty;
}

// A Boolean True reads as -1, its Variant value, although Value stores it as 1. Callers pass
// values through ToNumber first, so text and empty fall to the default case only by mistake.
double AsReal(const Value& n) {
  switch (n.type) {
    case Value::Type::kInteger: return static_cast<double>(n.integer);
    case Value::Type::kBoolean: return n.integer ? -1.0 : 0.0;
    case Value::Type::kReal:
    case Value::Type::kDateTime: return n.real;
    default: return 0;
  }
}

// A NaN or an infinity becomes an error rather than a value, so 1e308 * 10 throws instead of
// giving an infinity.
Value Checked(double d, int line) {
  if (std::isnan(d) || std::isinf(d)) throw ScriptError(line, "invalid floating point operation");
  return Value::Real(d);
}

[[noreturn]] void Mismatch(const Value& a, const Value& b, const char* op, int line) {
  throw ScriptError(line, "type mismatch: " + TypeName(a) + " " + op + " " + TypeName(b));
}

// Exact 64-bit math is tried first when both operands are whole; Booleans are negated so that True
// counts as -1. On overflow the same operation is redone in doubles, so 2^62 * 4 gives a real of
// about 1.8e19. Division always uses reals, so 7 / 2 is 3.5.
Value Arithmetic(Op op, const Value& a0, const Value& b0, const TextRules& rules, int line) {
  const Value a = ToNumber(a0, rules, line), b = ToNumber(b0, rules, line);
  const bool whole = (a.type == Value::Type::kInteger || a.type == Value::Type::kBoolean ||
                      a.type == Value::Type::kEmpty) &&
                     (b.type == Value::Type::kInteger || b.type == Value::Type::kBoolean ||
                      b.type == Value::Type::kEmpty);
  const bool dates = a.type == Value::Type::kDateTime || b.type == Value::Type::kDateTime;
  if (whole && op != Op::kDivide) {
    const int64_t x = a.type == Value::Type::kBoolean ? -a.integer : a.integer;
    const int64_t y = b.type == Value::Type::kBoolean ? -b.integer : b.integer;
    int64_t r = 0;
    bool overflow = false;
    switch (op) {
      case Op::kAdd: overflow = __builtin_add_overflow(x, y, &r); break;
      case Op::kSub: overflow = __builtin_sub_overflow(x, y, &r); break;
      case Op::kMul: overflow = __builtin_mul_overflow(x, y, &r); break;
      default: break;
    }
    if (!overflow) return Value::Integer(r);
  }
  const double x = AsReal(a), y = AsReal(b);
  switch (op) {
    case Op::kAdd: {
      const Value r = Checked(x + y, line);
      // A sum with a date in it stays a date, so a date plus 1 is the next day.
      return dates ? Value::Date(r.real) : r;
    }
    case Op::kSub: {
      const Value r = Checked(x - y, line);
      // A date less a number is a date; the difference of two dates is days.
      return a.type == Value::Type::kDateTime && b.type != Value::Type::kDateTime ? Value::Date(r.real) : r;
    }
    case Op::kMul: return Checked(x * y, line);
    case Op::kDivide:
      // Without this check the quotient would be an infinity or a NaN, and Checked would report an
      // invalid floating point operation instead.
      if (y == 0) throw ScriptError(line, "division by zero");
      return Checked(x / y, line);
    default: return Value();
  }
}

// Both operands are first rounded to whole numbers by ToInteger, so 7.6 div 2 is 8 div 2, which is
// 4.
Value IntegerOp(Op op, const Value& a, const Value& b, const TextRules& rules, int line) {
  const int64_t x = ToInteger(a, rules, line), y = ToInteger(b, rules, line);
  switch (op) {
    case Op::kIntDiv:
    case Op::kMod:
      if (y == 0) throw ScriptError(line, "division by zero");
      // A divisor of -1 is handled apart because the minimal int64 divided by -1 overflows in C++.
      // Here that quotient stays the minimal value, other quotients are -x, and mod gives 0.
      if (y == -1) return Value::Integer(op == Op::kMod ? 0 : x == std::numeric_limits<int64_t>::min() ? x : -x);
      // C++ division truncates toward zero and the remainder takes the sign of x: -7 div 2 is -3
      // and -7 mod 2 is -1.
      return Value::Integer(op == Op::kIntDiv ? x / y : x % y);
    case Op::kAnd: return Value::Integer(x & y);
    case Op::kOr: return Value::Integer(x | y);
    case Op::kXor: return Value::Integer(x ^ y);
    // The shift count is masked to 0..63, so shl 65 shifts by 1. Shifting through uint64 keeps a
    // shift into the sign bit defined and makes shr logical: -1 shr 60 is 15.
    case Op::kShl: return Value::Integer(static_cast<int64_t>(static_cast<uint64_t>(x) << (y & 63)));
    case Op::kShr: return Value::Integer(static_cast<int64_t>(static_cast<uint64_t>(x) >> (y & 63)));
    default: return Value();
  }
}

}  // namespace

// Alternatives are chosen by index, so these cases must follow the order of FieldValue's
// alternatives. Index 0 and any index not listed give an empty value.
Value FromField(const FieldValue& v) {
  switch (v.index()) {
    case 1: return Value::Text(std::get<std::string>(v));
    case 2: return Value::Integer(std::get<int64_t>(v));
    case 3: return Value::Real(std::get<double>(v));
    case 4: return Value::Boolean(std::get<bool>(v));
    case 5: return Value::Date(std::get<DateTime>(v).value);
    default: return Value();
  }
}

std::string TypeName(const Value& v) {
  switch (v.type) {
    case Value::Type::kEmpty: return "an empty value";
    case Value::Type::kBoolean: return "a Boolean";
    case Value::Type::kInteger:
    case Value::Type::kReal: return "a number";
    case Value::Type::kDateTime: return "a date";
    case Value::Type::kText: return "the text " + Quoted(v.text);
  }
  return "a value";
}

std::string ToText(const Value& v, const TextRules& rules) {
  switch (v.type) {
    case Value::Type::kEmpty: return {};
    case Value::Type::kBoolean: return v.integer ? "True" : "False";
    case Value::Type::kInteger: return std::to_string(v.integer);
    // Reals print with 15 significant digits and the regional decimal character.
    case Value::Type::kReal: return platform::FloatToStrGeneral(v.real, 15, rules.decimal);
    case Value::Type::kDateTime: return platform::DateTimeToStr(v.real);
    case Value::Type::kText: return v.text;
  }
  return {};
}

// Values other than text come back unchanged, so dates and Booleans keep their types; only empty
// becomes Integer 0. A text is trimmed of spaces and tabs, and a whole number is tried first so
// that '42' stays an integer. With ',' as the decimal, both '1,5' and '1.5' give 1.5.
Value ToNumber(const Value& v, const TextRules& rules, int line) {
  if (v.type != Value::Type::kText) return v.type == Value::Type::kEmpty ? Value::Integer(0) : v;
  const std::string_view s = Trimmed(v.text);
  if (const auto i = platform::TryStrToInt64(s)) return Value::Integer(*i);
  // A text with no digit in it never reaches the float parser.
  if (!s.empty() && s.find_first_of("0123456789") != std::string_view::npos) {
    if (const auto d = platform::TryStrToFloat(s, rules.decimal)) return Value::Real(*d);
    if (const auto d = platform::TryStrToFloat(s, '.')) return Value::Real(*d);
  }
  throw ScriptError(line, "type mismatch: " + Quoted(v.text) + " is not a number");
}

double ToReal(const Value& v, const TextRules& rules, int line) {
  return AsReal(ToNumber(v, rules, line));
}

int64_t ToInteger(const Value& v, const TextRules& rules, int line) {
  const Value n = ToNumber(v, rules, line);
  if (n.type == Value::Type::kInteger) return n.integer;
  if (n.type == Value::Type::kBoolean) return n.integer ? -1 : 0;
  const double r = std::nearbyint(n.real);
  // The bound sits just inside the int64 range so that the cast is defined. A NaN also fails this
  // test and throws.
  if (!(r >= -9.2e18 && r <= 9.2e18)) throw ScriptError(line, "number out of the whole-number range");
  return static_cast<int64_t>(r);
}

// Any nonzero number is true. A text must be 'true' or 'false', ignoring ASCII case and
// surrounding blanks, so '1' throws.
bool ToBoolean(const Value& v, int line) {
  switch (v.type) {
    case Value::Type::kEmpty: return false;
    case Value::Type::kBoolean:
    case Value::Type::kInteger: return v.integer != 0;
    case Value::Type::kReal:
    case Value::Type::kDateTime: return v.real != 0;
    case Value::Type::kText: {
      const std::string_view s = Trimmed(v.text);
      if (platform::SameAscii(s, "true")) return true;
      if (platform::SameAscii(s, "false")) return false;
      throw ScriptError(line, "type mismatch: " + Quoted(v.text) + " is not True or False");
    }
  }
  return false;
}

Value ToType(const Value& v, VarType type, const TextRules& rules, int line) {
  switch (type) {
    case VarType::kVariant: return v;
    case VarType::kText: return v.type == Value::Type::kText ? v : Value::Text(ToText(v, rules));
    case VarType::kInteger: return Value::Integer(ToInteger(v, rules, line));
    case VarType::kReal: return Value::Real(ToReal(v, rules, line));
    case VarType::kBoolean: return Value::Boolean(ToBoolean(v, line));
    case VarType::kDateTime:
      if (v.type == Value::Type::kText) {
        if (const auto d = platform::TryStrToDateTime(Trimmed(v.text))) return Value::Date(*d);
        throw ScriptError(line, "type mismatch: " + Quoted(v.text) + " is not a date");
      }
      // A number becomes a date as its day count.
      return Value::Date(ToReal(v, rules, line));
  }
  return v;
}

// Two sides compare as bytes when one is text and the other is text or empty: 'B' < 'a', and empty
// equals ''. A text beside a number compares as a number, so '10' = 10 is true and 'x' = 1 throws.
// Two Booleans give False < True, but a Boolean beside a number reads as -1, so True < 0. Two
// integers compare exactly, without rounding above 2^53.
int Compare(const Value& a, const Value& b, const TextRules& rules, int line) {
  using T = Value::Type;
  if (a.type == T::kEmpty && b.type == T::kEmpty) return 0;
  const bool textA = a.type == T::kText || a.type == T::kEmpty;
  const bool textB = b.type == T::kText || b.type == T::kEmpty;
  if ((a.type == T::kText && textB) || (b.type == T::kText && textA)) {
    const int c = a.text.compare(b.text);
    return (c > 0) - (c < 0);
  }
  if (a.type == T::kBoolean && b.type == T::kBoolean)
    return (a.integer > b.integer) - (a.integer < b.integer);
  const Value x = ToNumber(a, rules, line), y = ToNumber(b, rules, line);
  if (x.type == T::kInteger && y.type == T::kInteger)
    return (x.integer > y.integer) - (x.integer < y.integer);
  const double p = AsReal(x), q = AsReal(y);
  return (p > q) - (p < q);
}

Value Apply(Op op, const Value& a, const Value& b, const TextRules& rules, int line) {
  using T = Value::Type;
  switch (op) {
    case Op::kAdd:
      // Texts join only when one side is text and the other is text or empty. Text plus a number
      // goes the numeric way, so '1' + 2 is 3.
      if ((a.type == T::kText && (b.type == T::kText || b.type == T::kEmpty)) ||
          (b.type == T::kText && a.type == T::kEmpty)) {
        if (a.text.size() + b.text.size() > kMaxTextBytes)
          throw ScriptError(line, "text longer than " + std::to_string(kMaxTextBytes) + " bytes");
        return Value::Text(a.text + b.text);
      }
      [[fallthrough]];
    case Op::kSub:
    case Op::kMul:
    case Op::kDivide:
      return Arithmetic(op, a, b, rules, line);
    case Op::kAnd:
    case Op::kOr:
    case Op::kXor:
      // And, or and xor are logical when either side is a Boolean (True and 5 is True). Otherwise
      // they are bitwise on whole numbers: 6 and 3 is 2.
      if (a.type == T::kBoolean || b.type == T::kBoolean) {
        const bool x = ToBoolean(a, line), y = ToBoolean(b, line);
        return Value::Boolean(op == Op::kAnd ? x && y : op == Op::kOr ? x || y : x != y);
      }
      [[fallthrough]];
    case Op::kIntDiv:
    case Op::kMod:
    case Op::kShl:
    case Op::kShr:
      if (!IsNumeric(a) && a.type != T::kText) Mismatch(a, b, "with", line);
      return IntegerOp(op, a, b, rules, line);
    case Op::kEq: return Value::Boolean(Compare(a, b, rules, line) == 0);
    case Op::kNe: return Value::Boolean(Compare(a, b, rules, line) != 0);
    case Op::kLt: return Value::Boolean(Compare(a, b, rules, line) < 0);
    case Op::kGt: return Value::Boolean(Compare(a, b, rules, line) > 0);
    case Op::kLe: return Value::Boolean(Compare(a, b, rules, line) <= 0);
    case Op::kGe: return Value::Boolean(Compare(a, b, rules, line) >= 0);
    default: break;
  }
  // Operators that take one operand fall through to here, and b is ignored.
  return ApplyUnary(op, a, rules, line);
}

Value ApplyUnary(Op op, const Value& a, const TextRules& rules, int line) {
  // Not is logical for Booleans and texts and a bitwise complement otherwise, so not 0 is -1.
  if (op == Op::kNot) {
    if (a.type == Value::Type::kBoolean || a.type == Value::Type::kText)
      return Value::Boolean(!ToBoolean(a, line));
    return Value::Integer(~ToInteger(a, rules, line));
  }
  const Value n = ToNumber(a, rules, line);
  // Negating the minimal int64 would overflow, so it goes on to the real path and gives about
  // 9.22e18 as a real.
  if (n.type == Value::Type::kInteger && n.integer != std::numeric_limits<int64_t>::min())
    return Value::Integer(-n.integer);
  // A Boolean is negated in its Variant reading: -True is -(-1), which is 1.
  if (n.type == Value::Type::kBoolean) return Value::Integer(n.integer ? 1 : 0);
  if (n.type == Value::Type::kDateTime) return Value::Date(-n.real);
  return Value::Real(-AsReal(n));
}

}  // namespace engine::script
