// Prepared bands through the scratch file: every field of every item comes
// back as it went, in any order and as often as asked; a file that cannot
// be made keeps the bands in memory; damaged bytes are an error, not a band.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "engine/layout/band_store.h"

namespace {

using namespace engine;

const Component* FakeComponent(uintptr_t n) {
  return reinterpret_cast<const Component*>(n * 8);
}

TextRun FullText() {
  TextRun t;
  t.x = -12345;
  t.baseline = 2000000;
  t.text = "Příliš žluťoučký kůň úpěl ďábelské ódy, a text longer than fifteen bytes";
  t.font = 300;
  t.color = 0x00AABBCC;
  t.clip = {1, -2, 3, 4};
  t.justifyWidth = 98765;
  t.value = {RunValue::Kind::kDate, 7, 45000.25};
  t.angle = -90;
  t.pivotX = 11;
  t.pivotY = -22;
  return t;
}

// A band with every kind of item and piece, full and with defaults.
PreparedBand SampleBand(int seed) {
  PreparedBand band;
  band.height = 1000 + seed;
  Piece items;
  items.items.emplace_back(FullText());
  items.items.emplace_back(TextRun{});
  TextRun plain;
  plain.text = "Mzda " + std::to_string(seed);
  plain.x = seed;
  items.items.emplace_back(plain);
  items.items.emplace_back(LineItem{1, 2, 3, 4, 0x123456, 250, PenStyle::kDashDot});
  ShapeItem shape;
  shape.kind = ShapeKind::kRoundRect;
  shape.box = {5, 6, 7, 8};
  shape.filled = true;
  shape.fill = 0xFF00;
  shape.outlined = false;
  shape.outlineWidth = 33;
  shape.outlineStyle = PenStyle::kDot;
  shape.cornerRadius = 44;
  items.items.emplace_back(shape);
  items.items.emplace_back(ImageItem{{9, 10, 11, 12}, 3, {13, 14, 15, 16}});
  band.pieces.push_back(std::move(items));
  Piece variable;
  variable.kind = Piece::Kind::kSystemVariable;
  variable.component = FakeComponent(static_cast<uintptr_t>(seed) + 1);
  variable.box = {-1, -2, 300, 400};
  band.pieces.push_back(std::move(variable));
  Piece suppressible;
  suppressible.kind = Piece::Kind::kSuppressible;
  suppressible.component = FakeComponent(77);
  suppressible.value = "Oddělení " + std::to_string(seed % 3);
  suppressible.items.emplace_back(plain);
  band.pieces.push_back(std::move(suppressible));
  return band;
}

template <typename T>
bool SameBytes(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

void ExpectSameText(const TextRun& a, const TextRun& b) {
  EXPECT_EQ(a.x, b.x);
  EXPECT_EQ(a.baseline, b.baseline);
  EXPECT_EQ(a.text, b.text);
  EXPECT_EQ(a.font, b.font);
  EXPECT_EQ(a.color, b.color);
  EXPECT_TRUE(SameBytes(a.clip, b.clip));
  EXPECT_EQ(a.justifyWidth, b.justifyWidth);
  EXPECT_EQ(a.value.kind, b.value.kind);
  EXPECT_EQ(a.value.format, b.value.format);
  EXPECT_TRUE(SameBytes(a.value.number, b.value.number));  // NaN too
  EXPECT_EQ(a.angle, b.angle);
  EXPECT_EQ(a.pivotX, b.pivotX);
  EXPECT_EQ(a.pivotY, b.pivotY);
}

void ExpectSameBand(const PreparedBand& a, const PreparedBand& b) {
  EXPECT_EQ(a.height, b.height);
  ASSERT_EQ(a.pieces.size(), b.pieces.size());
  for (size_t p = 0; p < a.pieces.size(); ++p) {
    const Piece& x = a.pieces[p];
    const Piece& y = b.pieces[p];
    EXPECT_EQ(x.kind, y.kind);
    EXPECT_EQ(x.component, y.component);
    EXPECT_TRUE(SameBytes(x.box, y.box));
    EXPECT_EQ(x.value, y.value);
    ASSERT_EQ(x.items.size(), y.items.size());
    for (size_t i = 0; i < x.items.size(); ++i) {
      ASSERT_EQ(x.items[i].index(), y.items[i].index());
      if (const auto* t = std::get_if<TextRun>(&x.items[i]))
        ExpectSameText(*t, std::get<TextRun>(y.items[i]));
      else
        std::visit([&](const auto& item) {
          using T = std::decay_t<decltype(item)>;
          if constexpr (!std::is_same_v<T, TextRun>) {
            EXPECT_TRUE(item == std::get<T>(y.items[i])) << "item " << i;  // fields, not padding
          }
        }, x.items[i]);
    }
  }
}

TEST(BandStore, EveryFieldComesBackAsItWent) {
  std::string bytes;
  const PreparedBand band = SampleBand(5);
  EncodeBand(band, bytes);
  ExpectSameBand(band, DecodeBand(bytes));
  EncodeBand(PreparedBand{}, bytes);  // an empty band after it
  EXPECT_TRUE(DecodeBand(std::string_view(bytes).substr(bytes.size() - 2)).pieces.empty());
}

// Every field at its extremes: the limits of its type, NaN, texts empty,
// long and holding NUL bytes, a value with a format but no kind.
TEST(BandStore, FieldsAtTheirLimitsComeBackAsTheyWent) {
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min(), kMax = std::numeric_limits<int32_t>::max();
  std::vector<TextRun> runs;
  for (int32_t v : {kMin, kMax, -1, 0}) {
    TextRun t;
    t.x = v;
    t.baseline = ~v;
    t.font = v;
    t.color = static_cast<Color>(v);
    t.clip = {v, v, v, v};
    t.justifyWidth = v;
    if (v == kMin) t.value = {RunValue::Kind::kDate, v, std::numeric_limits<double>::quiet_NaN()};
    if (v == kMax) t.value = {RunValue::Kind::kNumber, v, -std::numeric_limits<double>::infinity()};
    if (v == 0) t.value = {RunValue::Kind::kNone, 0, 1.5};
    t.angle = static_cast<int16_t>(v == kMin ? std::numeric_limits<int16_t>::min() : v == kMax ? std::numeric_limits<int16_t>::max() : v);
    t.pivotX = v;
    t.pivotY = ~v;
    runs.push_back(t);
  }
  runs[0].text = std::string("a\0b\0", 4);
  runs[1].text = std::string(300000, '\xC5');
  runs[2].text = std::string(1, '\0');
  PreparedBand band;
  band.height = kMin;
  Piece piece;
  piece.kind = Piece::Kind::kSuppressible;
  piece.component = reinterpret_cast<const Component*>(~uintptr_t{0} & ~uintptr_t{7});
  piece.box = {kMin, kMax, kMin, kMax};
  piece.value = std::string("\0x\0", 3);
  for (const TextRun& t : runs) piece.items.emplace_back(t);
  piece.items.emplace_back(LineItem{kMin, kMax, kMin, kMax, static_cast<Color>(kMax), kMin, PenStyle::kClear});
  band.pieces.push_back(piece);
  band.pieces.emplace_back();
  std::string bytes;
  EncodeBand(band, bytes);
  ExpectSameBand(band, DecodeBand(bytes));
}

TEST(BandStore, DamagedBytesAreAnError) {
  std::string bytes;
  EncodeBand(SampleBand(1), bytes);
  for (size_t cut : {size_t{0}, size_t{1}, bytes.size() / 2, bytes.size() - 1})
    EXPECT_THROW(DecodeBand(std::string_view(bytes).substr(0, cut)), std::runtime_error) << cut;
  std::string badKind = bytes;
  badKind[2 + 1 + 1 + 8 + 4 + 1 + 1] = 9;  // height, pieces, kind, component, box (four 0s), value, items: the first item's kind
  EXPECT_THROW(DecodeBand(badKind), std::runtime_error);
}

// Bands read back in any order, again after they are unloaded; released
// ones are given up. With no budget every band goes to the file.
void ReadBackEverywhere(BandStore& store, int count) {
  for (int i = 0; i < count; ++i) store.Add(SampleBand(i));
  ASSERT_EQ(store.size(), static_cast<size_t>(count));
  for (int i = count; i-- > 0;) ExpectSameBand(SampleBand(i), store[static_cast<size_t>(i)]);
  for (int i = 0; i < count; i += 7) {
    store.Unload(static_cast<size_t>(i));
    ExpectSameBand(SampleBand(i), store[static_cast<size_t>(i)]);
    store[static_cast<size_t>(i)].pieces.clear();  // placed: its items moved out
    store.Release(static_cast<size_t>(i));
    EXPECT_THROW(store[static_cast<size_t>(i)], std::logic_error);
  }
}

TEST(BandStore, BandsOverTheBudgetGoToTheFileAndComeBack) {
  BandStore store(0);
  ReadBackEverywhere(store, 3000);  // several chunks of the file
  EXPECT_EQ(store.Spilled(), 3000u);
  BandStore roomy(size_t{1} << 30);
  ReadBackEverywhere(roomy, 50);
  EXPECT_EQ(roomy.Spilled(), 0u);
}

TEST(BandStore, NoTemporaryFolderKeepsTheBandsInMemory) {
  const char* old = std::getenv("TMPDIR");
  const std::string saved = old ? old : "";
  ::setenv("TMPDIR", "/nonexistent/tiskform-no-such-folder", 1);
  BandStore store(0);
  ReadBackEverywhere(store, 3000);
  if (old)
    ::setenv("TMPDIR", saved.c_str(), 1);
  else
    ::unsetenv("TMPDIR");
}

}  // namespace
