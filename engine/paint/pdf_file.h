// The objects of one PDF file written as they are made: numbered objects,
// streams deflated by libdeflate, the cross-reference table and trailer at
// the end. Only object offsets are kept, so the file's size does not weigh
// on memory. Bytes go through an atomic file: the whole file or nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct libdeflate_compressor;

namespace platform {
class AtomicFile;
}

namespace engine {

// Formats numbers the way content streams want them: the fewest digits that
// keep `decimals` places, no exponent ("12", "-0.5", ".25" as "0.25").
void AppendNumber(std::string& out, double value, int decimals = 3);
void AppendInt(std::string& out, int64_t value);
// Big-endian integers, as font files and colour profiles store them.
void AppendBe16(std::string& out, uint32_t value);
void AppendBe32(std::string& out, uint32_t value);
// A PDF text string: UTF-16BE with its byte order mark, in hex.
void AppendTextString(std::string& out, std::string_view utf8);
// A PDF name's characters past the slash, with #xx for what a name may not hold.
void AppendName(std::string& out, std::string_view name);

class PdfFile {
 public:
  // Writes the header; `file`'s errors name its file.
  explicit PdfFile(platform::AtomicFile& file);
  ~PdfFile();
  PdfFile(const PdfFile&) = delete;
  PdfFile& operator=(const PdfFile&) = delete;

  // A number for an object written later (by Begin or WriteStream).
  int Reserve();
  // Starts object `id` (Reserve()d, or 0 for a new one) and returns its
  // number; Out() takes its dictionary or value, End() closes it.
  int Begin(int id = 0);
  std::string& Out() { return buffer_; }
  void End();
  // Object `id` (0: a new one) as a stream of `data` with the dictionary
  // entries `dict` (without << >> and /Length); deflated at `level` (0: as
  // it is). Returns its number.
  int WriteStream(int id, std::string_view dict, std::string_view data, int level);
  // Deflates `data` at `level` into a buffer that is valid until the next call.
  std::string_view Deflate(std::string_view data, int level);

  // The cross-reference table and the trailer with `trailer` entries
  // (without << >>, /Size and /ID); flushes everything to the file.
  void Finish(std::string_view trailer, std::string_view id);

 private:
  void Flush(bool always);

  platform::AtomicFile& file_;
  std::string buffer_;
  uint64_t written_ = 0;  // bytes before buffer_
  std::vector<uint64_t> offsets_{0};  // by object number; 0: not written yet
  std::vector<char> deflated_;
  libdeflate_compressor* compressors_[13] = {};
};

}  // namespace engine
