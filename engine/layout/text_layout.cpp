#include "engine/layout/text_layout.h"

#include <cmath>

#include "platform/utf8.h"

namespace engine {
namespace {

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

// Marks and joiners that belong to the character before them: a line never
// starts with one, and a character is measured with its marks.
bool JoinsPrevious(char32_t c) {
  return (c >= 0x0300 && c <= 0x036F) || (c >= 0x0483 && c <= 0x0489) ||
         (c >= 0x0591 && c <= 0x05C7 && c != 0x05BE && c != 0x05C0 && c != 0x05C3 &&
          c != 0x05C6) ||
         (c >= 0x0610 && c <= 0x061A) || (c >= 0x064B && c <= 0x065F) || c == 0x0670 ||
         (c >= 0x06D6 && c <= 0x06ED) || (c >= 0x1AB0 && c <= 0x1AFF) ||
         (c >= 0x1DC0 && c <= 0x1DFF) || c == 0x200C || c == 0x200D ||
         (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE00 && c <= 0xFE0F) ||
         (c >= 0xFE20 && c <= 0xFE2F);
}

// One past the character at text[i] and the marks that go with it.
size_t ClusterEnd(std::string_view text, size_t i) {
  platform::NextCodePoint(text, i);
  for (size_t next = i; next < text.size() && JoinsPrevious(platform::NextCodePoint(text, next));) i = next;
  return i;
}

// Cuts `piece` between characters into lines no wider than maxWidth (at
// least one character a line so that the loop always advances). Each
// character is measured once and the widths added up; a line is measured
// whole once more, since shaping may join its letters, and shortened only
// when that makes it too wide. Measuring every prefix instead costs the
// square of the text, and shaping each prefix kept it all.
void CharacterBreak(std::string_view piece, const FontSpec& font, double maxWidth,
                    TextMeasurer& m, std::vector<TextLine>& out) {
  std::vector<size_t> ends;  // the cluster ends of the line being filled
  size_t start = 0;
  double carried = -1;  // the width of the cluster at `start`, when measured already
  while (start < piece.size()) {
    ends.clear();
    double sum = 0;
    size_t end = start;
    while (end < piece.size()) {
      const size_t next = ClusterEnd(piece, end);
      const double w = end == start && carried >= 0 ? carried : m.Advance(font, piece.substr(end, next - end));
      carried = -1;
      if (!ends.empty() && sum + w > maxWidth) {
        carried = w;
        break;
      }
      sum += w;
      end = next;
      ends.push_back(end);
    }
    double width = ends.size() == 1 ? sum : m.Advance(font, piece.substr(start, end - start));
    if (width > maxWidth && ends.size() > 1) {
      // The longest run of clusters that still fits, found by halving.
      size_t lo = 0, hi = ends.size() - 1;  // ends[lo] is taken; ends[hi] is too wide
      double loWidth = -1;
      while (hi - lo > 1) {
        const size_t mid = lo + (hi - lo) / 2;
        const double w = m.Advance(font, piece.substr(start, ends[mid] - start));
        if (w > maxWidth)
          hi = mid;
        else
          lo = mid, loWidth = w;
      }
      end = ends[lo];
      width = loWidth >= 0 ? loWidth : m.Advance(font, piece.substr(start, end - start));
      carried = -1;
    }
    out.push_back({std::string(piece.substr(start, end - start)), width, false});
    start = end;
  }
}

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
    if (w <= maxWidth || !hasLine) {
      if (w > maxWidth) {
        // A word wider than the line on its own: cut it between characters.
        std::vector<TextLine> pieces;
        CharacterBreak(piece, font, maxWidth, m, pieces);
        for (size_t k = 0; k + 1 < pieces.size(); ++k) out.push_back(pieces[k]);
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
  out.push_back({line, lineWidth, true});
}

}  // namespace

std::vector<TextLine> BreakLines(std::string_view text, const FontSpec& font, double maxWidth,
                                 WrapMode mode, TextMeasurer& measurer) {
  std::vector<TextLine> out;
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
