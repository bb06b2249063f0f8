// The geometry resource type: keyword converters, references to siblings,
// the text form of a record and back.
#include "widgets/geometry.h"

#include <X11/IntrinsicP.h>
#include <X11/ObjectP.h>
#include <X11/StringDefs.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "widgets/keywords.h"
#include "widgets/resources.h"

namespace {

constexpr size_t kTextBuffer = 500;  // String conversions keep at most 499 characters
// Limits how much of a geometry text is parsed: 999 characters and the terminating null.
constexpr size_t kWorkBuffer = 1000;

// The position in this table is the edge's number, used both for reading and for writing, so the
// order must stay in step with the ZaEDGE_ values. Entry 0 stands for no edge and is a null
// pointer, so loops start at 1.
const char* const edge_words[] = {nullptr, "left", "right", "top", "bottom", "width", "height"};

std::string Lower(const char* text) {
  std::string s(text);
  ZaLowerName(s.data(), text);
  return s;
}

// The destination rules of fixed-size results.
template <class T>
Boolean Deliver(XrmValue* to, const T& value) {
  // Each result type has its own storage, valid until the next result of that type. It is used
  // only when the caller gives no room; a caller whose room is too small gets False and the size
  // needed.
  static T storage;
  if (to->addr != nullptr) {
    if (to->size < sizeof(T)) {
      to->size = sizeof(T);
      return False;
    }
    *reinterpret_cast<T*>(to->addr) = value;
  } else {
    storage = value;
    to->addr = reinterpret_cast<XPointer>(&storage);
  }
  to->size = sizeof(T);
  return True;
}


const char* FromText(XrmValue* from) { return from && from->addr ? static_cast<const char*>(from->addr) : nullptr; }

// Writes value, percent sign, reference and edge in the order the reader expects: 50 percent of a
// sibling named list, edge 2, gives 50%:list.right. The flag matters only for a reference without
// a name, where it suppresses the bare colon.
std::string GeometryText(const ZaGeometryRec& g, bool for_record) {
  std::string s = std::to_string(g.value);
  if (g.request_type == 1) s += "%";
  if (g.reference == ZaREFERENCE_LAST) {
    s += ":last";
  } else if (g.reference != nullptr) {
    const char* name = XtName(g.reference);
    if (name && *name)
      s += std::string(":") + name;
    else if (!for_record)
      s += ":";
  }
  // An edge with the parent as reference is written with the parent's
  // keyword, so that the reader takes the text back.
  if (g.reference_edge >= 1 && g.reference_edge <= 6) {
    if (g.reference == nullptr) s += ":parent";
    s += std::string(".") + edge_words[g.reference_edge];
  }
  // The cut leaves room for the terminating null, as callers copy the text into buffers of
  // kTextBuffer bytes.
  if (s.size() > kTextBuffer - 1) s.resize(kTextBuffer - 1);
  return s;
}

// Xt fetches these arguments from the widget being converted for, at the given offset, and hands
// the converter a pointer to the field. The conversions therefore have to go through a call that
// knows the widget.
XtConvertArgRec parent_arg[] = {
    {XtBaseOffset, reinterpret_cast<XtPointer>(XtOffsetOf(ObjectRec, object.parent)), sizeof(Widget)}};
XtConvertArgRec self_arg[] = {
    {XtBaseOffset, reinterpret_cast<XtPointer>(XtOffsetOf(ObjectRec, object.self)), sizeof(Widget)}};
XtConvertArgRec self_and_parent_args[] = {
    {XtBaseOffset, reinterpret_cast<XtPointer>(XtOffsetOf(ObjectRec, object.self)), sizeof(Widget)},
    {XtBaseOffset, reinterpret_cast<XtPointer>(XtOffsetOf(ObjectRec, object.parent)), sizeof(Widget)}};

}  // namespace

// This must run before the first geometry text is converted. The record converter calls those for
// request type, reference and edge through Xt, so they are registered together. Nothing is cached,
// because the same reference text can mean another widget for another parent or at a later time.
void ZaGeomInitialize() {
  static bool done = false;
  if (done) return;
  done = true;
  XtSetTypeConverter(XtRString, XtRString, ZaCvtStringToString, nullptr, 0, XtCacheNone, nullptr);
  XtSetTypeConverter(XtRString, ZaRRequestType, ZaCvtStringToRequestType, nullptr, 0, XtCacheNone, nullptr);
  XtSetTypeConverter(XtRString, ZaRReference, ZaCvtStringToReference, parent_arg, 1, XtCacheNone, nullptr);
  XtSetTypeConverter(XtRString, ZaRReferenceEdge, ZaCvtStringToReferenceEdge, nullptr, 0, XtCacheNone, nullptr);
  XtSetTypeConverter(XtRString, ZaRGeometryRec, ZaCvtStringToZaGeometry, self_arg, 1, XtCacheNone, nullptr);
  XtSetTypeConverter(ZaRReference, XtRWidget, ZaCvtReferenceToWidget, self_and_parent_args, 2, XtCacheNone,
                     nullptr);
  XtSetTypeConverter(ZaRGeometryRec, XtRString, ZaCvtZaGeometryToString, nullptr, 0, XtCacheNone, nullptr);
}

Boolean ZaCvtStringToString(Display* dpy, XrmValue*, Cardinal*, XrmValue* from, XrmValue* to, XtPointer*) {
  static char buffer[kTextBuffer];
  const char* text = FromText(from);
  if (text == nullptr) {
    XtDisplayStringConversionWarning(dpy, "", XtRString);
    to->addr = nullptr;
    to->size = 0;
    return False;
  }
  std::strncpy(buffer, text, kTextBuffer - 1);
  // strncpy leaves a long text without a terminating null: of 600 characters, 499 are kept and
  // this line closes them.
  buffer[kTextBuffer - 1] = '\0';
  return ZaStoreConvertedText(to, buffer);
}

Boolean ZaCvtStringToRequestType(Display* dpy, XrmValue*, Cardinal*, XrmValue* from, XrmValue* to, XtPointer*) {
  const char* text = FromText(from);
  std::string s = Lower(text ? text : "");
  // An empty text means pixels because the geometry converter passes whatever stands between the
  // number and the colon: nothing for 10, a percent sign for 10%.
  if (s.empty() || s == "absolute") return Deliver(to, 0);
  if (s == "%" || s == "relative") return Deliver(to, 1);
  XtDisplayStringConversionWarning(dpy, text ? text : "", "requestType");
  return False;
}

Boolean ZaCvtStringToReference(Display* dpy, XrmValue* args, Cardinal* num_args, XrmValue* from, XrmValue* to,
                               XtPointer*) {
  if (num_args == nullptr || *num_args != 1)
    XtAppErrorMsg(XtDisplayToApplicationContext(dpy), const_cast<String>("wrongParameters"),
                  const_cast<String>("cvtStringToReference"), const_cast<String>("zaToolkitError"),
                  const_cast<String>("StringToReference conversion needs parent arg"), nullptr, nullptr);
  const char* text = FromText(from);
  std::string s = Lower(text ? text : "");
  // The parent is stored as nullptr and not as a widget. The keywords are tested before any
  // lookup, so a sibling named parent or last cannot be reached by its name.
  if (s.empty() || s == "null" || s == "parent") return Deliver<Widget>(to, nullptr);
  if (s == "last") return Deliver(to, ZaREFERENCE_LAST);
  Widget parent = *reinterpret_cast<Widget*>(args[0].addr);
  // The lookup takes the text as given and not the lowered copy, since widget names are case
  // sensitive.
  Widget found = parent ? XtNameToWidget(parent, text) : nullptr;
  if (found == nullptr) {
    XtDisplayStringConversionWarning(dpy, text, "zaReference");
    return False;
  }
  return Deliver(to, found);
}

Boolean ZaCvtReferenceToWidget(Display*, XrmValue* args, Cardinal*, XrmValue* from, XrmValue* to, XtPointer*) {
  Widget w = *reinterpret_cast<Widget*>(args[0].addr);
  Widget parent = *reinterpret_cast<Widget*>(args[1].addr);
  Widget previous = parent;
  if (parent && XtIsComposite(parent)) {
    CompositeWidget cw = reinterpret_cast<CompositeWidget>(parent);
    Cardinal n = cw->composite.num_children;
    // For children a, b and c, last means b for c and the parent for a, which has nothing before
    // it. A widget still being created is not listed yet and gets c.
    if (n > 0 && cw->composite.children[0] != w) {
      previous = cw->composite.children[n - 1];  // the widget is not in the list yet
      for (Cardinal i = 1; i < n; i++)
        if (cw->composite.children[i] == w) {
          previous = cw->composite.children[i - 1];
          break;
        }
    }
  }
  Widget reference = *reinterpret_cast<Widget*>(from->addr);
  Widget result = reference == nullptr ? parent : reference == ZaREFERENCE_LAST ? previous : reference;
  return Deliver(to, result);
}

Boolean ZaCvtStringToReferenceEdge(Display* dpy, XrmValue*, Cardinal*, XrmValue* from, XrmValue* to, XtPointer*) {
  const char* text = FromText(from);
  std::string s = Lower(text ? text : "");
  for (int e = 1; e <= 6; e++)
    if (s == edge_words[e]) return Deliver(to, e);
  // An empty text ends here too, so a geometry with a dot must name an edge after it.
  XtDisplayStringConversionWarning(dpy, text ? text : "", "ReferenceEdge");
  return False;
}

// The text is taken apart from left to right. For 50%:list.right, strtol reads 50, the part before
// the colon gives the percent type, list is looked up among the siblings, and right becomes edge
// 2. Parts left out stay zero: pixels, the parent, no edge.
Boolean ZaCvtStringToZaGeometry(Display* dpy, XrmValue* args, Cardinal*, XrmValue* from, XrmValue* to, XtPointer*) {
  const char* text = FromText(from);
  Widget w = args ? *reinterpret_cast<Widget*>(args[0].addr) : nullptr;
  ZaGeometryRec g{};
  const char* p = text ? text : "";
  while (*p == ' ' || *p == '\t') p++;
  // A blank text fails without a warning, unlike a malformed one.
  if (*p == '\0') return False;
  std::string work(p, std::min(std::strlen(p), kWorkBuffer - 1));
  bool ok = true;
  char* end = nullptr;
  long v = std::strtol(work.c_str(), &end, 10);
  if (end == work.c_str()) ok = false;
  // Each part goes through Xt's converters, which write straight into the field of g. The widget
  // is needed there to supply the parent for the reference, so without one the conversion fails.
  auto convert = [&](const std::string& part, const char* type, void* out, unsigned int size) {
    XrmValue f, t;
    f.addr = const_cast<XPointer>(part.c_str());
    f.size = static_cast<unsigned int>(part.size() + 1);
    t.addr = static_cast<XPointer>(out);
    t.size = size;
    return w != nullptr && XtConvertAndStore(w, XtRString, &f, type, &t);
  };
  if (ok) {
    g.value = static_cast<int>(v);
    std::string rest(end);
    size_t colon = rest.find(':');
    ok = convert(rest.substr(0, colon), ZaRRequestType, &g.request_type, sizeof g.request_type);
    if (ok && colon != std::string::npos) {
      size_t dot = rest.find('.', colon + 1);
      std::string ref = rest.substr(colon + 1, dot == std::string::npos ? std::string::npos : dot - colon - 1);
      ok = convert(ref, ZaRReference, &g.reference, sizeof g.reference);
      if (ok && dot != std::string::npos)
        ok = convert(rest.substr(dot + 1), ZaRReferenceEdge, &g.reference_edge, sizeof g.reference_edge);
    }
  }
  if (!ok) {
    XtDisplayStringConversionWarning(dpy, text, "ZaGeometry");
    to->addr = nullptr;
    to->size = 0;
    return False;
  }
  return Deliver(to, g);
}

Boolean ZaCvtZaGeometryToString(Display*, XrmValue*, Cardinal*, XrmValue* from, XrmValue* to, XtPointer*) {
  static char buffer[kTextBuffer];
  const ZaGeometryRec* g = reinterpret_cast<const ZaGeometryRec*>(from->addr);
  std::string s = GeometryText(*g, false);
  std::memcpy(buffer, s.c_str(), s.size() + 1);
  return ZaStoreConvertedText(to, buffer);
}

// Turns a stored reference into a widget at the time of use, since last depends on the present
// order of children. A reference being destroyed is swapped for last when fallback is 1, else for
// the parent, and replaced tells the caller to update its resource.
Widget ZaResolveReference(Widget w, Widget reference, int* replaced, int fallback) {
  Widget use = reference;
  if (reference != nullptr && reference != ZaREFERENCE_LAST && reference->core.being_destroyed) {
    *replaced = 1;
    use = fallback == 1 ? ZaREFERENCE_LAST : nullptr;
  } else {
    *replaced = 0;
  }
  XrmValue from, to;
  from.addr = reinterpret_cast<XPointer>(&use);
  from.size = sizeof(Widget);
  Widget result = nullptr;
  to.addr = reinterpret_cast<XPointer>(&result);
  to.size = sizeof(Widget);
  if (!XtConvertAndStore(w, ZaRReference, &from, XtRWidget, &to)) return nullptr;
  // The sibling found for last may itself be going away. The parent is used for now, but replaced
  // stays 0 because the stored reference is still meaningful.
  if (result && result->core.being_destroyed) return XtParent(w);
  return result;
}

// Only the value marks a record as unset; the other fields keep what they held.
ZaGeometryRec* ZaGeometryUnset(ZaGeometryRec* rec) {
  rec->value = ZaGEOMETRY_UNSET;
  return rec;
}

Boolean ZaGeometryIsUnset(const ZaGeometryRec* rec) { return rec->value == ZaGEOMETRY_UNSET; }

ZaGeometryRec* ZaGeometryMakeUnsetRecord() {
  // The record comes from XtCalloc, so the other fields are zero and the caller releases it with
  // XtFree.
  ZaGeometryRec* rec = reinterpret_cast<ZaGeometryRec*>(XtCalloc(1, sizeof(ZaGeometryRec)));
  return ZaGeometryUnset(rec);
}

ZaGeometryRec* ZaGeometryFromString(Widget w, const char* text, ZaGeometryRec* rec) {
  XrmValue from, to;
  from.addr = const_cast<XPointer>(text ? text : "");
  from.size = static_cast<unsigned int>(std::strlen(from.addr) + 1);
  // Converting into a copy keeps the caller's record intact on failure, so its earlier content
  // serves as the default. A null or empty text keeps it silently; other failures are printed.
  ZaGeometryRec result = *rec;
  to.addr = reinterpret_cast<XPointer>(&result);
  to.size = sizeof result;
  if (w && XtConvertAndStore(w, XtRString, &from, ZaRGeometryRec, &to)) {
    *rec = result;
  } else if (text && *text) {
    std::printf("Failed to convert geometry string %s\n", text);
    std::printf("Using Default for the field\n");
    std::fflush(stdout);
  }
  return rec;
}

const char* ZaStringFromGeometry(const ZaGeometryRec* rec) {
  static char buffer[kTextBuffer];
  // Unset and preferred are markers without a text form, so callers must be ready for nullptr.
  // Other results share one buffer and last until the next call.
  if (rec == nullptr || rec->value == ZaGEOMETRY_UNSET || rec->value == ZaGEOMETRY_PREFERRED) return nullptr;
  std::string s = GeometryText(*rec, true);
  std::memcpy(buffer, s.c_str(), s.size() + 1);
  return buffer;
}
