// RESET of an xtree element showing 1000 elements of a model with their
// messages as arrows: the node list chosen by wildcard and carried over,
// shapes and labels, the tree layout, the message arrows of one definition
// found among the incoming messages, and the hand-over, projection and
// drawing. The model: ten branches of 99 compartments under one neutral,
// each branch a chain of AXIAL messages (980 arrows). Runs the whole
// program's libraries on a private virtual X server (Xvfb) of its own.
#include <X11/Intrinsic.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/xserver_bench.h"
#include "gui/draw/draw_struct.h"
#include "kernel/kernel.h"
#include "kernel/startup.h"
#include "shell/errors.h"
#include "shell/interp.h"
#include "shell/script.h"
#include "shell/shell_commands.h"
#include "shell/shell.h"
#include "shell/value.h"
#include "widgets/zanto.h"

namespace {

using xbench::Settle;

void Do(std::vector<std::string> words) { xbench::Do(std::move(words), false); }

}  // namespace

int main() {
  std::string display = xbench::StartServer();
  if (display.empty()) {
    std::printf("xtree reset: no Xvfb, not measured\n");
    return 0;
  }
  setenv("DISPLAY", display.c_str(), 1);
  xbench::StartProgram();
  if (!GetObject("xtree") || !GetObject("xshape") || !ZkDisplay()) {
    std::printf("xtree reset: no xtree or xshape element type or no display, not measured\n");
    xbench::StopServer();
    return 0;
  }

  Do({"create", "neutral", "/cell"});
  for (int b = 0; b < 10; b++) {
    std::string branch = "/cell/b[" + std::to_string(b) + "]";
    Do({"create", "compartment", branch});
    for (int c = 0; c < 99; c++) {
      std::string comp = branch + "/c[" + std::to_string(c) + "]";
      Do({"create", "compartment", comp});
      if (c > 0) Do({"addmsg", branch + "/c[" + std::to_string(c - 1) + "]", comp, "AXIAL", "Vm"});
    }
  }
  Do({"create", "xform", "/f", "[0,0,900,600]"});
  Do({"create", "xcoredraw", "/f/d", "-xmin", "-1", "-xmax", "1010", "-ymin", "-1", "-ymax", "3"});
  Do({"xshow", "/f"});
  Do({"create", "xtree", "/f/d/t", "-path", "/cell/##[]", "-treemode", "tree"});
  Do({"call", "/f/d/t", "ADDMSGARROW", "/cell/##[]", "/cell/##[]", "AXIAL", "all", "red", "-1", "0", "", "", ""});
  Settle();

  auto* tree = reinterpret_cast<xtree_type*>(GetElement("/f/d/t"));
  const int resets = 20;
  double total = 0;
  for (int r = 0; r < resets; r++) {
    auto t0 = std::chrono::steady_clock::now();
    Do({"call", "/f/d/t", "RESET"});
    Settle();
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  std::fflush(stdout);
  std::printf("xtree RESET of %d elements with %d connections (%s): %.3f ms per reset, drawing included\n",
              tree ? tree->ncoords : 0, tree ? tree->nlist : 0, "tree layout, one arrow definition",
              1e3 * total / resets);
  xbench::StopServer();
  return 0;
}
