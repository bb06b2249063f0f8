// Typed resource setting and argument-list utilities.
#include "widgets/resources.h"

#include <X11/IntrinsicP.h>
#include <X11/StringDefs.h>

#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <vector>

#include "widgets/geometry.h"

namespace {

// Turns mixed variable argument lists into a plain Arg array for XtSetValues, converting typed
// values on the way to the type the resource is declared with. ZaXtVaSetValues walks its arguments
// twice, first to size the array and then to fill it, and hands typed entries and nested lists to
// two helpers that report how many Args they wrote. Around this stand routines that merge and
// filter Arg arrays, plus small text, class and colour helpers. Destination arrays belong to the
// caller and must be large enough, as nothing here checks their size.
XtAppContext AppOf(Widget w) { return XtWidgetToApplicationContext(w); }

void ConversionWarning(Widget w, const char* name, const char* text) {
  XtAppWarningMsg(AppOf(w), const_cast<String>(name), const_cast<String>("xtConvertVarToArgList"),
                  const_cast<String>("xttoolkiterror"), const_cast<String>(text), nullptr, nullptr);
}

}  // namespace

// Initialising the class first matters: before that, Xt returns only the class's own resources,
// without those of its superclasses. Both Xt lists are allocated copies and are freed after
// merging; the spare record keeps the XtMalloc size above zero.
void GetResources(Widget w, XtResourceList* list, Cardinal* count) {
  WidgetClass wc = XtClass(w);
  XtInitializeWidgetClass(wc);
  XtResourceList own = nullptr;
  Cardinal n_own = 0;
  XtGetResourceList(wc, &own, &n_own);
  XtResourceList extra = nullptr;
  Cardinal n_extra = 0;
  Widget parent = XtParent(w);
  if (!XtIsShell(w) && parent && XtIsConstraint(parent)) XtGetConstraintResourceList(XtClass(parent), &extra, &n_extra);
  XtResourceList all = reinterpret_cast<XtResourceList>(XtMalloc(static_cast<Cardinal>((n_own + n_extra + 1) * sizeof(XtResource))));
  if (n_own) std::memcpy(all, own, n_own * sizeof(XtResource));
  if (n_extra) std::memcpy(all + n_own, extra, n_extra * sizeof(XtResource));
  XtFree(reinterpret_cast<char*>(own));
  XtFree(reinterpret_cast<char*>(extra));
  *list = all;
  *count = n_own + n_extra;
}

// Writes one Arg to out and returns 1, or warns, leaves out alone and returns 0. The first
// resource with the name decides the target type.
int _ZaXtTypedArgToArg(Widget w, XtTypedArg* typed, Arg* out, XtResourceList resources, Cardinal count) {
  XrmQuark name = XrmStringToQuark(typed->name);
  const char* type = nullptr;
  for (Cardinal i = 0; i < count; i++)
    if (XrmStringToQuark(resources[i].resource_name) == name) {
      type = resources[i].resource_type;
      break;
    }
  if (type == nullptr) {
    ConversionWarning(w, "unknownType", "Unable to find type of resource for conversion");
    return 0;
  }
  XrmValue from, to;
  from.size = static_cast<unsigned int>(typed->size);
  // Strings and values wider than XtArgVal arrive as a pointer to the data; smaller values sit in
  // the value field itself, so its own address is used.
  if (std::strcmp(typed->type, XtRString) == 0 || static_cast<size_t>(typed->size) > sizeof(XtArgVal))
    from.addr = reinterpret_cast<XPointer>(typed->value);
  else
    from.addr = reinterpret_cast<XPointer>(&typed->value);
  // A null address asks the converter to supply its own storage, and afterwards tells failure from
  // success.
  to.addr = nullptr;
  to.size = 0;
  if (std::strcmp(typed->type, XtRString) == 0 && std::strcmp(type, XtRString) == 0) {
    // The toolkit passes a String to a String resource unconverted; the
    // widget set's own copy bounds it instead.
    Cardinal none = 0;
    ZaCvtStringToString(XtDisplayOfObject(w), nullptr, &none, &from, &to, nullptr);
  } else {
    XtConvertAndStore(w, typed->type, &from, type, &to);
  }
  if (to.addr == nullptr) {
    ConversionWarning(w, "conversionFailed", "Type conversion failed");
    return 0;
  }
  out->name = typed->name;
  // For a String resource the address is itself the value, so it is not read through.
  if (std::strcmp(type, XtRString) == 0) {
    out->value = reinterpret_cast<XtArgVal>(to.addr);
  } else {
    // Integers are read at their exact width and sign-extended, so a 2-byte -5 stays -5. Other
    // sizes are passed on by address.
    switch (to.size) {
      case 1:
        out->value = static_cast<XtArgVal>(*reinterpret_cast<signed char*>(to.addr));
        break;
      case 2:
        out->value = static_cast<XtArgVal>(*reinterpret_cast<int16_t*>(to.addr));
        break;
      case 4:
        out->value = static_cast<XtArgVal>(*reinterpret_cast<int32_t*>(to.addr));
        break;
      case 8:
        out->value = static_cast<XtArgVal>(*reinterpret_cast<int64_t*>(to.addr));
        break;
      default:
        out->value = reinterpret_cast<XtArgVal>(to.addr);
        break;
    }
  }
  return 1;
}

// Recurses into nested lists and writes without holes, since added grows only by what was really
// stored. Without a widget typed entries are dropped, while plain ones still pass.
int _ZaXtNestedArgtoArg(Widget w, XtTypedArgList list, Arg* out, XtResourceList resources, Cardinal count) {
  int added = 0;
  for (; list && list->name; list++) {
    if (list->type) {
      if (w) added += _ZaXtTypedArgToArg(w, list, out + added, resources, count);
    } else if (std::strcmp(list->name, XtVaNestedList) == 0) {
      added += _ZaXtNestedArgtoArg(w, reinterpret_cast<XtTypedArgList>(list->value), out + added, resources, count);
    } else {
      out[added].name = list->name;
      out[added].value = list->value;
      added++;
    }
  }
  return added;
}

namespace {

// How many arguments a nested list can add (for the array's size).
Cardinal NestedCount(XtTypedArgList list) {
  // An upper bound: typed entries count here even if their conversion fails later.
  Cardinal n = 0;
  for (; list && list->name; list++) {
    if (!list->type && std::strcmp(list->name, XtVaNestedList) == 0)
      n += NestedCount(reinterpret_cast<XtTypedArgList>(list->value));
    else
      n++;
  }
  return n;
}

}  // namespace

void ZaXtVaSetValues(Widget w, ...) {
  // First pass: count the entries (nested lists by their contents).
  va_list args;
  va_start(args, w);
  Cardinal total = 0;
  // Both passes must take the same arguments, with the same types, for each kind of entry, or
  // every later va_arg reads the wrong one.
  for (String name = va_arg(args, String); name; name = va_arg(args, String)) {
    if (std::strcmp(name, XtVaTypedArg) == 0) {
      (void)va_arg(args, String);
      (void)va_arg(args, String);
      (void)va_arg(args, XtArgVal);
      (void)va_arg(args, int);
      total++;
    } else if (std::strcmp(name, XtVaNestedList) == 0) {
      total += NestedCount(va_arg(args, XtTypedArgList));
    } else {
      (void)va_arg(args, XtArgVal);
      total++;
    }
  }
  va_end(args);
  if (total == 0) {
    XtSetValues(w, nullptr, 0);
    return;
  }
  std::vector<Arg> out(total);
  XtResourceList resources = nullptr;
  Cardinal count = 0;
  bool fetched = false;
  int n = 0;
  va_start(args, w);
  for (String name = va_arg(args, String); name; name = va_arg(args, String)) {
    if (std::strcmp(name, XtVaTypedArg) == 0) {
      XtTypedArg typed;
      typed.name = va_arg(args, String);
      typed.type = va_arg(args, String);
      typed.value = va_arg(args, XtArgVal);
      typed.size = va_arg(args, int);
      if (w) {
        // The resource list is fetched at most once, and not at all for calls with plain pairs
        // only.
        if (!fetched) {
          GetResources(w, &resources, &count);
          fetched = true;
        }
        n += _ZaXtTypedArgToArg(w, &typed, &out[static_cast<size_t>(n)], resources, count);
      }
    } else if (std::strcmp(name, XtVaNestedList) == 0) {
      XtTypedArgList nested = va_arg(args, XtTypedArgList);
      if (!fetched && w) {
        GetResources(w, &resources, &count);
        fetched = true;
      }
      n += _ZaXtNestedArgtoArg(w, nested, &out[static_cast<size_t>(n)], resources, count);
    } else {
      out[static_cast<size_t>(n)].name = name;
      out[static_cast<size_t>(n)].value = va_arg(args, XtArgVal);
      n++;
    }
  }
  va_end(args);
  XtFree(reinterpret_cast<char*>(resources));
  // Passes n rather than the array's size, because failed conversions leave unused slots at the
  // end.
  XtSetValues(w, out.data(), static_cast<Cardinal>(n));
}

// Replaces the value of a name already in dst and appends the others: x=1 overridden by x=2, y=3
// gives x=2, y=3. Among duplicates in src the last wins, as the search covers appended entries
// too.
void ZaCopyArgListOverride(Arg* dst, Cardinal* dst_count, const Arg* src, Cardinal src_count) {
  for (Cardinal i = 0; i < src_count; i++) {
    Cardinal j = 0;
    while (j < *dst_count && std::strcmp(dst[j].name, src[i].name) != 0) j++;
    dst[j] = src[i];
    if (j == *dst_count) (*dst_count)++;
  }
}

// Appends the args whose names the class lacks. Constraint resources of the parent are not looked
// up, so those names count as unknown.
void ZaCopyUnknownArgs(Widget w, Arg* dst, Cardinal* dst_count, const Arg* src, Cardinal src_count) {
  WidgetClass wc = XtClass(w);
  XtInitializeWidgetClass(wc);
  XtResourceList list = nullptr;
  Cardinal n = 0;
  XtGetResourceList(wc, &list, &n);
  for (Cardinal i = 0; i < src_count; i++) {
    bool known = false;
    for (Cardinal k = 0; k < n && !known; k++) known = std::strcmp(list[k].resource_name, src[i].name) == 0;
    if (!known) dst[(*dst_count)++] = src[i];
  }
  XtFree(reinterpret_cast<char*>(list));
}

// With prefix "title", "titlefont" is appended as "font". The new name points into the old string,
// which must outlive dst.
void ZaCopyPrefixArgs(Arg* dst, Cardinal* dst_count, const Arg* src, Cardinal src_count, const char* prefix) {
  size_t len = std::strlen(prefix);
  for (Cardinal i = 0; i < src_count; i++) {
    if (std::strncmp(src[i].name, prefix, len) != 0) continue;
    dst[*dst_count].name = src[i].name + len;
    dst[*dst_count].value = src[i].value;
    (*dst_count)++;
  }
}

void ZaLowerName(char* dst, const char* src) {
  for (;; src++, dst++) {
    unsigned char c = static_cast<unsigned char>(*src);
    // The gap between the ranges leaves out 0xD7, the multiplication sign, which has no lower
    // case. For example 0xC9 becomes 0xE9.
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xDE)) c = static_cast<unsigned char>(c + 32);
    *dst = static_cast<char>(c);
    if (c == 0) break;
  }
}

// The walk stops before the core class, so asking about coreWidgetClass itself gives False.
Boolean ZaSubclassIsSubclass(WidgetClass wc, WidgetClass superclass) {
  for (WidgetClass c = wc; c && c != coreWidgetClass; c = c->core_class.superclass)
    if (c == superclass) return True;
  return False;
}

Pixel ZaPixelFromString(Widget w, const char* name) {
  if (w == nullptr || name == nullptr) return 0;
  XrmValue from, to;
  from.addr = const_cast<XPointer>(name);
  // The size includes the terminating zero, as Xt string converters expect.
  from.size = static_cast<unsigned int>(std::strlen(name) + 1);
  to.addr = nullptr;
  to.size = 0;
  if (!XtConvertAndStore(w, XtRString, &from, XtRPixel, &to) || to.addr == nullptr) return 0;
  return *reinterpret_cast<Pixel*>(to.addr);
}
