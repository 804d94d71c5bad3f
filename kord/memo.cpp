#include "kord/memo.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <map>
#include <vector>

#include "kord/byte_source.h"
#include "kord/format.h"
#include "kord/little_endian.h"

namespace kord {

std::string ReadMemoText(ByteSource& memo, int32_t position, TCodingType mode,
                         bool keepLineBreaks, bool scrambled, bool encode, bool* looped) {
  std::string text;
  if (looped) *looped = false;
  if (position < 0) return text;
  uint8_t lengthBytes[kMemoLengthSize];
  uint64_t pos = static_cast<uint64_t>(position);
  if (memo.ReadSome(pos, lengthBytes, kMemoLengthSize) != kMemoLengthSize) return text;
  pos += kMemoLengthSize;
  const unsigned length = le::GetU16(lengthBytes);
  // Continuations could point anywhere, even back: never take more bytes than
  // the file holds, nor follow more links than the text has characters (a
  // chain of links that carry no text would otherwise walk the whole file
  // four bytes at a time).
  const uint64_t budget = memo.size();
  uint64_t used = kMemoLengthSize;
  unsigned links = 0;
  // Bytes are fetched a little at a time after every jump, doubling while a
  // piece runs on, so that links bouncing between far places cost what they
  // take, not a window each; and never more than a few times the file in all.
  constexpr size_t kFirstPiece = 32;
  const uint64_t fetchBudget = 4 * budget + 4096;
  const uint64_t fetchStart = memo.bytesRead();
  // The pieces taken so far, start → end: a link into one of them, or a piece
  // that runs on into one, would only repeat text, each hop a read.
  std::map<uint64_t, uint64_t> taken;
  uint64_t pieceStart = pos - kMemoLengthSize;
  uint64_t stopAt = std::numeric_limits<uint64_t>::max();
  std::vector<uint8_t> piece;
  size_t at = 0;  // next byte of `piece`, which starts at pos - at
  size_t next = kFirstPiece;
  auto fetch = [&](size_t n) {
    piece.resize(n);
    piece.resize(memo.ReadSome(pos, piece.data(), n));
    at = 0;
    return !piece.empty();
  };
  while (text.size() < length) {
    if (used >= budget || memo.bytesRead() - fetchStart > fetchBudget) break;
    if (pos == stopAt) {
      if (looped) *looped = true;
      break;
    }
    if (at == piece.size()) {
      // What is left of the text and room for a link that starts at its end.
      const size_t need = length - text.size() + kMemoLinkSize - 1;
      if (!fetch(std::min(next, need))) break;
      next = std::min<size_t>(next * 2, 64 * 1024);
    }
    uint8_t c = piece[at++];
    ++pos;
    ++used;
    if (c == 0) {
      uint8_t link[kMemoLinkSize] = {0};
      if (++links > length) break;
      const size_t inPiece = std::min<size_t>(piece.size() - at, kMemoLinkSize - 1);
      std::memcpy(link + 1, piece.data() + at, inPiece);
      if (inPiece < kMemoLinkSize - 1 &&
          memo.ReadSome(pos + inPiece, link + 1 + inPiece, kMemoLinkSize - 1 - inPiece) !=
              kMemoLinkSize - 1 - inPiece)
        break;
      used += kMemoLinkSize - 1;
      taken[pieceStart] = pos + kMemoLinkSize - 1;
      pos = le::GetU32(link);  // link[0] is the 0 byte that started it
      auto after = taken.upper_bound(pos);
      if (after != taken.begin() && std::prev(after)->second > pos) {
        if (looped) *looped = true;
        break;
      }
      pieceStart = pos;
      stopAt = after == taken.end() ? std::numeric_limits<uint64_t>::max() : after->first;
      piece.clear();
      at = 0;
      next = kFirstPiece;
      continue;
    }
    if (!keepLineBreaks && (c == 13 || c == 10)) break;
    if (scrambled) c ^= kScrambleMask;
    if (encode) c = RecodeChar(mode, c);
    text += static_cast<char>(c);
  }
  return text;
}

}  // namespace kord
