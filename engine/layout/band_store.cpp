/*
 * Keeps a layout's prepared bands in memory until their estimated footprint passes a budget, then
 * encodes each later band into bytes gathered in chunks of about kChunkSize that go to a scratch
 * file. Add decides where a band goes and records a Slot for it. Seal writes the open chunk to the
 * file before a new one opens. operator[] decodes a band from its chunk or from the file when
 * asked, and keeps it in the slot until Unload or Release drops it. Integers are written as zigzag
 * varints, colours and numbers as raw bytes, texts length first; Reader reads them back in the
 * same order and throws on any read past the end.
 */
#include "engine/layout/band_store.h"

#include <cstring>
#include <stdexcept>
#include <type_traits>

#include "platform/scratch_file.h"

namespace engine {
namespace {

// Raw writes and memcpy reads depend on these types being trivially copyable.
static_assert(std::is_trivially_copyable_v<LineItem> && std::is_trivially_copyable_v<ShapeItem> &&
              std::is_trivially_copyable_v<ImageItem> && std::is_trivially_copyable_v<Rect>);
#if __SIZEOF_POINTER__ == 8 && defined(__GLIBCXX__)
// The items are written field by field below (never their padding, whose
// bytes are undefined): a field added to one must be added there.
static_assert(sizeof(TextRun) == 104, "TextRun changed: write its new field in EncodeBand/DecodeBand");
static_assert(sizeof(LineItem) == 28, "LineItem changed: write its new field in EncodeBand/DecodeBand");
static_assert(sizeof(ShapeItem) == 48, "ShapeItem changed: write its new field in EncodeBand/DecodeBand");
static_assert(sizeof(ImageItem) == 36, "ImageItem changed: write its new field in EncodeBand/DecodeBand");
#endif

// Bytes gathered before they go to the file together.
constexpr size_t kChunkSize = 1 << 20;

// Seven bits per byte, low bits first, with the high bit set on every byte but the last: 300 goes
// out as 0xAC 0x02.
void PutVarint(std::string& out, uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<char>((v & 0x7F) | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
}

void PutSigned(std::string& out, int64_t v) {
  // Zigzag moves the sign to the lowest bit so that small negatives stay short: -1 becomes 1, 1
  // becomes 2, -2 becomes 3.
  PutVarint(out, (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63));
}

template <typename T>
void PutRaw(std::string& out, const T& value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void PutText(std::string& out, const std::string& text) {
  PutVarint(out, text.size());
  out.append(text);
}

class Reader {
 public:
  explicit Reader(std::string_view bytes) : p_(bytes.data()), end_(bytes.data() + bytes.size()) {}

  uint64_t Varint() {
    uint64_t v = 0;
    // Shifts 0 to 63 allow at most ten bytes; a tenth byte that still has its continuation bit
    // fails instead of shifting past 64 bits.
    for (int shift = 0; shift < 64; shift += 7) {
      const uint8_t b = Byte();
      v |= static_cast<uint64_t>(b & 0x7F) << shift;
      if (!(b & 0x80)) return v;
    }
    Fail();
  }
  int32_t Signed() {
    const uint64_t v = Varint();
    // Undoes PutSigned's zigzag: 3 gives 1 ^ -1, which is -2.
    return static_cast<int32_t>(static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1));
  }
  uint8_t Byte() {
    if (p_ == end_) Fail();
    return static_cast<uint8_t>(*p_++);
  }
  template <typename T>
  void Raw(T& value) {
    if (static_cast<size_t>(end_ - p_) < sizeof value) Fail();
    std::memcpy(&value, p_, sizeof value);
    p_ += sizeof value;
  }
  void Text(std::string& out) {
    const uint64_t n = Varint();
    // The length is checked against the bytes left before copying, so a damaged length throws
    // instead of reading past the end.
    if (static_cast<uint64_t>(end_ - p_) < n) Fail();
    out.assign(p_, n);
    p_ += n;
  }

 private:
  [[noreturn]] static void Fail() {
    throw std::runtime_error("the layout's scratch file holds damaged bands");
  }
  const char* p_;
  const char* end_;
};

void PutRect(std::string& out, const Rect& r) {
  PutSigned(out, r.left);
  PutSigned(out, r.top);
  PutSigned(out, r.width);
  PutSigned(out, r.height);
}

void EncodeLine(const LineItem& l, std::string& out) {
  PutSigned(out, l.x1);
  PutSigned(out, l.y1);
  PutSigned(out, l.x2);
  PutSigned(out, l.y2);
  PutRaw(out, l.color);
  PutSigned(out, l.width);
  out.push_back(static_cast<char>(l.style));
}

void EncodeShape(const ShapeItem& s, std::string& out) {
  out.push_back(static_cast<char>(s.kind));
  PutRect(out, s.box);
  out.push_back(static_cast<char>(s.filled));
  PutRaw(out, s.fill);
  out.push_back(static_cast<char>(s.outlined));
  PutRaw(out, s.outline);
  PutSigned(out, s.outlineWidth);
  out.push_back(static_cast<char>(s.outlineStyle));
  PutSigned(out, s.cornerRadius);
}

void EncodeImage(const ImageItem& i, std::string& out) {
  PutRect(out, i.box);
  PutSigned(out, i.image);
  PutRect(out, i.clip);
}

// Bits marking which optional TextRun fields follow the flag byte; a plain run writes only its
// position, text, font and this byte.
enum TextFlags : uint8_t {
  kColor = 1,
  kClip = 2,
  kJustify = 4,
  kValue = 8,
  kTurned = 16,
};

bool IsEmpty(const Rect& r) {
  return r.left == 0 && r.top == 0 && r.width == 0 && r.height == 0;
}

void EncodeText(const TextRun& t, std::string& out) {
  PutSigned(out, t.x);
  PutSigned(out, t.baseline);
  PutText(out, t.text);
  PutVarint(out, static_cast<uint32_t>(t.font));
  // A field is written only when it differs from the value its bit tests against; when the bit is
  // clear, DecodeText leaves that field as a fresh TextRun holds it.
  const uint8_t flags = (t.color != kBlack ? kColor : 0) | (!IsEmpty(t.clip) ? kClip : 0) |
                        (t.justifyWidth != 0 ? kJustify : 0) |
                        (t.value.kind != RunValue::Kind::kNone || t.value.format != -1 ? kValue : 0) |
                        (t.angle != 0 || t.pivotX != 0 || t.pivotY != 0 ? kTurned : 0);
  out.push_back(static_cast<char>(flags));
  if (flags & kColor) PutRaw(out, t.color);
  if (flags & kClip) PutRect(out, t.clip);
  if (flags & kJustify) PutSigned(out, t.justifyWidth);
  if (flags & kValue) {
    out.push_back(static_cast<char>(t.value.kind));
    PutSigned(out, t.value.format);
    PutRaw(out, t.value.number);
  }
  if (flags & kTurned) {
    PutSigned(out, t.angle);
    PutSigned(out, t.pivotX);
    PutSigned(out, t.pivotY);
  }
}

Rect DecodeRect(Reader& in) {
  Rect r;
  r.left = in.Signed();
  r.top = in.Signed();
  r.width = in.Signed();
  r.height = in.Signed();
  return r;
}

LineItem DecodeLine(Reader& in) {
  LineItem l;
  l.x1 = in.Signed();
  l.y1 = in.Signed();
  l.x2 = in.Signed();
  l.y2 = in.Signed();
  in.Raw(l.color);
  l.width = in.Signed();
  l.style = static_cast<PenStyle>(in.Byte());
  return l;
}

ShapeItem DecodeShape(Reader& in) {
  ShapeItem s;
  s.kind = static_cast<ShapeKind>(in.Byte());
  s.box = DecodeRect(in);
  s.filled = in.Byte() != 0;
  in.Raw(s.fill);
  s.outlined = in.Byte() != 0;
  in.Raw(s.outline);
  s.outlineWidth = in.Signed();
  s.outlineStyle = static_cast<PenStyle>(in.Byte());
  s.cornerRadius = in.Signed();
  return s;
}

ImageItem DecodeImage(Reader& in) {
  ImageItem i;
  i.box = DecodeRect(in);
  i.image = in.Signed();
  i.clip = DecodeRect(in);
  return i;
}

TextRun DecodeText(Reader& in) {
  TextRun t;
  t.x = in.Signed();
  t.baseline = in.Signed();
  in.Text(t.text);
  t.font = static_cast<int>(in.Varint());
  const uint8_t flags = in.Byte();
  if (flags & kColor) in.Raw(t.color);
  if (flags & kClip) t.clip = DecodeRect(in);
  if (flags & kJustify) t.justifyWidth = in.Signed();
  if (flags & kValue) {
    t.value.kind = static_cast<RunValue::Kind>(in.Byte());
    t.value.format = in.Signed();
    in.Raw(t.value.number);
  }
  if (flags & kTurned) {
    t.angle = static_cast<int16_t>(in.Signed());
    t.pivotX = in.Signed();
    t.pivotY = in.Signed();
  }
  return t;
}

template <typename T>
T DecodeRaw(Reader& in) {
  T value;
  in.Raw(value);
  return value;
}

// What a band takes in memory, near enough to keep to a budget.
size_t Footprint(const PreparedBand& band) {
  // Capacities are counted, not sizes, because reserved space is held too. A text's own buffer is
  // counted only above 15 characters; shorter texts are taken to fit inside the string object.
  size_t bytes = sizeof band + band.pieces.capacity() * sizeof(Piece);
  for (const Piece& piece : band.pieces) {
    bytes += piece.items.capacity() * sizeof(PageItem) + piece.value.capacity();
    for (const PageItem& item : piece.items)
      if (const TextRun* t = std::get_if<TextRun>(&item); t && t->text.size() > 15)
        bytes += t->text.capacity() + 1;
  }
  return bytes;
}

}  // namespace

void EncodeBand(const PreparedBand& band, std::string& out) {
  PutSigned(out, band.height);
  PutVarint(out, band.pieces.size());
  for (const Piece& piece : band.pieces) {
    out.push_back(static_cast<char>(piece.kind));
    // The component is stored as its address, so these bytes only make sense in the process that
    // wrote them.
    PutRaw(out, reinterpret_cast<uintptr_t>(piece.component));
    PutRect(out, piece.box);
    PutText(out, piece.value);
    PutVarint(out, piece.items.size());
    for (const PageItem& item : piece.items) {
      // The variant's index leads each item. DecodeBand maps 0 to 3 back in this same order, so
      // the variant's alternatives and those cases must stay in step.
      out.push_back(static_cast<char>(item.index()));
      std::visit(
          [&out](const auto& it) {
            using T = std::decay_t<decltype(it)>;
            if constexpr (std::is_same_v<T, TextRun>)
              EncodeText(it, out);
            else if constexpr (std::is_same_v<T, LineItem>)
              EncodeLine(it, out);
            else if constexpr (std::is_same_v<T, ShapeItem>)
              EncodeShape(it, out);
            else
              EncodeImage(it, out);
          },
          item);
    }
  }
}

PreparedBand DecodeBand(std::string_view bytes) {
  Reader in(bytes);
  PreparedBand band;
  band.height = in.Signed();
  band.pieces.resize(in.Varint());
  for (Piece& piece : band.pieces) {
    piece.kind = static_cast<Piece::Kind>(in.Byte());
    piece.component = reinterpret_cast<const Component*>(DecodeRaw<uintptr_t>(in));
    piece.box = DecodeRect(in);
    in.Text(piece.value);
    piece.items.reserve(in.Varint());
    for (size_t n = piece.items.capacity(); n > 0; --n) {
      switch (in.Byte()) {
        case 0: piece.items.emplace_back(DecodeText(in)); break;
        case 1: piece.items.emplace_back(DecodeLine(in)); break;
        case 2: piece.items.emplace_back(DecodeShape(in)); break;
        case 3: piece.items.emplace_back(DecodeImage(in)); break;
        default: throw std::runtime_error("the layout's scratch file holds damaged bands");
      }
    }
  }
  return band;
}

BandStore::BandStore(size_t memoryBudget) : budget_(memoryBudget) {}

BandStore::~BandStore() = default;

void BandStore::Add(PreparedBand band) {
  Slot slot;
  if (!spilling_) {
    // held_ grows only until the budget is passed. After that, spilling_ stays true for every
    // later Add. With a budget of 100, bands of 60 then 50 give 110 > 100, so the second band is
    // the first one encoded.
    held_ += Footprint(band);
    spilling_ = held_ > budget_;
  }
  if (!spilling_) {
    slot.band = std::make_unique<PreparedBand>(std::move(band));
  } else {
    // A new chunk opens when there is none, when the last one is in the file, or when it has
    // reached kChunkSize, after Seal writes it away. A chunk can therefore exceed kChunkSize by
    // the size of one band.
    if (chunks_.empty() || chunks_.back().fileAt >= 0 || chunks_.back().bytes.size() >= kChunkSize) {
      Seal();
      chunks_.emplace_back();
    }
    Chunk& chunk = chunks_.back();
    slot.chunk = static_cast<int32_t>(chunks_.size() - 1);
    slot.offset = static_cast<uint32_t>(chunk.bytes.size());
    EncodeBand(band, chunk.bytes);
    slot.size = static_cast<uint32_t>(chunk.bytes.size() - slot.offset);
    ++spilled_;
  }
  slots_.push_back(std::move(slot));
}

void BandStore::Seal() {
  // There is nothing to write when no chunk exists, the last one is already in the file, or it is
  // empty.
  if (chunks_.empty() || chunks_.back().fileAt >= 0 || chunks_.back().bytes.empty()) return;
  Chunk& chunk = chunks_.back();
  if (!file_) {
    file_ = std::make_unique<platform::ScratchFile>();
    // The file is made only at the first Seal, so a job that never spills creates no file.
    file_->Open();
  }
  // A file that cannot be made or takes no more leaves the bytes here.
  const int64_t at = file_->Append(chunk.bytes);
  // On failure the bytes stay in the chunk with fileAt at -1, and operator[] decodes them from
  // memory.
  if (at < 0) return;
  chunk.fileAt = at;
  // Swapping with an empty string gives the buffer back, which clear() would keep.
  std::string().swap(chunk.bytes);
}

PreparedBand& BandStore::operator[](size_t index) {
  Slot& slot = slots_[index];
  // A band already in memory is returned as it is; otherwise it is decoded from its chunk and kept
  // in the slot until Unload or Release.
  if (!slot.band) {
    if (slot.chunk < 0) throw std::logic_error("a released band asked for again");
    Chunk& chunk = chunks_[static_cast<size_t>(slot.chunk)];
    std::string_view bytes;
    if (chunk.fileAt < 0) {
      bytes = std::string_view(chunk.bytes).substr(slot.offset, slot.size);
    } else {
      // Reads go into scratch_, reused by every call; DecodeBand assigns its strings from the
      // bytes, so the next read can overwrite scratch_.
      if (!file_->Read(chunk.fileAt + slot.offset, slot.size, scratch_))
        throw std::runtime_error("cannot read back the layout's scratch file in the temporary folder");
      bytes = scratch_;
    }
    slot.band = std::make_unique<PreparedBand>(DecodeBand(bytes));
  }
  return *slot.band;
}

void BandStore::Unload(size_t index) {
  // Bands kept in memory from the start have chunk -1 and no bytes to rebuild them from, so only
  // spilled bands are dropped.
  if (slots_[index].chunk >= 0) slots_[index].band.reset();
}

void BandStore::Release(size_t index) {
  Slot& slot = slots_[index];
  slot.band.reset();
  // A null band with chunk -1 makes a later operator[] throw logic_error. The chunk's bytes stay
  // where they are.
  slot.chunk = -1;
}

}  // namespace engine
