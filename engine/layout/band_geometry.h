// Where the components of a band end up once they are laid out: moved down
// with the component they are relative to, regions grown round what grew
// inside them, sizes that follow their parent's, the band as high as its
// components make it; and a prepared band moved as a whole.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/layout/component_items.h"
#include "engine/model/page.h"
#include "engine/model/report_model.h"

namespace engine {

struct Piece {
  enum class Kind { kItems, kSystemVariable, kSuppressible };
  Kind kind = Kind::kItems;
  std::vector<PageItem> items;
  const Component* component = nullptr;
  Rect box;           // kSystemVariable: where it prints, band-relative
  std::string value;  // kSuppressible: the text compared with the one printed before
};

struct PreparedBand {
  int32_t height = 0;
  std::vector<Piece> pieces;
};

// Moves everything of a prepared band by (dx, dy).
void OffsetBand(PreparedBand& band, int32_t dx, int32_t dy);
void MoveItem(PageItem& item, int32_t dx, int32_t dy);

// Where a band part comes from: its components, design height and growth.
struct BandPart {
  std::vector<const Component*> components;
  int32_t designHeight = 0;
  bool dynamic = false;
  int32_t bottomOffset = 0;
  int32_t yShift = 0;       // subtracted from the components' tops
  int32_t parentWidth = 0;  // the width ParentWidth components take
  Brush background{kWhite, true};
};

// One component of a band laid out for the current record: its box and what
// it prints there.
struct LaidComponent {
  const Component* c = nullptr;
  Rect box;
  int parent = -1;  // index of the region it sits in
  int32_t designHeight = 0;
  int32_t shifted = 0;  // moved down with the component it is relative to
  bool hasText = false, suppressible = false;
  LaidText text;
  std::string value;  // suppressible text; image bytes for DB images
  bool checked = false;
};

// Moves components down with the one they are relative to (by what it grew
// and was moved itself, so chains add up) and grows stretching regions
// round what grew or moved inside them.
void SettleShifts(std::vector<LaidComponent>& laid);

// The height of the band: its design height, or for a dynamic band what its
// components reach.
int32_t BandHeight(const std::vector<LaidComponent>& laid, const BandPart& part);

// Sizes and places that follow the parent (the band or a region): parent
// height and width, stretching with it, anchors. A static band cuts what
// stretches beyond it.
void FollowParents(std::vector<LaidComponent>& laid, const BandPart& part, int32_t bandHeight);

}  // namespace engine
