// The fast plot element on a virtual X server, fed by a test source whose
// record holds arrays of doubles and shorts. Expected pixels come from the
// plot's definition written out independently here: point i of n at column
// trunc(i * L / n + lborder), L = wid - lborder - rborder; a sample v on row
// trunc(tborder + (ymax - v) * H / (ymax - ymin)), H = ht - tborder -
// bborder, held to [tborder, ht - bborder]; the flat trace of a RESET on row
// ht - bborder; the x axis one row below it.
#include "tests/unit/gui/za_fixture.h"

#include <X11/IntrinsicP.h>
#include <X11/StringDefs.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "gui/widg/widg_struct.h"
#include "widgets/fastplotP.h"
#include "widgets/zanto.h"

namespace {

using xtest::InChild;
using zatest::Capture;

using zatest::Do;

int SourceHandler(Element*, Action* action) { return action->type == CREATE ? 1 : 0; }

void Start() {
  zatest::EnsureStarted();
  const ObjectRow rows[] = {
      {OBJECT_ROW("fpsource", fpsource_type, SourceHandler), {"segment"}, {{"CREATE"}}, {}},
  };
  RegisterObjectTable(rows);
}

xfastplot_type* Plot(const char* path) { return static_cast<xfastplot_type*>(GetElement(path)); }
fpsource_type* Source(const char* path) { return static_cast<fpsource_type*>(GetElement(path)); }
Widget WidgetOf(xfastplot_type* fp) { return reinterpret_cast<Widget>(fp->widget); }

// Lets the widget handle its exposures.
void Pump(Widget w) {
  for (int i = 0; i < 5; i++) {
    XSync(XtDisplay(w), False);
    ZkEventLoop();
  }
}

// A fast plot /f/fp made with the given options on a form that is shown,
// its first exposures handled; null, and a failed check, without a widget.
xfastplot_type* ShowPlot(const std::vector<std::string>& options = {}) {
  Do({"create", "xform", "/f"});
  std::vector<std::string> words{"create", "xfastplot", "/f/fp"};
  words.insert(words.end(), options.begin(), options.end());
  Do(words);
  Do({"xshow", "/f"});
  xfastplot_type* fp = Plot("/f/fp");
  Widget w = WidgetOf(fp);
  XCHECK(w != nullptr);
  if (!w) return nullptr;
  Pump(w);
  return fp;
}

struct Image {
  XImage* image;
  explicit Image(Widget w)
      : image(XGetImage(XtDisplay(w), XtWindow(w), 0, 0, w->core.width, w->core.height, AllPlanes, ZPixmap)) {}
  ~Image() {
    if (image) XDestroyImage(image);
  }
  unsigned long at(int x, int y) const { return XGetPixel(image, x, y); }
};

int Column(int i, int n, int wid, int lborder, int rborder) {
  double L = wid - lborder - rborder;
  return static_cast<int>(i * L / n + lborder);
}

int Row(double v, double ymin, double ymax, int ht, int tborder, int bborder) {
  double H = ht - tborder - bborder;
  double r = tborder + (ymax - v) * H / (ymax - ymin);
  if (r > ht - bborder) return ht - bborder;
  if (r < tborder) return tborder;
  return static_cast<int>(r);
}

int Row(xfastplot_type* fp, double v) { return Row(v, fp->ymin, fp->ymax, fp->ht, fp->tborder, fp->bborder); }

struct FastPlot : xtest::OnXvfb {};

TEST_F(FastPlot, ResetDrawsAFlatTraceAndAWaveReplacesIt) {
  InChild(server.display(), [] {
    xtest::CaptureOutput("wave");
    Start();
    xfastplot_type* fp = ShowPlot();
    if (!fp) return;
    Widget w = WidgetOf(fp);
    unsigned long black = BlackPixelOfScreen(XtScreen(w));
    unsigned long background = w->core.background_pixel;
    // Nothing is drawn before the first RESET.
    {
      Image before(w);
      int inked = 0;
      for (int y = 0; y < static_cast<int>(w->core.height); y++)
        for (int x = 0; x < static_cast<int>(w->core.width); x++) inked += before.at(x, y) == black;
      XCHECK_EQ(inked, 0);
    }
    Do({"create", "fpsource", "/src"});
    Do({"addmsg", "/src", "/f/fp", "WAVEPLOT", "y", "*50"});
    Do({"call", "/f/fp", "RESET"});
    XCHECK_EQ(fp->npts, 50);
    XCHECK_EQ(fp->reset_flag, 1);
    int wid = static_cast<int>(w->core.width), ht = static_cast<int>(w->core.height);
    XCHECK_EQ(fp->wid, wid);
    XCHECK_EQ(fp->ht, ht);
    Pump(w);
    {
      Image after(w);
      int row = ht - 20;
      std::set<int> columns;
      for (int i = 0; i < 50; i++) columns.insert(Column(i, 50, wid, 20, 0));
      int wrong = 0;
      for (int x = 20; x < wid; x++) wrong += (after.at(x, row) == black) != (columns.count(x) == 1);
      XCHECK_EQ(wrong, 0);
      // the x axis below it, the y axis left of the plotting area
      XCHECK(after.at(60, row + 1) == black);
      XCHECK(after.at(19, 10) == black);
    }
    // A waveform of 8 values read from its start: npts follows the count
    // only at RESET, and the source has no more than 8.
    Do({"deletemsg", "/f/fp", "0", "-in"});
    Do({"addmsg", "/src", "/f/fp", "WAVEPLOT", "y", "*8"});
    Do({"call", "/f/fp", "RESET"});
    XCHECK_EQ(fp->npts, 8);
    const double v[8] = {0.05, 0.3, 0.55, 0.8, 1.5, -0.5, 0.45, 0.95};
    for (int i = 0; i < 8; i++) Source("/src")->y[i] = v[i];
    Pump(w);
    Do({"call", "/f/fp", "PROCESS"});
    Pump(w);
    Image wave(w);
    for (int i = 0; i < 8; i++) {
      int x = Column(i, 8, wid, 20, 0);
      int r = Row(v[i], 0, 1, ht, 0, 20);
      XCHECK_EQ(fp->pts[i].x, x);
      XCHECK_EQ(fp->pts[i].y, r);
      XCHECK(wave.at(x, r) == black);
      if (r != ht - 20) XCHECK(wave.at(x, ht - 20) == background);
    }
    XCHECK_EQ(Row(1.5, 0, 1, ht, 0, 20), 0);          // above ymax: the top border
    XCHECK_EQ(Row(-0.5, 0, 1, ht, 0, 20), ht - 20);  // below ymin: the bottom edge
  });
}

TEST_F(FastPlot, RingRollAndBounds) {
  InChild(server.display(), [] {
    xtest::CaptureOutput("ring");
    Start();
    xfastplot_type* fp = ShowPlot({"-npts", "4"});
    if (!fp) return;
    Widget w = WidgetOf(fp);
    Do({"create", "fpsource", "/src"});
    fpsource_type* s = Source("/src");
    Do({"addmsg", "/src", "/f/fp", "NPLOT", "y", "count", "index"});
    Do({"call", "/f/fp", "RESET"});
    XCHECK_EQ(fp->plotmode, 3);
    auto step = [&](std::vector<double> values, int count, int index) {
      for (size_t i = 0; i < values.size(); i++) s->y[i] = values[i];
      s->count = count;
      s->index = index;
      Do({"call", "/f/fp", "PROCESS"});
    };
    step({0.1, 0.2, 0.3}, 3, 0);
    XCHECK_EQ(fp->ringpts, 3);
    // three more wrap round: points 3, 0 and 1
    step({0.6, 0.7, 0.8}, 3, 0);
    XCHECK_EQ(fp->ringpts, 2);
    const double want[4] = {0.7, 0.8, 0.3, 0.6};
    for (int i = 0; i < 4; i++) XCHECK_EQ(fp->pts[i].y, Row(fp, want[i]));
    Pump(w);
    {
      Image ring(w);
      unsigned long black = BlackPixelOfScreen(XtScreen(w));
      int x0 = fp->pts[0].x;
      XCHECK(ring.at(x0, Row(fp, 0.7)) == black);
      XCHECK(ring.at(x0, Row(fp, 0.1)) == w->core.background_pixel);
    }
    // more samples than points: the last four, at the places they reach
    step({0.0, 0.1, 0.2, 0.3, 0.41, 0.52, 0.63, 0.74}, 20, 0);
    XCHECK_EQ(fp->ringpts, 2);
    const double last[4] = {0.63, 0.74, 0.41, 0.52};
    for (int i = 0; i < 4; i++) XCHECK_EQ(fp->pts[i].y, Row(fp, last[i]));
    // a run that would read past the source's 8 values is cut there
    step({0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.15, 0.25}, 5, 6);
    XCHECK_EQ(fp->ringpts, 0);
    XCHECK_EQ(fp->pts[2].y, Row(fp, 0.15));
    XCHECK_EQ(fp->pts[3].y, Row(fp, 0.25));
    step({0.9}, 1, 8);  // an index past the end draws nothing
    XCHECK_EQ(fp->ringpts, 0);
    step({0.9}, 1, -1);
    XCHECK_EQ(fp->ringpts, 0);

    // roll mode: six new samples on four points leave the last four
    Do({"setfield", "/f/fp", "roll_flag", "1"});
    Do({"call", "/f/fp", "RESET"});
    XCHECK_EQ(fp->plotmode, 1);
    step({0.1, 0.2, 0.3, 0.4, 0.5, 0.6}, 6, 0);
    for (int i = 0; i < 4; i++) XCHECK_EQ(fp->pts[i].y, Row(fp, 0.3 + 0.1 * i));
    step({0.95}, 1, 0);  // one new sample scrolls the rest left
    XCHECK_EQ(fp->pts[0].y, Row(fp, 0.4));
    XCHECK_EQ(fp->pts[3].y, Row(fp, 0.95));

    // a scalar source gives one sample, whatever the count says
    Do({"setfield", "/f/fp", "roll_flag", "0"});
    Do({"deletemsg", "/f/fp", "0", "-in"});
    Do({"addmsg", "/src", "/f/fp", "NPLOT", "index", "*5", "*0"});
    Do({"call", "/f/fp", "RESET"});
    s->index = 0.35;
    Do({"call", "/f/fp", "PROCESS"});
    XCHECK_EQ(fp->ringpts, 1);
    XCHECK_EQ(fp->pts[0].y, Row(fp, 0.35));

    // x-y ring from the x array
    Do({"deletemsg", "/f/fp", "0", "-in"});
    Do({"addmsg", "/src", "/f/fp", "NPLOT", "y", "*2", "*0"});
    Do({"addmsg", "/src", "/f/fp", "XPLOT", "x"});
    Do({"call", "/f/fp", "RESET"});
    XCHECK_EQ(fp->plotmode, 4);
    s->x[0] = 8;
    s->x[1] = 40;  // past xmax 32: the right border
    s->y[0] = 0.5;
    s->y[1] = 0.5;
    Do({"call", "/f/fp", "PROCESS"});
    double L = fp->wid - 20;
    XCHECK_EQ(fp->pts[0].x, static_cast<int>(20 + 8 * L / 32));
    XCHECK_EQ(fp->pts[1].x, fp->wid);
  });
}

// Oscilloscope sweeps: a rising trigger at 0.5 starts at the first sample
// above it; samples that no longer fit end the sweep and are dropped.
TEST_F(FastPlot, OscilloscopeSweeps) {
  InChild(server.display(), [] {
    xtest::CaptureOutput("oscope");
    Start();
    Do({"create", "xform", "/f"});
    Do({"create", "xfastplot", "/f/fp", "-npts", "4", "-oscope_flag", "1", "-trig_sign", "1", "-trig_thresh",
        "0.5"});
    xfastplot_type* fp = Plot("/f/fp");
    XCHECK(fp != nullptr);
    if (!fp) return;
    Do({"create", "fpsource", "/src"});
    fpsource_type* s = Source("/src");
    Do({"addmsg", "/src", "/f/fp", "NPLOT", "y", "count", "index"});
    Do({"call", "/f/fp", "RESET"});
    XCHECK_EQ(fp->plotmode, 2);
    auto step = [&](std::vector<double> values) {
      for (size_t i = 0; i < values.size(); i++) s->y[i] = values[i];
      s->count = static_cast<double>(values.size());
      s->index = 0;
      Do({"call", "/f/fp", "PROCESS"});
    };
    int flat = fp->ht - 20;
    step({0.1, 0.6, 0.7, 0.2});
    XCHECK_EQ(fp->trig_flag, 1);
    XCHECK_EQ(fp->ringpts, 3);
    XCHECK_EQ(fp->pts[0].y, Row(fp, 0.6));
    XCHECK_EQ(fp->pts[2].y, Row(fp, 0.2));
    XCHECK_EQ(fp->pts[3].y, flat);
    step({0.3, 0.9});
    XCHECK_EQ(fp->pts[3].y, Row(fp, 0.3));
    XCHECK_EQ(fp->trig_flag, 0);
    XCHECK_EQ(fp->ringpts, 4);
    step({0.4, 0.45});  // armed, nothing above the threshold
    XCHECK_EQ(fp->trig_flag, 0);
    XCHECK_EQ(fp->ringpts, 4);
    step({0.8});
    XCHECK_EQ(fp->ringpts, 1);
    XCHECK_EQ(fp->pts[0].y, Row(fp, 0.8));
    // free running: a new sweep right after one ends
    Do({"setfield", "/f/fp", "trig_sign", "0"});
    step({0.11, 0.22, 0.33, 0.44});
    XCHECK_EQ(fp->trig_flag, 0);
    XCHECK_EQ(fp->pts[3].y, Row(fp, 0.33));
    step({0.55});
    XCHECK_EQ(fp->trig_flag, 1);
    XCHECK_EQ(fp->ringpts, 1);
    XCHECK_EQ(fp->pts[0].y, Row(fp, 0.55));
    step({0.1, 0.1, 0.1});
    XCHECK_EQ(fp->trig_flag, 0);
    // the search and the sweep read no further than the source's 8 values
    Do({"setfield", "/f/fp", "trig_sign", "1"});
    s->y[6] = 0.1;
    s->y[7] = 0.9;
    s->count = 5;
    s->index = 6;
    Do({"call", "/f/fp", "PROCESS"});
    XCHECK_EQ(fp->trig_flag, 1);
    XCHECK_EQ(fp->ringpts, 1);
    XCHECK_EQ(fp->pts[0].y, Row(fp, 0.9));
  });
}

// Joined points in a ring: each step erases the lines it replaces, so a
// second pass at another level leaves nothing of the first on the screen.
TEST_F(FastPlot, RingOfLinesLeavesNoTrace) {
  InChild(server.display(), [] {
    xtest::CaptureOutput("lines");
    Start();
    xfastplot_type* fp = ShowPlot({"-npts", "8", "-line_flag", "1"});
    if (!fp) return;
    Widget w = WidgetOf(fp);
    Do({"create", "fpsource", "/src"});
    Do({"addmsg", "/src", "/f/fp", "NPLOT", "y", "*1", "*0"});
    Do({"call", "/f/fp", "RESET"});
    Pump(w);  // the window redrawn with the flat trace
    for (double level : {0.2, 0.7})
      for (int i = 0; i < 8; i++) {
        Source("/src")->y[0] = level;
        Do({"call", "/f/fp", "PROCESS"});
        if (i == 2) Pump(w);
      }
    Pump(w);
    Image image(w);
    unsigned long black = BlackPixelOfScreen(XtScreen(w));
    int old_row = Row(fp, 0.2), new_row = Row(fp, 0.7), flat = fp->ht - 20;
    int left = 0, drawn = 0, bottom = 0;
    for (int x = 20; x < fp->wid; x++) {
      left += image.at(x, old_row) == black;
      bottom += image.at(x, flat) == black;
      drawn += image.at(x, new_row) == black;
    }
    XCHECK_EQ(left, 0);
    XCHECK_EQ(bottom, 0);
    // from the first point to the last
    XCHECK_EQ(drawn, fp->pts[7].x - fp->pts[0].x + 1);
  });
}

TEST_F(FastPlot, MessagesFlagsAndGuards) {
  InChild(server.display(), [] {
    xtest::CaptureOutput("guards");
    Start();
    Do({"create", "xform", "/f"});
    Do({"create", "xfastplot", "/f/fp"});
    xfastplot_type* fp = Plot("/f/fp");
    Widget w = WidgetOf(fp);
    XCHECK(w != nullptr);
    if (!w) return;
    FastPlotWidget fw = reinterpret_cast<FastPlotWidget>(w);
    XCHECK_EQ(fp->npts, 32);
    XCHECK_EQ(fp->xmax, 32.0);
    XCHECK_EQ(fp->syval, -1);
    XCHECK(fp->colorptr == &fp->color);
    Do({"create", "fpsource", "/src"});
    // no messages
    std::string out = Capture([] { Do({"call", "/f/fp", "RESET"}); });
    XCHECK(out.find("Illegal combination of messages to /f/fp") != std::string::npos);
    XCHECK(out.find("Use NPLOT or WAVEPLOT alone or with XPLOT") != std::string::npos);
    XCHECK_EQ(fp->reset_flag, 0);
    // a float source
    Do({"addmsg", "/src", "/f/fp", "NPLOT", "f", "*1", "*0"});
    out = Capture([] { Do({"call", "/f/fp", "RESET"}); });
    XCHECK(out.find("Mixed types of messages to /f/fp not allowed") != std::string::npos);
    XCHECK_EQ(fp->reset_flag, 0);
    XCHECK_EQ(fw->fastplot.reset_flag, 0);
    // shorts draw as well
    Do({"deletemsg", "/f/fp", "0", "-in"});
    Do({"addmsg", "/src", "/f/fp", "NPLOT", "s", "*1", "*0"});
    Do({"setfield", "/f/fp", "ymax", "100"});
    Do({"call", "/f/fp", "RESET"});
    XCHECK_EQ(fp->double_flag, 0);
    XCHECK_EQ(fp->reset_flag, 1);
    Source("/src")->s[0] = 25;
    Do({"call", "/f/fp", "PROCESS"});
    XCHECK_EQ(fp->pts[0].y, Row(25, 0, 100, fp->ht, 0, 20));
    // the messages go: the next RESET is refused and leaves nothing bound
    Do({"deletemsg", "/f/fp", "0", "-in"});
    Capture([] { Do({"call", "/f/fp", "RESET"}); });
    XCHECK_EQ(fp->reset_flag, 0);
    XCHECK_EQ(fw->fastplot.reset_flag, 0);
    XCHECK(fp->yptr == nullptr);
    Do({"call", "/f/fp", "PROCESS"});
    // a source deleted after RESET is not read again
    Do({"addmsg", "/src", "/f/fp", "NPLOT", "y", "*1", "*0"});
    Do({"call", "/f/fp", "RESET"});
    XCHECK_EQ(fp->reset_flag, 1);
    zatest::Remove(GetElement("/src"));
    Do({"call", "/f/fp", "PROCESS"});
    XCHECK_EQ(fp->reset_flag, 0);
    // npts below 1 is refused; xmax not above xmin is kept in the field
    // while the transform uses xmin + 1
    Do({"setfield", "/f/fp", "npts", "0"});
    XCHECK_EQ(fp->npts, 32);
    Do({"setfield", "/f/fp", "xmax", "-5"});
    XCHECK_EQ(fp->xmax, -5.0);
    XCHECK(std::isfinite(fp->xscale) && fp->xscale > 0);
    XCHECK_EQ(fp->xscale, static_cast<double>(fp->wid - 20) / 1.0);
    // a RESET with empty ranges keeps finite scales
    Do({"create", "fpsource", "/src2"});
    Do({"addmsg", "/src2", "/f/fp", "NPLOT", "y", "*1", "*0"});
    Do({"setfield", "/f/fp", "ymin", "1", "ymax", "1"});
    Do({"call", "/f/fp", "RESET"});
    XCHECK(std::isfinite(fp->xscale) && std::isfinite(fp->yscale) && fp->yscale < 0);
    XCHECK_EQ(fp->pts[5].y, fp->ht - 20);
    // rborder reaches the widget; the point array, the colour address, the
    // count and the drawing state are not read back over the element's
    Do({"setfield", "/f/fp", "rborder", "7"});
    XCHECK_EQ(fw->fastplot.rborder, 7);
    fastplot_point* pts = fp->pts;
    int* colorptr = fp->colorptr;
    Do({"call", "/f/fp", "XUPDATE", ""});
    XCHECK(fp->pts == pts);
    XCHECK(fp->colorptr == colorptr);
    XCHECK_EQ(fp->reset_flag, 1);
    XCHECK_EQ(fp->npts, 32);
    XCHECK_EQ(fp->rborder, 7);
    // hidden rows cannot be pushed from a script
    Capture([] { Do({"setfield", "/f/fp", "reset_flag", "0"}); });
    XCHECK_EQ(fw->fastplot.reset_flag, 1);
    // a title reaches the widget
    Do({"setfield", "/f/fp", "title", "Vm"});
    XCHECK_EQ(std::string(fw->fastplot.title), "Vm");
    // an arrow key moves the x marker one pixel; the element reads it back
    // as a data value
    int sx = fw->fastplot.xval;
    String params[] = {const_cast<String>("1"), const_cast<String>("0")};
    XtCallActionProc(w, "pan", nullptr, params, 2);
    XCHECK_EQ(fp->sxval, sx + 1);
    XCHECK_EQ(fp->xval, (sx + 1) / fp->xscale + fp->xoffset);
    // copies are refused and leave the source plot working
    Capture([] { Do({"copy", "/f/fp", "/f/fp2"}); });
    ElementReaper();
    XCHECK(GetElement("/f/fp2") == nullptr);
    XCHECK(fp->pts == pts);
    Do({"call", "/f/fp", "PROCESS"});
    zatest::Remove(GetElement("/f"));
  });
}

// Arrays outside the source's record: a table's entries are read no
// further than the table holds, whatever count the message gives; an array
// whose length nothing knows gives its first value only, with a warning.
TEST_F(FastPlot, ArraysOutsideTheSourceAreReadOnlyAsFarAsTheyReach) {
  InChild(server.display(), [] {
    xtest::CaptureOutput("reach");
    Start();
    xfastplot_type* fp = ShowPlot();
    if (!fp) return;
    // a table of 8 entries
    Do({"create", "table", "/tab"});
    Do({"call", "/tab", "TABCREATE", "7", "0", "1"});
    const double v[8] = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8};
    for (int i = 0; i < 8; i++)
      Do({"setfield", "/tab", "table->table[" + std::to_string(i) + "]", std::to_string(v[i])});
    Do({"addmsg", "/tab", "/f/fp", "WAVEPLOT", "table->table[0]", "*20"});
    std::string out = Capture([] { Do({"call", "/f/fp", "RESET"}); });
    XCHECK(out.find("WAVEPLOT from /tab to /f/fp holds 8 values, not 20: only those are plotted") !=
           std::string::npos);
    XCHECK_EQ(fp->npts, 20);  // the count still sets the points
    XCHECK_EQ(fp->reset_flag, 1);
    int flat = fp->ht - 20;
    Do({"call", "/f/fp", "PROCESS"});
    for (int i = 0; i < 8; i++) XCHECK_EQ(fp->pts[i].y, Row(fp, v[i]));
    for (int i = 8; i < 20; i++) XCHECK_EQ(fp->pts[i].y, flat);
    // from entry 5 on, three are left
    Do({"deletemsg", "/f/fp", "0", "-in"});
    Do({"addmsg", "/tab", "/f/fp", "WAVEPLOT", "table->table[5]", "*20"});
    out = Capture([] { Do({"call", "/f/fp", "RESET"}); });
    XCHECK(out.find("holds 3 values, not 20") != std::string::npos);
    Do({"call", "/f/fp", "PROCESS"});
    for (int i = 0; i < 3; i++) XCHECK_EQ(fp->pts[i].y, Row(fp, v[5 + i]));
    XCHECK_EQ(fp->pts[3].y, flat);
    // NPLOT: a run of 4 from entry 6 is cut to the 2 there are
    Do({"deletemsg", "/f/fp", "0", "-in"});
    Do({"setfield", "/f/fp", "npts", "4"});
    Do({"addmsg", "/tab", "/f/fp", "NPLOT", "table->table[6]", "*4", "*0"});
    out = Capture([] { Do({"call", "/f/fp", "RESET"}); });
    XCHECK_EQ(out.find("Warning"), std::string::npos);
    Do({"call", "/f/fp", "PROCESS"});
    XCHECK_EQ(fp->ringpts, 2);
    XCHECK_EQ(fp->pts[0].y, Row(fp, 0.7));
    XCHECK_EQ(fp->pts[1].y, Row(fp, 0.8));
    XCHECK_EQ(fp->pts[2].y, flat);

    // an array of the source's own whose length is not registered
    Do({"deletemsg", "/f/fp", "0", "-in"});
    Do({"create", "fpsource", "/src"});
    fpsource_type* s = Source("/src");
    double heap[3] = {0.25, 0.5, 0.75};
    short sheap[3] = {10, 20, 30};
    s->heap = heap;
    s->sheap = sheap;
    Do({"setfield", "/f/fp", "npts", "3"});
    Do({"addmsg", "/src", "/f/fp", "WAVEPLOT", "heap[0]", "*3"});
    out = Capture([] { Do({"call", "/f/fp", "RESET"}); });
    XCHECK(out.find("Array of unknown size from /src to /f/fp: only its first value is plotted") !=
           std::string::npos);
    XCHECK_EQ(out.find("holds"), std::string::npos);
    Do({"call", "/f/fp", "PROCESS"});
    XCHECK_EQ(fp->pts[0].y, Row(fp, 0.25));
    XCHECK_EQ(fp->pts[1].y, flat);
    XCHECK_EQ(fp->pts[2].y, flat);
    // a short pointer followed: the same
    Do({"deletemsg", "/f/fp", "0", "-in"});
    Do({"setfield", "/f/fp", "shortptr_flag", "1", "ymax", "100"});
    Do({"addmsg", "/src", "/f/fp", "NPLOT", "sheap", "*3", "*0"});
    out = Capture([] { Do({"call", "/f/fp", "RESET"}); });
    XCHECK_EQ(fp->double_flag, 0);
    XCHECK(fp->yptr == sheap);
    XCHECK(out.find("Array of unknown size from /src to /f/fp") != std::string::npos);
    Do({"call", "/f/fp", "PROCESS"});
    XCHECK_EQ(fp->ringpts, 1);
    XCHECK_EQ(fp->pts[0].y, Row(fp, 10));
    Do({"deletemsg", "/f/fp", "0", "-in"});
    s->heap = nullptr;
    s->sheap = nullptr;
    zatest::Remove(GetElement("/f"));
  });
}

// A table made anew between steps (TABCREATE gives it new entry arrays) is
// read where its entries lie now and no further than they reach: a larger
// table is plotted from its new entries, a smaller one as far as it goes,
// and a run that starts past its end draws nothing. Expected: the rows of
// the entries set here.
TEST_F(FastPlot, ATableMadeAnewIsFollowedAtTheNextStep) {
  InChild(server.display(), [] {
    xtest::CaptureOutput("remade");
    Start();
    xfastplot_type* fp = ShowPlot();
    if (!fp) return;
    Do({"create", "table", "/tab"});
    auto fill = [](int divs, const std::vector<double>& v) {
      Do({"call", "/tab", "TABCREATE", std::to_string(divs), "0", "1"});
      for (size_t i = 0; i < v.size(); i++)
        Do({"setfield", "/tab", "table->table[" + std::to_string(i) + "]", std::to_string(v[i])});
    };
    const std::vector<double> first = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8};
    fill(7, first);
    Do({"addmsg", "/tab", "/f/fp", "WAVEPLOT", "table->table[0]", "*6"});
    Do({"call", "/f/fp", "RESET"});
    XCHECK_EQ(fp->npts, 6);
    Do({"call", "/f/fp", "PROCESS"});
    for (int i = 0; i < 6; i++) XCHECK_EQ(fp->pts[i].y, Row(fp, first[i]));
    // larger
    const std::vector<double> larger = {0.9, 0.85, 0.75, 0.65, 0.55, 0.45, 0.35, 0.25, 0.15, 0.05};
    fill(99, larger);
    Do({"call", "/f/fp", "PROCESS"});
    for (int i = 0; i < 6; i++) XCHECK_EQ(fp->pts[i].y, Row(fp, larger[i]));
    // smaller: three entries are read, the other points keep their rows
    const std::vector<double> smaller = {0.33, 0.66, 0.99};
    fill(2, smaller);
    Do({"call", "/f/fp", "PROCESS"});
    for (int i = 0; i < 3; i++) XCHECK_EQ(fp->pts[i].y, Row(fp, smaller[i]));
    for (int i = 3; i < 6; i++) XCHECK_EQ(fp->pts[i].y, Row(fp, larger[i]));

    // made anew before a reset: the reset and the steps after it find it
    fill(9, larger);
    std::string out = Capture([] { Do({"call", "/f/fp", "RESET"}); });
    XCHECK_EQ(out.find("Warning"), std::string::npos);
    Do({"call", "/f/fp", "PROCESS"});
    for (int i = 0; i < 6; i++) XCHECK_EQ(fp->pts[i].y, Row(fp, larger[i]));

    // NPLOT from entry 6 in ring mode
    Do({"deletemsg", "/f/fp", "0", "-in"});
    fill(7, first);
    Do({"addmsg", "/tab", "/f/fp", "NPLOT", "table->table[6]", "*2", "*0"});
    Do({"call", "/f/fp", "RESET"});
    int flat = fp->ht - 20;
    Do({"call", "/f/fp", "PROCESS"});
    XCHECK_EQ(fp->ringpts, 2);
    XCHECK_EQ(fp->pts[0].y, Row(fp, 0.7));
    XCHECK_EQ(fp->pts[1].y, Row(fp, 0.8));
    fill(4, {0.1, 0.2, 0.3, 0.4, 0.5});  // entry 6 is gone: nothing is read or drawn
    Do({"call", "/f/fp", "PROCESS"});
    XCHECK_EQ(fp->ringpts, 2);
    XCHECK_EQ(fp->pts[2].y, flat);
    fill(6, {0, 0, 0, 0, 0, 0, 0.45});  // seven entries: one from entry 6
    Do({"call", "/f/fp", "PROCESS"});
    XCHECK_EQ(fp->ringpts, 3);
    XCHECK_EQ(fp->pts[2].y, Row(fp, 0.45));
    Do({"deletemsg", "/f/fp", "0", "-in"});
    zatest::Remove(GetElement("/f"));
  });
}

}  // namespace
