// The file of a device whose head lists what its pages use (fonts, colours,
// pictures) while the pages come before it is known: the body waits in a
// scratch file (in memory when the temporary folder cannot take it) and
// follows the head in Commit. A head known at the start (a whole document)
// goes first and the body straight after it. Written whole or not at all
// (platform/atomic_file.h); errors name the file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/atomic_file.h"
#include "platform/scratch_file.h"

namespace engine {

class HeadedFile {
 public:
  explicit HeadedFile(const std::string& path);

  // The head, before any of the body.
  void WriteHead(std::string_view head);
  // Where the body is appended; Flush sends it on once it has grown.
  std::string& body() { return body_; }
  void Flush();
  // The head unless WriteHead gave it, the body, then `tail`; commits.
  void Commit(std::string_view head, std::string_view tail);

 private:
  void Send();
  [[noreturn]] void Fail(const char* what);

  std::string path_;
  platform::AtomicFile file_;
  bool headWritten_ = false;
  std::string body_;
  platform::ScratchFile scratch_;
  int64_t scratchSize_ = 0;
  std::string held_;  // the body after what the scratch file took
};

}  // namespace engine
