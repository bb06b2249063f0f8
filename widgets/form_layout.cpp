// The Form's layout: each child's x, y, width and height from its
// constraints, referenced siblings first, with cycles among siblings
// (constraint loops) and within one child (parameter loops) reported.
#include <X11/StringDefs.h>

#include "widgets/formP.h"
#include "widgets/resources.h"

namespace {

// The cast holds only for a child whose parent is a Form or a subclass of it, since the parent's
// class decides what record core.constraints points to.
FormConstraintsPart& C(Widget child) { return reinterpret_cast<FormConstraints>(child->core.constraints)->form; }

// The text goes to the application context's warning handler with the child's name for the first
// %s and the parent's for the second. It is a warning, not an error, so the layout goes on after
// it.
void LoopMessage(Widget child, const char* name, const char* text) {
  String params[2] = {XtName(child), XtName(XtParent(child))};
  Cardinal n = 2;
  XtAppWarningMsg(XtWidgetToApplicationContext(child), const_cast<String>(name), const_cast<String>("zaFormLayout"),
                  const_cast<String>("ZaToolkitError"), const_cast<String>(text), params, &n);
}

void ConstraintLoop(Widget child) {
  LoopMessage(child, "constraintLoop", "constraint loop detected while laying out child '%s' in '%s'");
}
void ParameterLoop(Widget child) {
  LoopMessage(child, "parameterLoop", "parameter loop detected while laying out child '%s' in '%s'");
}

// Axes whose computation met a parameter loop in y, width or height in this
// pass: they take their default instead of a value computed from a marker.
bool loop_y = false, loop_w = false, loop_h = false;

// Multiplying first keeps the fraction until the single division: 33 percent of 200 gives 66,
// while dividing first would give 0 for a v between 0 and 99.
int Relative(int v, int dimension) { return v * dimension / 100; }

// The null request asks for the child's own wish. Xt fills the fields the child does not answer
// from its current geometry, so x and y are usable even when the child only speaks about its size.
XtWidgetGeometry Preferred(Widget child) {
  XtWidgetGeometry pref{};
  XtQueryGeometry(child, nullptr, &pref);
  return pref;
}

// The sibling just before the child, or nullptr for the first child.
Widget Previous(Widget child) {
  CompositeWidget cw = reinterpret_cast<CompositeWidget>(XtParent(child));
  // Starting at 1 keeps i - 1 a valid index. Unmanaged siblings count too, as the list holds every
  // child.
  for (Cardinal i = 1; i < cw->composite.num_children; i++)
    if (cw->composite.children[i] == child) return cw->composite.children[i - 1];
  return nullptr;
}

}  // namespace

void _ZaLayoutForm(Widget form) {
  CompositeWidget cw = reinterpret_cast<CompositeWidget>(form);
  // All states are cleared before any child is laid out. Laying out one child can recurse into a
  // later or unmanaged sibling, and clearing that one's state afterwards would lay it out twice.
  for (Cardinal i = 0; i < cw->composite.num_children; i++) C(cw->composite.children[i]).layoutState = 0;
  for (Cardinal i = 0; i < cw->composite.num_children; i++)
    if (XtIsManaged(cw->composite.children[i])) _ZaLayoutChild(cw->composite.children[i]);
}

// Layout is depth first: the four calculations call back here for each sibling they refer to. If a
// refers to b and b to a, laying out a starts b, b comes back to a in state 2, the loop is
// reported, and b goes on with the geometry a has at that moment.
void _ZaLayoutChild(Widget child) {
  FormConstraintsPart& c = C(child);
  if (c.layoutState == 4) return;
  if (c.layoutState == 2) {
    ConstraintLoop(child);
    return;
  }
  c.layoutState = 2;
  // All four axes are reset before the first calculation because the calculations call one
  // another: x measured from the form's right edge needs the width first.
  c.layoutX = c.layoutY = c.layoutW = c.layoutH = ZaLAYOUT_NOT_COMPUTED;
  // The flags are shared by all children, and this call may be nested in the calculation of
  // another child. Its flags are put aside here and restored below, so that neither child sees the
  // other's loop.
  bool saved_y = loop_y, saved_w = loop_w, saved_h = loop_h;
  loop_y = loop_w = loop_h = false;
  _ZaCalculateX(child);
  _ZaCalculateY(child);
  _ZaCalculateW(child);
  _ZaCalculateH(child);
  Widget form = XtParent(child);
  if (loop_w) c.layoutW = form->core.width;  // 100 % of the form
  // A loop in y arises when y asks for the height and the height asks for y again. Both results
  // then rest on a marker, so both are replaced. A previous sibling at y 10 with height 30 and
  // border 1 puts this child at 42.
  if (loop_y || loop_h) {
    // Below the sibling before, at the child's preferred height.
    Widget prev = Previous(child);
    c.layoutY = prev ? prev->core.y + prev->core.height + 2 * prev->core.border_width : 0;
    c.layoutH = Preferred(child).height;
    if (c.layoutH < 1) c.layoutH = 1;
  }
  loop_y = saved_y;
  loop_w = saved_w;
  loop_h = saved_h;
  // An edge that computes nothing for its axis leaves the in-progress
  // marker: such an axis keeps the child's current value.
  int x = c.layoutX >= ZaLAYOUT_LOOP ? child->core.x : c.layoutX;
  // One comparison covers the three markers, 32765 to 32767. A computed value that large is
  // treated as a marker too.
  int y = c.layoutY >= ZaLAYOUT_LOOP ? child->core.y : c.layoutY;
  int w = c.layoutW >= ZaLAYOUT_LOOP ? child->core.width : c.layoutW;
  int h = c.layoutH >= ZaLAYOUT_LOOP ? child->core.height : c.layoutH;
  if (x != child->core.x || y != child->core.y || w != child->core.width || h != child->core.height)
    XtConfigureWidget(child, static_cast<Position>(x), static_cast<Position>(y), static_cast<Dimension>(w),
                      static_cast<Dimension>(h), child->core.border_width);
  // The state changes only after the child is configured, because siblings that refer to it read
  // its core fields and not its layout fields.
  c.layoutState = 4;
}

void _ZaCalculateX(Widget child) {
  FormConstraintsPart& c = C(child);
  Widget form = XtParent(child);
  int replaced = 0;
  Widget ref = ZaResolveReference(child, c.xReference, &replaced, 0);
  // The replacement is written back as a resource so that the constraint stops naming the dying
  // sibling. The 9 counts the terminating null of the text.
  if (replaced) ZaXtVaSetValues(child, XtVaTypedArg, XtNxGeometry, XtRString, "0:parent", 9, nullptr);
  if (c.layoutX == ZaLAYOUT_IN_PROGRESS) {
    ParameterLoop(child);
    c.layoutX = ZaLAYOUT_LOOP;
    return;
  }
  if (c.layoutX != ZaLAYOUT_NOT_COMPUTED) return;
  // The marker must be set before anything below can call the width calculation, which may come
  // back here; finding the marker is how the parameter loop is noticed.
  c.layoutX = ZaLAYOUT_IN_PROGRESS;
  int v = c.xRequested;
  if (v == ZaGEOMETRY_PREFERRED) {
    c.layoutX = Preferred(child).x;
    return;
  }
  if (ref == nullptr) ref = form;
  // The sibling gets its final geometry first, since the sums below read its core fields.
  if (ref != form) _ZaLayoutChild(ref);
  if (c.xRequestType == 1) v = Relative(v, ref->core.width);
  int bw = child->core.border_width;
  switch (c.xReferenceEdge) {
    // Against a sibling, the child goes to its left with a gap of v. With the sibling at 100, v 5,
    // width 40 and border 1, x is 100 - 5 - 40 - 2 = 53, and the child's outer edge ends at 95.
    case ZaEDGE_LEFT:
      if (ref == form) {
        c.layoutX = v;
      } else {
        _ZaCalculateW(child);
        c.layoutX = ref->core.x - v - c.layoutW - 2 * bw;
      }
      break;
    // Against the form, v is the gap inside the right edge: form width 200, v 10, child width 40
    // and border 1 give 148. Against a sibling, the child starts v pixels after its outer border,
    // and no width is needed.
    case ZaEDGE_RIGHT:
      if (ref != form) {
        c.layoutX = ref->core.x + ref->core.width + 2 * ref->core.border_width + v;
      } else {
        _ZaCalculateW(child);
        c.layoutX = form->core.width - v - c.layoutW - 2 * bw;
      }
      break;
    default:
      break;
  }
}

void _ZaCalculateY(Widget child) {
  FormConstraintsPart& c = C(child);
  Widget form = XtParent(child);
  int replaced = 0;
  Widget ref = ZaResolveReference(child, c.yReference, &replaced, 1);
  // Unlike the other axes, y falls back to the sibling before, so the child stays in a vertical
  // sequence when its reference goes away.
  if (replaced) ZaXtVaSetValues(child, XtVaTypedArg, XtNyGeometry, XtRString, "0:last", 7, nullptr);
  if (c.layoutY == ZaLAYOUT_IN_PROGRESS) {
    // Reported like a loop in x; the child then sits where a child without
    // y constraints would.
    ParameterLoop(child);
    c.layoutY = ZaLAYOUT_LOOP;
    loop_y = true;
    return;
  }
  if (c.layoutY != ZaLAYOUT_NOT_COMPUTED) return;
  c.layoutY = ZaLAYOUT_IN_PROGRESS;
  int v = c.yRequested;
  if (v == ZaGEOMETRY_PREFERRED) {
    c.layoutY = Preferred(child).y;
    return;
  }
  if (ref == nullptr) ref = form;
  if (ref != form) _ZaLayoutChild(ref);
  if (c.yRequestType == 1) v = Relative(v, ref->core.height);
  int bw = child->core.border_width;
  switch (c.yReferenceEdge) {
    case ZaEDGE_TOP:
      if (ref == form) {
        c.layoutY = v;
      } else {
        _ZaCalculateH(child);
        c.layoutY = ref->core.y - v - c.layoutH - 2 * bw;
      }
      break;
    case ZaEDGE_BOTTOM:
      if (ref != form) {
        c.layoutY = ref->core.y + ref->core.height + 2 * ref->core.border_width + v;
      } else {
        // The height must be known before y can be measured from the bottom: form height 100, v 0,
        // height 20 and border 1 give 78.
        _ZaCalculateH(child);
        c.layoutY = form->core.height - v - c.layoutH - 2 * bw;
      }
      break;
    default:
      break;
  }
}

void _ZaCalculateW(Widget child) {
  FormConstraintsPart& c = C(child);
  Widget form = XtParent(child);
  int replaced = 0;
  Widget ref = ZaResolveReference(child, c.wReference, &replaced, 0);
  if (replaced) ZaXtVaSetValues(child, XtVaTypedArg, XtNwGeometry, XtRString, "100%:parent", 12, nullptr);
  if (c.layoutW == ZaLAYOUT_IN_PROGRESS) {
    ParameterLoop(child);
    c.layoutW = ZaLAYOUT_LOOP;
    loop_w = true;
    return;
  }
  if (c.layoutW != ZaLAYOUT_NOT_COMPUTED) return;
  c.layoutW = ZaLAYOUT_IN_PROGRESS;
  int v = c.wRequested;
  if (v == ZaGEOMETRY_PREFERRED) {
    c.layoutW = Preferred(child).width;
    return;
  }
  if (ref == nullptr) ref = form;
  if (ref != form) _ZaLayoutChild(ref);
  int bw = child->core.border_width;
  bool relative = c.wRequestType == 1;
  // Left and right edges stretch the child from its x until its outer side reaches the edge, so
  // they need x first. Form width 300, v 10, x 20 and border 1 give 268, which ends at 290. Width
  // and height edges copy a size and need no x.
  switch (c.wReferenceEdge) {
    case ZaEDGE_RIGHT:
      if (relative) v = Relative(v, ref->core.width);
      _ZaCalculateX(child);
      c.layoutW = ref == form ? form->core.width - v - c.layoutX - 2 * bw
                              : ref->core.x + ref->core.width + 2 * ref->core.border_width + v - c.layoutX - 2 * bw;
      break;
    case ZaEDGE_LEFT:
      if (relative) v = Relative(v, ref->core.width);
      _ZaCalculateX(child);
      c.layoutW = ref == form ? v - c.layoutX - 2 * bw : ref->core.x - v - c.layoutX - 2 * bw;
      break;
    case ZaEDGE_WIDTH:
      // A percentage is taken of the reference's width. A pixel value is the width itself against
      // the form, but a difference against a sibling: -10 with a sibling 80 wide gives 70.
      c.layoutW = relative ? Relative(v, ref->core.width) : ref == form ? v : ref->core.width + v;
      break;
    case ZaEDGE_HEIGHT:
      c.layoutW = relative ? Relative(v, ref->core.height) : ref == form ? form->core.height - v : ref->core.height + v;
      break;
    default:
      return;  // keeps the in-progress marker
  }
  // With no room left the sum can be zero or negative. X refuses a window of width 0, and a
  // negative number would turn into a huge Dimension.
  if (c.layoutW < 1) c.layoutW = 1;
}

void _ZaCalculateH(Widget child) {
  FormConstraintsPart& c = C(child);
  Widget form = XtParent(child);
  int replaced = 0;
  Widget ref = ZaResolveReference(child, c.hReference, &replaced, 0);
  if (replaced) {
    // A height whose reference is being destroyed goes back to the child's preferred height. The
    // record is passed by address, as Xt expects for a resource value larger than an XtArgVal.
    ZaGeometryRec g = {ZaGEOMETRY_PREFERRED, 0, nullptr, ZaEDGE_NONE};
    XtVaSetValues(child, XtNhGeometry, &g, nullptr);
  }
  if (c.layoutH == ZaLAYOUT_IN_PROGRESS) {
    ParameterLoop(child);
    c.layoutH = ZaLAYOUT_LOOP;
    loop_h = true;
    return;
  }
  if (c.layoutH != ZaLAYOUT_NOT_COMPUTED) return;
  c.layoutH = ZaLAYOUT_IN_PROGRESS;
  int v = c.hRequested;
  if (v == ZaGEOMETRY_PREFERRED) {
    c.layoutH = Preferred(child).height;
    return;
  }
  if (ref == nullptr) ref = form;
  if (ref != form) _ZaLayoutChild(ref);
  int bw = child->core.border_width;
  bool relative = c.hRequestType == 1;
  // Top and bottom edges stretch the child down from its y, as left and right do for the width:
  // form height 100, v 5, y 20 and border 1 give 73.
  switch (c.hReferenceEdge) {
    case ZaEDGE_BOTTOM:
      if (relative) v = Relative(v, ref->core.height);
      _ZaCalculateY(child);
      c.layoutH = ref == form ? form->core.height - v - c.layoutY - 2 * bw
                              : ref->core.y + ref->core.height + 2 * ref->core.border_width + v - c.layoutY - 2 * bw;
      break;
    case ZaEDGE_TOP:
      if (relative) v = Relative(v, ref->core.height);
      _ZaCalculateY(child);
      c.layoutH = ref == form ? v - c.layoutY - 2 * bw : ref->core.y - v - c.layoutY - 2 * bw;
      break;
    case ZaEDGE_HEIGHT:
      c.layoutH = relative ? Relative(v, ref->core.height) : ref == form ? v : ref->core.height + v;
      break;
    // The height follows a width here. Against the form, a pixel value is subtracted from the
    // form's width, while against a sibling it is added.
    case ZaEDGE_WIDTH:
      c.layoutH = relative ? Relative(v, ref->core.width) : ref == form ? form->core.width - v : ref->core.width + v;
      break;
    default:
      return;
  }
  if (c.layoutH < 1) c.layoutH = 1;
}
