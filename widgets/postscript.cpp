// PostScript pages of one window: set-up, gray levels, line widths, the
// figure operators, and the file or spooler the page goes to.
#include "widgets/postscript.h"

#include <X11/IntrinsicP.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

#include "widgets/zanto.h"

namespace {

int max_gray = 256;
int min_gray = 0;
int inverse = 1;
int SCREEN_DPI = 100;
int fileout = 0;
std::string PSfilename;
bool have_filename = false;

FILE* PSfp = nullptr;
pid_t spooler = -1;
std::string printer_name;
int global_window_width = 0;
int global_window_height = 0;
float page_scale = 1.0f;
float pix_scale = 1.0f;
long current_gray = -1;
int current_line = -1;

// The page's colours: the display and colormap its pixels are read in,
// whether the window's background is dark, and the grays found so far.
Display* page_display = nullptr;
Colormap page_colormap = 0;
unsigned long page_background = 0;
bool have_background = false;
bool dark_background = false;
std::unordered_map<unsigned long, float> page_grays;

// A pixel's luminance, 0 black to 1 white, from the colour the colormap
// holds for it: the same on TrueColor and on colour-index visuals.
float Luminance(unsigned long pixel) {
  XColor c{};
  c.pixel = pixel;
  XQueryColor(page_display, page_colormap, &c);
  return static_cast<float>((0.299 * c.red + 0.587 * c.green + 0.114 * c.blue) / 65535.0);
}

// The page's y axis points up; the window's points down.
int Y(int y) { return global_window_height - y; }

void Line(const char* text) {
  if (PSfp) std::fputs(text, PSfp);
}
void Moveto(int x, int y) {
  if (PSfp) std::fprintf(PSfp, "%d %d moveto\n", x, Y(y));
}
void Lineto(int x, int y) {
  if (PSfp) std::fprintf(PSfp, "%d %d lineto\n", x, Y(y));
}

// The GC's foreground and line width, from the client's copy of its values.
void GCLook(Display* dpy, GC gc, unsigned long* foreground, int* width) {
  XGCValues v{};
  if (gc && XGetGCValues(dpy, gc, GCForeground | GCLineWidth, &v)) {
    *foreground = v.foreground;
    *width = v.line_width;
  } else {
    *foreground = 0;
    *width = 0;
  }
}

void Gray(Display* dpy, GC gc) {
  unsigned long fg;
  int w;
  GCLook(dpy, gc, &fg, &w);
  PSSetPixel(dpy, fg);
}

void GrayAndWidth(Display* dpy, GC gc) {
  unsigned long fg;
  int w;
  GCLook(dpy, gc, &fg, &w);
  PSSetPixel(dpy, fg);
  PSSetLineWidth(w);
}

int ReadInt(const char* word) { return static_cast<int>(std::strtol(word, nullptr, 10)); }

void Usage(const char* command) {
  std::printf("usage: %s [-maxgray maxgray(0-256)][-mingray mingray][-inverse 0/1]\n", command);
  std::printf("[-dpi screendpi][-filename name][-printer][-help][-usage]\n");
  std::printf("status : maxgray = %d, mingray = %d, inverse = %d, dpi = %d\n", max_gray, min_gray, inverse,
              SCREEN_DPI);
  if (fileout)
    std::printf("output to file '%s'\n", PSfilename.c_str());
  else
    std::printf("output to printer\n");
}

// Starts lpr -h -P<printer> reading the page on its standard input, with no
// shell in between. nullptr when the program cannot be started.
FILE* StartSpooler(const std::string& printer) {
  int page[2], status[2];
  if (pipe(page) != 0) return nullptr;
  if (pipe2(status, O_CLOEXEC) != 0) {
    close(page[0]);
    close(page[1]);
    return nullptr;
  }
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) {
    close(page[0]);
    close(page[1]);
    close(status[0]);
    close(status[1]);
    return nullptr;
  }
  if (pid == 0) {
    close(status[0]);
    close(page[1]);
    dup2(page[0], 0);
    close(page[0]);
    std::string p = "-P" + printer;
    char* argv[] = {const_cast<char*>("lpr"), const_cast<char*>("-h"), p.data(), nullptr};
    execvp("lpr", argv);
    int e = errno;
    ssize_t ignored = write(status[1], &e, sizeof e);
    (void)ignored;
    _exit(127);
  }
  close(page[0]);
  close(status[1]);
  // The status pipe closes unread on a successful exec.
  int e = 0;
  ssize_t got = read(status[0], &e, sizeof e);
  close(status[0]);
  if (got > 0) {
    close(page[1]);
    waitpid(pid, nullptr, 0);
    return nullptr;
  }
  spooler = pid;
  return fdopen(page[1], "w");
}

}  // namespace

int ZaSetPSparms(int argc, char** argv) {
  const char* command = argc > 0 && argv[0] ? argv[0] : "xps";
  if (argc <= 1) {
    Usage(command);
    return 0;
  }
  for (int i = 1; i < argc; i++) {
    const char* w = argv[i];
    bool has_value = i + 1 < argc;
    if (!std::strcmp(w, "-maxgray") || !std::strcmp(w, "-mingray")) {
      if (!has_value) break;
      int v = ReadInt(argv[++i]);
      bool is_max = w[2] == 'a';
      // Equal bounds leave no gray range to divide by.
      if ((is_max ? v : max_gray) == (is_max ? min_gray : v)) {
        std::fprintf(stderr, "%s: maxgray and mingray must differ; %s stays %d\n", command, w + 1,
                     is_max ? max_gray : min_gray);
        continue;
      }
      (is_max ? max_gray : min_gray) = v;
    } else if (!std::strcmp(w, "-inverse")) {
      if (!has_value) break;
      inverse = ReadInt(argv[++i]);
    } else if (!std::strcmp(w, "-dpi")) {
      if (!has_value) break;
      SCREEN_DPI = ReadInt(argv[++i]);
    } else if (!std::strcmp(w, "-filename")) {
      if (!has_value) break;
      PSfilename = argv[++i];
      have_filename = true;
      fileout = 1;
    } else if (!std::strcmp(w, "-printer")) {
      fileout = 0;
    } else if (!std::strcmp(w, "-usage") || !std::strcmp(w, "-help")) {
      Usage(command);
    }
  }
  return 0;
}

ZaPSSettings ZaGetPSparms() {
  return {max_gray, min_gray, inverse, SCREEN_DPI, fileout, have_filename ? PSfilename.c_str() : nullptr};
}

bool PSPageOpen() { return PSfp != nullptr; }

int PreparePS(Display* dpy, Window win, float scale) {
  if (PSfp) FinishPS();  // a page left open by an interrupted print
  XWindowAttributes a{};
  if (dpy == nullptr || !XGetWindowAttributes(dpy, win, &a)) return 0;
  if (fileout) {
    PSfp = std::fopen(PSfilename.c_str(), "w");
    if (PSfp == nullptr) {
      std::fprintf(stderr, "could not create PostScript file '%s': %s\n", PSfilename.c_str(),
                   std::strerror(errno));
      return 0;
    }
  } else {
    const char* env = std::getenv("PRINTER");
    printer_name = env ? env : "lw";
    PSfp = StartSpooler(printer_name);
    if (PSfp == nullptr) {
      std::fprintf(stderr, "could not open pipe to printer '%s'\n", printer_name.c_str());
      return 0;
    }
  }
  page_display = dpy;
  page_colormap = a.colormap ? a.colormap : DefaultColormap(dpy, DefaultScreen(dpy));
  page_grays.clear();
  // A widget's window has the widget's background; a bare window is taken
  // to have the black one XCreateSimpleWindow gives by default.
  Widget w = dpy == ZkDisplay() ? XtWindowToWidget(dpy, win) : nullptr;
  page_background = w ? w->core.background_pixel : BlackPixel(dpy, DefaultScreen(dpy));
  have_background = true;
  dark_background = Luminance(page_background) < 0.5f;
  PSHeader(&a, scale);
  return 1;
}

void PSHeader(XWindowAttributes* attributes, float scale) {
  global_window_width = attributes->width;
  global_window_height = attributes->height;
  float W = static_cast<float>(global_window_width), H = static_cast<float>(global_window_height);
  float a = 8.5f / W, b = 11.0f / H;
  float c = std::min(a, b) * scale;
  pix_scale = static_cast<float>(SCREEN_DPI) * c;
  page_scale = 72.0f * c;
  float tx = (a - c) * 72.0f * W * 0.5f;
  float ty = (b - c) * 72.0f * H * 0.5f;
  if (!PSfp) return;
  std::fprintf(PSfp, "%%!\n");
  std::fprintf(PSfp, "initgraphics\n");
  std::fprintf(PSfp, "%f %f scale\n", page_scale, page_scale);
  std::fprintf(PSfp, "%f %f translate\n", tx, ty);
}

void FinishPS() {
  current_line = -1;
  current_gray = -1;
  page_display = nullptr;
  have_background = false;
  page_grays.clear();
  if (PSfp == nullptr) return;
  std::fputs("showpage ", PSfp);
  bool write_failed = std::ferror(PSfp) != 0;
  bool close_failed = std::fclose(PSfp) != 0;
  PSfp = nullptr;
  if (fileout == 1 && spooler < 0) {
    if (write_failed || close_failed)
      std::fprintf(stderr, "could not write PostScript file '%s'\n", PSfilename.c_str());
    return;
  }
  int status = 0;
  if (spooler > 0) {
    waitpid(spooler, &status, 0);
    spooler = -1;
  }
  if (write_failed || close_failed || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    std::fprintf(stderr, "printing to printer '%s' failed\n", printer_name.c_str());
}

// The gray of a pixel as the screen shows it: its luminance on the scale
// 0..256, mapped so that min_gray prints black and max_gray white. In
// inverse mode the page is the window on white paper: the background
// prints white, and on a dark background every gray turns round so that
// light ink prints dark. Outside a page the pixel value itself is the gray.
float ComputeGray(unsigned long pixel) {
  float level = page_display ? 256.0f * Luminance(pixel) : static_cast<float>(static_cast<long>(pixel));
  float g = (level - static_cast<float>(min_gray)) / static_cast<float>(max_gray - min_gray);
  if (!inverse) return g;
  if (have_background && pixel == page_background) return 1.0f;
  return dark_background ? 1.0f - g : g;
}

void PSSetPixel(Display*, unsigned long pixel) {
  if (static_cast<long>(pixel) == current_gray) return;
  current_gray = static_cast<long>(pixel);
  if (!PSfp) return;
  auto found = page_grays.find(pixel);
  float g = found != page_grays.end() ? found->second : (page_grays[pixel] = ComputeGray(pixel));
  if (g == 0.0f || g == 1.0f)
    std::fprintf(PSfp, "%d setgray\n", static_cast<int>(g));
  else
    std::fprintf(PSfp, "%f setgray\n", g);
}

void PSSetLineWidth(int width) {
  if (width == 0) width = 1;
  if (width == current_line) return;
  current_line = width;
  if (PSfp) std::fprintf(PSfp, "%f setlinewidth\n", static_cast<float>(width) / pix_scale);
}

void XPSDrawLine(Display* dpy, Drawable, GC gc, int x1, int y1, int x2, int y2) {
  if (!PSfp) return;
  GrayAndWidth(dpy, gc);
  Line("newpath\n");
  Moveto(x1, y1);
  Lineto(x2, y2);
  Line("stroke\n");
}

void XPSDrawLines(Display* dpy, Drawable, GC gc, XPoint* points, int count) {
  if (!PSfp || count <= 0) return;
  Line("newpath\n");
  GrayAndWidth(dpy, gc);
  Moveto(points[0].x, points[0].y);
  if (count == 1) {
    Lineto(points[0].x, points[0].y);
    Line("stroke\n");
    return;
  }
  XPoint a = points[0], p = points[0];
  int c = 0;
  // Steps of opposite signs along the run's axis turn it back on itself.
  auto agrees = [](int s1, int s2) { return !((s1 > 0 && s2 < 0) || (s1 < 0 && s2 > 0)); };
  for (int i = 1; i < count; i++) {
    XPoint q = points[i];
    bool same_x = a.x == p.x && p.x == q.x;
    bool same_y = a.y == p.y && p.y == q.y;
    bool straight = (same_x && agrees(p.y - a.y, q.y - p.y)) || (!same_x && same_y && agrees(p.x - a.x, q.x - p.x));
    if (straight) {
      p = q;
      continue;
    }
    Lineto(p.x, p.y);
    Lineto(q.x, q.y);
    a = p = q;
    if (c > 200) {
      Line("stroke\n");
      Line("newpath\n");
      Moveto(q.x, q.y);
      c = 1;
    } else {
      c++;
    }
  }
  Lineto(p.x, p.y);
  Line("stroke\n");
}

void XPSDrawPoints(Display* dpy, Drawable d, GC gc, XPoint* points, int count, int) {
  for (int i = 0; i < count; i++) XPSDrawLine(dpy, d, gc, points[i].x, points[i].y, points[i].x, points[i].y);
}

void XPSDrawSegments(Display* dpy, Drawable d, GC gc, XSegment* segments, int count) {
  for (int i = 0; i < count; i++)
    XPSDrawLine(dpy, d, gc, segments[i].x1, segments[i].y1, segments[i].x2, segments[i].y2);
}

void XPSFillPolygon(Display* dpy, Drawable, GC gc, XPoint* points, int count) {
  if (!PSfp || count < 1) return;
  Line("newpath\n");
  Gray(dpy, gc);
  Moveto(points[0].x, points[0].y);
  if (count >= 2) {
    Lineto(points[1].x, points[1].y);
    int c = 0;
    for (int k = 2; k < count; k++) {
      c++;
      Lineto(points[k].x, points[k].y);
      if (c > 200) {
        Line("closepath fill\n");
        Moveto(points[k].x, points[k].y);
        c = 0;
      }
    }
  }
  Line("closepath fill\n");
}

void XPSFillRectangles(Display* dpy, Drawable, GC gc, XRectangle* rects, int count) {
  if (!PSfp) return;
  for (int i = 0; i < count; i++) {
    const XRectangle& r = rects[i];
    Gray(dpy, gc);
    Line("newpath\n");
    Moveto(r.x, r.y);
    Lineto(r.x + r.width, r.y);
    Lineto(r.x + r.width, r.y + r.height);
    Lineto(r.x, r.y + r.height);
    Line("closepath fill\n");
  }
}

void XPSFillArc(Display* dpy, Drawable, GC gc, int x, int y, unsigned int w, unsigned int h, int angle1,
                int angle2) {
  // A flat ellipse covers nothing (and would make the scale singular).
  if (!PSfp || w == 0 || h == 0 || angle2 == 0) return;
  Gray(dpy, gc);
  // X measures angles counter-clockwise from three o'clock with y down; on
  // the page y points up, so the same angles go the same way round.
  double a1 = angle1 / 64.0, a2 = (angle1 + angle2) / 64.0;
  std::fprintf(PSfp, "gsave\n%f %f translate\n%f %f scale\nnewpath\n0 0 moveto\n0 0 1 %f %f %s\nclosepath fill\ngrestore\n",
               x + w / 2.0, global_window_height - (y + h / 2.0), w / 2.0, h / 2.0, a1, a2,
               angle2 > 0 ? "arc" : "arcn");
}

void XPSDrawString(Display* dpy, Drawable, GC gc, XFontStruct* font, int x, int y, const char* text) {
  if (!PSfp || text == nullptr) return;
  Gray(dpy, gc);
  // Without a font the text is set at the size of the widget set's "fixed".
  int size = font ? font->max_bounds.ascent + font->max_bounds.descent : 13;
  int shift = font ? font->max_bounds.rbearing - font->min_bounds.lbearing : 0;
  std::fprintf(PSfp, "/Helvetica findfont %d scalefont setfont\n", size);
  Moveto(x + shift, y);
  std::string quoted;
  for (const char* p = text; *p; p++) {
    if (*p == '\\' || *p == '(' || *p == ')') quoted += '\\';
    quoted += *p;
  }
  std::fprintf(PSfp, "(%s) show\n", quoted.c_str());
}

void XPSDrawImageString(Display* dpy, Drawable d, GC gc, XFontStruct* font, int x, int y, const char* text) {
  XPSDrawString(dpy, d, gc, font, x, y, text);
}
