/*
 * Geometry for the laid components of one band part. MoveItem and OffsetBand translate prepared
 * items and pieces. SettleShifts moves components down below the anchors they shift relative to,
 * and grows regions around their children. BandHeight takes the part's height from the laid boxes.
 * FollowParents fits each box to its band's or parent's final size, using a band height such as
 * the one BandHeight returns.
 */
#include "engine/layout/band_geometry.h"

#include <algorithm>
#include <type_traits>
#include <unordered_map>
#include <variant>

#include "platform/ascii.h"

namespace engine {

// TextRun moves its pivot and clip with it. The last branch handles every remaining alternative as
// having a box and a clip.
void MoveItem(PageItem& item, int32_t dx, int32_t dy) {
  auto moveRect = [&](Rect& r) {
    r.left += dx;
    r.top += dy;
  };
  std::visit(
      [&](auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, TextRun>) {
          v.x += dx;
          v.baseline += dy;
          v.pivotX += dx;
          v.pivotY += dy;
          moveRect(v.clip);
        } else if constexpr (std::is_same_v<T, LineItem>) {
          v.x1 += dx;
          v.x2 += dx;
          v.y1 += dy;
          v.y2 += dy;
        } else if constexpr (std::is_same_v<T, ShapeItem>) {
          moveRect(v.box);
        } else {
          moveRect(v.box);
          moveRect(v.clip);
        }
      },
      item);
}

// Moves every item and the box of each piece; a zero offset returns at once.
void OffsetBand(PreparedBand& band, int32_t dx, int32_t dy) {
  if (dx == 0 && dy == 0) return;
  for (Piece& p : band.pieces) {
    for (PageItem& item : p.items) MoveItem(item, dx, dy);
    p.box.left += dx;
    p.box.top += dy;
  }
}

namespace {

// kOpen marks a component still on the walk's stack. Reaching an anchor in that state means a
// loop, and the shift is skipped.
enum class Visit : uint8_t { kNew, kOpen, kDone };

}  // namespace

// Anchors are settled before the
// components that follow them, whatever their order in the file; a loop of
// anchors is cut where it closes. Names are looked up in a table and the
// walk keeps its own stack, so that a band of many components, or a long
// chain of them, costs what it holds and not its square or the call stack.
void SettleShifts(std::vector<LaidComponent>& laid) {
  // With nothing nested and nothing shifted there is nothing to settle.
  if (std::none_of(laid.begin(), laid.end(), [](const LaidComponent& l) {
        return l.parent >= 0 || !l.c->shiftRelativeTo.empty();
      }))
    return;
  constexpr size_t kNone = static_cast<size_t>(-1);
  std::vector<Visit> state(laid.size(), Visit::kNew);
  std::vector<std::vector<size_t>> inside(laid.size());
  // Keeping the first two components of each lowercased name lets one that names itself as its
  // anchor resolve to the other one of that name.
  std::unordered_map<std::string, std::pair<size_t, size_t>> byName;  // the first two of a name
  bool shifts = false;
  for (size_t k = 0; k < laid.size(); ++k) {
    if (laid[k].parent >= 0) inside[static_cast<size_t>(laid[k].parent)].push_back(k);
    shifts = shifts || !laid[k].c->shiftRelativeTo.empty();
  }
  if (shifts)
    for (size_t k = 0; k < laid.size(); ++k) {
      auto [it, added] = byName.try_emplace(platform::LowerAscii(laid[k].c->name), k, kNone);
      if (!added && it->second.second == kNone) it->second.second = k;
    }
  auto anchorOf = [&](size_t k) {
    const std::string& anchor = laid[k].c->shiftRelativeTo;
    if (anchor.empty()) return kNone;
    const auto it = byName.find(platform::LowerAscii(anchor));
    if (it == byName.end()) return kNone;
    return it->second.first != k ? it->second.first : it->second.second;
  };
  std::vector<size_t> moving;
  // Moves a component and all its nested descendants by dy, using its own stack.
  auto moveTree = [&](size_t k, int32_t dy) {
    moving.assign(1, k);
    while (!moving.empty()) {
      const size_t m = moving.back();
      moving.pop_back();
      laid[m].box.top += dy;
      moving.insert(moving.end(), inside[m].begin(), inside[m].end());
    }
  };
  struct Frame {
    size_t k;
    size_t anchor = kNone;
    size_t child = 0;
    int phase = 0;  // 0: opened, 1: anchor settled, 2: children
  };
  std::vector<Frame> stack;
  for (size_t root = 0; root < laid.size(); ++root) {
    if (state[root] != Visit::kNew) continue;
    stack.push_back({root});
    while (!stack.empty()) {
      Frame& f = stack.back();
      const size_t k = f.k;
      if (f.phase == 0) {
        state[k] = Visit::kOpen;
        f.phase = 1;
        f.anchor = anchorOf(k);
        // An unvisited anchor is settled first. This frame resumes at phase 1 once the anchor is
        // done.
        if (f.anchor != kNone && state[f.anchor] == Visit::kNew) {
          stack.push_back({f.anchor});
          continue;
        }
      }
      if (f.phase == 1) {
        f.phase = 2;
        if (const size_t j = f.anchor; j != kNone) {
          // An anchor designed 20 high, laid 35 and itself shifted 10 gives 25, so the dependent
          // and its children move down 25. An anchor still open, as in a loop, moves nothing.
          const int32_t grown = std::max(0, laid[j].box.height - laid[j].designHeight) + laid[j].shifted;
          if (grown > 0 && state[j] == Visit::kDone) {
            laid[k].shifted = grown;
            moveTree(k, grown);
          }
        }
      }
      LaidComponent& l = laid[k];
      // A region visits its children one per pass, then counts only those that stretched or
      // shifted. Since bottom starts at the region's own bottom, stretching never shrinks it.
      if (l.c->kind == ComponentKind::kRegion) {
        if (f.child < inside[k].size()) {
          const size_t child = inside[k][f.child++];
          if (state[child] == Visit::kNew) stack.push_back({child});
          continue;
        }
        int32_t bottom = l.box.top + l.box.height;
        for (size_t child : inside[k]) {
          const LaidComponent& in = laid[child];
          if (in.box.height > in.designHeight || in.shifted > 0)
            bottom = std::max(bottom, in.box.top + in.box.height);
        }
        if (l.c->stretch) l.box.height = bottom - l.box.top;
      }
      state[k] = Visit::kDone;
      stack.pop_back();
    }
  }
}

// A dynamic part designed 50 high, whose lowest top-level bottom is 70 with offset 5, gets 75; it
// is never lower than designed.
int32_t BandHeight(const std::vector<LaidComponent>& laid, const BandPart& part) {
  if (!part.dynamic) return part.designHeight;
  int32_t bottom = 0;
  for (const LaidComponent& l : laid)
    if (l.parent < 0) bottom = std::max(bottom, l.box.top + l.box.height);
  return std::max(part.designHeight, bottom + part.bottomOffset);
}

// Each parent's box is read as it stands when the child is reached in laid order.
void FollowParents(std::vector<LaidComponent>& laid, const BandPart& part, int32_t bandHeight) {
  for (LaidComponent& l : laid) {
    const Component& c = *l.c;
    // A static band cuts what stretches beyond it.
    if (!part.dynamic && l.parent < 0 && l.box.height > l.designHeight)
      l.box.height = std::max(l.designHeight, bandHeight - l.box.top);
    const int32_t parentHeight =
        l.parent < 0 ? bandHeight : laid[static_cast<size_t>(l.parent)].box.height;
    const int32_t parentDesign =
        l.parent < 0 ? part.designHeight : laid[static_cast<size_t>(l.parent)].designHeight;
    // -yShift puts the band top above a later part's origin, so a parentHeight component still
    // spans the whole band.
    const int32_t parentTop = l.parent < 0 ? -part.yShift : laid[static_cast<size_t>(l.parent)].box.top;
    // A band designed 40 and laid 60 gives 20: bottom-anchored components move down 20, and those
    // anchored top and bottom grow by 20.
    const int32_t grown = parentHeight - parentDesign;
    if (c.parentHeight) {
      l.box.top = parentTop;
      l.box.height = parentHeight;
    } else if (c.stretchWithParent || (c.anchorTop && c.anchorBottom)) {
      l.box.height += grown;
    } else if (c.anchorBottom) {
      l.box.top += grown;
    }
    if (c.parentWidth) {
      l.box.left = l.parent < 0 ? 0 : laid[static_cast<size_t>(l.parent)].box.left;
      l.box.width =
          l.parent < 0 ? part.parentWidth : laid[static_cast<size_t>(l.parent)].box.width;
    } else if (c.anchorRight && l.parent >= 0) {
      // A band keeps its width; a region may take its band's.
      const LaidComponent& p = laid[static_cast<size_t>(l.parent)];
      // A parent designed 100 wide and laid 140 widens a left-and-right-anchored child by 40; a
      // child anchored only right moves 40 to the right, plus the parent's own horizontal move.
      const int32_t widened = p.box.width - p.c->width;
      if (c.anchorLeft)
        l.box.width += widened;
      else
        l.box.left += widened + (p.box.left - p.c->left);
    }
  }
}

}  // namespace engine
