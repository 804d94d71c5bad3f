#include "engine/paint/font_face.h"

#include <QFont>
#include <QGuiApplication>
#include <QString>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>

#include "engine/paint/font_map.h"
#include "platform/errors.h"
#include "platform/utf8.h"

namespace engine {
namespace {

// Shaped texts kept, in bytes (text and glyphs), before they are let go.
constexpr size_t kMaxShapedBytes = 16u << 20;
// Widths in Qt's text layout stay below this many pixels, far from what its
// fixed point holds, for characters up to this many ems wide.
constexpr double kMaxShapedWidth = 1 << 23;
constexpr double kMaxEmsPerChar = 4;

// Combining marks need composing with their letter first: the faces have the
// precomposed letters, and a mark drawn on its own would stand beside it.
bool NeedsLayout(char32_t c, quint32 glyph) {
  return glyph == 0 || (c >= 0x0590 && c < 0x1100) || (c >= 0xFB1D && c <= 0xFEFC);
}

// Marks that steer the layout (joiners, direction marks) and print nothing.
bool IsInvisible(char32_t c) {
  return QChar::category(static_cast<uint>(c)) == QChar::Other_Format;
}

bool NeedsComposing(std::string_view utf8) {
  for (size_t i = 0; i + 1 < utf8.size(); ++i) {
    const auto b0 = static_cast<unsigned char>(utf8[i]);
    const auto b1 = static_cast<unsigned char>(utf8[i + 1]);
    if ((b0 == 0xCC && b1 >= 0x80) || (b0 == 0xCD && b1 <= 0xAF)) return true;  // U+0300–U+036F
  }
  return false;
}

// The weight class of the face's file: a face asked for bold that has no
// bold cut comes back regular, and Qt's emboldening does not reach the PDF.
bool LacksBold(const QRawFont& raw) {
  const QByteArray os2 = raw.fontTable("OS/2");
  if (os2.size() < 6) return raw.weight() < QFont::DemiBold;
  const int weight = (static_cast<unsigned char>(os2[4]) << 8) | static_cast<unsigned char>(os2[5]);
  return weight < QFont::DemiBold;
}

// How far a second print of a glyph stands to the right of the first to
// make a regular face bold, as a share of the em.
constexpr double kEmboldening = 1.0 / 30;

}  // namespace

FontFace::FontFace(const FontSpec& spec) : spec_(spec) {
  if (!QGuiApplication::instance())  // Qt would abort
    throw platform::Exception("Fonts need the Qt application object (engine::GuiSession)");
  const double pixelSize = (spec.pointSize > 0 ? spec.pointSize : 10) * kMicronsPerPoint;
  rawSize_ = std::min(pixelSize, kMaxRawPixelSize);
  scale_ = pixelSize / rawSize_;
  raw_ = QRawFont::fromFont(MappedFont(spec, rawSize_));
  raw_.setPixelSize(rawSize_);
  metrics_.ascent = raw_.ascent() * scale_;
  metrics_.descent = raw_.descent() * scale_;
  // Lines follow each other at the cell height (ascent + descent) as the
  // forms' Windows text drawing stepped them; the face's extra leading is
  // not added.
  metrics_.lineSpacing = metrics_.ascent + metrics_.descent;
  if ((spec.bold || NameImpliesBold(spec.name)) && LacksBold(raw_))
    emboldening_ = rawSize_ * kEmboldening;
}

const FontFace::Glyph& FontFace::Lookup(char32_t c) {
  Glyph& glyph = c < low_.size() ? low_[c] : high_[c];
  if (glyph.known) return glyph;
  glyph.known = true;
  QChar units[2];
  int count = 1;
  if (c > 0xFFFF) {
    units[0] = QChar::highSurrogate(c);
    units[1] = QChar::lowSurrogate(c);
    count = 2;
  } else {
    units[0] = QChar(static_cast<char16_t>(c));
  }
  quint32 indexes[2] = {0, 0};
  int found = 2;
  if (!raw_.glyphIndexesForChars(units, count, indexes, &found) || found < 1) return glyph;
  glyph.index = indexes[0];
  QPointF advance;
  if (raw_.advancesForGlyphIndexes(&glyph.index, &advance, 1, QRawFont::UseDesignMetrics))
    glyph.advance = advance.x() * scale_;
  return glyph;
}

template <class Visit>
void FontFace::ForEachChar(std::string_view utf8, Visit&& visit) {
  QByteArray composed;
  if (NeedsComposing(utf8)) {
    composed = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()))
                   .normalized(QString::NormalizationForm_C)
                   .toUtf8();
    utf8 = std::string_view(composed.constData(), static_cast<size_t>(composed.size()));
  }
  // A space is inner when it stands between the first and the last word.
  const size_t first = utf8.find_first_not_of(' ');
  const size_t last = utf8.find_last_not_of(' ');
  for (size_t next = 0; next < utf8.size();) {
    const size_t at = next;
    const char32_t c = platform::NextCodePoint(utf8, next);
    if (c < 0x20) continue;  // control characters print nothing
    visit(c, c == ' ' && first != std::string_view::npos && at > first && at < last);
  }
}

double FontFace::Advance(std::string_view utf8) {
  double width = 0;
  bool complex = false;
  ForEachChar(utf8, [&](char32_t c, bool) {
    const Glyph& glyph = Lookup(c);
    width += glyph.advance;
    complex = complex || NeedsLayout(c, glyph.index);
  });
  return complex ? Layout(utf8).width : width;
}

const FontFace::Shaped* FontFace::ShapedText(std::string_view utf8) {
  bool complex = false;
  ForEachChar(utf8,
              [&](char32_t c, bool) { complex = complex || NeedsLayout(c, Lookup(c).index); });
  return complex ? &Layout(utf8) : nullptr;
}

const FontFace::Shaped& FontFace::Layout(std::string_view utf8) {
  if (const auto found = shaped_.find(utf8); found != shaped_.end()) return found->second;
  // Every distinct text shaped is kept (labels repeat on every page), up to
  // a bound past which the texts are shaped again as they come.
  if (shapedBytes_ > kMaxShapedBytes) {
    shaped_.clear();
    shapedBytes_ = 0;
  }
  Shaped& shaped = shaped_.try_emplace(std::string(utf8)).first->second;
  const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  // Qt lays text out in 26.6 fixed point, which a long text at a size in µm
  // overflows (2^25 units in all): such a text is shaped at a smaller size,
  // with unhinted advances, and scaled up.
  const double shapingSize =
      std::min(rawSize_, kMaxShapedWidth / (kMaxEmsPerChar * std::max<qsizetype>(1, text.size())));
  QFont font = MappedFont(spec_, shapingSize);
  font.setFamilies(FallbackFamilies(font.family().toStdString()));
  font.setStyleStrategy(QFont::PreferOutline);  // other faces may fill in
  QTextLayout layout(text, font);
  // Left means left in right-to-left text too: the layout aligns the runs.
  QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute);
  option.setWrapMode(QTextOption::NoWrap);
  if (shapingSize < rawSize_) option.setUseDesignMetrics(true);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  if (line.isValid()) line.setLineWidth(kMaxShapedWidth);
  layout.endLayout();
  if (!line.isValid()) return shaped;
  // The layout's font has a whole pixel size; raw() has the exact one.
  const double unit = rawSize_ / font.pixelSize();
  const QPointF origin(line.naturalTextRect().left(), line.y() + line.ascent());
  for (QGlyphRun run : layout.glyphRuns()) {
    QList<QPointF> positions = run.positions();
    for (QPointF& p : positions) p = (p - origin) * unit;
    run.setPositions(positions);
    if (unit != 1)
      run.setRawFont([&] {
        QRawFont raw = run.rawFont();
        raw.setPixelSize(raw.pixelSize() * unit);
        return raw;
      }());
    shapedBytes_ += static_cast<size_t>(run.glyphIndexes().size()) * 24;
    shaped.runs.push_back(run);
    if (font.bold() && LacksBold(run.rawFont())) {
      for (QPointF& p : positions) p.rx() += run.rawFont().pixelSize() * kEmboldening;
      run.setPositions(positions);
      shapedBytes_ += static_cast<size_t>(run.glyphIndexes().size()) * 24;
      shaped.runs.push_back(run);
    }
  }
  shaped.width = line.naturalTextWidth() * unit * scale_;
  shapedBytes_ += utf8.size() + 128;
  ForEachChar(utf8, [&](char32_t c, bool) {
    if (shaped.missing || Lookup(c).index != 0 || IsInvisible(c)) return;
    const bool found = std::any_of(shaped.runs.begin(), shaped.runs.end(), [&](const QGlyphRun& r) {
      return r.rawFont().supportsCharacter(static_cast<uint>(c));
    });
    if (!found) shaped.missing = c;
  });
  return shaped;
}

char32_t FontFace::MissingCharacter(std::string_view utf8) {
  const Shaped* shaped = ShapedText(utf8);
  return shaped ? shaped->missing : 0;
}

int FontFace::InnerSpaces(std::string_view utf8) {
  const size_t first = utf8.find_first_not_of(' ');
  if (first == std::string_view::npos) return 0;
  const size_t last = utf8.find_last_not_of(' ');
  int spaces = 0;
  for (size_t i = first; i < last; ++i) spaces += utf8[i] == ' ';
  return spaces;
}

double FontFace::Place(std::string_view utf8, int32_t justifyWidth, std::vector<quint32>& glyphs,
                       std::vector<QPointF>& positions, std::vector<char32_t>* chars) {
  double extraPerSpace = 0;
  if (justifyWidth > 0) {
    const int spaces = InnerSpaces(utf8);
    const double natural = Advance(utf8);
    if (spaces > 0 && justifyWidth > natural) extraPerSpace = (justifyWidth - natural) / spaces;
  }
  glyphs.clear();
  positions.clear();
  if (chars) chars->clear();
  double x = 0;
  ForEachChar(utf8, [&](char32_t c, bool innerSpace) {
    const Glyph& glyph = Lookup(c);
    glyphs.push_back(glyph.index);
    if (chars) chars->push_back(c);
    positions.emplace_back(x / scale_, 0);
    x += glyph.advance;
    if (innerSpace) x += extraPerSpace;
  });
  return x;
}

FontFace& FontFaces::Get(const FontSpec& spec) {
  if (last_ && last_->spec() == spec) return *last_;
  for (auto& face : faces_)
    if (face->spec() == spec) return *(last_ = face.get());
  faces_.push_back(std::make_unique<FontFace>(spec));
  return *(last_ = faces_.back().get());
}

}  // namespace engine
