// After any update a draw shows what a full redraw of it shows: each case
// builds a scene, changes it the way a run or a user does (new widths,
// values, positions, an autoscale, a resize), reads the window back, then
// clears it with exposures so that every gadget draws itself afresh, and
// compares the two pictures pixel by pixel. Pixels left over from an older,
// larger drawing are the fault this catches.
#include "tests/unit/gui/za_fixture.h"

#include <X11/IntrinsicP.h>
#include <X11/StringDefs.h>

#include <functional>
#include <string>
#include <vector>

#include "gui/draw/draw.h"
#include "tests/unit/widgets/xinput.h"
#include "widgets/zanto.h"

namespace {

using xtest::InChild;
using zatest::Do;
using zatest::RunText;

using zatest::Differing;
using zatest::Picture;

// A cell of a 20 um soma and a two-branch dendrite, on the output clock.
const char* kCell =
    "create neutral /cell\n"
    "create compartment /cell/soma\n"
    "setfield /cell/soma dia 20e-6 x 0 y 0 Rm 1e9 Ra 1e7 Cm 1e-11 initVm -0.07 Em -0.07\n"
    "create compartment /cell/d1\n"
    "setfield /cell/d1 dia 2e-6 x 100e-6 y 0 Rm 1e9 Ra 1e7 Cm 1e-11 initVm -0.07 Em -0.07\n"
    "create compartment /cell/d2\n"
    "setfield /cell/d2 dia 2e-6 x 160e-6 y 60e-6 Rm 1e9 Ra 1e7 Cm 1e-11 initVm -0.07 Em -0.07\n"
    "addmsg /cell/soma /cell/d1 AXIAL Vm\n"
    "addmsg /cell/d1 /cell/soma RAXIAL Ra Vm\n"
    "addmsg /cell/d1 /cell/d2 AXIAL Vm\n"
    "addmsg /cell/d2 /cell/d1 RAXIAL Ra Vm\n"
    "setclock 0 1e-4\n"
    "addtask Simulate /##[CLASS=segment] -action PROCESS\n"
    "addtask Simulate /##[CLASS=output] -action PROCESS\n";

struct Case {
  const char* what;
  const char* draw;   // the path of the draw element compared
  const char* scene;  // script text that builds and shows it
  const char* update; // script text of the update
  std::function<void(Widget)> more;  // then this, on the draw widget
};

const Case kCases[] = {
    // The widths that autodia finds are narrower than the ones first drawn.
    {"xcell, widths narrowed by autodia", "/f/d",
     "create xform /f [0,0,300,300]\n"
     "create xdraw /f/d -wgeom 280 -hgeom 260\n"
     "setfield /f/d transform z xmin -40e-6 xmax 200e-6 ymin -100e-6 ymax 100e-6\n"
     "create xcell /f/d/c -path /cell/# -field Vm -colmin -0.08 -colmax 0.03 -diamin 0 -diamax 5e-6 -diarange -20\n"
     "xshow /f\n",
     "reset\nstep 3\nsetfield /cell/soma inject 1e-9\nstep 3\nreset\nstep 3\n", nullptr},
    // Colours and widths set between runs, drawn in place by the next step.
    {"xcell, range set by hand", "/f/d",
     "create xform /f [0,0,300,300]\n"
     "create xdraw /f/d -wgeom 280 -hgeom 260\n"
     "setfield /f/d transform z xmin -40e-6 xmax 200e-6 ymin -100e-6 ymax 100e-6\n"
     "create xcell /f/d/c -path /cell/# -field Vm -autodia 0 -diamin 0 -diamax 2e-6 -diarange -20\n"
     "xshow /f\nreset\nstep 2\n",
     "setfield /f/d/c diamax 40e-6 autocol 0 colmin -1 colmax 1\nstep 2\n", nullptr},
    // The same, with the part of the window the gadget's own change clears
    // redrawn before the step.
    {"xcell, range set by hand, partly redrawn", "/f/d",
     "create xform /f [0,0,300,300]\n"
     "create xdraw /f/d -wgeom 280 -hgeom 260\n"
     "setfield /f/d transform z xmin -40e-6 xmax 200e-6 ymin -100e-6 ymax 100e-6\n"
     "create xcell /f/d/c -path /cell/# -field Vm -autodia 0 -diamin 0 -diamax 2e-6 -diarange -20\n"
     "xshow /f\nreset\nstep 2\n",
     "setfield /f/d/c diamax 40e-6\n", [](Widget) {
       xinput::Pump();
       RunText("step 2\n");
     }},
    // The view's squares shrink with the values they show.
    {"xview, values fall", "/f/d",
     "create xform /f [0,0,300,300]\n"
     "create xcoredraw /f/d -wgeom 280 -hgeom 260 -xmin -0.5 -xmax 2.5 -ymin -0.5 -ymax 2.5\n"
     "create neutral /lib\ncreate compartment /lib/c\ncreatemap /lib/c /sheet 3 1 -delta 1 1\n"
     "setfield /sheet/c[] initVm 1 Rm 1e9 Cm 1\n"
     "create xview /f/d/v -path /sheet/c[] -field Vm\n"
     "xshow /f\nreset\nstep\n",
     "setfield /sheet/c[] Vm 0.1\nstep\n", nullptr},
    // The var's square follows its value down.
    {"xvar, value falls", "/f/d",
     "create xform /f [0,0,300,300]\n"
     "create xcoredraw /f/d -wgeom 280 -hgeom 260 -xmin -0.5 -xmax 1.5 -ymin -0.5 -ymax 1.5\n"
     "create xvar /f/d/v -tx 0.5 -ty 0.5\n"
     "xshow /f\ncreate neutral /src\naddmsg /src /f/d/v VAL1 x\n"
     "setfield /src x 1\nreset\nstep\n",
     "setfield /src x 0.1\nstep\n", nullptr},
    // The tree is laid out anew when the cell it shows changes.
    {"xtree, nodes rescaled", "/f/d",
     "create xform /f [0,0,300,300]\n"
     "create xcoredraw /f/d -wgeom 280 -hgeom 260 -xmin -1 -xmax 2.5 -ymin -1 -ymax 1\n"
     "create xtree /f/d/t -path /cell/# -treemode grid -orientation r\n"
     "xshow /f\nreset\n",
     "setfield /f/d/t sizescale 0.3\nxupdate /f/d/t\ncreate compartment /cell/d3\nreset\n", nullptr},
    // A graph autoscaled to its trace.
    {"xgraph, autoscale", "/f/g",
     "create xform /f [0,0,400,300]\n"
     "create xgraph /f/g -title Vm\n"
     "xshow /f\n"
     "addmsg /cell/soma /f/g PLOT Vm *Vm *red\n"
     "setfield /cell/soma inject 1e-10\nreset\nstep 30\n",
     "", [](Widget g) { XtCallActionProc(g, const_cast<String>("autoscale"), nullptr, nullptr, 0); }},
    // A graph made smaller and then larger by its form.
    {"xgraph, resized", "/f/g",
     "create xform /f [0,0,400,300]\n"
     "create xgraph /f/g -title Vm\n"
     "xshow /f\n"
     "addmsg /cell/soma /f/g PLOT Vm *Vm *red\n"
     "setfield /f/g xmin 0 xmax 0.003 ymin -0.08 ymax 0.05\n"
     "setfield /cell/soma inject 1e-10\nreset\nstep 30\n",
     "", [](Widget g) {
       XtResizeWidget(g, 250, 150, g->core.border_width);
       xinput::Pump();
       XtResizeWidget(g, 330, 230, g->core.border_width);
     }},
};

// On a TrueColor screen and on an 8-bit one with its own colour cells.
TEST(Redraw, AfterAnUpdateTheWindowShowsWhatAFullRedrawShows) {
  if (!xtest::HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
  for (const char* screen : {"1024x768x24", "800x600x8"}) {
    xtest::XServer server;
    ASSERT_TRUE(server.Start(screen));
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(screen) + ": " + c.what);
      InChild(server.display(), [&c] {
        zatest::StartChild("redraw", zatest::kShippedStartup);
        if (!GetObject("xcell")) return;
        RunText(kCell);
        RunText(c.scene);
        xinput::Pump();
        RunText(c.update);
        Element* e = GetElement(c.draw);
        Widget draw = e ? zaElementWidget(e) : nullptr;
        XCHECK(draw != nullptr);
        if (!draw) return;
        if (c.more) c.more(draw);
        std::vector<unsigned long> updated = Picture(draw);
        xinput::Shot(draw, ("redraw_updated_" + std::to_string(&c - kCases)).c_str());
        XClearArea(XtDisplay(draw), XtWindow(draw), 0, 0, 0, 0, True);
        std::vector<unsigned long> redrawn = Picture(draw);
        xinput::Shot(draw, ("redraw_full_" + std::to_string(&c - kCases)).c_str());
        XCHECK(!updated.empty());
        int differ = Differing(updated, redrawn);
        if (differ != 0) dprintf(xtest::ReportFd(), "%s: %d pixels differ\n", c.what, differ);
        XCHECK_EQ(differ, 0);
      });
    }
  }
}

}  // namespace
