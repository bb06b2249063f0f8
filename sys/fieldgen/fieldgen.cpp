// Placeholder until the generator lands: writes an empty DATA_ routine.
#include <cstdio>
#include <cstring>
#include <string>
int main(int argc, char** argv) {
  std::string lib, out;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--lib") && i + 1 < argc) lib = argv[++i];
    else if (!std::strcmp(argv[i], "--out") && i + 1 < argc) out = argv[++i];
  }
  FILE* f = std::fopen(out.c_str(), "w");
  if (!f) return 1;
  std::fprintf(f, "void DATA_%s() {}\n", lib.c_str());
  std::fclose(f);
  return 0;
}
