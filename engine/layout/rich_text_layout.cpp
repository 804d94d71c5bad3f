/*
 * Lays out a RichDocument as positioned TextRuns in a box of a given width. Lay walks the
 * paragraphs in order while y_ moves down. For each paragraph, Pieces splits the runs into
 * measured words, spaces, tabs and breaks, and Paragraph fills lines with them from left to right.
 * EmitLine then justifies or shifts each finished line, sets one baseline from its tallest face,
 * merges adjacent pieces into runs, and moves y_ down. Fonts become indexes in doc's font list
 * through FontOf, and their metrics are fetched once per index. Placed entries point into the
 * paragraph's piece vector, which must stay unchanged while its lines are built.
 */
#include "engine/layout/rich_text_layout.h"

#include <algorithm>
#include <cmath>

#include <optional>

namespace engine {
namespace {

// A word, a run of spaces, a tab or a line break in one format.
struct Piece {
  enum class Kind { kWord, kSpace, kTab, kBreak };
  Kind kind = Kind::kWord;
  std::string text;
  int font = 0;
  Color color = kBlack;
  double width = 0;
  // A word is joined when a format change splits it, for example "bo" in bold followed by "ld".
  // Joined pieces wrap together as one word.
  bool joined = false;  // a word that goes on the word before it (no space between)
};

// x is the piece's left edge in µm from the box's left edge, before any right or centre shift.
struct Placed {
  const Piece* piece;
  double x;
};

class Layouter {
 public:
  Layouter(const FontSpec& base, Color baseColor, int32_t width, Document& doc, TextMeasurer& m)
      : base_(base), baseColor_(baseColor), width_(width), doc_(doc), m_(m) {}

  RichLayout Lay(const RichDocument& rich) {
    // Tabs are at least 1 mm apart, so NextTab never divides by zero or steps by nothing.
    defaultTab_ = std::max<int32_t>(rich.defaultTab, 1000);
    for (const RichParagraph& p : rich.paragraphs) Paragraph(p);
    out_.height = static_cast<int32_t>(std::lround(y_));
    return std::move(out_);
  }

 private:
  // The base font supplies the face name and size when the format leaves them empty or 0. Bold,
  // italic, underline and strike always come from the format.
  int FontOf(const RichFormat& f) {
    FontSpec spec = base_;
    if (!f.font.empty()) spec.name = f.font;
    if (f.size > 0) spec.pointSize = f.size;
    spec.bold = f.bold;
    spec.italic = f.italic;
    spec.underline = f.underline;
    spec.strikeOut = f.strikeOut;
    return doc_.FontIndex(spec);
  }

  // The cache grows up to the index, and each slot's metrics are measured the first time that slot
  // is used.
  const FontMetrics& Metrics(int font) {
    if (static_cast<size_t>(font) >= metrics_.size()) metrics_.resize(static_cast<size_t>(font) + 1);
    auto& m = metrics_[static_cast<size_t>(font)];
    if (!m) m = m_.Metrics(doc_.fonts[static_cast<size_t>(font)]);
    return *m;
  }

  // afterWord carries across runs, so a word whose text ends one run and starts the next is
  // joined. Only words and spaces are measured; tabs and breaks have width 0.
  std::vector<Piece> Pieces(const RichParagraph& p) {
    std::vector<Piece> pieces;
    bool afterWord = false;
    for (const RichRun& run : p.runs) {
      const int font = FontOf(run.format);
      const Color color = run.format.color.value_or(baseColor_);
      const std::string& t = run.text;
      size_t i = 0;
      while (i < t.size()) {
        Piece piece;
        piece.font = font;
        piece.color = color;
        size_t j = i;
        if (t[i] == '\t' || t[i] == '\n') {
          piece.kind = t[i] == '\t' ? Piece::Kind::kTab : Piece::Kind::kBreak;
          j = i + 1;
        } else if (t[i] == ' ') {
          piece.kind = Piece::Kind::kSpace;
          while (j < t.size() && t[j] == ' ') ++j;
        } else {
          while (j < t.size() && t[j] != ' ' && t[j] != '\t' && t[j] != '\n') ++j;
          piece.joined = afterWord;
        }
        piece.text = t.substr(i, j - i);
        if (piece.kind == Piece::Kind::kWord || piece.kind == Piece::Kind::kSpace)
          piece.width = m_.Advance(doc_.fonts[static_cast<size_t>(font)], piece.text);
        afterWord = piece.kind == Piece::Kind::kWord;
        pieces.push_back(std::move(piece));
        i = j;
      }
    }
    return pieces;
  }

  // Returns the first explicit stop more than 1 µm right of x. Otherwise it returns the next
  // multiple of the default tab. Example: with 12700, x = 13000 gives 25400, and x = 12700 also
  // gives 25400.
  double NextTab(const RichParagraph& p, double x) const {
    for (int32_t stop : p.tabStops)
      if (stop > x + 1) return stop;
    return (std::floor(x / defaultTab_) + 1) * defaultTab_;
  }

  void Paragraph(const RichParagraph& p) {
    y_ += p.spaceBefore;
    const std::vector<Piece> pieces = Pieces(p);
    const double right = width_ - p.rightIndent;
    // An empty line takes its height from the last run's font, or from endFormat when the
    // paragraph has no runs.
    const int emptyFont = FontOf(p.runs.empty() ? p.endFormat : p.runs.back().format);
    std::vector<Placed> line;
    bool first = true;
    bool wrapped = false;  // the line is broken before a word that does not fit
    double x = p.leftIndent + p.firstIndent;
    size_t i = 0;
    // The loop exits only after emitting the final line. So a paragraph with no pieces still
    // produces one empty line.
    while (true) {
      const bool end = i >= pieces.size();
      bool breakHere = end;
      if (!end) {
        const Piece& piece = pieces[i];
        if (piece.kind == Piece::Kind::kBreak) {
          breakHere = true;
          ++i;
        } else if (piece.kind == Piece::Kind::kTab) {
          // A tab moves x without placing anything and never wraps, even when it passes the right
          // edge.
          x = NextTab(p, x);
          ++i;
          continue;
        } else if (piece.kind == Piece::Kind::kSpace) {
          // Spaces never cause a wrap. Any that end up at a line's end are removed in EmitLine.
          line.push_back({&piece, x});
          x += piece.width;
          ++i;
          continue;
        } else {
          // The word with the words joined to it.
          size_t j = i + 1;
          double w = piece.width;
          while (j < pieces.size() && pieces[j].joined) w += pieces[j++].width;
          const bool hasWord = std::any_of(line.begin(), line.end(), [](const Placed& pl) {
            return pl.piece->kind == Piece::Kind::kWord;
          });
          // A wrap happens only when the line already holds a word. So a word too long for an
          // empty line is placed anyway and runs past the right edge.
          if (x + w > right && hasWord) {
            // i is not advanced, so the same word is tried again on the new line.
            breakHere = wrapped = true;  // the word starts the next line
          } else {
            for (size_t k = i; k < j; ++k) {
              line.push_back({&pieces[k], x});
              x += pieces[k].width;
            }
            i = j;
            continue;
          }
        }
      }
      if (breakHere) {
        EmitLine(p, line, first, emptyFont, right, wrapped);
        wrapped = false;
        line.clear();
        first = false;
        // Lines after the first start at the left indent, without the first-line indent.
        x = p.leftIndent;
        if (end) break;
      }
    }
    y_ += p.spaceAfter;
  }

  // The spare room of a wrapped line shared out over its spaces (those after
  // its last tab, which fixes where the text behind it starts).
  static void Justify(std::vector<Placed>& line, double right) {
    if (line.empty()) return;
    size_t from = 0;
    for (size_t k = 1; k < line.size(); ++k)
      if (line[k].x > line[k - 1].x + line[k - 1].piece->width + 1) from = k;  // after a tab
    size_t spaces = 0;
    for (size_t k = from; k < line.size(); ++k) spaces += line[k].piece->kind == Piece::Kind::kSpace;
    const double spare = right - (line.back().x + line.back().piece->width);
    if (spaces == 0 || spare <= 0) return;
    const double each = spare / static_cast<double>(spaces);
    double extra = 0;
    for (size_t k = from; k < line.size(); ++k) {
      line[k].x += extra;
      if (line[k].piece->kind == Piece::Kind::kSpace) extra += each;
    }
  }

  void EmitLine(const RichParagraph& p, std::vector<Placed>& line, bool first, int emptyFont,
                double right, bool wrapped) {
    // Spaces at the end of a line take no room.
    while (!line.empty() && line.back().piece->kind == Piece::Kind::kSpace) line.pop_back();
    if (p.alignment == HAlign::kJustify && wrapped) Justify(line, right);
    double ascent = 0, descent = 0;
    for (const Placed& pl : line) {
      const FontMetrics& m = Metrics(pl.piece->font);
      ascent = std::max(ascent, m.ascent);
      descent = std::max(descent, m.descent);
    }
    if (line.empty()) {
      const FontMetrics& m = Metrics(emptyFont);
      ascent = m.ascent;
      descent = m.descent;
    }
    double height = ascent + descent;
    // Example: a line with \slmult1 and lineSpacing 360 is 1.5 times its font height. A positive
    // value without \slmult1 is a minimum, and a negative value is an exact height.
    if (p.lineMultiple && p.lineSpacing > 0) {
      height = height * p.lineSpacing / 240;
    } else if (p.lineSpacing > 0) {
      height = std::max(height, static_cast<double>(p.lineSpacing));
    } else if (p.lineSpacing < 0) {
      height = -p.lineSpacing;
    }
    double shift = 0;
    // The spare room is measured from the line's own start, including the first-line indent on the
    // first line. Example: centred, left 0, right 100000 and used 40000 give a shift of 30000.
    if (!line.empty() && (p.alignment == HAlign::kRight || p.alignment == HAlign::kCenter)) {
      const double left = p.leftIndent + (first ? p.firstIndent : 0);
      const double used = line.back().x + line.back().piece->width - left;
      const double spare = right - left - used;
      shift = p.alignment == HAlign::kRight ? spare : spare / 2;
    }
    // All pieces share the baseline of the tallest ascent. Any extra height from line spacing goes
    // below the text.
    const double baseline = y_ + ascent;
    for (size_t k = 0; k < line.size(); ++k) {
      const Piece& piece = *line[k].piece;
      // Pieces in one format that follow each other print as one run.
      if (!out_.runs.empty() && k > 0 && line[k - 1].piece->font == piece.font &&
          line[k - 1].piece->color == piece.color &&
          std::abs(line[k - 1].x + line[k - 1].piece->width - line[k].x) < 1) {
        out_.runs.back().text += piece.text;
        continue;
      }
      TextRun run;
      run.x = static_cast<int32_t>(std::lround(line[k].x + shift));
      run.baseline = static_cast<int32_t>(std::lround(baseline));
      run.text = piece.text;
      run.font = piece.font;
      run.color = piece.color;
      out_.runs.push_back(std::move(run));
    }
    y_ += height;
  }

  // This reference is only valid while LayOutRichText runs, which is the Layouter's whole
  // lifetime.
  const FontSpec& base_;
  Color baseColor_;
  int32_t width_;
  Document& doc_;
  TextMeasurer& m_;
  int32_t defaultTab_ = 12700;
  std::vector<std::optional<FontMetrics>> metrics_;
  RichLayout out_;
  double y_ = 0;
};

}  // namespace

RichLayout LayOutRichText(const RichDocument& rich, const FontSpec& base, Color baseColor,
                          int32_t width, Document& doc, TextMeasurer& measurer) {
  return Layouter(base, baseColor, width, doc, measurer).Lay(rich);
}

}  // namespace engine
