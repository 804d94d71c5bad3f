/*
 * Collects a device's body in memory, and Flush passes it on once it passes 1 MiB: straight to the
 * file after WriteHead, else to the scratch file, or to memory when that fails. Commit writes the
 * head if it is still unwritten, then the scratch contents, the held bytes, the rest of the body
 * and the tail, and commits the atomic file.
 */
#include "engine/paint/headed_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/errors.h"
#include "platform/win1250.h"

namespace engine {
namespace {

constexpr size_t kPiece = 1u << 20;

}  // namespace

HeadedFile::HeadedFile(const std::string& path) : path_(path), file_(path) {}

void HeadedFile::WriteHead(std::string_view head) {
  file_.Write(head);
  headWritten_ = true;
}

void HeadedFile::Flush() {
  if (body_.size() > kPiece) Send();
}

void HeadedFile::Send() {
  if (headWritten_) {
    file_.Write(body_);
  } else if (held_.empty() && scratch_.Open() && scratch_.Append(body_) >= 0) {
    scratchSize_ += static_cast<int64_t>(body_.size());
  } else {
    // No temporary folder, or a full one: the rest waits in memory, as the
    // whole document would.
    held_ += body_;
  }
  body_.clear();
}

void HeadedFile::Commit(std::string_view head, std::string_view tail) {
  if (!headWritten_) {
    file_.Write(head);
    std::string piece;
    for (int64_t at = 0; at < scratchSize_; at += static_cast<int64_t>(kPiece)) {
      // Reads back in pieces of at most 1 MiB: 2.5 MiB of scratch is read as 1, 1 and 0.5 MiB.
      const auto size = static_cast<size_t>(std::min<int64_t>(kPiece, scratchSize_ - at));
      if (!scratch_.Read(at, size, piece)) Fail("the pages cannot be read back from the scratch file");
      file_.Write(piece);
    }
    file_.Write(held_);
    std::string().swap(held_);
  }
  body_ += tail;
  file_.Write(body_);
  body_.clear();
  file_.Commit();
}

void HeadedFile::Fail(const char* what) {
  const int error = errno;
  throw platform::EWriteError("Cannot write " + platform::Utf8ToWin1250(path_) + ": " + what +
                              " (" + std::strerror(error) + ")");
}

}  // namespace engine
