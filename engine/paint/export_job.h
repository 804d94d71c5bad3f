// A job laid out and written by one export device. The devices that write
// their file as the pages come (all but the spreadsheets and pdf through
// Qt's writer: StartExport) are handed each page as the layout makes it, so
// that a long job's memory stays flat; the others get the whole document.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/model/page.h"
#include "engine/paint/export_devices.h"

namespace engine {

// Lays the job out: into `pages` as they are made when it is set, else into
// the document returned. It may be called twice: a face only Qt's writer
// embeds shows up part-way through, and the job is then laid out again whole.
using LayOutFunction = std::function<Document(PageSink* pages)>;

// Returns the files written; throws as Export does, and EFCreateError when a
// page file is one that the job reads (options.reads).
std::vector<std::string> ExportJob(const ExportDevice& device, const LayOutFunction& layOut,
                                   const std::string& path, const ExportOptions& options = {});

}  // namespace engine
