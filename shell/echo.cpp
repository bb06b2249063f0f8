// The output commands echo and printargs, and the registration of the
// foundation's commands for drivers that run without the full start-up.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "shell/errors.h"
#include "shell/input_deps.h"
#include "shell/shell.h"
#include "shell/symtab.h"
#include "sys/getopt.h"

namespace {

// A format is safe to hand to printf with one string when it holds exactly
// one directive: "%", an optional width/precision number, then "s".
bool valid_echo_format(const char* f) {
  const char* pct = std::strchr(f, '%');
  if (!pct || std::strchr(pct + 1, '%')) return false;
  const char* p = pct + 1;
  if (*p == 's') return true;
  if (*p == '+' || *p == '-') p++;
  int digits = 0;
  while (std::isdigit(static_cast<unsigned char>(*p))) p++, digits++;
  if (*p == '.') {
    p++;
    while (std::isdigit(static_cast<unsigned char>(*p))) p++, digits++;
  }
  return digits > 0 && *p == 's';
}

}  // namespace

void do_echo(int argc, char** argv) {
  initopt(argc, argv, "[arguments] -nonewline -format format-string");
  bool newline = true;
  const char* format = nullptr;
  int status;
  while ((status = Q_getopt(argc, argv)) == 1) {
    if (std::strcmp(Q_optopt, "-nonewline") == 0)
      newline = false;
    else if (std::strcmp(Q_optopt, "-format") == 0)
      format = optargv[1];
  }
  if (status < 0) {
    printoptusage(argc, argv);
    return;
  }
  if (format && !valid_echo_format(format)) {
    ReportError("bad format value '%s' in echo statement\n", format);
    return;
  }
  for (int i = 1; i < optargc; i++) {
    if (format) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
      lprintf(format, optargv[i]);
#pragma GCC diagnostic pop
    } else {
      lprintf("%s", optargv[i]);
      if (i < optargc - 1) lprintf(" ");
    }
  }
  if (newline)
    lprintf("\n");
  else
    std::fflush(stdout);
}

void do_printargs(int argc, char** argv) {
  for (int i = 1; i < argc; i++) std::printf("argc %d : %s\n", i, argv[i] ? argv[i] : "");
}
