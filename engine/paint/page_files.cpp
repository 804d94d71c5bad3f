#include "engine/paint/page_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "platform/ascii.h"
#include "platform/atomic_file.h"
#include "platform/errors.h"
#include "platform/win1250.h"

namespace engine {

std::string PagePath(const std::string& path, std::string_view extension, size_t pageNo) {
  const std::string ext = "." + std::string(extension);
  const bool ends = path.size() > ext.size() && platform::EndsWithAscii(path, ext);
  return (ends ? path.substr(0, path.size() - ext.size()) : path) + "-" + std::to_string(pageNo) +
         ext;
}

namespace {

// A set of pages is files beside each other: a device, a FIFO or a terminal
// takes one stream, and /dev/full-1.png is no place for a page. `name` is
// the set's own name when `page` is 0.
void CheckPageName(const std::string& name, size_t page) {
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0 || S_ISREG(st.st_mode) || (page == 0 && S_ISDIR(st.st_mode))) return;
  throw platform::EFCreateError("Cannot create file " + platform::Utf8ToWin1250(name) +
                                (S_ISDIR(st.st_mode) ? ": Is a directory"
                                                     : ": a device or FIFO cannot hold a set of pages"));
}

}  // namespace

PageFileSet::PageFileSet(std::string path, std::string_view extension, size_t count)
    : path_(std::move(path)), extension_(extension), count_(count) {
  for (size_t i = 0; i <= count; ++i) CheckPageName(i == 0 ? path_ : Name(i - 1), i);
  pages_.reserve(count);
}

PageFileSet::~PageFileSet() = default;

// The pages wait complete beside their names and take them together at the
// end: a run that fails or is stopped leaves the older pages as they were,
// never a mixture.
void PageFileSet::Add(std::string_view bytes) {
  const std::string name = Name(pages_.size());
  if (pages_.size() >= count_) CheckPageName(name, pages_.size() + 1);
  pages_.push_back(std::make_unique<platform::AtomicFile>(name));
  pages_.back()->Write(bytes);
  pages_.back()->Park();
}

std::vector<std::string> PageFileSet::Commit() {
  // One run at a time renames its pages in a folder, so that two runs
  // writing the same names leave the pages of one of them.
  const size_t slash = path_.rfind('/');
  const std::string folder =
      slash == std::string::npos ? "." : slash == 0 ? "/" : path_.substr(0, slash);
  const int lock = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (lock >= 0) ::flock(lock, LOCK_EX);
  std::vector<std::string> written;
  try {
    for (size_t i = 0; i < pages_.size(); ++i) {
      pages_[i]->Commit();
      written.push_back(Name(i));
    }
  } catch (...) {
    if (lock >= 0) ::close(lock);
    for (const std::string& name : written) std::remove(name.c_str());
    throw;
  }
  // The pages an earlier, longer run left after ours would read as part of it.
  for (size_t n = pages_.size() + 1;; ++n) {
    const std::string extra = PagePath(path_, extension_, n);
    struct stat st {};
    if (::lstat(extra.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::unlink(extra.c_str()) != 0)
      break;
  }
  if (lock >= 0) ::close(lock);
  pages_.clear();
  return written;
}

}  // namespace engine
