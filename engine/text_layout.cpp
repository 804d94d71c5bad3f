/*
 * Breaks text into lines for drawing in a box, and finds where each line starts horizontally.
 * BreakLines splits the text into paragraphs at CR, LF or CRLF. Each paragraph is then kept whole,
 * cut between UTF-8 characters by CharacterBreak, or wrapped at spaces by WordBreak, which falls
 * back to CharacterBreak for a word too wide on its own. Every width comes from the caller's
 * TextMeasurer, and the last line of each paragraph is marked endsParagraph. AlignedX turns a
 * line's measured width into its left x for the chosen alignment.
 */
#include "engine/text_layout.h"

#include <cmath>

namespace engine {
namespace {

// A CRLF pair counts as one break. The piece after the last break is always added, so "a\n" gives
// "a" and "", and text without breaks gives one paragraph.
std::vector<std::string_view> Paragraphs(std::string_view text) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      out.push_back(text.substr(start, i - start));
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  out.push_back(text.substr(start));
  return out;
}

// Cuts `piece` between characters into lines no wider than maxWidth (at
// least one character a line so that the loop always advances).
void CharacterBreak(std::string_view piece, const FontSpec& font, double maxWidth,
                    TextMeasurer& m, std::vector<TextLine>& out) {
  size_t start = 0;
  while (start < piece.size()) {
    size_t end = start + Utf8Length(piece, start);
    double width = m.Advance(font, piece.substr(start, end - start));
    while (end < piece.size()) {
      const size_t next = end + Utf8Length(piece, end);
      // Each step measures the whole prefix from start instead of adding per-character widths, so
      // the width kept is the measurer's width of the exact line text.
      const double w = m.Advance(font, piece.substr(start, next - start));
      if (w > maxWidth) break;
      end = next;
      width = w;
    }
    out.push_back({std::string(piece.substr(start, end - start)), width, false});
    start = end;
  }
}

// Greedy wrapping: a word joins the current line, with the spaces before it, while the summed
// width fits. Otherwise the line is emitted and the word starts the next line without its leading
// spaces. Example with maxWidth 10 and every character 1 wide: "hello world foo" gives "hello"
// (5). Adding " world" would make 11, so "world" starts a new line (5), and " foo" then makes 9
// and joins it.
void WordBreak(std::string_view para, const FontSpec& font, double maxWidth, TextMeasurer& m,
               std::vector<TextLine>& out) {
  std::string line;
  double lineWidth = 0;
  bool hasLine = false;
  size_t i = 0;
  while (i < para.size()) {
    // The next word with the spaces before it.
    size_t wordStart = i;
    while (wordStart < para.size() && para[wordStart] == ' ') ++wordStart;
    size_t wordEnd = wordStart;
    while (wordEnd < para.size() && para[wordEnd] != ' ') ++wordEnd;
    const std::string_view word = para.substr(wordStart, wordEnd - wordStart);
    const std::string_view piece = para.substr(i, wordEnd - i);  // spaces and word
    i = wordEnd;
    if (word.empty()) break;  // trailing spaces
    // Widths add up word by word, so that a long paragraph is measured once
    // and not once per word.
    const double w = (hasLine ? lineWidth : 0) + m.Advance(font, piece);
    // !hasLine lets the first word onto an empty line even when it is too wide, so it can be cut
    // below; it also keeps the spaces before the paragraph's first word.
    if (w <= maxWidth || !hasLine) {
      if (w > maxWidth) {
        // A word wider than the line on its own: cut it between characters.
        std::vector<TextLine> pieces;
        CharacterBreak(piece, font, maxWidth, m, pieces);
        for (size_t k = 0; k + 1 < pieces.size(); ++k) out.push_back(pieces[k]);
        // The last cut piece stays open as the current line, so following words can still join it.
        line = pieces.back().text;
        lineWidth = pieces.back().width;
      } else {
        line += piece;
        lineWidth = w;
      }
      hasLine = true;
      continue;
    }
    out.push_back({line, lineWidth, false});
    // Measured without its leading spaces, because they are dropped at the start of a line.
    const double ww = m.Advance(font, word);
    if (ww > maxWidth) {
      std::vector<TextLine> pieces;
      CharacterBreak(word, font, maxWidth, m, pieces);
      for (size_t k = 0; k + 1 < pieces.size(); ++k) out.push_back(pieces[k]);
      line = pieces.back().text;
      lineWidth = pieces.back().width;
    } else {
      line = std::string(word);
      lineWidth = ww;
    }
  }
  // Always pushed, so a paragraph of spaces only still yields one empty line that ends the
  // paragraph.
  out.push_back({line, lineWidth, true});
}

}  // namespace

// Reads the lead byte: 1 for ASCII, and 2, 3 or 4 for the 110, 1110 and 11110 bit prefixes. A
// continuation or invalid byte, or a sequence cut off by the end of the text, counts as 1, so
// callers always advance. Example: lead byte 0xC3 gives 2.
size_t Utf8Length(std::string_view text, size_t i) {
  const auto c = static_cast<unsigned char>(text[i]);
  size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
  if (i + n > text.size()) n = 1;
  return n;
}

std::vector<TextLine> BreakLines(std::string_view text, const FontSpec& font, double maxWidth,
                                 WrapMode mode, TextMeasurer& measurer) {
  std::vector<TextLine> out;
  // Empty text gives no lines at all, while an empty paragraph inside non-empty text gives one
  // empty line of width 0.
  if (text.empty()) return out;
  for (std::string_view para : Paragraphs(text)) {
    if (mode == WrapMode::kNone || para.empty()) {
      out.push_back({std::string(para), para.empty() ? 0 : measurer.Advance(font, para), true});
    } else if (mode == WrapMode::kCharacter) {
      const size_t before = out.size();
      CharacterBreak(para, font, maxWidth, measurer, out);
      if (out.size() > before) out.back().endsParagraph = true;
    } else {
      WordBreak(para, font, maxWidth, measurer, out);
    }
  }
  return out;
}

int32_t AlignedX(HAlign alignment, int32_t left, int32_t boxWidth, double width) {
  switch (alignment) {
    case HAlign::kRight:
      return left + boxWidth - static_cast<int32_t>(std::lround(width));
    case HAlign::kCenter:
      return left + static_cast<int32_t>(std::lround((boxWidth - width) / 2));
    default:
      return left;
  }
}

}  // namespace engine
