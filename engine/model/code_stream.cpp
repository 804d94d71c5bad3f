/*
 * Decodes a code module's binary property stream. Reader keeps one cursor into the bytes. Run
 * reads records until a 0 tag and calls Value, which reads one tagged value and recurses for
 * lists. Every byte is read through Peek or Take, which throw CodeStreamError with the offset when
 * the stream ends early. 8-bit and UTF-16 texts are turned into UTF-8 as they are read.
 */
#include "engine/model/code_stream.h"

#include <cmath>
#include <cstring>

#include "engine/model/object_lexer.h"
#include "platform/ascii.h"
#include "platform/code_pages.h"
#include "platform/utf8.h"

namespace engine {
namespace {

// The value tags of the stream, as the code modules write them.
enum Tag : uint8_t {
  // Tags missing from this list, such as 14, reach Value's default branch and throw.
  kNull = 0, kList = 1, kInt8 = 2, kInt16 = 3, kInt32 = 4, kExtended = 5, kString = 6,
  kIdent = 7, kFalse = 8, kTrue = 9, kBinary = 10, kSet = 11, kLString = 12, kNil = 13,
  kSingle = 15, kWString = 18, kInt64 = 19, kUtf8String = 20, kDouble = 21,
};

// Lists inside lists deeper than this are no code module.
constexpr int kMaxDepth = 64;

class Reader {
 public:
  Reader(std::string_view bytes, int codePage) : b_(bytes), codePage_(codePage) {}

  std::vector<StreamRecord> Run() {
    std::vector<StreamRecord> out;
    // Only a stream with no bytes returns without a terminating 0; any other stream must end with
    // one, or Peek throws.
    if (b_.empty()) return out;
    for (;;) {
      const size_t start = at_;
      const uint8_t mark = Byte();
      if (mark == kNull) return out;
      if (mark != kList) throw CodeStreamError(start, "expected a record (1) or the end (0)");
      StreamRecord r;
      const size_t at = at_;
      StreamValue name = Value(0);
      // The class name is read as a full value, tag included, and must be text or an identifier.
      if (name.kind != StreamValue::Kind::kText && name.kind != StreamValue::Kind::kIdent)
        throw CodeStreamError(at, "a record does not start with its class name");
      r.className = std::move(name.text);
      while (Peek() != kNull) {
        std::string prop = ShortText();
        r.properties.emplace_back(std::move(prop), Value(0));
      }
      // Consumes the 0 that closes the record's properties.
      Byte();
      out.push_back(std::move(r));
    }
  }

 private:
  uint8_t Peek() const {
    if (at_ >= b_.size()) throw CodeStreamError(at_, "the stream ends early");
    return static_cast<uint8_t>(b_[at_]);
  }
  uint8_t Byte() {
    const uint8_t v = Peek();
    ++at_;
    return v;
  }
  std::string_view Take(size_t n) {
    // Compared against the bytes left rather than at_ + n, so a huge length from the stream cannot
    // overflow; at_ never passes the end.
    if (n > b_.size() - at_) throw CodeStreamError(at_, "the stream ends inside a value");
    const std::string_view s = b_.substr(at_, n);
    at_ += n;
    return s;
  }
  uint64_t Little(size_t n) {
    const std::string_view s = Take(n);
    uint64_t v = 0;
    // Little-endian: bytes 34 12 give 0x1234.
    for (size_t i = n; i-- > 0;) v = (v << 8) | static_cast<uint8_t>(s[i]);
    return v;
  }

  // 8-bit text in the code page; a stream written in UTF-8 stays UTF-8.
  std::string Ansi(std::string_view s) const {
    // Valid UTF-8 passes through untouched only when the code page is UTF-8. Otherwise bytes below
    // 0x80 are kept, and each other byte maps through the code page.
    if (codePage_ == platform::kUtf8CodePage && platform::IsValidUtf8(s)) return std::string(s);
    std::string out;
    out.reserve(s.size());
    for (unsigned char c : s) {
      if (c < 0x80) out += static_cast<char>(c);
      else platform::AppendUtf8(out, platform::CodePageToCodePoint(codePage_, c));
    }
    return out;
  }

  // The length is one byte, so a short text holds at most 255 bytes.
  std::string ShortText() { return Ansi(Take(Byte())); }

  std::string Utf16(size_t units) {
    // Checked once against the bytes left, halved so that units * 2 cannot overflow.
    if (units > (b_.size() - at_) / 2) throw CodeStreamError(at_, "the stream ends inside a value");
    std::string out;
    for (size_t i = 0; i < units; ++i) {
      char32_t u = static_cast<char32_t>(Little(2));
      if (u >= 0xD800 && u < 0xDC00 && i + 1 < units) {
        const char32_t low = static_cast<char32_t>(b_.size() - at_ >= 2 ? Little(2) : 0);
        ++i;
        // A pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600. A high unit followed by
        // a non-low one consumes both and yields one U+FFFD. A lone low unit, or a high one in
        // last place, also becomes U+FFFD.
        u = low >= 0xDC00 && low < 0xE000 ? 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00) : 0xFFFD;
      } else if (u >= 0xD800 && u < 0xE000) {
        u = 0xFFFD;
      }
      platform::AppendUtf8(out, u);
    }
    return out;
  }

  StreamValue Value(int depth) {
    // depth counts the enclosing lists, so a value under more than 64 of them throws before
    // recursing further.
    if (depth > kMaxDepth) throw CodeStreamError(at_, "lists nested too deep");
    const size_t at = at_;
    const uint8_t tag = Byte();
    StreamValue v;
    switch (tag) {
      case kNull:
      case kNil: return v;
      case kList:
        v.kind = StreamValue::Kind::kList;
        while (Peek() != kNull) v.items.push_back(Value(depth + 1));
        Byte();
        return v;
      case kInt8:
        v.kind = StreamValue::Kind::kInteger;
        // Casting to the signed width sign-extends, so one byte FF gives -1.
        v.integer = static_cast<int8_t>(Little(1));
        return v;
      case kInt16:
        v.kind = StreamValue::Kind::kInteger;
        v.integer = static_cast<int16_t>(Little(2));
        return v;
      case kInt32:
        v.kind = StreamValue::Kind::kInteger;
        v.integer = static_cast<int32_t>(Little(4));
        return v;
      case kInt64:
        v.kind = StreamValue::Kind::kInteger;
        v.integer = static_cast<int64_t>(Little(8));
        return v;
      case kSingle: {
        const uint32_t raw = static_cast<uint32_t>(Little(4));
        float f;
        std::memcpy(&f, &raw, 4);
        v.kind = StreamValue::Kind::kReal;
        v.real = f;
        return v;
      }
      case kDouble: {
        const uint64_t raw = Little(8);
        std::memcpy(&v.real, &raw, 8);
        v.kind = StreamValue::Kind::kReal;
        return v;
      }
      case kExtended: {
        // 80-bit: 64-bit mantissa with its leading one, 15-bit exponent, sign.
        const uint64_t mantissa = Little(8);
        const uint16_t se = static_cast<uint16_t>(Little(2));
        // Takes off the exponent bias 16383 and the mantissa's 63 fractional bits. So 1.0 is
        // mantissa 0x8000000000000000 with exponent 0x3FFF, giving 2^63 * 2^-63.
        const int exponent = (se & 0x7FFF) - 16383 - 63;
        const double d = std::ldexp(static_cast<double>(mantissa), exponent);
        v.kind = StreamValue::Kind::kReal;
        v.real = (se & 0x8000) ? -d : d;
        return v;
      }
      case kFalse:
      case kTrue:
        v.kind = StreamValue::Kind::kBoolean;
        v.integer = tag == kTrue;
        return v;
      case kString:
        v.kind = StreamValue::Kind::kText;
        v.text = ShortText();
        return v;
      case kIdent:
        v.kind = StreamValue::Kind::kIdent;
        v.text = ShortText();
        return v;
      case kLString:
        v.kind = StreamValue::Kind::kText;
        v.text = Ansi(Take(Little(4)));
        return v;
      case kUtf8String: {
        v.kind = StreamValue::Kind::kText;
        const std::string_view s = Take(Little(4));
        // Text tagged UTF-8 that is not valid UTF-8 is decoded in the code page instead.
        v.text = platform::IsValidUtf8(s) ? std::string(s) : Ansi(s);
        return v;
      }
      case kWString:
        v.kind = StreamValue::Kind::kText;
        v.text = Utf16(Little(4));
        return v;
      case kBinary:
        v.kind = StreamValue::Kind::kBinary;
        v.text = std::string(Take(Little(4)));
        return v;
      case kSet:
        v.kind = StreamValue::Kind::kSet;
        // A set is a run of short names closed by an empty one.
        for (std::string name = ShortText(); !name.empty(); name = ShortText()) {
          StreamValue item;
          item.kind = StreamValue::Kind::kIdent;
          item.text = std::move(name);
          v.items.push_back(std::move(item));
        }
        return v;
      default:
        throw CodeStreamError(at, "unknown value type " + std::to_string(tag));
    }
  }

  std::string_view b_;
  int codePage_;
  size_t at_ = 0;
};

}  // namespace

const StreamValue* StreamRecord::Find(std::string_view name) const {
  // When a record repeats a property name, the first one wins.
  for (const auto& [n, v] : properties)
    if (platform::SameAscii(n, name)) return &v;
  return nullptr;
}

std::vector<StreamRecord> ReadCodeStream(std::string_view bytes, int codePage) {
  return Reader(bytes, codePage).Run();
}

}  // namespace engine
