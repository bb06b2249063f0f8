// The xcell element on a virtual X server, driven by script commands.
// Expected values:
// - a sealed passive cable of N compartments (leak Rm to ground, Ra between
//   neighbours, current into compartment 0) settles to the continuous
//   sealed-cable profile V(x) = V0 cosh((L - x)/lambda)/cosh(L/lambda) with
//   x the compartment number, L = N - 1/2 (the sealed end lies half a
//   compartment past the last one) and lambda = sqrt(Rm/Ra) compartments;
//   the ladder's own decay constant differs from 1/lambda by 0.03% here;
// - each compartment is drawn in scale entry floor(64 (Vm - colmin)/(colmax
//   - colmin)), clamped to 0..63, computed here from its own Vm;
// - a click less than 20 pixels from a link picks the link's to point,
//   20 or more picks nothing;
// - a chain of 1000 compartments has the 999 links (k, k+1) and no other;
// - after a compartment of a chain is deleted, the cell shows the others in
//   their order: the links join neighbours of the chain on each side of the
//   gap, each point's colour is its own compartment's Vm, and in end
//   coordinates a link is drawn in the colour of its tolist point.
#include "tests/unit/gui/za_fixture.h"

#include <X11/IntrinsicP.h>
#include <X11/StringDefs.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gui/draw/draw.h"
#include "gui/draw/draw_struct.h"
#include "tests/unit/widgets/xinput.h"
#include "widgets/cellP.h"
#include "widgets/colorscale.h"
#include "widgets/zanto.h"

namespace {

using xtest::InChild;

using zatest::Do;

int& x_errors = zatest::XErrors();

void Start(const char* tag) { zatest::StartChild(tag, zatest::kCountXErrors | zatest::kShippedStartup); }

xcell_type* XC(const char* path) { return reinterpret_cast<xcell_type*>(GetElement(path)); }
CellPart& CP(xcell_type* c) { return reinterpret_cast<CellObject>(c->widget)->cell; }

using zatest::PixelAt;

std::string Num(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}

// The form with its draw on the screen.
void MakeDraw() {
  Do({"create", "xform", "/f", "[0,0,400,400]"});
  Do({"create", "xcoredraw", "/f/d"});
  Do({"xshow", "/f"});
  xinput::Pump();
}

constexpr int kN = 16;
constexpr double kRm = 64, kRa = 1;  // ohm; lambda = 8 compartments

// The cable, laid along y = 0.5 but for its last compartment, which sits
// higher: the electrical model does not read the coordinates, and the
// gadget's hit box then spans the room above the line.
void MakeCable() {
  Do({"setclock", "0", "1"});
  Do({"create", "neutral", "/cable"});
  for (int k = 0; k < kN; k++) {
    std::string c = "/cable/c" + std::to_string(k);
    Do({"create", "compartment", c});
    Do({"setfield", c, "Rm", Num(kRm), "Ra", Num(kRa), "Cm", "0.01", "Em", "0", "initVm", "0", "dia", "0.25", "x",
        Num(0.05 + 0.05 * k), "y", k == kN - 1 ? "0.85" : "0.5"});
    if (k > 0) {
      std::string p = "/cable/c" + std::to_string(k - 1);
      Do({"addmsg", p, c, "AXIAL", "Vm"});
      Do({"addmsg", c, p, "RAXIAL", "Ra", "Vm"});
    }
  }
  Do({"setfield", "/cable/c0", "inject", "1"});
}

TEST(XCellRanges, AutomaticModes) {
  // By hand: modes 1 and 3 take the data's range, 2 only widens the
  // current one, others do nothing; a zero-width or unchanged range is no
  // change.
  struct Case {
    int mode;
    float min, max;
    std::vector<double> values;
    int changed;
    float new_min, new_max;
  };
  const Case cases[] = {
      {1, 0, 0, {3, 1, 2}, 1, 1, 3},     {3, 0, 0, {3, 1, 2}, 1, 1, 3},  {1, 1, 3, {3, 1, 2}, 0, 1, 3},
      {2, 0, 5, {1, 2}, 0, 0, 5},        {2, 0, 5, {-1, 7}, 1, -1, 7},  {2, 0, 5, {3, 9}, 1, 0, 9},
      {1, 0, 1, {2, 2}, 0, 0, 1},        {0, 0, 1, {5, 6}, 0, 0, 1},    {4, 0, 1, {5, 6}, 0, 0, 1},
  };
  for (const Case& c : cases) {
    float lo = c.min, hi = c.max;
    EXPECT_EQ(get_extrema(&lo, &hi, c.values.data(), static_cast<int>(c.values.size()), c.mode), c.changed)
        << c.mode;
    EXPECT_FLOAT_EQ(lo, c.new_min) << c.mode;
    EXPECT_FLOAT_EQ(hi, c.new_max) << c.mode;
  }
  float lo = 0, hi = 1;
  EXPECT_EQ(get_extrema(&lo, &hi, nullptr, 0, 1), 0);
}

struct XCellTest : xtest::OnXvfb {};

TEST_F(XCellTest, SealedCableColours) {
  InChild(server.display(), [] {
    Start("cable");
    MakeDraw();
    Do({"xcolorscale", "grey"});
    MakeCable();
    const float colmin = 3, colmax = 7.5;
    Do({"create", "xcell", "/f/d/c", "-path", "/cable/#", "-field", "Vm", "-colmin", "3", "-colmax", "7.5"});
    xcell_type* c = XC("/f/d/c");
    XCHECK(c != nullptr);
    if (!c) return;
    XCHECK_EQ(c->npts, kN);
    XCHECK_EQ(c->nfield, kN);
    Do({"addtask", "Simulate", "/cable/#", "-action", "PROCESS"});
    Do({"addtask", "Simulate", "/f/d/c", "-action", "PROCESS"});
    Do({"reset"});
    // The neighbours' coupling works as a Jacobi sweep at this step: the
    // slowest error shrinks by Ra/(2 Rm) per step; 4000 steps leave e^-31.
    Do({"step", "4000"});
    xinput::Pump();
    ZaUpdateCell(reinterpret_cast<Widget>(c->widget));
    XSync(ZkDisplay(), False);

    std::vector<double> v(kN);
    for (int k = 0; k < kN; k++) {
      auto* e = GetElement(("/cable/c" + std::to_string(k)).c_str());
      char* text = ElmFieldValue(e, "Vm");
      v[static_cast<size_t>(k)] = text ? std::atof(text) : 0;
      XCHECK(std::fabs(c->color->table[k] - v[static_cast<size_t>(k)]) <= 1e-9 * std::fabs(v[0]));
    }
    const double lambda = std::sqrt(kRm / kRa), L = kN - 0.5;
    for (int k = 0; k < kN; k++) {
      double expect = v[0] * std::cosh((L - k) / lambda) / std::cosh(L / lambda);
      XCHECK(std::fabs(v[static_cast<size_t>(k)] - expect) <= 2e-3 * expect);
    }
    // Both clamps are reached: V0 lies above colmax, the far end below colmin.
    XCHECK(v[0] > colmax);
    XCHECK(v[kN - 1] < colmin);

    Pixel* scale = ZaColorscale();
    XCHECK_EQ(ZaNcolors(), 64);
    std::set<Pixel> distinct(scale, scale + 64);
    XCHECK_EQ(distinct.size(), 64u);
    // End coordinates: the link (k, k+1) is drawn in the colour of k+1,
    // the first link (turned round, 0 is a leaf) in the colour of 0.
    CellPart& cp = CP(c);
    Widget draw = XtParent(reinterpret_cast<Widget>(c->widget));
    for (int k = 0; k + 1 < kN; k++) {
      int shown = k == 0 ? 0 : k + 1;
      int idx = static_cast<int>(std::floor(64 * (v[static_cast<size_t>(shown)] - colmin) / (colmax - colmin)));
      idx = idx < 0 ? 0 : idx > 63 ? 63 : idx;
      int px = (cp.xproj[k] + cp.xproj[k + 1]) / 2, py = (cp.yproj[k] + cp.yproj[k + 1]) / 2;
      XCHECK_EQ(PixelAt(draw, px, py), scale[idx]);
    }
    XCHECK_EQ(x_errors, 0);
  });
}

TEST_F(XCellTest, ClickGivesTheCompartmentsPath) {
  InChild(server.display(), [] {
    Start("click");
    MakeDraw();
    MakeCable();
    Do({"create", "xcell", "/f/d/c", "-path", "/cable/#", "-script", "echo.d1 picked <v>"});
    xcell_type* c = XC("/f/d/c");
    XCHECK(c != nullptr);
    if (!c) return;
    xinput::Pump();
    CellPart& cp = CP(c);
    Widget draw = XtParent(reinterpret_cast<Widget>(c->widget));
    // On the link (4, 5), 15 pixels above it, then 25 pixels above it.
    int px = (cp.xproj[4] + cp.xproj[5]) / 2, py = cp.yproj[4];
    XCHECK(cp.yproj[kN - 1] < py - 30);  // the hit box reaches that high
    auto click = [&](int dy) {
      std::string out = zatest::Capture([&] {
        xinput::Click(XtWindow(draw), px, py - dy, 1);
        usleep(500000);  // no double click
      });
      return out;
    };
    XCHECK_EQ(click(0), "picked /cable/c5\n");
    XCHECK_EQ(std::string(c->value), "/cable/c5");
    XCHECK_EQ(click(15), "picked /cable/c5\n");
    XCHECK_EQ(click(25), "");
    XCHECK_EQ(x_errors, 0);
  });
}

TEST_F(XCellTest, LongChainKeepsEveryLink) {
  InChild(server.display(), [] {
    Start("chain");
    MakeDraw();
    const int n = 1000;
    Do({"create", "neutral", "/long"});
    for (int k = 0; k < n; k++) {
      std::string c = "/long/c" + std::to_string(k);
      Do({"create", "compartment", c});
      if (k > 0) {
        std::string p = "/long/c" + std::to_string(k - 1);
        Do({"addmsg", p, c, "AXIAL", "Vm"});
        Do({"addmsg", c, p, "RAXIAL", "Ra", "Vm"});
      }
    }
    Do({"create", "xcell", "/f/d/c", "-path", "/long/#"});
    xcell_type* c = XC("/f/d/c");
    XCHECK(c != nullptr);
    if (!c) return;
    XCHECK_EQ(c->npts, n);
    XCHECK_EQ(c->nlist, n - 1);
    XCHECK_EQ(c->allocated_pts, 1000 + 100);
    XCHECK(c->xpts->xdivs == 1100);
    std::set<std::pair<int, int>> links;
    for (int k = 0; k < c->nlist; k++) {
      int a = c->fromlist[k], b = c->tolist[k];
      links.insert({std::min(a, b), std::max(a, b)});
    }
    XCHECK_EQ(links.size(), static_cast<size_t>(n - 1));
    for (int k = 0; k + 1 < n; k++) XCHECK(links.count({k, k + 1}) == 1);
    XCHECK_EQ(std::string(c->names[n - 1]), "/long/c999");
    // The gadget reads the element's grown arrays.
    CellPart& cp = CP(c);
    XCHECK(cp.xpts == c->xpts->table);
    XCHECK(cp.fromlist == c->fromlist);
    XCHECK_EQ(cp.npts, n);
    XCHECK_EQ(cp.nlist, n - 1);
    Do({"delete", "/f/d/c"});
    ElementReaper();
    XCHECK(GetElement("/f/d/c") == nullptr);
    XCHECK_EQ(x_errors, 0);
  });
}

double Vm(const std::string& path) {
  char* text = ElmFieldValue(GetElement(path.c_str()), "Vm");
  return text ? std::atof(text) : 0;
}

TEST_F(XCellTest, DeletedCompartmentLeavesTheOthersInStep) {
  InChild(server.display(), [] {
    Start("deleted");
    MakeDraw();
    Do({"xcolorscale", "grey"});
    MakeCable();
    const float colmin = 0, colmax = 8;
    Do({"create", "xcell", "/f/d/c", "-path", "/cable/#", "-field", "Vm", "-colmin", "0", "-colmax", "8"});
    xcell_type* c = XC("/f/d/c");
    XCHECK(c != nullptr);
    if (!c) return;
    Do({"addtask", "Simulate", "/cable/#", "-action", "PROCESS"});
    Do({"addtask", "Simulate", "/f/d/c", "-action", "PROCESS"});
    Do({"reset"});
    Do({"step", "100"});
    XCHECK_EQ(c->npts, kN);
    XCHECK_EQ(c->soma, -1);  // equal diameters

    // The middle one goes: the far half loses its current and decays.
    Do({"delete", "/cable/c8"});
    ElementReaper();
    Do({"step", "50"});
    std::vector<std::string> left;
    for (int k = 0; k < kN; k++)
      if (k != 8) left.push_back("/cable/c" + std::to_string(k));
    const int n = kN - 1;
    XCHECK_EQ(c->npts, n);
    XCHECK_EQ(c->nfield, n);
    for (int k = 0; k < n && k < c->npts; k++) {
      XCHECK_EQ(std::string(c->names[k]), left[static_cast<size_t>(k)]);
      double v = Vm(left[static_cast<size_t>(k)]);
      XCHECK(std::fabs(c->color->table[k] - v) <= 1e-9 * std::fabs(v) + 1e-12);
    }
    XCHECK(Vm(left[7]) > Vm(left[8]) + 1);  // the halves differ
    std::set<std::pair<int, int>> links;
    for (int k = 0; k < c->nlist; k++)
      links.insert({std::min(c->fromlist[k], c->tolist[k]), std::max(c->fromlist[k], c->tolist[k])});
    std::set<std::pair<int, int>> want;
    for (int k = 0; k + 1 < n; k++)
      if (k != 7) want.insert({k, k + 1});
    XCHECK(links == want);
    CellPart& cp = CP(c);
    XCHECK_EQ(cp.npts, n);
    XCHECK_EQ(cp.nlist, c->nlist);
    xinput::Pump();
    ZaUpdateCell(reinterpret_cast<Widget>(c->widget));
    XSync(ZkDisplay(), False);
    Pixel* scale = ZaColorscale();
    XCHECK_EQ(std::set<Pixel>(scale, scale + ZaNcolors()).size(), 64u);
    Widget draw = XtParent(reinterpret_cast<Widget>(c->widget));
    for (int k = 0; k < c->nlist; k++) {
      int f = c->fromlist[k], t = c->tolist[k];
      double v = Vm(left[static_cast<size_t>(t)]);
      int idx = static_cast<int>(std::floor(64 * (v - colmin) / (colmax - colmin)));
      idx = idx < 0 ? 0 : idx > 63 ? 63 : idx;
      int px = (cp.xproj[f] + cp.xproj[t]) / 2, py = (cp.yproj[f] + cp.yproj[t]) / 2;
      XCHECK_EQ(PixelAt(draw, px, py), scale[idx]);
    }

    // A soma stays on its compartment; deleted, it is looked for again.
    Do({"setfield", "/f/d/c", "soma", "11"});  // /cable/c12
    Do({"delete", "/cable/c11"});
    ElementReaper();
    Do({"step", "1"});
    XCHECK_EQ(c->npts, n - 1);
    XCHECK_EQ(c->soma, 10);
    XCHECK_EQ(CP(c).soma, 10);
    XCHECK_EQ(std::string(c->names[10]), "/cable/c12");
    Do({"delete", "/cable/c12"});
    ElementReaper();
    Do({"reset"});  // a RESET sees it as well
    XCHECK_EQ(c->npts, n - 2);
    XCHECK_EQ(c->nfield, n - 2);
    XCHECK_EQ(c->soma, -1);
    // Every compartment gone: nothing is drawn or read.
    Do({"delete", "/cable"});
    ElementReaper();
    zatest::Capture([] { Do({"step", "1"}); });
    XCHECK_EQ(c->npts, 0);
    XCHECK_EQ(CP(c).npts, 0);
    Do({"step", "1"});
    XCHECK_EQ(x_errors, 0);
  });
}

}  // namespace
