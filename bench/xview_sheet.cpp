// The xview element over a sheet of 32 x 32 and of 100 x 100 compartments
// whose Vm changes every step: in message mode (a VAL1 and a COORDS message
// from every compartment) against path mode (the compartments found by a
// wildcard path, Vm read by the address resolved at RESET). Each mode is
// timed with the gadget drawing every point and with the gadget hidden
// (visible_not), which leaves the element's own reading. Runs the whole
// program's libraries on a private virtual X server (Xvfb).
#include <X11/Intrinsic.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/xserver_bench.h"
#include "kernel/fields.h"
#include "kernel/kernel.h"
#include "kernel/startup.h"
#include "kernel/wildcard.h"
#include "shell/errors.h"
#include "shell/script.h"
#include "shell/shell.h"
#include "shell/shell_commands.h"
#include "shell/value.h"
#include "widgets/zanto.h"

namespace {

using xbench::Seconds;

// Without the last wait for the drawing.
void Settle() { xbench::Settle(3, false); }

void Do(std::vector<std::string> words) { xbench::Do(std::move(words), true); }


// Seconds per PROCESS of the view, the sheet's Vm changed before each.
double Time(Element* view, const std::vector<double*>& vm, int steps) {
  Action process{};
  process.name = const_cast<char*>("PROCESS");
  process.type = PROCESS;
  Settle();
  auto t0 = std::chrono::steady_clock::now();
  for (int s = 0; s < steps; s++) {
    for (size_t i = 0; i < vm.size(); i++) *vm[i] = 0.5 + 0.5 * std::sin(0.2 * s + 0.01 * static_cast<double>(i));
    CallActionFunc(view, &process);
  }
  XSync(ZkDisplay(), False);
  return Seconds(t0) / steps;
}

void Bench(int side) {
  std::string n = std::to_string(side);
  std::string sheet = "/sheet" + n;
  Do({"create", "compartment", "/lib/c" + n});
  Do({"createmap", "/lib/c" + n, sheet, n, n, "-delta", "1", "1"});
  std::vector<double*> vm;
  ElementList* cells = WildcardGetElement((sheet + "/c" + n + "[]").c_str(), 0);
  for (int i = 0; i < cells->count; i++) {
    int type = 0;
    vm.push_back(reinterpret_cast<double*>(GetFieldAdr(cells->elements[i], "Vm", &type)));
  }
  FreeElementList(cells);
  std::string draw = "/f/d" + n;
  std::string range = std::to_string(side);
  Do({"create", "xcoredraw", draw, "-xmin", "-1", "-xmax", range, "-ymin", "-1", "-ymax", range});
  std::string byMsg = draw + "/msg", byPath = draw + "/path";
  Do({"create", "xview", byMsg, "-sizescale", "0.8"});
  Do({"addmsg", sheet + "/c" + n + "[]", byMsg, "VAL1", "Vm"});
  Do({"addmsg", sheet + "/c" + n + "[]", byMsg, "COORDS", "x", "y", "z"});
  Do({"create", "xview", byPath, "-path", sheet + "/c" + n + "[]", "-field", "Vm", "-sizescale", "0.8"});
  Do({"reset"});
  Do({"xshow", "/f"});
  const int steps = side > 50 ? 20 : 100;
  for (const std::string& view : {byMsg, byPath}) {
    Element* e = GetElement(view.c_str());
    Do({"setfield", view, "pixflags", "~v"});
    Time(e, vm, 5);  // the server's first drawing of these points
    double drawn = Time(e, vm, steps);
    Do({"setfield", view, "pixflags", "v"});
    double hidden = Time(e, vm, steps * 10);
    std::printf("xview of %3d x %3d points, %-7s mode: %8.3f ms per step drawn, %8.4f ms per step hidden\n", side,
                side, view == byMsg ? "message" : "path", 1e3 * drawn, 1e3 * hidden);
  }
  Do({"delete", draw});
  Do({"delete", sheet});
  Settle();
}

}  // namespace

int main() {
  std::string display = xbench::StartServer();
  if (display.empty()) {
    std::printf("xview sheet: no Xvfb, not measured\n");
    return 0;
  }
  setenv("DISPLAY", display.c_str(), 1);
  xbench::StartProgram();
  if (!ZkDisplay()) {
    std::printf("xview sheet: no display, not measured\n");
    xbench::StopServer();
    return 0;
  }
  Do({"create", "neutral", "/lib"});
  Do({"create", "xform", "/f", "[0,0,700,700]"});
  for (int side : {32, 100}) Bench(side);
  xbench::StopServer();
  return 0;
}
