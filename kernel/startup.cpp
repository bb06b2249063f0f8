// Small pieces of the program's start-up: the banner, the date text, the
// hooks of a parallel version and the start-up routines no caller reaches.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "kernel/schedule.h"
#include "kernel/startup.h"

int sim_flags = 0;

void DisplayHeader() {
  static const char rule[] = "==========================================================================";
  static_assert(sizeof rule - 1 == 74, "the banner's rule is 74 characters");
  std::printf("%s\n", rule);
  std::printf("%31s%s\n", "", "K O R V A L E");
  std::printf("\n");
  std::printf("Type \"help\" for help with KORVALE.\n");
  std::printf("%s\n", rule);
  std::printf("\n");
}

char* date() {
  // "Www Mmm dd hh:mm:ss yyyy\n" is 25 characters; the rest is room for a
  // year past 9999.
  static char text[64];
  std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr || std::strftime(text, sizeof text, "%a %b %d %H:%M:%S %Y\n", &local) == 0)
    std::snprintf(text, sizeof text, "\n");
  return text;
}

void InitPar(int*, char***, char***) {}
void FinalizePar() {}

void usage(const char* program) {
  std::printf(
      "usage : %s [-usage][-nosimrc][-altsimrc filename][-notty][-nosig][-execdir dirname][-nice "
      "nice-level][-nox][-defaultcolor][-batch][script arg1 ...]\n",
      program ? program : "");
}

void SetSimFlags(int argc, char** argv) {
  if (argc < 3 || (std::strcmp(argv[2], "on") != 0 && std::strcmp(argv[2], "off") != 0)) {
    std::printf("usage: %s bit# [on/off]\n", argc > 0 ? argv[0] : "");
    return;
  }
  unsigned bit = static_cast<unsigned>(std::atoi(argv[1])) % 32u;
  unsigned flags = static_cast<unsigned>(sim_flags);
  if (std::strcmp(argv[2], "on") == 0)
    flags |= 1u << bit;
  else
    flags &= ~(1u << bit);
  sim_flags = static_cast<int>(flags);
}

void ValidElements() { std::printf(" Valid elements are :"); }

void catchsig(int sig) {
  if (sig == SIGINT) SetBreakFlag();
}

void net_abort(int sig) {
  std::fprintf(stderr, "\nsignal %d received by %d ...\n", sig, static_cast<int>(getpid()));
  SetBreakFlag();
}

void DisplayProfile() {
  // Names of the profiled phases; no phase is timed, so every figure is zero.
  static const char* const names[17] = {};
  std::printf("\n");
  for (int i = 0; i < 17; i++)
    std::printf("%3d : %-30s : %8.4f sec : %7.3f %% \n", i, names[i] ? names[i] : "", 0.0, 0.0);
  std::printf("\n");
}

namespace {
struct Region {
  short type;
  int xl, yl, xh, yh;
};
Region last_region{};
}  // namespace

void define_region(void* region, int type, int xl, int yl, int xh, int yh) {
  Region* r = region ? static_cast<Region*>(region) : &last_region;
  r->type = static_cast<short>(type);
  r->xl = xl;
  r->yl = yl;
  r->xh = xh;
  r->yh = yh;
}
