/*
 * Writes a PDF's bytes in file order through one buffer. The Append helpers format numbers, names
 * and strings into any std::string. PdfFile numbers objects, records each one's byte offset and
 * passes full buffers to the atomic file. Callers Reserve the numbers they must cite before those
 * objects exist, fill objects with Begin, Out and End or with WriteStream, and call Finish once,
 * last, to build the cross-reference table from the stored offsets. written_ plus buffer_.size()
 * is the offset of the next byte, and every stored offset relies on that.
 */
#include "engine/paint/pdf_file.h"

#include <libdeflate.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "platform/atomic_file.h"
#include "platform/utf8.h"

namespace engine {
namespace {

// The buffer goes to the file when it holds this much: few system calls,
// and memory that does not grow with the document.
constexpr size_t kFlushBytes = 1u << 20;

}  // namespace

void AppendInt(std::string& out, int64_t value) {
  char digits[24];
  // 24 bytes hold any int64_t; the longest, with its sign, is 20 characters.
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

void AppendNumber(std::string& out, double value, int decimals) {
  static constexpr double kScale[] = {1, 10, 100, 1000, 10000, 100000, 1e6, 1e7, 1e8, 1e9};
  // NaN and infinities have no PDF form and print as 0.
  if (!std::isfinite(value)) value = 0;
  const double scale = kScale[decimals];
  // Rounding happens once, on the scaled value: -1.2345 at 3 decimals becomes -1235 (std::round
  // takes halves away from zero) and prints below as -1.235.
  const double scaled = std::round(value * scale);
  if (std::fabs(scaled) >= 9e15) {  // beyond what any page holds; keep it a number
    // Near 2^53 a double no longer holds every integer, so only the clamped whole part is written.
    AppendInt(out, static_cast<int64_t>(std::clamp(value, -1e15, 1e15)));
    return;
  }
  int64_t n = static_cast<int64_t>(scaled);
  // Anything that rounds to zero, -0.0004 included, prints as a bare 0 and never as -0.
  if (n == 0) {
    out += '0';
    return;
  }
  if (n < 0) {
    out += '-';
    n = -n;
  }
  // scale is an exact power of ten, so this splits the digits: 0.05 at 3 decimals is n = 50, whole
  // 0 and fraction 50.
  const int64_t whole = n / static_cast<int64_t>(scale);
  int64_t fraction = n % static_cast<int64_t>(scale);
  AppendInt(out, whole);
  if (fraction == 0) return;
  int places = decimals;
  // Trailing zeros are dropped: fraction 50 becomes 5 with 2 places left. fraction is not 0 here,
  // so the loop ends.
  while (fraction % 10 == 0) {
    fraction /= 10;
    --places;
  }
  out += '.';
  char digits[12];
  const auto result = std::to_chars(digits, digits + sizeof digits, fraction);
  // This restores the leading zeros that to_chars drops: fraction 5 in 2 places gives "05", so
  // 0.05 prints as 0.05.
  out.append(static_cast<size_t>(places - (result.ptr - digits)), '0');
  out.append(digits, result.ptr);
}

// Only the low 16 bits are written, high byte first.
void AppendBe16(std::string& out, uint32_t value) {
  out += static_cast<char>((value >> 8) & 0xFF);
  out += static_cast<char>(value & 0xFF);
}

void AppendBe32(std::string& out, uint32_t value) {
  AppendBe16(out, value >> 16);
  AppendBe16(out, value & 0xFFFF);
}

void AppendTextString(std::string& out, std::string_view utf8) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const auto unit = [&](uint32_t u) {
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(u >> shift) & 0xF];
  };
  out += "<FEFF";
  // Code points above U+FFFF become surrogate pairs: U+1F600 leaves 0xF600 after the subtraction,
  // which gives the units D83D and DE00. The hex form means parentheses and backslashes need no
  // escapes.
  for (size_t at = 0; at < utf8.size();) {
    const char32_t c = platform::NextCodePoint(utf8, at);
    if (c > 0xFFFF) {
      unit(0xD800 + ((c - 0x10000) >> 10));
      unit(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      unit(c);
    }
  }
  out += '>';
}

void AppendName(std::string& out, std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    // Only printable ASCII other than the delimiters and '#' stays literal. A space becomes #20,
    // and each byte of a multi-byte UTF-8 character gets its own #xx.
    if (c > 0x20 && c < 0x7F && std::string_view("#()<>[]{}/%").find(ch) == std::string_view::npos) {
      out += ch;
    } else {
      out += '#';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
}

PdfFile::PdfFile(platform::AtomicFile& file) : file_(file) {
  // Room for a full buffer plus slack, so appends that go past the flush threshold before the next
  // End rarely reallocate.
  buffer_.reserve(kFlushBytes + (64u << 10));
  // The comment of high bytes tells transfer programs the file is binary.
  buffer_ += "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
}

PdfFile::~PdfFile() {
  for (libdeflate_compressor* c : compressors_)
    if (c) libdeflate_free_compressor(c);
}

int PdfFile::Reserve() {
  // offsets_ starts with the entry for object 0, so the first number handed out is 1.
  offsets_.push_back(0);
  return static_cast<int>(offsets_.size() - 1);
}

int PdfFile::Begin(int id) {
  if (id == 0) id = Reserve();
  // The header comes first, so no object can sit at offset 0, which lets 0 mean "not written yet".
  offsets_[static_cast<size_t>(id)] = written_ + buffer_.size();
  AppendInt(buffer_, id);
  buffer_ += " 0 obj\n";
  return id;
}

void PdfFile::End() {
  buffer_ += "\nendobj\n";
  // Writes happen only at object boundaries, and only once the buffer reaches kFlushBytes.
  Flush(false);
}

std::string_view PdfFile::Deflate(std::string_view data, int level) {
  level = std::clamp(level, 1, 12);
  // One compressor is kept for each level from 1 to 12 and made on first use. The 13 slots let the
  // level index the array directly.
  libdeflate_compressor*& compressor = compressors_[level];
  if (!compressor) compressor = libdeflate_alloc_compressor(level);
  if (!compressor) throw std::bad_alloc();
  // The buffer is sized to libdeflate's worst-case bound, so compression cannot run out of room.
  // It is reused, which is why the returned view lasts only until the next call.
  deflated_.resize(libdeflate_zlib_compress_bound(compressor, data.size()));
  const size_t size =
      libdeflate_zlib_compress(compressor, data.data(), data.size(), deflated_.data(), deflated_.size());
  return std::string_view(deflated_.data(), size);
}

int PdfFile::WriteStream(int id, std::string_view dict, std::string_view data, int level) {
  // Deflating first gives /Length the compressed size. data then points into deflated_, which
  // Begin and the appends below leave alone.
  if (level > 0) data = Deflate(data, level);
  id = Begin(id);
  buffer_ += "<<";
  buffer_ += dict;
  if (level > 0) buffer_ += "/Filter/FlateDecode";
  buffer_ += "/Length ";
  AppendInt(buffer_, static_cast<int64_t>(data.size()));
  buffer_ += ">>\nstream\n";
  // The buffered header must reach the file before the data so that byte order and offsets stay
  // right. written_ then also counts the data that bypassed the buffer.
  if (data.size() > kFlushBytes) {  // a large picture goes straight to the file
    Flush(true);
    file_.Write(data);
    written_ += data.size();
  } else {
    buffer_ += data;
  }
  buffer_ += "\nendstream";
  End();
  return id;
}

void PdfFile::Finish(std::string_view trailer, std::string_view id) {
  // A number reserved for something that was never written still needs its object.
  for (size_t i = 1; i < offsets_.size(); ++i)
    if (offsets_[i] == 0) {
      Begin(static_cast<int>(i));
      buffer_ += "null";
      End();
    }
  // Taken after the null objects are written, so startxref points at the table itself.
  const uint64_t xref = written_ + buffer_.size();
  buffer_ += "xref\n0 ";
  AppendInt(buffer_, static_cast<int64_t>(offsets_.size()));
  buffer_ += "\n0000000000 65535 f \n";
  for (size_t i = 1; i < offsets_.size(); ++i) {
    char entry[24];
    // Each entry is exactly 20 bytes: a 10-digit offset, a 5-digit generation, n, a space and a
    // newline. The free entry for object 0 was written above.
    std::snprintf(entry, sizeof entry, "%010llu 00000 n \n",
                  static_cast<unsigned long long>(offsets_[i]));
    buffer_ += entry;
    // Flushing inside the loop keeps the buffer bounded when a file has many objects.
    Flush(false);
  }
  buffer_ += "trailer\n<</Size ";
  AppendInt(buffer_, static_cast<int64_t>(offsets_.size()));
  buffer_ += trailer;
  // Both halves of the file identifier get the same id.
  buffer_ += "/ID[<";
  buffer_ += id;
  buffer_ += "><";
  buffer_ += id;
  buffer_ += ">]>>\nstartxref\n";
  AppendInt(buffer_, static_cast<int64_t>(xref));
  buffer_ += "\n%%EOF\n";
  Flush(true);
}

void PdfFile::Flush(bool always) {
  // always writes whatever is buffered; otherwise nothing is written below kFlushBytes.
  if (buffer_.empty() || (!always && buffer_.size() < kFlushBytes)) return;
  file_.Write(buffer_);
  written_ += buffer_.size();
  buffer_.clear();
}

}  // namespace engine
