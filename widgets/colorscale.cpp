// Colour set-up, the colour scale and the String-to-ZaPixel converter.
#include "widgets/colorscale.h"

#include <X11/StringDefs.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kernel/startup.h"
#include "shell/script.h"
#include "widgets/zanto.h"

namespace {

// Settles the colormap, visual and depth used for drawing and keeps 64 pixels that displays
// address by index. ZaInitColorscale has to run first: it fills the scale with black and white,
// registers the converter, then chooses the default colormap or a private one. ZaMakeCmap later
// resamples a file onto the scale, storing into owned cells or swapping in shared pixels as
// ZaReadOnlyVisual tells. The converter and ZaGetPixelFromString read the same array, so a pixel
// they hand out reflects the scale at that moment. Without a display, set-up and loading do
// nothing.
constexpr int kScaleSize = 64;   // ZaNcolors
// Asking for 96 cells and giving 32 back means the default colormap is accepted only if it can
// spare 32 cells beyond the scale itself.
constexpr int kSetupCells = 96;  // taken at set-up; the last 32 go back
constexpr int kMaxFileColours = 256;

Pixel colorscale[kSetupCells];
// Stays 0 until ZaInitColorscale has filled the scale; until then the converter does not take a
// number as an index.
int colorscale_alloced = 0;
unsigned char readonlyvisual = 0;
unsigned char colorscalesupport = 1;
// Set when a scale file has been loaded to the end, by either the shared or the stored path;
// creating a private colormap does not set it.
int have_korvale_colormap = 0;
// Colormap, visual and depth are changed together, because X refuses a window whose colormap or
// depth does not fit its visual.
Colormap usedcmap = 0;
Visual* usedvisual = nullptr;
int useddepth = 0;

int ServerCells(Display* dpy, int screen) { return DisplayCells(dpy, screen); }
int* ServerDepths(Display* dpy, int screen, int* count) { return XListDepths(dpy, screen, count); }
int ServerDefaultDepth(Display* dpy, int screen) { return DefaultDepth(dpy, screen); }
const ZaScreenQueries server_queries = {ServerCells, ServerDepths, ServerDefaultDepth};
// The pointer is kept, not a copy of the struct, so answers passed to ZaSetScreenQueries must
// outlive their use.
const ZaScreenQueries* queries = &server_queries;

const char* const closing_hint = "Try closing other applications and restart korvale for better color handling\n";

void UseDefaults(Display* dpy, int screen) {
  usedcmap = DefaultColormap(dpy, screen);
  usedvisual = DefaultVisual(dpy, screen);
  useddepth = queries->default_depth(dpy, screen);
}

// Counts PseudoColor and GrayScale as read-write, the same two classes ZaCreatePrivateColormap
// tries, so a depth accepted here is one it can find a visual for.
bool HasReadWriteVisual(int depth) {
  for (int c : {PseudoColor, GrayScale}) {
    XVisualInfo templ{};
    templ.depth = depth;
    templ.c_class = c;
    if (XVisualInfo* v = ZaGetVisual(&templ)) {
      XFree(v);
      return true;
    }
  }
  return false;
}

// Reads the triples of a scale file. A triple that is cut short is left out
// and ends the reading, as does an item that is no number.
std::vector<XColor> ReadScaleFile(FILE* f) {
  std::vector<XColor> colours;
  while (static_cast<int>(colours.size()) < kMaxFileColours) {
    long v[3];
    int got = 0;
    for (; got < 3; got++)
      if (std::fscanf(f, "%ld", &v[got]) != 1) break;
    if (got < 3) break;
    XColor c{};
    // X intensities run from 0 to 65535; the mask keeps the low 16 bits, so 65536 in the file
    // becomes 0 rather than full brightness.
    c.red = static_cast<unsigned short>(v[0] & 0xffff);
    c.green = static_cast<unsigned short>(v[1] & 0xffff);
    c.blue = static_cast<unsigned short>(v[2] & 0xffff);
    c.flags = DoRed | DoGreen | DoBlue;
    colours.push_back(c);
  }
  return colours;
}

}  // namespace

void ZaSetScreenQueries(const ZaScreenQueries* q) { queries = q ? q : &server_queries; }

XVisualInfo* ZaGetVisual(XVisualInfo* templ) {
  Display* dpy = ZkDisplay();
  if (dpy == nullptr || templ == nullptr) return nullptr;
  int n = 0;
  XVisualInfo t = *templ;
  // The mask limits the match to depth and class, so the other template fields are ignored. The
  // result is a list in one block: callers use its first entry and free the whole with XFree.
  XVisualInfo* list = XGetVisualInfo(dpy, VisualDepthMask | VisualClassMask, &t, &n);
  if (list == nullptr || n == 0) {
    if (list) XFree(list);
    return nullptr;
  }
  return list;
}

// Answers 1 with the colormap and a visual record the caller must XFree, or 0 with both outputs
// untouched. On success the first 64 entries of colorscale hold the new map's writable cells,
// still without colours until a scale file is loaded.
int ZaCreatePrivateColormap(Colormap* cmap, XVisualInfo** vinfo, int depth) {
  Display* dpy = ZkDisplay();
  if (dpy == nullptr) return 0;
  int screen = DefaultScreen(dpy);
  if (depth < 8) {
    std::fprintf(stderr, "Available depth %d not suited for color \n", depth);
    std::fprintf(stderr, "No Zanto color support in this display\n");
    colorscalesupport = 0;
    return 0;
  }
  XVisualInfo templ{};
  templ.depth = depth;
  templ.c_class = PseudoColor;
  XVisualInfo* v = ZaGetVisual(&templ);
  // PseudoColor is preferred; GrayScale is the fallback at the same depth.
  if (v == nullptr) {
    templ.c_class = GrayScale;
    v = ZaGetVisual(&templ);
  }
  if (v == nullptr) {
    std::fprintf(stderr, "No read-write visual at depth of atleast %d \n", 8);
    std::fprintf(stderr, "Private colorscales not supported in this display\n");
    return 0;
  }
  Colormap defcmap = DefaultColormap(dpy, screen);
  Colormap made = XCreateColormap(dpy, RootWindow(dpy, screen), v->visual, AllocNone);
  if (made == defcmap) {
    std::fprintf(stderr, "Cannot create private color table; ID %d matches default \n", static_cast<int>(defcmap));
    std::fputs(closing_hint, stderr);
    XFree(v);
    return 0;
  }
  // The first 64 pixels look as in the default colormap, so that windows
  // outside the program keep their colours while this one is installed.
  for (int i = 0; i < kScaleSize; i++) {
    XColor c{};
    c.pixel = static_cast<unsigned long>(i);
    XQueryColor(dpy, defcmap, &c);
    if (!XAllocColor(dpy, made, &c)) {
      std::fprintf(stderr,
                   "Cannot allocate any more read only colors at i = %d in private colormap with ID = %d.\n", i,
                   static_cast<int>(made));
      std::fputs(closing_hint, stderr);
      XFree(v);
      return 0;
    }
  }
  // These writable cells come on top of the read-only copies made above, so the map may need room
  // for 128 entries.
  if (!XAllocColorCells(dpy, made, False, nullptr, 0, colorscale, kScaleSize)) {
    std::fprintf(stderr, "Cannot allocate %d R/W cells in private color table \n", kScaleSize);
    std::fputs(closing_hint, stderr);
    XFree(v);
    return 0;
  }
  *cmap = made;
  *vinfo = v;
  return 1;
}

void ZaInitColorscale() {
  Display* dpy = ZkDisplay();
  if (dpy == nullptr) return;
  int screen = DefaultScreen(dpy);
  Pixel black = BlackPixel(dpy, screen), white = WhitePixel(dpy, screen);
  colorscale_alloced = 1;
  // Filled before any of the early returns, so the scale holds valid pixels whichever way set-up
  // ends: 0-31 black, 32-63 white.
  for (int i = 0; i < kScaleSize; i++) colorscale[i] = i < kScaleSize / 2 ? black : white;

  // Offset 0 from the nearest windowed widget passes the address of its record. The first field of
  // that record is the widget's pointer to itself, which is what the converter reads through
  // args[0].
  static XtConvertArgRec widget_arg[] = {{XtWidgetBaseOffset, nullptr, sizeof(Widget)}};
  XtSetTypeConverter(XtRString, "ZaPixel", ZaCvtStringToPixel, widget_arg, 1, XtCacheNone, nullptr);

  if (queries->cells(dpy, screen) < 2) {
    std::fprintf(stderr, "This screen has a depth of %d\n", queries->default_depth(dpy, screen));
    std::fprintf(stderr, "No Zanto color support in this display\n");
    colorscalesupport = 0;
    readonlyvisual = 1;
    UseDefaults(dpy, screen);
    return;
  }
  int ndepths = 0;
  int* depths = queries->depths(dpy, screen, &ndepths);
  std::vector<int> depth_list(depths, depths + (depths ? ndepths : 0));
  if (depths) XFree(depths);
  bool any_deep = false;
  for (int d : depth_list) any_deep = any_deep || d >= 8;
  if (!any_deep) {
    // A screen listing no depth at all reports its default depth.
    int last = depth_list.empty() ? queries->default_depth(dpy, screen) : depth_list.back();
    std::fprintf(stderr, "The max available depth is (Monochrome) %d \n", last);
    std::fprintf(stderr, "No support for Zanto colorscales in this display \n");
    colorscalesupport = 0;
    readonlyvisual = 1;
    UseDefaults(dpy, screen);
    return;
  }
  // readonlyvisual stays 0 on this path; ZaReadOnlyVisual looks at the option too and so still
  // reports shared colours.
  if (KOROPT_UseDefaultColor) {
    UseDefaults(dpy, screen);
    return;
  }
  int chosen = -1;
  // Takes the first listed depth that qualifies, not the deepest one.
  for (int d : depth_list) {
    if (d >= 8 && HasReadWriteVisual(d)) {
      chosen = d;
      break;
    }
  }
  if (chosen < 0) {
    readonlyvisual = 1;
    UseDefaults(dpy, screen);
    return;
  }
  Visual* defvisual = DefaultVisual(dpy, screen);
  int defclass = defvisual->c_class;
  if (defclass == PseudoColor || defclass == GrayScale) {
    Colormap defcmap = DefaultColormap(dpy, screen);
    // When this succeeds the default visual and depth are used, even if the chosen depth is
    // another one.
    if (XAllocColorCells(dpy, defcmap, False, nullptr, 0, colorscale, kSetupCells)) {
      XFreeColors(dpy, defcmap, colorscale + kScaleSize, kSetupCells - kScaleSize, 0);
      UseDefaults(dpy, screen);
      return;
    }
  }
  Colormap cmap = 0;
  XVisualInfo* vinfo = nullptr;
  if (!ZaCreatePrivateColormap(&cmap, &vinfo, chosen)) {
    UseDefaults(dpy, screen);
    readonlyvisual = 1;
    // The failed attempt may have left some entries holding cells of the
    // refused colormap: the scale starts again from black and white.
    for (int i = 0; i < kScaleSize; i++) colorscale[i] = i < kScaleSize / 2 ? black : white;
    return;
  }
  usedcmap = cmap;
  useddepth = chosen;
  // The Visual belongs to the display connection, so the pointer stays valid after the XVisualInfo
  // that carried it is freed.
  usedvisual = vinfo->visual;
  XFree(vinfo);
}

int ZaColorSupported() { return colorscalesupport; }
int ZaHaveCreatedKorvaleCmap() { return have_korvale_colormap; }
Colormap ZaGetUsedColormap() { return usedcmap; }
Visual* ZaGetUsedVisual() { return usedvisual; }
int ZaGetUsedDepth() { return useddepth; }
// Hands out the live array, not a copy; entries 0 to 63 are the scale, and a shared-colour load
// changes them in place.
Pixel* ZaColorscale() { return colorscale; }
int ZaNcolors() { return kScaleSize; }
int ZaReadOnlyVisual() { return readonlyvisual || KOROPT_UseDefaultColor; }

// Storing into owned cells keeps the pixel values, so what is already drawn changes colour at
// once. Shared colours replace the pixel values, so pictures and pixels converted earlier keep the
// old ones until they are redone.
void ZaMakeCmap(const char* filename, int quiet) {
  Display* dpy = ZkDisplay();
  if (dpy == nullptr) return;
  int screen = DefaultScreen(dpy);
  if (queries->cells(dpy, screen) <= 1) return;
  FILE* f = SearchForShippedFile(filename, "r");
  if (f == nullptr) {
    if (!quiet) std::fprintf(stderr, "colormap file '%s' not found\n", filename ? filename : "(null)");
    return;
  }
  std::vector<XColor> colours = ReadScaleFile(f);
  std::fclose(f);
  int n = static_cast<int>(colours.size());
  if (n == 0) {
    // Nothing to resample from: the scale keeps its colours.
    std::fprintf(stderr, "colormap file '%s' holds no colors; the colorscale is unchanged\n", filename);
    return;
  }
  bool readonly = ZaReadOnlyVisual();
  for (int j = 0; j < kScaleSize; j++) {
    // Spreads n file colours over 64 entries by rounding the index down. With n = 128, entry 1
    // takes colour 2 and entry 63 takes 126; with n = 32, entries 0 and 1 both take colour 0.
    XColor c = colours[static_cast<size_t>(j * n / kScaleSize)];
    if (readonly) {
      if (!XAllocColor(dpy, usedcmap, &c)) {
        std::fprintf(stderr,
                     "Cannot allocate any more colors at i = %d.Try closing other applications for better color "
                     "handling \n",
                     j);
        // Entries before j already have their new pixels and the rest keep the old ones;
        // have_korvale_colormap is not set by this load.
        return;
      }
      colorscale[j] = c.pixel;
    } else {
      c.pixel = colorscale[j];
      XStoreColor(dpy, usedcmap, &c);
    }
  }
  colorscale_alloced = 1;
  have_korvale_colormap = 1;
}

// Follows the Xt converter protocol: with to->addr set the pixel goes into the caller's buffer,
// otherwise to->addr is pointed at a static that the next such call overwrites. An unknown colour
// name is no failure: it gives white and True.
Boolean ZaCvtStringToPixel(Display* dpy, XrmValue* args, Cardinal* num_args, XrmValue* from, XrmValue* to,
                           XtPointer* /*converter_data*/) {
  static Pixel result;
  if (from == nullptr || from->addr == nullptr) {
    if (to) {
      to->addr = nullptr;
      to->size = 0;
    }
    XtDisplayStringConversionWarning(dpy, "", "XtRZaPixel");
    return False;
  }
  // A buffer that is too small is answered with the needed size and False, so the caller can try
  // again.
  if (to->addr != nullptr && to->size < sizeof(Pixel)) {
    to->size = sizeof(Pixel);
    return False;
  }
  if (num_args == nullptr || *num_args != 1) {
    // Xt error handlers are not supposed to return, which is why args[0] is read below without
    // another check.
    XtAppErrorMsg(XtDisplayToApplicationContext(dpy), "ZaCvtStringToPixel", "wrongParameters", "ZaToolkitError",
                  "String to pixel conversion needs Widget as an argument", nullptr, nullptr);
  }
  const char* text = static_cast<const char*>(from->addr);
  Widget w = *reinterpret_cast<Widget*>(args[0].addr);
  Pixel pixel = 0;
  bool done = false;
  if (colorscale_alloced) {
    // A leading decimal integer 0-63 (blanks before it, anything after it).
    char* end = nullptr;
    errno = 0;
    long n = std::strtol(text, &end, 10);
    bool is_number = end != text && errno == 0;
    const char* p = text;
    while (std::isspace(static_cast<unsigned char>(*p))) p++;
    if (*p == '+' || *p == '-') p++;
    is_number = is_number && std::isdigit(static_cast<unsigned char>(*p));
    // "12abc" gives entry 12, while "64" is out of range and goes on to be tried as a colour name.
    if (is_number && n >= 0 && n < kScaleSize) {
      pixel = colorscale[n];
      done = true;
    }
  }
  if (!done) {
    XrmValue src, dst;
    src.addr = const_cast<XPointer>(text);
    src.size = static_cast<unsigned int>(std::strlen(text) + 1);
    Pixel converted = 0;
    dst.addr = reinterpret_cast<XPointer>(&converted);
    dst.size = sizeof converted;
    if (w != nullptr && XtConvertAndStore(w, XtRString, &src, XtRPixel, &dst)) {
      pixel = converted;
    } else {
      if (std::strcmp(text, "LightSteelBlue") == 0)
        std::printf("Warning:Cannot allocate default color %s.  Using white default\n", text);
      else
        std::printf("Warning: Cannot allocate color %s. Using white default\n", text);
      std::fflush(stdout);
      pixel = WhitePixel(dpy, DefaultScreen(dpy));
    }
  }
  if (to->addr != nullptr)
    *reinterpret_cast<Pixel*>(to->addr) = pixel;
  else {
    result = pixel;
    to->addr = reinterpret_cast<XPointer>(&result);
  }
  to->size = sizeof(Pixel);
  return True;
}

// Calls the converter directly, so it does not depend on the type being registered. The answer 0
// can also be a real pixel, so a failure cannot be told from it.
Pixel ZaGetPixelFromString(Widget w, const char* text) {
  if (w == nullptr) return 0;
  // A windowless gadget converts on behalf of the widget that draws it.
  while (w != nullptr && !XtIsWidget(w)) w = XtParent(w);
  if (w == nullptr) return 0;
  XrmValue arg, from, to;
  // The converter expects the address of a Widget variable, so the argument points at the local w
  // after the climb to a windowed ancestor.
  arg.addr = reinterpret_cast<XPointer>(&w);
  arg.size = sizeof(Widget);
  from.addr = const_cast<XPointer>(text);
  from.size = text ? static_cast<unsigned int>(std::strlen(text) + 1) : sizeof(char*);
  Pixel pixel = 0;
  to.addr = reinterpret_cast<XPointer>(&pixel);
  to.size = sizeof pixel;
  Cardinal one = 1;
  if (!ZaCvtStringToPixel(XtDisplay(w), &arg, &one, &from, &to, nullptr)) return 0;
  return pixel;
}
