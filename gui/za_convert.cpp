// Element fields to widget resources and back: the KZconvert rows of each
// graphical element type, the geometry, border and colour names that every
// widget element understands, and the creation options.
#include <X11/IntrinsicP.h>
#include <X11/StringDefs.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gui/za.h"
#include "kernel/fields.h"
#include "shell/errors.h"
#include "shell/shell.h"
#include "shell/symtab.h"
#include "widgets/form.h"
#include "widgets/frame.h"
#include "widgets/geometry.h"
#include "widgets/resources.h"

namespace {

// A name selects a special name when it is a non-empty prefix of it.
bool Selects(const char* name, const char* special) {
  // The length test makes this one-way: "x" and "xge" both select "xgeom", while "xgeometry" does
  // not, and an empty name selects nothing.
  size_t n = std::strlen(name);
  return n >= 1 && n <= std::strlen(special) && std::strncmp(name, special, n) == 0;
}

// A ClassID of 0 is taken to mean there is no gadget class, and then no element counts as a
// gadget.
bool IsGadgetElement(Element* element) {
  int id = ClassID("gadget");
  return id != 0 && CheckClass(element, id);
}

// Stops as soon as the chain runs out, so a widget with too few ancestors gives null and callers
// must test for it. With n = 0 the widget itself comes back.
Widget NthParent(Widget w, int n) {
  for (int i = 0; i < n && w; i++) w = XtParent(w);
  return w;
}

// The form tree a top-level form sits in: shell, three frames, the Form.
bool WidgetIsTopLevelForm(Widget w) {
  // Judges by the widget tree alone: a Form whose second ancestor is a frame counts. Callers rely
  // on the full tree and take the fourth ancestor as the shell.
  if (!w || !XtIsSubclass(w, formWidgetClass)) return false;
  Widget grandparent = NthParent(w, 2);
  return grandparent && XtIsSubclass(grandparent, frameWidgetClass);
}

// Hands Xt the value as text and lets its String converters produce the resource's own type. The
// size includes the terminating null, as XtVaTypedArg requires for strings.
void SetTyped(Widget w, const char* resource, const char* value) {
  ZaXtVaSetValues(w, XtVaTypedArg, resource, XtRString, value, static_cast<int>(std::strlen(value) + 1), nullptr);
}

void UsingDefaultForTheField() { std::printf("Using default for the field \n"); }

// The resource as text; false when the widget has no such resource or its
// value has no text form.
bool ResourceText(Widget w, const char* resource, std::string* out) {
  XtResourceList list = nullptr;
  Cardinal count = 0;
  GetResources(w, &list, &count);
  const XtResource* found = nullptr;
  for (Cardinal i = 0; i < count; i++)
    if (std::strcmp(list[i].resource_name, resource) == 0) {
      found = &list[i];
      break;
    }
  if (!found) {
    XtFree(reinterpret_cast<char*>(list));
    return false;
  }
  // The match points into the list, so its type and size are copied out before the list is freed.
  std::string type = found->resource_type;
  Cardinal size = found->resource_size;
  XtFree(reinterpret_cast<char*>(list));
  // Room for any value Xt copies out, also a geometry record.
  alignas(16) unsigned char raw[64] = {};
  // XtGetValues writes as many bytes as the resource has, so a resource larger than the buffer is
  // refused before the call.
  if (size > sizeof raw) return false;
  Arg arg;
  XtSetArg(arg, const_cast<String>(resource), reinterpret_cast<XtArgVal>(raw));
  XtGetValues(w, &arg, 1);
  char number[64];
  if (type == XtRString) {
    // For a string resource the buffer receives a pointer to characters the widget side still
    // owns. They are copied and not freed here; a null string counts as no text.
    char* text = *reinterpret_cast<char**>(raw);
    if (!text) return false;
    *out = text;
    return true;
  }
  bool is_unsigned = type == XtRDimension || type == XtRCardinal;
  bool is_integer = is_unsigned || type == XtRInt || type == XtRShort || type == XtRPosition ||
                    type == XtRBoolean || type == XtRBool || type == "ZaJustify";
  // The resource's size picks how many bytes to read and its type decides the sign. The two bytes
  // 0xffff read as 65535 for a Dimension but as -1 for a Position.
  if (is_integer) {
    long v = 0;
    switch (size) {
      case 1: v = is_unsigned ? *reinterpret_cast<unsigned char*>(raw) : *reinterpret_cast<signed char*>(raw); break;
      case 2: v = is_unsigned ? *reinterpret_cast<unsigned short*>(raw) : *reinterpret_cast<short*>(raw); break;
      case 4: v = is_unsigned ? static_cast<long>(*reinterpret_cast<unsigned int*>(raw)) : *reinterpret_cast<int*>(raw); break;
      default: v = *reinterpret_cast<long*>(raw); break;
    }
    std::snprintf(number, sizeof number, "%ld", v);
    *out = number;
    return true;
  }
  if (type == XtRFloat && size == sizeof(float)) {
    std::snprintf(number, sizeof number, "%g", static_cast<double>(*reinterpret_cast<float*>(raw)));
    *out = number;
    return true;
  }
  // Any other type through the converters registered for it. The widget
  // set's converters to String deliver the characters themselves, so they
  // are given room to write them into.
  char text[256] = {};
  XrmValue from, to;
  from.size = size;
  from.addr = reinterpret_cast<XPointer>(raw);
  to.size = sizeof text;
  to.addr = text;
  if (!XtConvertAndStore(w, type.c_str(), &from, XtRString, &to) || to.size == 0) return false;
  // The length is bounded by both the reported size and the buffer, so the copy ends correctly
  // whether or not the converter wrote or counted a terminating null.
  out->assign(text, strnlen(text, std::min<size_t>(to.size, sizeof text)));
  return true;
}

// The text form of one axis of a form child's placement.
std::string GeometryText(Widget framed, int axis) {
  static const char* const constraint[4] = {XtNxGeometry, XtNyGeometry, XtNwGeometry, XtNhGeometry};
  ZaGeometryRec rec;
  // The record is cleared first, so that text comes out only if the widget fills in a placement.
  // Without a text form, the current position or size in pixels is returned instead.
  ZaGeometryUnset(&rec);
  XtVaGetValues(framed, constraint[axis], &rec, nullptr);
  if (const char* text = ZaStringFromGeometry(&rec)) return text;
  long v = 0;
  switch (axis) {
    case 0: v = framed->core.x; break;
    case 1: v = framed->core.y; break;
    case 2: v = framed->core.width; break;
    default: v = framed->core.height; break;
  }
  return std::to_string(v);
}

// The order x, y, width, height is shared with the constraint arrays, the axis switches and the
// four pieces of a bracketed geometry; they are indexed together, so change them together.
const char* const kGeometryFields[4] = {"xgeom", "ygeom", "wgeom", "hgeom"};

}  // namespace

// GetFieldAdr gives the address of the field, not its content, hence the extra dereference. Null
// means no element, no such field or no widget yet, and callers treat these alike.
Widget zaElementWidget(Element* element) {
  if (!element) return nullptr;
  char* address = GetFieldAdr(element, "widget", nullptr);
  return address ? *reinterpret_cast<Widget*>(address) : nullptr;
}

// A Form counts as nested only when both the nested test and the option-set test hold; with either
// one false it is handled as a window of its own.
int zaIsTopLevelForm(Element* element) {
  Widget w = zaElementWidget(element);
  if (!w || !XtIsSubclass(w, formWidgetClass)) return 0;
  return !(zaIsNestedForm(element) && zaIsNestedOptionSet(element));
}

namespace {

// The nearest element at or above `e` that holds a widget or gadget.
Element* WidgetHolder(Element* e) {
  for (; e; e = e->parent)
    if (zaElementWidget(e)) return e;
  return nullptr;
}

// The first element of the subtree whose widget or gadget lives in a
// window above the subtree: one with a widget that is not a window of its
// own, reached without passing another element with a widget.
Element* WidgetOfWindowAbove(Element* root) {
  std::vector<Element*> pending{root};
  while (!pending.empty()) {
    Element* e = pending.back();
    pending.pop_back();
    if (zaElementWidget(e)) {
      if (!zaIsTopLevelForm(e)) return e;
      continue;  // a window of its own carries what lies in it
    }
    for (Element* c = e->child; c; c = c->next) pending.push_back(c);
  }
  return nullptr;
}

}  // namespace

// Returns 1 when the move may go ahead and 0 after reporting why not. A move is refused only if
// the nearest widget holder changes and something in the subtree is drawn in the old holder's
// window. Moves between parents under the same holder pass.
int zaMoveCheck(Element* source, Element* newparent) {
  if (!source || newparent == source->parent) return 1;
  Element* window = WidgetHolder(source->parent);
  if (!window || window == WidgetHolder(newparent)) return 1;
  Element* widget = WidgetOfWindowAbove(source);
  if (!widget) return 1;
  // These two paths are copied because Pathname is called again below, and its earlier result need
  // not survive that.
  std::string from = Pathname(source);
  std::string owner = Pathname(window);
  ReportError("can't move %s out of %s: %s is drawn inside it; move %s instead\n", from.c_str(), owner.c_str(),
              Pathname(widget), owner.c_str());
  return 0;
}

// Cuts the text up to the terminator into a new string that the caller frees, and moves the cursor
// past the terminator. From "10,20]" with ',' it yields "10" and leaves the cursor at "20]". On
// failure neither the cursor nor the output changes.
int parseTo(char terminator, char** cursor, char** out) {
  char* text = *cursor;
  char* end = text ? std::strchr(text, terminator) : nullptr;
  if (!end) {
    char t[2] = {terminator, '\0'};
    std::printf("Missing '%s' in geometry specification \n", t);
    std::printf("Using default geometry \n");
    return 0;
  }
  std::string piece(text, static_cast<size_t>(end - text));
  *out = strsave(piece.c_str());
  *cursor = end + 1;
  return 1;
}

// Turns a number or percentage into pixels for a top-level form. With a max of 1280, "50%" gives
// 50 * 1280 / 100 = 640. Results are held within min and max, so "-5" with a min of 0 gives 0. The
// fallback is returned as it is, without that clamping.
int zaConvertGeom(const char* text, int min, int max, int fallback) {
  if (!text || !*text) return fallback;
  for (const char* p = text; *p; p++)
    if (std::isalpha(static_cast<unsigned char>(*p))) {
      std::printf("Cannot convert string '%s' to geometry specification\n", text);
      UsingDefaultForTheField();
      return fallback;
    }
  if (std::strchr(text, ':')) {
    std::printf("References not allowed in form geometry spec\n");
    UsingDefaultForTheField();
    return fallback;
  }
  if (std::strchr(text, ',')) {
    std::printf("Cannot convert string %s to geometry specification\n", text);
    UsingDefaultForTheField();
    return fallback;
  }
  long n = std::strtol(text, nullptr, 10);
  long value = n;
  if (text[std::strlen(text) - 1] == '%') value = n * max / 100;
  if (value < min) return min;
  if (value > max) return max;
  return static_cast<int>(value);
}

// Tries the names that every widget understands, in order: bracketed geometry, top-level form
// settings, placement and border, then colours. A result of 1 tells kz_convert to leave its table
// alone; 0 lets the table rows have a try.
int zaSpecialSetArg(Widget widget, const char* name, const char* value) {
  if (!widget || !name || !value) return 0;
  if (Selects(name, "oldgeom")) {
    const char* p = value;
    while (*p == ' ' || *p == '\t') p++;
    if (*p) p++;  // the '['
    char* copy = strsave(p);
    char* cursor = copy;
    char* piece[4] = {nullptr, nullptr, nullptr, nullptr};
    static const char terminators[4] = {',', ',', ',', ']'};
    bool all = true;
    // Nothing is applied until all four pieces are found. "[10,20,100,30]" becomes xgeom 10, ygeom
    // 20, wgeom 100 and hgeom 30, each sent back through this function. Pieces not reached stay
    // null, which free accepts.
    for (int i = 0; i < 4 && all; i++) all = parseTo(terminators[i], &cursor, &piece[i]) != 0;
    if (all)
      for (int i = 0; i < 4; i++) zaSpecialSetArg(widget, kGeometryFields[i], piece[i]);
    for (char* s : piece) std::free(s);
    std::free(copy);
    return 0;
  }
  if (WidgetIsTopLevelForm(widget)) {
    // Position and size of a top-level form belong to its shell, four levels up past the three
    // frames. Percentages are taken of screen 0.
    Widget shell = NthParent(widget, 4);
    if (!shell) return 0;
    Display* dpy = XtDisplay(widget);
    int width = DisplayWidth(dpy, 0), height = DisplayHeight(dpy, 0);
    if (Selects(name, "xgeom")) {
      XtVaSetValues(shell, XtNx, static_cast<Position>(zaConvertGeom(value, 0, width, 1)), nullptr);
      return 1;
    }
    if (Selects(name, "ygeom")) {
      XtVaSetValues(shell, XtNy, static_cast<Position>(zaConvertGeom(value, 0, height, 1)), nullptr);
      return 1;
    }
    if (Selects(name, "wgeom")) {
      // Sizes of 0 or 1 come out as 1 and are not applied; the call then falls through to return
      // 0. Text that cannot be converted gives 200.
      int w = zaConvertGeom(value, 1, width, 200);
      if (w > 1) {
        XtVaSetValues(shell, XtNwidth, static_cast<Dimension>(w), nullptr);
        return 1;
      }
    }
    if (Selects(name, "hgeom")) {
      int h = zaConvertGeom(value, 1, height, 200);
      if (h > 1) {
        XtVaSetValues(shell, XtNheight, static_cast<Dimension>(h), nullptr);
        return 1;
      }
    }
    if (Selects(name, "bg")) {
      SetTyped(widget, "bg", value);
      return 1;
    }
    return 0;
  }
  // Placement and border go on the widget's parent, the frame, since that is the form's child and
  // carries the constraint resources.
  Widget framed = XtParent(widget);
  if (framed) {
    // The records must outlive XtSetValues, which copies them.
    ZaGeometryRec rec[4] = {
        {0, 0, nullptr, ZaEDGE_NONE},
        {0, 0, ZaREFERENCE_LAST, ZaEDGE_NONE},
        {100, 1, nullptr, ZaEDGE_NONE},
        {ZaGEOMETRY_PREFERRED, 0, nullptr, ZaEDGE_NONE},
    };
    static const char* const constraint[4] = {XtNxGeometry, XtNyGeometry, XtNwGeometry, XtNhGeometry};
    // Six slots cover the most that can be set: four axes, border width and border colour.
    Arg args[6];
    Cardinal n = 0;
    for (int i = 0; i < 4; i++)
      if (Selects(name, kGeometryFields[i])) {
        ZaGeometryFromString(framed, value, &rec[i]);
        XtSetArg(args[n], const_cast<String>(constraint[i]), reinterpret_cast<XtArgVal>(&rec[i]));
        n++;
      }
    if (Selects(name, "border_width")) {
      XtSetArg(args[n], XtNborderWidth, static_cast<Dimension>(std::atoi(value)));
      n++;
    }
    if (Selects(name, "border_color")) {
      XtSetArg(args[n], XtNborderColor, ZaPixelFromString(framed, value));
      n++;
    }
    if (n > 0) {
      XtSetValues(framed, args, n);
      return 1;
    }
  }
  // Under a parent, a lone "b" has already been taken as a prefix of border_width, so the
  // background needs "bg" in full here.
  if (Selects(name, "fg") || Selects(name, "bg")) {
    SetTyped(widget, Selects(name, "fg") ? "fg" : "bg", value);
    return 1;
  }
  return 0;
}

// Applies a list of name and value pairs, with or without a leading dash, to the element's widget.
// The result counts only the words of bracketed geometry, not the pairs, so that zaParseCreateArgs
// knows how far to step. The table may be null when rows is 0.
int kz_convert(Element* element, const KZconvert* table, int rows, int argc, char** argv) {
  bool gadget = IsGadgetElement(element);
  if (argc <= 0 || !argv) return 0;
  Widget widget = zaElementWidget(element);
  int count = 0;
  int i = 0;
  auto drop_dash = [](const char* w) { return w[0] == '-' ? w + 1 : w; };
  const char* name = drop_dash(argv[0]);
  for (;;) {
    if (name[0] == '[') {
      // A geometry split by the shell is glued together without spaces: the words "[10,", "20,",
      // "100," and "30]" become "[10,20,100,30]" and add 4 to the count. Gathering ends at a
      // closing bracket, at the next option or at the last word.
      std::string joined = name;
      count++;
      for (;;) {
        const char* word = argv[i];
        size_t len = std::strlen(word);
        if (len > 0 && word[len - 1] == ']') break;
        if (i + 1 < argc) {
          const char* next = argv[i + 1];
          // "-fg" begins the next option; "-40]" is still geometry.
          if (next[0] == '-' && std::strlen(next) > 1 && std::isalpha(static_cast<unsigned char>(next[1]))) break;
          i++;
          joined += argv[i];
          count++;
          continue;
        }
        break;
      }
      // Gadgets get no geometry, yet their bracket words are still counted so the caller skips
      // them.
      if (!gadget && widget) zaSpecialSetArg(widget, "oldgeom", joined.c_str());
      i++;
      if (argc - i < 2) return count;
      name = argv[i] + 1;
    }
    if (argc - i < 2) return count;
    const char* value = argv[i + 1];
    // The special names come first and accept prefixes; the table needs the exact field name. The
    // row loop has no break, so one field can set several resources.
    bool done = !gadget && widget && zaSpecialSetArg(widget, name, value);
    if (!done && widget)
      for (int r = 0; r < rows; r++)
        if (table[r].field && std::strcmp(table[r].field, name) == 0) SetTyped(widget, table[r].resource, value);
    i += 2;
    if (i >= argc) return count;
    name = drop_dash(argv[i]);
  }
}

void kz_convert_all(Element* element, const KZconvert* table, int rows) {
  for (int r = 0; r < rows; r++) {
    const char* v = FieldValue(element, element->object, table[r].field);
    if (!v || !*v || !std::strcmp(v, "(null)") || !std::strcmp(v, "nil") || !std::strcmp(v, "???")) continue;
    // FieldValue's text is overwritten by the next read.
    std::string field = table[r].field, value = v;
    char* words[] = {field.data(), value.data(), nullptr};
    kz_convert(element, table, rows, 2, words);
  }
}

// Reads resources back into fields. Only argv[0] is used, searched as a string for each name. When
// it is empty, every table row is read but no geometry, since no axis name can be found in it.
void zk_convert(Element* element, const KZconvert* table, int rows, int argc, char** argv) {
  if (argc <= 0 || !argv) return;
  std::string names = argv[0] ? argv[0] : "";
  Widget widget = zaElementWidget(element);
  if (!widget) return;
  if (!IsGadgetElement(element)) {
    if (zaIsTopLevelForm(element)) {
      // Read from the shell, the same widget zaSpecialSetArg writes for a top-level form.
      Widget shell = NthParent(widget, 4);
      if (shell) {
        for (int axis = 0; axis < 4; axis++) {
          if (names.find(kGeometryFields[axis]) == std::string::npos) continue;
          long v = 0;
          switch (axis) {
            case 0: v = static_cast<short>(shell->core.x); break;
            case 1: v = static_cast<short>(shell->core.y); break;
            case 2: v = static_cast<unsigned short>(shell->core.width); break;
            default: v = static_cast<unsigned short>(shell->core.height); break;
          }
          DirectSetElement(element, kGeometryFields[axis], std::to_string(v).c_str());
        }
      }
    } else if (Widget framed = XtParent(widget); framed && XtIsManaged(framed)) {
      for (int axis = 0; axis < 4; axis++) {
        if (names.find(kGeometryFields[axis]) == std::string::npos) continue;
        DirectSetElement(element, kGeometryFields[axis], GeometryText(framed, axis).c_str());
      }
    }
  }
  for (int r = 0; r < rows; r++) {
    // Where neighbouring rows share a resource, only the first one's field is written. This
    // compares with the previous row alone, so such rows must stay adjacent in the table.
    if (r > 0 && std::strcmp(table[r].resource, table[r - 1].resource) == 0) continue;
    // The request is matched against resource names here, whereas kz_convert matches field names.
    if (!names.empty() && names.find(table[r].resource) == std::string::npos) continue;
    std::string text;
    if (ResourceText(widget, table[r].resource, &text)) DirectSetElement(element, table[r].field, text.c_str());
  }
}

// Walks the creation words: "-name value" sets a field, a bracketed geometry goes to kz_convert,
// and anything else is passed over.
void zaParseCreateArgs(Element* element, int argc, char** argv) {
  int i = 0;
  while (i < argc) {
    const char* w = argv[i];
    if (w[0] == '-') {
      if (std::strcmp(w, "-widgets") == 0) {
        i++;
        continue;
      }
      // An option with no value after it is skipped. A dash followed by a digit is a value, so
      // "-xgeom -5" sets -5, while "-xgeom -fg" treats the first as a bare flag.
      bool flag = i == argc - 1 ||
                  (argv[i + 1][0] == '-' && !std::isdigit(static_cast<unsigned char>(argv[i + 1][1])));
      if (flag) {
        i++;
        continue;
      }
      SetElement(element, w + 1, argv[i + 1]);
      i += 2;
    } else if (w[0] == '[') {
      int n = kz_convert(element, nullptr, 0, argc - i, argv + i);
      // Always steps at least one word, so the loop ends whatever the count.
      i += n > 0 ? n : 1;
    } else {
      i++;
    }
  }
}

// Refreshes the four geometry fields from the widget. The names share one word because zk_convert
// searches only argv[0]; with no table rows, no other field is touched.
void zaGetGeom(Element* element) {
  char names[] = "xgeom ygeom wgeom hgeom";
  char* words[] = {names, nullptr};
  zk_convert(element, nullptr, 0, 1, words);
}

// A negative count must be stopped here, as the cast to size_t would turn it into a huge length.
void zamemzero(void* buffer, long n) {
  if (buffer && n > 0) std::memset(buffer, 0, static_cast<size_t>(n));
}
