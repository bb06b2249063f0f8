// Placeholder entry point until program start-up lands.
#include <cstdio>
int main() {
  std::puts("korvale: not built yet");
  return 0;
}
