// The Form widget: constraint set-up per axis, geometry management, resize
// reports, deferred layout and growing to fit its children.
#include "widgets/formP.h"

#include <X11/StringDefs.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "widgets/resources.h"
#include "widgets/widget_class.h"
#include "widgets/zacore.h"

namespace {

// The record hangs on the child but belongs to its parent's class, so this is valid only for
// direct children of a Form.
FormConstraints Con(Widget child) { return reinterpret_cast<FormConstraints>(child->core.constraints); }
FormWidget AsForm(Widget w) { return reinterpret_cast<FormWidget>(w); }

// One axis of a constraint record, so that the four axes share the rules.
struct Axis {
  int* requested;
  int* type;
  Widget* reference;
  int* edge;
  ZaGeometryRec* geometry;
};
// Axis numbers are 0 for x, 1 for y, 2 for width and 3 for height, the order axis_defaults also
// uses. The result points into c, so writing through it changes c, and it must not outlive c.
Axis AxisOf(FormConstraintsPart& c, int axis) {
  switch (axis) {
    case 0:
      return {&c.xRequested, &c.xRequestType, &c.xReference, &c.xReferenceEdge, &c.xGeometry};
    case 1:
      return {&c.yRequested, &c.yRequestType, &c.yReference, &c.yReferenceEdge, &c.yGeometry};
    case 2:
      return {&c.wRequested, &c.wRequestType, &c.wReference, &c.wReferenceEdge, &c.wGeometry};
    default:
      return {&c.hRequested, &c.hRequestType, &c.hReference, &c.hReferenceEdge, &c.hGeometry};
  }
}

// Null is a usable reference, so "not given" needs a value of its own. This one is only compared,
// never dereferenced, and must match the default in REF.
Widget NotGivenReference() { return reinterpret_cast<Widget>(static_cast<intptr_t>(ZaNOT_GIVEN)); }

// What an axis of a child with no constraints is.
const ZaGeometryRec axis_defaults[4] = {
    {0, 0, nullptr, ZaEDGE_NONE},
    {0, 0, ZaREFERENCE_LAST, ZaEDGE_NONE},
    {100, 1, nullptr, ZaEDGE_NONE},
    {ZaGEOMETRY_PREFERRED, 0, nullptr, ZaEDGE_HEIGHT},
};

int CurrentOf(Widget child, int axis) {
  switch (axis) {
    case 0:
      return child->core.x;
    case 1:
      return child->core.y;
    case 2:
      return child->core.width;
    default:
      return child->core.height;
  }
}

// Steps 2-5 of setting up an axis: values still not given are completed.
void CompleteAxis(Widget child, Axis a, int axis) {
  if (*a.requested == ZaNOT_GIVEN) *a.requested = CurrentOf(child, axis);
  if (*a.type == ZaNOT_GIVEN) *a.type = axis == 2 ? 1 : 0;
  // The marker has to be replaced before the reference is resolved below, or it would be handed on
  // as if it were a widget.
  if (*a.reference == NotGivenReference()) *a.reference = nullptr;
  if (*a.edge == 0) {
    int replaced = 0;
    Widget form = XtParent(child);
    // A position measured from the form starts at the form's left or top edge; one measured from
    // anything else starts at that widget's right or bottom edge, so the child lands beyond it.
    // Sizes skip the lookup, as their edge does not depend on the reference.
    bool to_form = axis < 2 && ZaResolveReference(child, *a.reference, &replaced, 0) == form;
    switch (axis) {
      case 0:
        *a.edge = to_form ? ZaEDGE_LEFT : ZaEDGE_RIGHT;
        break;
      case 1:
        *a.edge = to_form ? ZaEDGE_TOP : ZaEDGE_BOTTOM;
        break;
      case 2:
        *a.edge = ZaEDGE_WIDTH;
        break;
      default:
        *a.edge = ZaEDGE_HEIGHT;
        break;
    }
  }
}

void FromRecord(Axis a, const ZaGeometryRec& g) {
  *a.requested = g.value;
  *a.type = g.request_type;
  *a.reference = g.reference;
  *a.edge = g.reference_edge;
}

// Layout requests from inside the widget come through here, so that deferring works for all of
// them: while it is on, many requests leave just one mark, which RefigureLocations clears.
void Relayout(Widget form) {
  FormWidget f = AsForm(form);
  if (f->form.defer_layout)
    f->form.layout_pending = True;
  else
    RefigureLocations(form);
}

// The unset record every Geometry resource starts from.
void DefaultGeometryProc(Widget, int, XrmValue* value) {
  // The record is static because the Intrinsics copy from this address after the procedure has
  // returned. Its value marks the resource as unset for ConstraintInitialize.
  static ZaGeometryRec unset = {ZaGEOMETRY_UNSET, 0, nullptr, 0};
  value->addr = reinterpret_cast<XPointer>(&unset);
  value->size = sizeof unset;
}

#define OFFSET(field) offsetof(FormRec, form.field)
XtResource resources[] = {
    {const_cast<String>(XtNautoResize), const_cast<String>("AutoResize"), const_cast<String>(XtRInt), sizeof(int),
     OFFSET(auto_resize), const_cast<String>(XtRString), const_cast<char*>("0")},
    {const_cast<String>(XtNcallback), const_cast<String>(XtCCallback), const_cast<String>(XtRCallback),
     sizeof(XtCallbackList), OFFSET(callback), const_cast<String>(XtRCallback), nullptr},
    {const_cast<String>("bg"), const_cast<String>(XtCBackground), const_cast<String>("ZaPixel"), sizeof(Pixel),
     OFFSET(bg), const_cast<String>(XtRString), const_cast<char*>("LightSteelBlue")},
};
#undef OFFSET

#define COFF(field) offsetof(FormConstraintsRec, form.field)
// The marker is stored as an immediate value, which lets ConstraintInitialize tell an axis the
// client left alone from one set to an ordinary number such as 0.
#define REQ(n, f) \
  {const_cast<String>(n), const_cast<String>("GeometryRequest"), const_cast<String>("int"), sizeof(int), COFF(f), \
   const_cast<String>(XtRImmediate), reinterpret_cast<XtPointer>(static_cast<intptr_t>(ZaNOT_GIVEN))}
#define TYP(n, f) \
  {const_cast<String>(n), const_cast<String>("RequestType"), const_cast<String>(ZaRRequestType), sizeof(int), \
   COFF(f), const_cast<String>(XtRImmediate), reinterpret_cast<XtPointer>(static_cast<intptr_t>(ZaNOT_GIVEN))}
#define REF(n, f) \
  {const_cast<String>(n), const_cast<String>("Reference"), const_cast<String>(ZaRReference), sizeof(Widget), \
   COFF(f), const_cast<String>(XtRImmediate), reinterpret_cast<XtPointer>(static_cast<intptr_t>(ZaNOT_GIVEN))}
// An edge counts as not given when it is 0, unlike the other three fields, and the tests in
// CompleteAxis and ConstraintInitialize rely on that.
#define EDG(n, f) \
  {const_cast<String>(n), const_cast<String>("ReferenceEdge"), const_cast<String>(ZaRReferenceEdge), sizeof(int), \
   COFF(f), const_cast<String>(XtRImmediate), nullptr}
// A whole record does not fit into an immediate default, so a procedure supplies its address.
#define GEO(n, f)                                                                                             \
  {const_cast<String>(n), const_cast<String>("ZaGeometry"), const_cast<String>(ZaRGeometryRec),               \
   sizeof(ZaGeometryRec), COFF(f), const_cast<String>(XtRCallProc),                                           \
   reinterpret_cast<XtPointer>(DefaultGeometryProc)}
// Each axis can be set in two ways, by four single resources or by one geometry record. At
// creation a single resource takes precedence over the record.
XtResource constraint_resources[] = {
    REQ("xRequested", xRequested),         REQ("yRequested", yRequested),
    REQ("wRequested", wRequested),         REQ("hRequested", hRequested),
    TYP("xRequestType", xRequestType),     TYP("yRequestType", yRequestType),
    TYP("wRequestType", wRequestType),     TYP("hRequestType", hRequestType),
    REF("xReference", xReference),         REF("yReference", yReference),
    REF("wReference", wReference),         REF("hReference", hReference),
    EDG("xReferenceEdge", xReferenceEdge), EDG("yReferenceEdge", yReferenceEdge),
    EDG("wReferenceEdge", wReferenceEdge), EDG("hReferenceEdge", hReferenceEdge),
    GEO(XtNxGeometry, xGeometry),          GEO(XtNyGeometry, yGeometry),
    GEO(XtNwGeometry, wGeometry),          GEO(XtNhGeometry, hGeometry),
};

void ClassInitialize() { ZaGeomInitialize(); }

// This runs for Form and again for each subclass, superclasses first, so the inherited pointer is
// already resolved. Form's own record names a real layout, so its superclass, which has no form
// part, is never read for one.
void ClassPartInitialize(WidgetClass wc) {
  FormClassRec* c = reinterpret_cast<FormClassRec*>(wc);
  FormClassRec* super = reinterpret_cast<FormClassRec*>(wc->core_class.superclass);
  if (c->form_class.layout == XtInheritLayout) c->form_class.layout = super->form_class.layout;
}

void Initialize(Widget, Widget new_widget, ArgList, Cardinal*) {
  FormWidget f = AsForm(new_widget);
  f->form.defer_layout = 0;
  f->form.layout_pending = False;
}

// The superclass is taken from formClassRec and not from the widget's class; for an instance of a
// subclass the latter would lead back here without end.
void Realize(Widget w, XtValueMask* mask, XSetWindowAttributes* attributes) {
  (*formClassRec.core_class.superclass->core_class.realize)(w, mask, attributes);
}

void Resize(Widget w) {
  // Children are laid out before the callbacks run, so unless layout is deferred the client sees
  // them in their new places.
  Relayout(w);
  static ZaEventInfo info;
  info.bits = ZaFIELDS_CHANGED;
  info.time = 0;
  info.ret = const_cast<char*>("xgeom ygeom hgeom wgeom");
  info.x = info.y = info.z = 0;
  XtCallCallbackList(w, AsForm(w)->form.callback, &info);
}

Boolean SetValues(Widget current, Widget, Widget new_widget, ArgList, Cardinal*) {
  Pixel bg = AsForm(new_widget)->form.bg;
  if (bg == AsForm(current)->form.bg) return False;
  // The form's bg resource is passed on to the Core background, which is what the window is
  // painted with.
  ZaXtVaSetValues(new_widget, XtNbackground, bg, nullptr);
  return True;
}

XtGeometryResult PreferredGeometry(Widget w, XtWidgetGeometry* proposed, XtWidgetGeometry* preferred) {
  preferred->request_mode = CWWidth | CWHeight;
  Widget parent = XtParent(w);
  Widget grand = parent ? XtParent(parent) : nullptr;
  if (grand && XtIsSubclass(grand, formWidgetClass)) {
    // A nested form sits in a frame inside another form: it asks for the
    // full inner width and half the inner height of that form. The frame's
    // width is the border width of the widget between them.
    int frame = parent->core.border_width;
    int gbw = grand->core.border_width;
    // With a 400 by 300 outer form, its border 1 and a frame of 2, the width is 400 - 2 - 4 = 394
    // and the height 298 / 2 - 4 = 145. The floor of 1 is there because X windows cannot have a
    // zero size.
    preferred->width = static_cast<Dimension>(std::max(1, grand->core.width - 2 * gbw - 2 * frame));
    preferred->height =
        static_cast<Dimension>(std::max(1, static_cast<int>((grand->core.height - 2 * gbw) * 0.5) - 2 * frame));
    // No tells the caller that the present size is already the preferred one; Almost tells it to
    // look at the size in preferred. The proposal itself plays no part for a nested form.
    return preferred->width == w->core.width && preferred->height == w->core.height ? XtGeometryNo
                                                                                      : XtGeometryAlmost;
  }
  // A form that is not nested is content with its present size and says Yes only to a proposal
  // that names exactly that width and height.
  preferred->width = w->core.width;
  preferred->height = w->core.height;
  if ((proposed->request_mode & (CWWidth | CWHeight)) == (CWWidth | CWHeight) &&
      proposed->width == w->core.width && proposed->height == w->core.height)
    return XtGeometryYes;
  return XtGeometryNo;
}

XtGeometryResult GeometryManager(Widget child, XtWidgetGeometry* request, XtWidgetGeometry*) {
  // Requests that touch border width or stacking are refused whole, even if they also ask for a
  // size.
  if (request->request_mode & ~(CWX | CWY | CWWidth | CWHeight | XtCWQueryOnly)) return XtGeometryNo;
  FormConstraintsPart& c = Con(child)->form;
  // A child gets its way only on axes whose requested value is ZaGEOMETRY_PREFERRED; the others
  // keep their current value. If only the height is preferred, a 100 by 20 child asking for 150 by
  // 40 becomes 100 by 40.
  auto take = [&](unsigned flag, int requested, int asked, int current) {
    return (request->request_mode & flag) && requested == ZaGEOMETRY_PREFERRED ? asked : current;
  };
  int x = take(CWX, c.xRequested, request->x, child->core.x);
  int y = take(CWY, c.yRequested, request->y, child->core.y);
  int w = take(CWWidth, c.wRequested, request->width, child->core.width);
  int h = take(CWHeight, c.hRequested, request->height, child->core.height);
  // Refusing a request that would change nothing avoids a needless layout.
  if (x == child->core.x && y == child->core.y && w == child->core.width && h == child->core.height)
    return XtGeometryNo;
  if (request->request_mode & XtCWQueryOnly) return XtGeometryYes;
  // The child is configured here, and Done tells the Intrinsics so; after Yes they would apply the
  // request themselves. The layout that follows may move the child again.
  XtConfigureWidget(child, static_cast<Position>(x), static_cast<Position>(y), static_cast<Dimension>(w),
                    static_cast<Dimension>(h), child->core.border_width);
  Relayout(XtParent(child));
  return XtGeometryDone;
}

void ChangeManaged(Widget w) { Relayout(w); }

// This stands in for Composite's own insertion, so it must keep num_slots and num_children right
// itself. XtRealloc accepts the null array of a form without children. The child's constraints are
// already complete, since the Intrinsics initialize them before inserting.
void InsertChild(Widget child) {
  CompositeWidget cw = reinterpret_cast<CompositeWidget>(XtParent(child));
  if (cw->composite.num_children == cw->composite.num_slots) {
    cw->composite.num_slots += 10;
    cw->composite.children = reinterpret_cast<WidgetList>(
        XtRealloc(reinterpret_cast<char*>(cw->composite.children), cw->composite.num_slots * sizeof(Widget)));
  }
  cw->composite.children[cw->composite.num_children++] = child;
  Widget form = XtParent(child);
  // Layout comes first because ZaVertSizeForm measures where the children are.
  Relayout(form);
  if (AsForm(form)->form.auto_resize) ZaVertSizeForm(form);
}

void ConstraintInitialize(Widget, Widget new_child, ArgList, Cardinal*) {
  FormConstraintsPart c = Con(new_child)->form;
  for (int axis = 0; axis < 4; axis++) {
    Axis a = AxisOf(c, axis);
    // One single resource is enough to set the geometry record aside. With only xRequested 10
    // given, the value stays 10 and CompleteAxis supplies type 0, a null reference and an edge.
    // With none given, the record is used, or failing that the axis default.
    bool all_default = *a.requested == ZaNOT_GIVEN && *a.type == ZaNOT_GIVEN &&
                       *a.reference == NotGivenReference() && *a.edge == 0;
    if (all_default) FromRecord(a, ZaGeometryIsUnset(a.geometry) ? axis_defaults[axis] : *a.geometry);
    CompleteAxis(new_child, a, axis);
  }
  Con(new_child)->form = c;
}

// Fields are compared one by one because a bytewise comparison would also look at padding.
bool SameRecord(const ZaGeometryRec& a, const ZaGeometryRec& b) {
  return a.value == b.value && a.request_type == b.request_type && a.reference == b.reference &&
         a.reference_edge == b.reference_edge;
}

// After creation an axis is changed through its geometry record, since only the records are
// compared here. A changed record replaces all four single values of its axis, and CompleteAxis
// fills what it left open.
Boolean ConstraintSetValues(Widget current, Widget, Widget new_child, ArgList, Cardinal*) {
  FormConstraintsPart& old_c = Con(current)->form;
  FormConstraintsPart c = Con(new_child)->form;
  bool any = false, vertical = false;
  for (int axis = 0; axis < 4; axis++) {
    Axis a = AxisOf(c, axis);
    Axis o = AxisOf(old_c, axis);
    if (SameRecord(*a.geometry, *o.geometry)) continue;
    any = true;
    vertical = vertical || axis == 1 || axis == 3;
    FromRecord(a, *a.geometry);
    CompleteAxis(new_child, a, axis);
  }
  if (!any) return False;
  Con(new_child)->form = c;
  Widget form = XtParent(new_child);
  Relayout(form);
  // Only y and height can push a child past the bottom edge directly, so other changes do not ask
  // for a taller form.
  if (vertical && AsForm(form)->form.auto_resize) ZaVertSizeForm(form);
  return True;
}

// The size arguments go unused; _ZaLayoutForm is given the form alone.
void Layout(Widget form, Dimension, Dimension) { _ZaLayoutForm(form); }

}  // namespace

FormClassRec formClassRec = {
    ZaWidgetClassPart({
        .superclass = reinterpret_cast<WidgetClass>(&constraintClassRec),
        .class_name = "Form",
        .widget_size = sizeof(FormRec),
        .class_initialize = ClassInitialize,
        .class_part_initialize = ClassPartInitialize,
        .initialize = Initialize,
        .realize = Realize,
        .resources = resources,
        .num_resources = XtNumber(resources),
        .resize = Resize,
        .set_values = SetValues,
        .query_geometry = PreferredGeometry,
    }),
    {
        /* geometry_manager */ GeometryManager,
        /* change_managed */ ChangeManaged,
        /* insert_child */ InsertChild,
        /* delete_child */ XtInheritDeleteChild,
        /* extension */ nullptr,
    },
    {
        /* resources */ constraint_resources,
        /* num_resources */ XtNumber(constraint_resources),
        /* constraint_size */ sizeof(FormConstraintsRec),
        /* initialize */ ConstraintInitialize,
        /* destroy */ nullptr,
        /* set_values */ ConstraintSetValues,
        /* extension */ nullptr,
    },
    {
        /* layout */ Layout,
    },
};
WidgetClass formWidgetClass = reinterpret_cast<WidgetClass>(&formClassRec);

// Going through the widget's own class lets a subclass put its layout in place of Form's. The
// pending mark is cleared last, when the children have been placed.
void RefigureLocations(Widget form) {
  FormClassRec* c = reinterpret_cast<FormClassRec*>(XtClass(form));
  (*c->form_class.layout)(form, form->core.width, form->core.height);
  AsForm(form)->form.layout_pending = False;
}

// Passing False before a batch of changes and True after it turns many layouts into one. A form
// that is not yet realized keeps its pending mark and is not laid out here.
void ZaFormToggleUpdate(Widget form, Boolean on) {
  FormWidget f = AsForm(form);
  f->form.defer_layout = on ? 0 : 1;
  if (on && f->form.layout_pending && XtIsRealized(form)) RefigureLocations(form);
}

namespace {

// All children count, managed or not. Core x and y give the outer corner, so both borders are
// added: x 10, width 50 and border 2 reach to 64. Starting from 1 keeps the result usable as a
// window size when there are no children.
void ChildExtent(Widget form, int* right, int* bottom) {
  CompositeWidget cw = reinterpret_cast<CompositeWidget>(form);
  *right = *bottom = 1;
  for (Cardinal i = 0; i < cw->composite.num_children; i++) {
    Widget k = cw->composite.children[i];
    *right = std::max(*right, k->core.x + k->core.width + 2 * k->core.border_width);
    *bottom = std::max(*bottom, k->core.y + k->core.height + 2 * k->core.border_width);
  }
}

}  // namespace

void ZaVertSizeForm(Widget form) {
  int right, bottom;
  ChildExtent(form, &right, &bottom);
  // The form only ever grows here and keeps its width.
  if (form->core.height >= bottom) return;
  Dimension rw = 0, rh = 0;
  // Almost means the parent offers rw by rh instead. The offer is taken by asking again for
  // exactly that size, but not if it would shrink the form: at height 100 with 140 needed, an
  // offer of 120 is accepted and one of 90 is not.
  if (XtMakeResizeRequest(form, form->core.width, static_cast<Dimension>(bottom), &rw, &rh) == XtGeometryAlmost &&
      rw >= form->core.width && rh >= form->core.height)
    XtMakeResizeRequest(form, rw, rh, nullptr, nullptr);
}

// Unlike ZaVertSizeForm, this can also shrink the form, in both directions, and it sets the size
// without asking the parent. While layout is deferred, the extent comes from the children's old
// positions.
void ZaSizeForm(Widget form) {
  Relayout(form);
  int right, bottom;
  ChildExtent(form, &right, &bottom);
  XtResizeWidget(form, static_cast<Dimension>(right), static_cast<Dimension>(bottom), form->core.border_width);
}
