// Where elements are: moving a subtree, the markers of a subtree, and the
// rectangular regions of the connection commands.
#include "kernel/kernel.h"

int PositionElement(Element* element, float x, float y, float z) {
  if (!element) return 0;
  // The offset must be taken before the element's own coordinates are overwritten. An element
  // moved from x 2 to x 5 gives a dx of 3, which the walk then adds to each component it yields.
  float dx = x - element->x;
  float dy = y - element->y;
  float dz = z - element->z;
  element->x = x;
  element->y = y;
  element->z = z;
  ElementStack* walk = NewPutElementStack(element);
  if (!walk) return 0;
  for (Element* e; (e = NewFastNextElement(TRAVERSE_COMPONENTS, walk));) {
    e->x += dx;
    e->y += dy;
    e->z += dz;
  }
  NewFreeElementStack(walk);
  return 1;
}

int CountMarkers(Element* element) {
  if (!element) return 0;
  // The element itself is tested here, ahead of the walk over the stack built from it.
  int n = (element->flags & ELEMENT_MARKER) ? 1 : 0;
  int s = PutElementStack(element);
  for (Element* e; (e = NextElement(0, 0, s));)
    if (e->flags & ELEMENT_MARKER) ++n;
  FreeElementStack(s);
  return n;
}

void ClearMarkers(Element* element) {
  if (!element) return;
  element->flags = static_cast<short>(element->flags & ~ELEMENT_MARKER);
  int s = PutElementStack(element);
  for (Element* e; (e = NextElement(0, 0, s));) e->flags = static_cast<short>(e->flags & ~ELEMENT_MARKER);
  FreeElementStack(s);
}

int IsElementWithinRegion(Element* element, mask_type* masks, int count) {
  return IsElementWithinRegionRel(element, masks, count, 0.0f, 0.0f);
}

// Masks are tried from last to first and the first that contains the point decides, so later masks
// override earlier ones. With an include of 0 to 10 followed by an exclude of 4 to 6, 5 gives 0
// and 2 gives 1.
int IsElementWithinRegionRel(Element* element, mask_type* masks, int count, float x0, float y0) {
  if (count == 0) return 1;
  if (!element || !masks) return 0;
  float x = element->x - x0;
  float y = element->y - y0;
  for (int i = count - 1; i >= 0; --i) {
    const mask_type& m = masks[i];
    if (m.xl <= x && x <= m.xh && m.yl <= y && y <= m.yh) return m.type == 1 ? 1 : 0;
  }
  return 0;
}
