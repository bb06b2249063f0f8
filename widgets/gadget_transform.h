// The transforms a gadget projects with, chosen by its pixflags: pixel or
// percent conversions of the draw, or the draw class's own world view.
#pragma once

#include "widgets/coredraw.h"
#include "widgets/pix.h"

using ZaPointTransform = void (*)(Widget draw, double x, double y, double z, int* px, int* py, int* pz);
using ZaPointsTransform = void (*)(Widget draw, double* x, double* y, double* z, int* px, int* py, int* pz,
                                   int count);

// For the gadget's position (po, %o). percent_first: %o wins when both are set.
inline ZaPointTransform ZaPositionTransformOf(int flags, bool percent_first) {
  bool pixel = flags & ZaPIX_PIXEL_OFFSET, percent = flags & ZaPIX_PERCENT_OFFSET;
  if (percent && (percent_first || !pixel)) return PctTransformPoint;
  if (pixel) return PixelTransformPoint;
  return ZaTransformPoint;
}

// For point lists (pc, %c).
inline ZaPointsTransform ZaPointsTransformOf(int flags, bool percent_first) {
  bool pixel = flags & ZaPIX_PIXEL_COORDS, percent = flags & ZaPIX_PERCENT_COORDS;
  if (percent && (percent_first || !pixel)) return PctTransformPoints;
  if (pixel) return PixelTransformPoints;
  return ZaTransformPoints;
}
