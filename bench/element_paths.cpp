// Element creation and path lookup under one parent: creates N siblings
// /flat/e[i] the way the create command does (attached, hashed), then looks
// each up by its full path. Both rates should stay flat as N grows tenfold.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "shell/shell.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main() {
  HashInit();
  SimStartup();
  std::printf("%10s %16s %16s\n", "elements", "creates/s", "lookups/s");
  for (int n : {10000, 100000, 1000000}) {
    Element* flat = Create("neutral", "flat", RootElement(), nullptr, 0);
    ElementHashPut(flat);
    std::vector<std::string> paths;
    paths.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) paths.push_back("/flat/e[" + std::to_string(i + 1) + "]");

    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) ElementHashPutTree(Create("neutral", "e", flat, nullptr, i + 1));
    double create_s = Seconds(t0);

    t0 = std::chrono::steady_clock::now();
    long found = 0;
    for (const std::string& p : paths) found += GetElement(p.c_str()) != nullptr;
    double lookup_s = Seconds(t0);
    if (found != n) std::printf("only %ld of %d found\n", found, n);
    std::printf("%10d %16.0f %16.0f\n", n, n / create_s, n / lookup_s);

    DeleteElement(flat);
    ElementReaper();
  }
  return 0;
}
