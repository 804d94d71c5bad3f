/*
 * Writes a PDF as pages come in. Each AddPage compresses the page's content stream and writes its
 * page object at once. That object points at the page-tree and resource objects that State's
 * constructor reserves and only Finish fills in. Finish adds a blank A4 page if none came, then
 * writes the fonts, the shared resources, the page tree, optional bookmarks, the PDF/A metadata
 * and sRGB intent, the catalog, the info dictionary and the trailer. The file's identifier comes
 * from a sampled hash of every page's content. Every AddPage call must come before Finish.
 */
#include "engine/paint/pdf_writer.h"

#include <QPageLayout>
#include <QSize>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "engine/paint/pdf_content.h"
#include "engine/paint/pdf_file.h"
#include "engine/paint/pdf_fonts.h"
#include "engine/paint/pdf_images.h"
#include "engine/paint/paper.h"
#include "engine/paint/srgb_profile.h"

namespace engine {
namespace {

// Content streams are compressed at libdeflate's fastest level: at a page
// of forms a millisecond, and little larger than at the default.
constexpr int kPageLevel = 1;
// Paper sizes are in micrometres (25400 to the inch, as the conversions below use). This is A4,
// 210 × 297 mm, used for a page without a size and for the blank page.
constexpr int32_t kA4Width = 210000, kA4Height = 297000;
constexpr const char* kProgram = "Tiskform";

// The moment the file is made: SOURCE_DATE_EPOCH when it holds whole
// seconds (reproducible files), else now.
std::time_t MadeAt() {
  // An unset or empty variable falls through to the clock.
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch && *epoch) {
    char* end = nullptr;
    const long long seconds = std::strtoll(epoch, &end, 10);
    // The whole text must be a number, with end reaching the terminator, not negative and under
    // the bound. "1700000000" is taken, while "17x" or "-5" give the present time.
    if (*end == '\0' && seconds >= 0 && seconds < 253402300800LL) return static_cast<std::time_t>(seconds);
  }
  return std::time(nullptr);
}

std::string FormatTime(std::time_t t, const char* format) {
  std::tm utc{};
  // UTC, so both date forms below can end in a literal Z.
  gmtime_r(&t, &utc);
  char text[40];
  std::strftime(text, sizeof text, format, &utc);
  return text;
}

// Escapes the five-character-safe set for an XMP element. Bytes of 0x80 and above pass through, so
// UTF-8 titles stay whole. For example, "A&B" becomes "A&amp;B".
std::string XmlEscaped(std::string_view s) {
  std::string out;
  for (const char c : s) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default:
        // Control characters are no XML; a title never needs them.
        if (static_cast<unsigned char>(c) >= 0x20 || c == '\t') out += c;
    }
  }
  return out;
}

// The XMP packet declares pdfaid part 2, conformance B. The title element is left out when the
// title is empty; the dates are the same moment for creation and modification.
std::string Metadata(const std::string& title, const std::string& date) {
  std::string x =
      "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
      "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
      "<rdf:Description rdf:about=\"\" xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\" "
      "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" "
      "xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">\n"
      "<pdfaid:part>2</pdfaid:part>\n<pdfaid:conformance>B</pdfaid:conformance>\n";
  if (!title.empty())
    x += "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">" + XmlEscaped(title) +
         "</rdf:li></rdf:Alt></dc:title>\n";
  x += "<xmp:CreateDate>" + date + "</xmp:CreateDate>\n<xmp:ModifyDate>" + date +
       "</xmp:ModifyDate>\n<xmp:CreatorTool>" + kProgram + "</xmp:CreatorTool>\n<pdf:Producer>" +
       kProgram + "</pdf:Producer>\n</rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n";
  // Room for editors that add to the metadata in place.
  x.append(20, ' ');
  x += "\n<?xpacket end=\"w\"?>";
  return x;
}

}  // namespace

// The file, fonts and images are declared before content, so they are built first and content gets
// them fully made. Moving content above them would hand it unbuilt members.
struct PdfWriter::State {
  State(platform::AtomicFile& out, bool pdfa_)
      : file(out), images(pdfa_), content(file, fonts, images), pdfa(pdfa_) {
    // These are reserved first so that every page object can name its parent and resources before
    // they exist.
    catalog = file.Reserve();
    pages = file.Reserve();
    resources = file.Reserve();
  }
  PdfFile file;
  PdfFonts fonts;
  PdfImages images;
  PdfContent content;
  bool pdfa;
  int catalog = 0, pages = 0, resources = 0;
  std::vector<int> kids;
  std::vector<float> heights;  // of the pages, in points
  // Caches the last paper so PaperLayout runs only when the size changes between pages.
  int32_t paperWidth = 0, paperHeight = 0;  // of the page before
  QSize paperPoints;
  // FNV-1a offset basis; AddPage folds sampled content bytes in with the FNV prime.
  uint64_t hash = 1469598103934665603ull;  // of the contents, for the file's identifier
};

PdfWriter::PdfWriter(platform::AtomicFile& file, bool pdfa)
    : state_(std::make_unique<State>(file, pdfa)) {}

PdfWriter::~PdfWriter() = default;

void PdfWriter::AddPage(const Document& doc, const Page& page) {
  State& s = *state_;
  // The paper as the Qt path and the printers have it: a standard size
  // (A4, Letter) in its whole points when the page is one.
  Page paper = page;
  // A page of zero or negative size is laid on A4.
  if (paper.width <= 0 || paper.height <= 0) paper.width = kA4Width, paper.height = kA4Height;
  if (paper.width != s.paperWidth || paper.height != s.paperHeight) {
    s.paperWidth = paper.width;
    s.paperHeight = paper.height;
    s.paperPoints = PaperLayout(paper).fullRectPoints().size();
  }
  const std::string_view content = s.content.Page(doc, page, s.paperPoints.height());
  // Takes every 61st byte, so a 610-byte stream adds 10 bytes to the hash.
  for (size_t i = 0; i < content.size(); i += 61)  // a sample is identifier enough
    s.hash = (s.hash ^ static_cast<unsigned char>(content[i])) * 1099511628211ull;
  const int contents = s.file.WriteStream(0, "", content, kPageLevel);
  const int id = s.file.Begin();
  std::string& out = s.file.Out();
  out += "<</Type/Page/Parent ";
  AppendInt(out, s.pages);
  out += " 0 R/MediaBox[0 0 ";
  AppendInt(out, s.paperPoints.width());
  out += ' ';
  AppendInt(out, s.paperPoints.height());
  out += "]/Resources ";
  AppendInt(out, s.resources);
  out += " 0 R/Contents ";
  AppendInt(out, contents);
  out += " 0 R>>";
  s.file.End();
  s.kids.push_back(id);
  // The heights are kept so that outline destinations can turn a distance from the top into PDF's
  // bottom-up y.
  s.heights.push_back(static_cast<float>(s.paperPoints.height()));
}

// The bookmarks: one item per outline entry under the entry before it of
// a lower level, each open, leading to its page at the group's height.
// Returns the outline dictionary's object.
int PdfWriter::WriteOutline(const std::vector<OutlineEntry>& entries) {
  State& s = *state_;
  struct Node {
    int id = 0, parent = -1, first = -1, last = -1, prev = -1, next = -1, descendants = 0;
  };
  // The links are indexes into nodes, with -1 for none; id is the reserved object number.
  std::vector<Node> nodes(entries.size());
  const int root = s.file.Reserve();
  std::vector<int> open;  // the chain of items the next one may go under
  int firstTop = -1, lastTop = -1;
  for (size_t i = 0; i < entries.size(); ++i) {
    Node& node = nodes[i];
    node.id = s.file.Reserve();
    while (!open.empty() && static_cast<int>(open.size()) > std::max(0, entries[i].level)) open.pop_back();
    node.parent = open.empty() ? -1 : open.back();
    int& first = node.parent < 0 ? firstTop : nodes[static_cast<size_t>(node.parent)].first;
    int& last = node.parent < 0 ? lastTop : nodes[static_cast<size_t>(node.parent)].last;
    if (last >= 0) {
      nodes[static_cast<size_t>(last)].next = static_cast<int>(i);
      node.prev = last;
    } else {
      first = static_cast<int>(i);
    }
    last = static_cast<int>(i);
    // Each ancestor counts every item below it, since all items are open. This gives the positive
    // /Count values.
    for (int up = node.parent; up >= 0; up = nodes[static_cast<size_t>(up)].parent)
      ++nodes[static_cast<size_t>(up)].descendants;
    open.push_back(static_cast<int>(i));
  }
  std::string& out = s.file.Out();
  const auto ref = [&](const char* key, int index) {
    if (index < 0) return;
    out += key;
    AppendInt(out, nodes[static_cast<size_t>(index)].id);
    out += " 0 R";
  };
  for (size_t i = 0; i < entries.size(); ++i) {
    const Node& node = nodes[i];
    // Clamps the page into the written ones. kids is never empty here, because Finish adds a blank
    // page first.
    const size_t page = static_cast<size_t>(std::clamp<int>(entries[i].page, 0, static_cast<int>(s.kids.size()) - 1));
    s.file.Begin(node.id);
    out += "<</Title";
    AppendTextString(out, entries[i].caption);
    out += "/Parent ";
    AppendInt(out, node.parent < 0 ? root : nodes[static_cast<size_t>(node.parent)].id);
    out += " 0 R";
    ref("/Prev ", node.prev);
    ref("/Next ", node.next);
    ref("/First ", node.first);
    ref("/Last ", node.last);
    if (node.descendants > 0) {
      out += "/Count ";
      AppendInt(out, node.descendants);
    }
    out += "/Dest[";
    AppendInt(out, s.kids[page]);
    out += " 0 R/XYZ null ";
    // y is micrometres from the top. On an 842 pt page, y = 25400 gives 842 − 72 = 770.
    AppendNumber(out, s.heights[page] - entries[i].y * 72.0 / 25400.0, 2);
    out += " null]>>";
    s.file.End();
  }
  s.file.Begin(root);
  out += "<</Type/Outlines";
  ref("/First ", firstTop);
  ref("/Last ", lastTop);
  out += "/Count ";
  // With every item open, the root's count is every entry.
  AppendInt(out, static_cast<int64_t>(entries.size()));
  out += ">>";
  s.file.End();
  return root;
}

void PdfWriter::Finish(const Document& doc, bool outline) {
  State& s = *state_;
  const std::string& title = doc.title;
  // A document with no pages still needs one page. The blank page goes through AddPage like any
  // other.
  if (s.kids.empty()) {
    Page blank;
    blank.width = kA4Width;
    blank.height = kA4Height;
    AddPage(Document{}, blank);
  }
  // The fonts come after the last page. The resource dictionary below follows them, listing the
  // names of both the fonts and the images.
  s.fonts.WriteAll(s.file);

  s.file.Begin(s.resources);
  std::string& out = s.file.Out();
  out += "<</Font<<";
  out += s.fonts.Resources();
  out += ">>/XObject<<";
  out += s.images.Resources();
  out += ">>>>";
  s.file.End();

  s.file.Begin(s.pages);
  out += "<</Type/Pages/Count ";
  AppendInt(out, static_cast<int64_t>(s.kids.size()));
  out += "/Kids[";
  for (size_t i = 0; i < s.kids.size(); ++i) {
    if (i) out += ' ';
    AppendInt(out, s.kids[i]);
    out += " 0 R";
  }
  out += "]>>";
  s.file.End();

  // Bookmarks need the argument or the document's request, plus entries. They come after the page
  // tree because destinations use kids. 0 means no outline.
  const int outlines = (outline || doc.outlineWanted) && !doc.outline.empty() ? WriteOutline(doc.outline) : 0;
  // One moment feeds the XMP dates, the Info dates and the identifier, so they agree.
  const std::time_t made = MadeAt();
  int metadata = 0, profile = 0;
  if (s.pdfa) {
    metadata = s.file.WriteStream(0, "/Type/Metadata/Subtype/XML",
                                  Metadata(title, FormatTime(made, "%Y-%m-%dT%H:%M:%SZ")), 0);
    profile = s.file.WriteStream(0, "/N 3", SrgbIccProfile(), kPageLevel);
  }
  s.file.Begin(s.catalog);
  out += "<</Type/Catalog/Pages ";
  AppendInt(out, s.pages);
  out += " 0 R";
  if (outlines > 0) {
    out += "/Outlines ";
    AppendInt(out, outlines);
    out += " 0 R/PageMode/UseOutlines";
  }
  if (s.pdfa) {
    out += "/Metadata ";
    AppendInt(out, metadata);
    out += " 0 R/OutputIntents[<</Type/OutputIntent/S/GTS_PDFA1/OutputConditionIdentifier(sRGB)"
           "/Info(sRGB IEC61966-2.1)/DestOutputProfile ";
    AppendInt(out, profile);
    out += " 0 R>>]";
  }
  out += ">>";
  s.file.End();

  const int info = s.file.Begin();
  out += "<<";
  if (!title.empty()) {
    out += "/Title";
    AppendTextString(out, title);
  }
  const std::string date = FormatTime(made, "(D:%Y%m%d%H%M%SZ)");
  out += "/Creator(";
  out += kProgram;
  out += ")/Producer(";
  out += kProgram;
  out += ")/CreationDate";
  out += date;
  out += "/ModDate";
  out += date;
  out += ">>";
  s.file.End();

  std::string trailer = "/Root ";
  AppendInt(trailer, s.catalog);
  trailer += " 0 R/Info ";
  AppendInt(trailer, info);
  trailer += " 0 R";
  // Two 64-bit halves make 32 hex digits. The second half mixes in the time, so the same pages
  // with the same SOURCE_DATE_EPOCH give the same identifier.
  char id[40];
  std::snprintf(id, sizeof id, "%016llx%016llx", static_cast<unsigned long long>(s.hash),
                static_cast<unsigned long long>(s.hash * 31 + static_cast<uint64_t>(made)));
  s.file.Finish(trailer, id);
}

}  // namespace engine
