// xview: a View gadget in the nearest draw element above, showing values at
// many points at once. Points and up to five value columns come from the
// messages sent to it, or, without any, from the elements a wildcard path
// finds (their positions, and one of their fields or a slot of one of their
// messages). The children shape[0], shape[1], ... are the templates, as for
// xvar. A click hands the script the clicked element's path, the point's
// index or its value.
#include <X11/Intrinsic.h>
#include <X11/StringDefs.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "gui/draw/draw.h"
#include "gui/draw/draw_struct.h"
#include "gui/draw/draw_tables.h"
#include "gui/slot_read.h"
#include "gui/za.h"
#include "kernel/owned_text.h"
#include "kernel/fields.h"
#include "kernel/element_watch.h"
#include "kernel/kernel.h"
#include "kernel/library.h"
#include "kernel/msg.h"
#include "kernel/wildcard.h"
#include "shell/debug.h"
#include "shell/errors.h"
#include "shell/shell.h"
#include "tables/olf/olf_struct.h"
#include "widgets/colorscale.h"
#include "widgets/pix.h"
#include "widgets/resources.h"
#include "widgets/shape.h"
#include "widgets/templates.h"
#include "widgets/var.h"
#include "widgets/view.h"
#include "widgets/zacore.h"

// The pix fields every pix record begins with (pinned in place; the records
// extend element_type, which offsetof accepts with this compiler).
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(xview_type, widget) == offsetof(xpix_type, widget), "xview widget");
static_assert(offsetof(xview_type, fg) == offsetof(xpix_type, fg), "xview fg");
static_assert(offsetof(xview_type, script) == offsetof(xpix_type, script), "xview script");
static_assert(offsetof(xview_type, tx) == offsetof(xpix_type, tx), "xview tx");
static_assert(offsetof(xview_type, value) == offsetof(xpix_type, value), "xview value");
static_assert(offsetof(xview_type, pixflags) == offsetof(xpix_type, pixflags), "xview pixflags");

namespace {

const KZconvert kXViewRows[] = {
    {"tx", XtNpixX},
    {"ty", XtNpixY},
    {"tz", XtNpixZ},
    {"viewmode", XtNviewmode},
    {"color_val", XtNviewColorVal},
    {"morph_val", XtNviewMorphVal},
    {"xoffset_val", XtNviewXOffsetVal},
    {"yoffset_val", XtNviewYOffsetVal},
    {"zoffset_val", XtNviewZOffsetVal},
    {"text_val", XtNviewTextVal},
    {"textcolor_val", XtNviewTextColorVal},
    {"linethickness_val", XtNviewLineThicknessVal},
};
constexpr int kXViewRowCount = static_cast<int>(sizeof kXViewRows / sizeof kXViewRows[0]);

// Message types.
constexpr int kVal1 = 0;     // VAL1 .. VAL5: 0 .. 4, slot "data"
constexpr int kCoords = 5;   // x, y, z
constexpr int kIVal1 = 6;    // IVAL1 .. IVAL5: 6 .. 10, slots "index", "data"
constexpr int kICoords = 11; // index, x, y, z

// viewflags bits.
constexpr int kFromMessages = 0x01;
constexpr int kPathField = 0x02;
constexpr int kPathField2 = 0x04;
constexpr int kPathMsgIn = 0x08;
constexpr int kPathMsgOut = 0x10;
constexpr int kMsgInFiltered = 0x20;
constexpr int kMsgOutFiltered = 0x40;
constexpr int kSourceBits = 0x7f;

constexpr size_t kValueBytes = 200;  // the value text buffer, at the least
constexpr int kStartPoints = 10;

// ---- the tables library's routines ------------------------------------------------------------

struct XViewName {
  static constexpr const char* kName = "xview";
};
using Tables = ZaTableRoutines<XViewName>;

// *field replaced by a private copy; the source table keeps its users.
void OwnTable(interpol_struct** field) {
  static auto hold = Tables::Routine<void (*)(interpol_struct*)>("InterpolHold");
  static auto dup = Tables::Routine<void (*)(interpol_struct**)>("one_tab_dup_func");
  if (!hold || !dup || !*field) return;
  hold(*field);
  dup(field);
}

int SetTables(Element* element, int argc, char** argv, void* data) {
  return Tables::SetTables(element, argc, argv, data, "xpts ypts zpts");
}

int ShowTable(Action* action, const char* name, interpol_struct* t) {
  static auto f = Tables::Routine<int (*)(Action*, const char*, void*, short, int)>("ShowInterpol");
  return f && t ? f(action, name, t, 1, 50) : 0;
}

int Entries(const interpol_struct* t) { return t && t->table && t->xdivs >= 0 ? t->xdivs + 1 : 0; }

// ---- what path mode reads, resolved at RESET ----------------------------------------------------

// A number field of one element, by address; one that the field text
// reaches through a pointer (an entry of a table) by the route from the
// element's record, followed at every read, since the element may make the
// array behind the pointer anew at any time.
struct NumberField {
  const char* address = nullptr;
  int type = FIELD_TYPE_OTHER;
  ValueRoute route;
};

// Whether the elements of the three lists are all still there: an element
// deleted since RESET would leave its pointer, and the field addresses
// inside it, behind on the lists.
struct ListWatches {
  ElementListWatch coords, values, msgs;
};

std::unordered_map<const Element*, ListWatches>& Watches() {
  static std::unordered_map<const Element*, ListWatches> watches;
  return watches;
}

struct PathSources {
  std::vector<NumberField> field, field2;  // per value element
  std::vector<int> msgin_type;             // per value element: msgtype's number in its type, -1 none
  std::vector<std::pair<const object_type*, int>> msgout_types;  // per destination type
  std::unordered_set<const Element*> msg_members;                // the elements on msgpath
  ListWatches* watch = nullptr;                                  // of the lists read
};

std::unordered_map<const Element*, PathSources>& Sources() {
  static std::unordered_map<const Element*, PathSources> sources;
  return sources;
}

NumberField ResolveField(Element* e, const char* field) {
  NumberField f;
  if (!e || !e->object || !e->object->type || !field || !*field) return f;
  FieldInfo info{};
  char* address = CalculateAddress(reinterpret_cast<char*>(e), e->object->type, field, &info);
  if (!address || !info.type) return f;
  // A pointer is no number, unless the field text indexes through it.
  if (info.indirection > 0 && !std::strchr(field, '[')) return f;
  int type = GetDatatype(info.type);
  if (type == FIELD_TYPE_SHORT || type == FIELD_TYPE_INT || type == FIELD_TYPE_FLOAT || type == FIELD_TYPE_DOUBLE) {
    f.address = address;
    f.type = type;
    const char* base = reinterpret_cast<const char*>(e);
    if (address < base || address >= base + e->object->size) {
      static const int kSizes[] = {0, 0, sizeof(short), sizeof(int), sizeof(float), sizeof(double)};
      ValueRoute route;
      if (FindValueRoute(e, address, kSizes[type], &route) &&
          (route.kind == VALUE_ROUTE_POINTER || route.hop >= 0))
        f.route = route;
    }
  }
  return f;
}

// The field's value now into *out; false (and *out as it was) when the
// element no longer holds it (a table made smaller).
bool ReadNumber(const NumberField& f, const Element* e, float* out) {
  const char* at = f.address;
  if (f.route.kind != VALUE_ROUTE_NONE) {
    long readable = 0;
    at = static_cast<const char*>(FollowValueRoute(e, f.route, &readable));
    if (!at || readable < 1) return false;
  }
  switch (f.type) {
    case FIELD_TYPE_SHORT: *out = static_cast<float>(*reinterpret_cast<const short*>(at)); return true;
    case FIELD_TYPE_INT: *out = static_cast<float>(*reinterpret_cast<const int*>(at)); return true;
    case FIELD_TYPE_FLOAT: *out = *reinterpret_cast<const float*>(at); return true;
    case FIELD_TYPE_DOUBLE: *out = static_cast<float>(*reinterpret_cast<const double*>(at)); return true;
    default: *out = 0; return true;
  }
}

int MsgTypeNumber(const object_type* object, const char* name) {
  if (!object || !name || !*name) return -1;
  MsgList* m = GetMsgListByName(const_cast<object_type*>(object), name);
  return m ? m->type : -1;
}

// The number of msgtype in the destination's object type; the name is
// looked up once per object type.
int MsgOutType(PathSources& s, const object_type* object, const char* name) {
  for (const auto& [o, n] : s.msgout_types)
    if (o == object) return n;
  int n = MsgTypeNumber(object, name);
  s.msgout_types.emplace_back(object, n);
  return n;
}

// A slot's value; kept when its source no longer holds it, 0 for a slot
// the message lacks.
float SlotOf(Msg* m, int slot, float kept) {
  if (slot < 0 || slot >= m->nslots) return 0;
  double v = 0.0;
  return CurrentSlotValue(m, slot, &v) ? static_cast<float>(v) : kept;
}

// ---- the element ------------------------------------------------------------------------------

Widget Gadget(const xview_type* v) { return reinterpret_cast<Widget>(v->widget); }

bool Set(const char* text) { return text && *text; }
bool HasPath(const xview_type* v) { return Set(v->path) && std::strcmp(v->path, "none") != 0; }

// The value text, in a buffer that holds it whole.
void SetValueText(xview_type* v, const char* text) {
  size_t n = std::strlen(text) + 1;
  auto* buffer = static_cast<char*>(std::malloc(std::max(n, kValueBytes)));
  if (!buffer) return;
  std::memcpy(buffer, text, n);
  std::free(v->value);
  v->value = buffer;
}

void ConnectGadget(xview_type* v, Widget gadget) {
  v->widget = reinterpret_cast<char*>(gadget);
  ZaXtVaSetValues(gadget, XtNcolorscale, ZaColorscale(), XtNncols, ZaNcolors(), XtNviewValues, v->values, nullptr);
  XtAddCallback(gadget, XtNcallback, zaCallbackFn, v);
}

// Points the tables and columns can all hold.
int Capacity(const xview_type* v) {
  int n = v->max_ncoords;
  for (const interpol_struct* t : {v->xpts, v->ypts, v->zpts}) n = std::min(n, Entries(t));
  for (float* c : v->values)
    if (!c) n = 0;
  return std::max(n, 0);
}

// The points' tables and count to the gadget, and a new projection.
void PushPoints(xview_type* v) {
  v->ncoords = std::min(v->ncoords, Capacity(v));
  Widget w = Gadget(v);
  if (!w) return;
  auto entries = [](interpol_struct* t) { return reinterpret_cast<XtArgVal>(t ? t->table : nullptr); };
  ZaXtVaSetValues(w, XtNxpts, entries(v->xpts), XtNypts, entries(v->ypts), XtNzpts, entries(v->zpts), XtNncoords,
                  v->ncoords, nullptr);
}

void Update(xview_type* v) {
  if (Widget w = Gadget(v)) ZaUpdateView(w);
}

void Project(xview_type* v) {
  if (Widget w = Gadget(v)) ZaProjectView(w);
}

// Room for n points: each table given n zeroed entries and each column n
// zeroed values. What cannot be had is reported; the points that fit stay.
void Grow(xview_type* v, int n) {
  static auto resize = Tables::Routine<int (*)(interpol_struct*, int)>("alloc_interpoltable");
  n = std::max(n, v->max_ncoords);
  bool ok = resize != nullptr;
  for (interpol_struct** t : {&v->xpts, &v->ypts, &v->zpts}) {
    if (!*t)
      Tables::AssignTable(t, Tables::NewTable(n - 1, 0, 1));
    else if (resize && !resize(*t, n - 1))
      ok = false;
    ok = ok && Entries(*t) >= n;
  }
  for (float*& c : v->values) {
    std::free(c);
    c = static_cast<float*>(std::calloc(static_cast<size_t>(n), sizeof(float)));
    ok = ok && c;
  }
  if (!ok) std::printf("error in %s: no room for %d points\n", Pathname(v), n);
  v->max_ncoords = n;
}

// A message's index slot as a point number; -1 for none.
int Index(double x) {
  if (!(x > -1.0)) return -1;
  return x >= 1e9 ? 1000000000 : static_cast<int>(x);
}

// A message's index slot as a point number; -1 for none, as for an index
// its source no longer holds.
int IndexSlot(Msg* m) {
  double x = 0.0;
  return CurrentSlotValue(m, 0, &x) ? Index(x) : -1;
}

void FreeList(ElementList** list) {
  FreeElementList(*list);
  *list = nullptr;
}

ElementList* Find(const std::string& path) { return WildcardGetElement(path.c_str(), 0); }

// RESET step 2: messages win over a path; with neither the mode stays.
void ChooseSource(xview_type* v) {
  int values[5] = {};
  int coords = 0;
  for (Msg* m : MsgsIn(v)) {
    int t = m->type;
    if (t >= kVal1 && t < kVal1 + 5) {
      values[t - kVal1]++;
    } else if (t >= kIVal1 && t < kIVal1 + 5 && HasSlots(m, 2)) {
      values[t - kIVal1] = std::max(values[t - kIVal1], IndexSlot(m) + 1);
    } else if (t == kCoords) {
      coords++;
    } else if (t == kICoords && HasSlots(m, 4)) {
      coords = std::max(coords, IndexSlot(m) + 1);
    }
  }
  int most = *std::max_element(values, values + 5);
  if (coords > 0 || most > 0) {
    v->viewflags |= kFromMessages;
    v->ncoords = coords > 0 ? coords : most;
    return;
  }
  if (!HasPath(v)) return;
  v->viewflags &= ~kSourceBits;
  if (Set(v->field) && std::strcmp(v->field, "msgout") == 0)
    v->viewflags |= kPathMsgOut;
  else if (Set(v->field) && std::strcmp(v->field, "msgin") == 0)
    v->viewflags |= kPathMsgIn;
  else if (Set(v->field))
    v->viewflags |= kPathField;
  if (Set(v->field2)) v->viewflags |= kPathField2;
  ListWatches& watch = Watches()[v];
  FreeList(&v->coord_elist);
  v->coord_elist = Find(v->path);
  watch.coords.Watch(v->coord_elist);
  if (!v->coord_elist || v->coord_elist->count == 0) {
    std::printf("Warning: No elements found on path %s\n", v->path);
    if (v->path[0] != '/') std::printf("Note: Use absolute path names for the path field \n");
    v->ncoords = 0;
    return;
  }
  v->ncoords = v->coord_elist->count;
  std::string value_path = !Set(v->relpath)       ? std::string(v->path)
                           : v->relpath[0] == '/' ? std::string(v->relpath)
                                                  : std::string(v->path) + "/" + v->relpath;
  FreeList(&v->value_elist);
  v->value_elist = Find(value_path);
  watch.values.Watch(v->value_elist);
  if (!v->value_elist || v->value_elist->count == 0)
    std::printf("Warning: No elements found on relpath %s\n", value_path.c_str());
  if (Set(v->msgpath)) {
    FreeList(&v->msg_elist);
    v->msg_elist = Find(v->msgpath);
    watch.msgs.Watch(v->msg_elist);
    if (!v->msg_elist || v->msg_elist->count == 0)
      std::printf("Warning: No elements found on msgpath %s\n", v->msgpath);
    if (v->viewflags & kPathMsgOut) v->viewflags |= kMsgOutFiltered;
    if (v->viewflags & kPathMsgIn) v->viewflags |= kMsgInFiltered;
  } else {
    watch.msgs.Clear();
  }
}

bool PathMode(const xview_type* v) {
  return !(v->viewflags & kFromMessages) && v->coord_elist && v->coord_elist->count > 0;
}

// The addresses and message types path mode reads, so that a step looks
// nothing up by name.
void ResolveSources(xview_type* v) {
  ListWatches& watch = Watches()[v];
  // A RESET that keeps the lists of an earlier one (without a path now)
  // reads through them only while their elements are all there.
  const bool filtered = v->viewflags & (kMsgInFiltered | kMsgOutFiltered);
  if (!PathMode(v) || !watch.values.Holds() || (filtered && !watch.msgs.Holds())) {
    Sources().erase(v);
    return;
  }
  PathSources& s = Sources()[v];
  s = PathSources{};
  s.watch = &watch;
  int n = v->value_elist ? v->value_elist->count : 0;
  for (int i = 0; i < n; i++) {
    Element* e = v->value_elist->elements[i];
    s.field.push_back(v->viewflags & kPathField ? ResolveField(e, v->field) : NumberField{});
    s.field2.push_back(v->viewflags & kPathField2 ? ResolveField(e, v->field2) : NumberField{});
    s.msgin_type.push_back(v->viewflags & kPathMsgIn ? MsgTypeNumber(e ? e->object : nullptr, v->msgtype) : -1);
    if (e && (v->viewflags & kPathMsgOut))
      for (Msg* m : MsgsOut(e))
        if (m->dst) MsgOutType(s, m->dst->object, v->msgtype);
  }
  if (v->msg_elist)
    for (int i = 0; i < v->msg_elist->count; i++) s.msg_members.insert(v->msg_elist->elements[i]);
}

void StorePoint(xview_type* v, int i, double x, double y, double z) {
  v->xpts->table[i] = x;
  v->ypts->table[i] = y;
  v->zpts->table[i] = z;
}

// Point i from three slots of m from slot first on; a coordinate its source
// no longer holds stays where it was.
void StoreSlots(xview_type* v, int i, Msg* m, int first) {
  ZaKeepSlotValue(m, first, &v->xpts->table[i]);
  ZaKeepSlotValue(m, first + 1, &v->ypts->table[i]);
  ZaKeepSlotValue(m, first + 2, &v->zpts->table[i]);
}

void PlacePoints(xview_type* v) {
  if (v->viewflags & kFromMessages) {
    int k = 0;
    for (Msg* m : MsgsIn(v)) {
      if (m->type == kCoords && HasSlots(m, 3)) {
        if (k < v->ncoords) StoreSlots(v, k, m, 0);
        k++;
      } else if (m->type == kICoords && HasSlots(m, 4)) {
        int i = IndexSlot(m);
        if (i >= 0 && i < v->ncoords) StoreSlots(v, i, m, 1);
      }
    }
  } else if (HasPath(v) && v->coord_elist) {
    int n = std::min(v->ncoords, v->coord_elist->count);
    for (int i = 0; i < n; i++) {
      Element* e = v->coord_elist->elements[i];
      StorePoint(v, i, e->x, e->y, e->z);
    }
  }
}

void Spread(xview_type* v) { TemplateSpread(v->shapes, v->nshapes, v->autolimits, v->value_min, v->value_max); }

int Reset(xview_type* v) {
  TemplateChildren children(v);
  if (children.count == 0) return 0;
  if (!TemplateTable(&v->shapes, &v->nshapes, children.count)) return 0;
  TemplateRecords(v->shapes, children);
  Spread(v);
  WatchTemplates(v);
  ChooseSource(v);
  if (v->ncoords > v->max_ncoords) Grow(v, v->ncoords);
  v->ncoords = std::min(v->ncoords, Capacity(v));
  PlacePoints(v);
  ResolveSources(v);
  if (Widget w = Gadget(v)) {
    ZaXtVaSetValues(w, XtNvarShapes, v->shapes, XtNnshapes, v->nshapes, XtNshapeflag, 1, nullptr);
    PushPoints(v);
    ZaProjectView(w);
  }
  return 0;
}

void ReadMessages(xview_type* v) {
  int position[5] = {};
  const int n = v->ncoords;
  for (Msg* m : MsgsIn(v)) {
    int t = m->type;
    if (t >= kVal1 && t < kVal1 + 5) {
      int& p = position[t - kVal1];
      if (p >= 0 && p < n && HasSlots(m, 1)) ZaKeepSlotValue(m, 0, &v->values[t - kVal1][p++]);
    } else if (t >= kIVal1 && t < kIVal1 + 5 && HasSlots(m, 2)) {
      int& p = position[t - kIVal1];
      p = IndexSlot(m);
      if (p >= 0 && p < n) ZaKeepSlotValue(m, 1, &v->values[t - kIVal1][p]);
    } else if (t == kICoords && HasSlots(m, 4)) {
      int i = IndexSlot(m);
      if (i >= 0 && i < n) StoreSlots(v, i, m, 1);
    }
  }
}

void ReadPath(xview_type* v) {
  auto found = Sources().find(v);
  if (found == Sources().end() || !v->value_elist) return;
  PathSources& s = found->second;
  const bool filtered = v->viewflags & (kMsgInFiltered | kMsgOutFiltered);
  if (!s.watch->values.Holds() || (filtered && !s.watch->msgs.Holds())) {
    // An element on the lists has been deleted: the columns keep their
    // last values until the next RESET finds the elements again.
    Sources().erase(found);
    return;
  }
  const int n = std::min({v->ncoords, v->value_elist->count, static_cast<int>(s.field.size())});
  float* column1 = v->values[0];
  float* column2 = v->values[1];
  const int flags = v->viewflags;
  for (int i = 0; i < n; i++) {
    Element* e = v->value_elist->elements[i];
    HsolvedReadNotice(e);
    if (flags & kPathField) ReadNumber(s.field[static_cast<size_t>(i)], e, &column1[i]);
    if (flags & kPathField2) ReadNumber(s.field2[static_cast<size_t>(i)], e, &column2[i]);
    // A value its source no longer holds leaves the one shown.
    const float shown = column1[i];
    if (flags & kPathMsgIn) {
      column1[i] = 0;
      int type = s.msgin_type[static_cast<size_t>(i)];
      if (type >= 0)
        for (Msg* m : MsgsIn(e)) {
          if (m->type != type || ((flags & kMsgInFiltered) && !s.msg_members.count(m->src))) continue;
          column1[i] = SlotOf(m, v->msgslotno, shown);
          break;
        }
    }
    if (flags & kPathMsgOut) {
      column1[i] = 0;
      for (Msg* m : MsgsOut(e)) {
        if (!m->dst || m->type != MsgOutType(s, m->dst->object, v->msgtype)) continue;
        if ((flags & kMsgOutFiltered) && !s.msg_members.count(m->dst)) continue;
        column1[i] = SlotOf(m, v->msgslotno, shown);
        break;
      }
    }
  }
}

bool Selected(const xview_type* v, int column) {
  const int fields[8] = {v->color_val,   v->morph_val,     v->xoffset_val,      v->yoffset_val, v->zoffset_val,
                         v->text_val,    v->textcolor_val, v->linethickness_val};
  for (int f : fields)
    if (f == column) return true;
  return false;
}

void AutoScale(xview_type* v) {
  if (v->autoscale == 0 || v->ncoords <= 1) return;
  for (int c = 1; c <= 5; c++) {
    if (!Selected(v, c)) continue;
    const float* column = v->values[c - 1];
    double lo = v->autoscale == 2 ? v->value_min[c - 1] : column[0];
    double hi = v->autoscale == 2 ? v->value_max[c - 1] : column[0];
    for (int i = 0; i < v->ncoords; i++) {
      if (column[i] < lo)
        lo = column[i];
      else if (column[i] > hi)
        hi = column[i];
    }
    v->value_min[c - 1] = lo;
    v->value_max[c - 1] = hi;
  }
  if (v->nshapes > 1) Spread(v);
}

int Process(xview_type* v) {
  if (v->viewflags & kFromMessages) ReadMessages(v);
  if (PathMode(v)) ReadPath(v);
  AutoScale(v);
  Update(v);
  return 0;
}

bool Private(const char* field) {
  static const char* const kPrivate[] = {"viewflags", "allocated_pts", "max_ncoords", "ncoords", "shapes",
                                         "nshapes",   "coord_elist",   "value_elist", "value",   "msg_elist"};
  for (const char* p : kPrivate)
    if (std::strcmp(field, p) == 0) return true;
  // The column references stay the element's own.
  return std::strcmp(field, "values") == 0 || std::strncmp(field, "values[", 7) == 0;
}

int SetField(xview_type* v, Action* action) {
  Element* element = v;
  int argc = action->argc;
  char** argv = action->argv;
  if (zaSetPixFlags(element, argc, argv)) return 1;
  if (argc == 0) return 0;
  const char* field = argv[0];
  const char* value = argc > 1 ? argv[1] : "";
  if (SetTables(element, argc, argv, action->data)) {
    // The gadget reads the tables' entries in place: a new table, or one
    // with fewer entries, is pushed before anything is drawn from it.
    PushPoints(v);
    Project(v);
    return 1;
  }
  if (std::strncmp(field, "shape[", 6) == 0) return 1;
  if (std::strcmp(field, "sizescale") == 0 && ScaleTemplates(element, value)) {
    Project(v);
    return 0;
  }
  if (Private(field)) {
    std::printf("Warning: %s is a private field\n", field);
    return 1;
  }
  if (std::strncmp(field, "value", 5) == 0) {
    DirectSetElement(element, field, value);
    if (v->nshapes != 1) Spread(v);
    Update(v);
    return 1;
  }
  if (std::strcmp(field, "viewmode") == 0) {
    bool reshaped = ApplyDisplayMode(element, field, value, kXViewRows, kXViewRowCount);
    // A reshaped template is taken in only by a projection.
    reshaped ? Project(v) : Update(v);
    zaUpdateParentDraw(element);
    return 0;
  }
  kz_convert(element, kXViewRows, kXViewRowCount, argc, argv);
  Update(v);
  zaUpdateParentDraw(element);
  return 0;
}

int Create(xview_type* v, Action* action) {
  Widget draw = zaFindParentDraw(v);
  if (!draw) return 0;
  v->value = static_cast<char*>(std::calloc(kValueBytes, 1));
  PutOwnedText(&v->valuemode, "path");
  interpol_struct** fields[3] = {&v->xpts, &v->ypts, &v->zpts};
  for (interpol_struct** f : fields) {
    *f = nullptr;
    Tables::AssignTable(f, Tables::NewTable(kStartPoints, 0, 1));
  }
  for (float*& c : v->values) c = static_cast<float*>(std::calloc(kStartPoints, sizeof(float)));
  v->max_ncoords = kStartPoints;
  v->ncoords = 0;
  v->autolimits = 1;
  v->sizescale = 1;
  PutOwnedText(&v->viewmode, "colorboxview");
  v->color_val = 1;
  v->morph_val = 1;
  for (int k = 0; k < 5; k++) {
    v->value_min[k] = 0;
    v->value_max[k] = 1;
  }
  Widget gadget = XtVaCreateManagedWidget(action->argv[1], viewObjectClass, draw, nullptr);
  ConnectGadget(v, gadget);
  ZaXtVaSetValues(gadget, XtNviewColorVal, 1, XtNviewMorphVal, 1, nullptr);
  zaDrawClaim(v);
  MakeTemplateChildren(v);
  zaParseCreateArgs(v, action->argc - 2, action->argv + 2);
  return 1;
}

// What a byte copy holds of its source's, forgotten without freeing.
void Forget(xview_type* v) {
  v->widget = nullptr;
  v->value = nullptr;
  v->shapes = nullptr;
  v->nshapes = 0;
  v->xpts = v->ypts = v->zpts = nullptr;
  for (float*& c : v->values) c = nullptr;
  v->max_ncoords = 0;
  v->ncoords = 0;
  v->coord_elist = v->value_elist = v->msg_elist = nullptr;
}

// The copy gets a value buffer, tables and value columns of its own, and a
// gadget set up like a new one; it builds its template records and finds
// its path's elements at its next RESET.
int Copy(xview_type* copy) {
  if (!copy) return 0;
  Widget draw = zaFindParentDraw(copy);
  char* value = copy->value;
  float* columns[5];
  std::copy(copy->values, copy->values + 5, columns);
  interpol_struct* tables[3] = {copy->xpts, copy->ypts, copy->zpts};
  int room = copy->max_ncoords, count = copy->ncoords;
  Forget(copy);
  if (!draw) return 0;
  SetValueText(copy, value ? value : "");
  for (int k = 0; k < 5; k++) {
    copy->values[k] = static_cast<float*>(std::calloc(static_cast<size_t>(std::max(room, 1)), sizeof(float)));
    if (copy->values[k] && columns[k] && room > 0)
      std::memcpy(copy->values[k], columns[k], sizeof(float) * static_cast<size_t>(room));
  }
  interpol_struct** fields[3] = {&copy->xpts, &copy->ypts, &copy->zpts};
  for (int a = 0; a < 3; a++) {
    *fields[a] = tables[a];
    OwnTable(fields[a]);
  }
  copy->max_ncoords = room;
  copy->ncoords = count;
  Widget gadget = XtVaCreateManagedWidget(zaFullName(copy), viewObjectClass, draw, nullptr);
  ConnectGadget(copy, gadget);
  ZaXtVaSetValues(gadget, XtNpixflags, copy->pixflags, nullptr);
  zaDrawClaim(copy);
  kz_convert_all(copy, kXViewRows, kXViewRowCount);
  PushPoints(copy);
  return 1;
}

void Delete(xview_type* v) {
  Sources().erase(v);
  Watches().erase(v);
  UnwatchTemplates(v);
  // A copy whose COPY never ran holds its source's storage.
  if (!zaDrawDisown(v)) {
    Forget(v);
    return;
  }
  if (Widget w = Gadget(v)) XtDestroyWidget(w);
  v->widget = nullptr;
  std::free(v->value);
  for (ElementList** list : {&v->coord_elist, &v->value_elist, &v->msg_elist}) FreeList(list);
  for (interpol_struct** t : {&v->xpts, &v->ypts, &v->zpts}) Tables::AssignTable(t, nullptr);
  for (float* c : v->values) std::free(c);
  std::free(v->shapes);
  Forget(v);
}

// The source of the i-th COORDS message or of an ICOORDS message of index
// i, whichever comes last.
Element* MessageSource(xview_type* v, int i) {
  Element* source = nullptr;
  int k = 0;
  for (Msg* m : MsgsIn(v)) {
    if (m->type == kCoords) {
      if (k++ == i) source = m->src;
    } else if (m->type == kICoords && HasSlots(m, 4) && IndexSlot(m) == i) {
      source = m->src;
    }
  }
  return source;
}

// A click on point i: the value text the script receives.
void ClickValue(xview_type* v, Action* action) {
  if (action->type < B1DOWN || action->type > ZACOMMAND || !action->data) return;
  auto* info = static_cast<ZaEventInfo*>(action->data);
  if (!info->has_item) return;
  int i = info->item;
  if (i < 0 || i >= v->ncoords || !v->valuemode) return;
  char text[64];
  if (std::strcmp(v->valuemode, "path") == 0) {
    Element* e = nullptr;
    if (HasPath(v) && v->coord_elist && v->coord_elist->count > i) {
      // An element deleted since the list was made names nothing any more:
      // the value text stays.
      auto w = Watches().find(v);
      if (w != Watches().end() && w->second.coords.Holds()) e = v->coord_elist->elements[i];
    } else {
      e = MessageSource(v, i);
    }
    if (e) SetValueText(v, Pathname(e));
  } else if (std::strcmp(v->valuemode, "index") == 0) {
    std::snprintf(text, sizeof text, "%d", i);
    SetValueText(v, text);
  } else if (std::strcmp(v->valuemode, "lookup") == 0 && v->values[0]) {
    std::snprintf(text, sizeof text, "%f", static_cast<double>(v->values[0][i]));
    SetValueText(v, text);
  }
}

}  // namespace

int XView(Element* element, Action* action) {
  xview_type* v = static_cast<xview_type*>(element);
  if (debug > 1) ActionHeader("XView", element, action);
  switch (action->type) {
    case PROCESS:
      return Process(v);
    case RESET:
      return Reset(v);
    case CREATE:
      return Create(v, action);
    case SET:
      return SetField(v, action);
    case SHOW:
      return ShowTable(action, "xpts", v->xpts) || ShowTable(action, "ypts", v->ypts) ||
                     ShowTable(action, "zpts", v->zpts)
                 ? 1
                 : 0;
    case COPY:
      return Copy(static_cast<xview_type*>(action->data));
    case DELETE:
      Delete(v);
      return 0;
    case XUPDATE:
      if (action->argc >= 1) zk_convert(element, kXViewRows, kXViewRowCount, action->argc, action->argv);
      return 0;
    default:
      ClickValue(v, action);
      zaExecuteFunction(element, action, v->script, v->value);
      return 0;
  }
}
