// The child side of running the program from a test: in its run directory,
// with standard input empty and standard output and error into one file.
#pragma once

#include <fcntl.h>
#include <unistd.h>

namespace xtest {

// In a child after fork: changes to dir and redirects; ends the child with
// status 127 when it cannot.
inline void ChildInDirWithOutput(const char* dir, const char* out) {
  if (chdir(dir) != 0) _exit(127);
  int in = open("/dev/null", O_RDONLY);
  int o = open(out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || o < 0) _exit(127);
  dup2(in, 0);
  dup2(o, 1);
  dup2(o, 2);
}

}  // namespace xtest
