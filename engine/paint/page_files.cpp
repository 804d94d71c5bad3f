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

std::vector<std::string> WritePageFiles(
    size_t count, const std::string& path, std::string_view extension,
    const std::function<std::string_view(size_t index, const std::string& name)>& page) {
  // A set of pages is files beside each other: a device, a FIFO or a
  // terminal takes one stream, and /dev/full-1.png is no place for a page.
  for (size_t i = 0; i <= count; ++i) {
    const std::string name = i == 0 ? path : PagePath(path, extension, i);
    struct stat st {};
    if (::stat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && (i > 0 || !S_ISDIR(st.st_mode)))
      throw platform::EFCreateError("Cannot create file " + platform::Utf8ToWin1250(name) +
                                    ": a device or FIFO cannot hold a set of pages");
  }
  // The pages wait complete beside their names and take them together at
  // the end: a run that fails or is stopped leaves the older pages as they
  // were, never a mixture.
  std::vector<std::unique_ptr<platform::AtomicFile>> pages;
  for (size_t i = 0; i < count; ++i) {
    const std::string name = PagePath(path, extension, i + 1);
    const std::string_view bytes = page(i, name);
    pages.push_back(std::make_unique<platform::AtomicFile>(name));
    pages.back()->Write(bytes);
    pages.back()->Park();
  }
  // One run at a time renames its pages in a folder, so that two runs
  // writing the same names leave the pages of one of them.
  const size_t slash = path.rfind('/');
  const std::string folder =
      slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const int lock = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (lock >= 0) ::flock(lock, LOCK_EX);
  std::vector<std::string> written;
  try {
    for (size_t i = 0; i < count; ++i) {
      pages[i]->Commit();
      written.push_back(PagePath(path, extension, i + 1));
    }
  } catch (...) {
    if (lock >= 0) ::close(lock);
    for (const std::string& name : written) std::remove(name.c_str());
    throw;
  }
  // The pages an earlier, longer run left after ours would read as part of it.
  for (size_t n = count + 1;; ++n) {
    const std::string extra = PagePath(path, extension, n);
    struct stat st {};
    if (::lstat(extra.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::unlink(extra.c_str()) != 0)
      break;
  }
  if (lock >= 0) ::close(lock);
  return written;
}

}  // namespace engine
