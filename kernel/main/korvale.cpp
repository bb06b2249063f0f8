// The program's entry point: options, the start-up file, the banner, the
// shell and kernel set-up, the libraries, the terminal and signals, then the
// start-up file, the simulation script and the interactive loop, each phase
// with its own recovery point.
//
//   korvale [-usage][-nosimrc][-altsimrc file][-notty][-nosig][-execdir dir]
//           [-nice level][-nox][-defaultcolor][-batch][-silent n][-defout file]
//           [script arg1 ...]
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "kernel/fields.h"
#include "kernel/kernel.h"
#include "kernel/schedule.h"
#include "kernel/startup.h"
#include "shell/errors.h"
#include "shell/interp.h"
#include "shell/script.h"
#include "shell/shell_commands.h"
#include "shell/terminal.h"
#include "sys/leak_check.h"

namespace {

struct StartupOptions {
  bool simrc = true;
  std::string simrc_name = ".simrc";
  const char* execdir = nullptr;
  bool signals = true;
  bool batch = false;
  int script_index = 0;  // 0: no simulation script
};

// Standard output onto a file, truncated. The stream is left as it was when
// the file cannot be opened, so nothing is lost.
void ReopenStdout(const char* path) {
  int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) {
    perror("-defout");
    return;
  }
  std::fflush(stdout);
  if (dup2(fd, STDOUT_FILENO) < 0) perror("-defout");
  close(fd);
}

// Whole-word options up to the first other word, which names the script.
// Returns false when the program is to end at once (-usage).
bool ReadOptions(int argc, char** argv, StartupOptions& opt) {
  for (int i = 1; i < argc; i++) {
    const char* a = argv[i];
    bool has_value = i + 1 < argc;
    if (!std::strcmp(a, "-usage")) {
      usage(argv[0]);
      return false;
    } else if (!std::strcmp(a, "-nosimrc")) {
      opt.simrc = false;
    } else if (!std::strcmp(a, "-altsimrc")) {
      if (has_value)
        opt.simrc_name = argv[++i];
      else
        std::fprintf(stderr, "-altsimrc option missing a filename\n");
    } else if (!std::strcmp(a, "-notty")) {
      SetTtyMode(0);
      // No terminal: each line of output reaches a pipe or a log at once.
      setvbuf(stdout, nullptr, _IOLBF, 0);
    } else if (!std::strcmp(a, "-nosig")) {
      opt.signals = false;
    } else if (!std::strcmp(a, "-execdir")) {
      if (has_value)
        opt.execdir = argv[++i];
      else
        std::printf("-execdir option missing dirname\n");
    } else if (!std::strcmp(a, "-nice")) {
      if (has_value) {
        errno = 0;
        // nice returns the new value, which may be -1: only errno tells failure.
        if (nice(std::atoi(argv[++i])) == -1 && errno != 0) perror("-nice");
      } else {
        std::printf("-nice option missing nice_level\n");
      }
    } else if (!std::strcmp(a, "-nox")) {
      KOROPT_NoX = 1;
    } else if (!std::strcmp(a, "-defaultcolor")) {
      KOROPT_UseDefaultColor = 1;
    } else if (!std::strcmp(a, "-batch")) {
      opt.batch = true;
      SetBatchMode(1);
      setvbuf(stdout, nullptr, _IOLBF, 0);
    } else if (!std::strcmp(a, "-silent")) {
      if (has_value)
        SetSilent(std::atoi(argv[++i]));
      else
        std::printf("-silent option missing level\n");
    } else if (!std::strcmp(a, "-defout")) {
      if (has_value)
        ReopenStdout(argv[++i]);
      else
        std::printf("-defout option missing a filename\n");
    } else {
      opt.script_index = i;
      break;
    }
  }
  if (opt.batch) opt.signals = false;
  return true;
}

// The start-up file in the -execdir directory (or the working directory),
// else in $HOME. A name that is already absolute is taken as it stands.
FILE* OpenStartupFile(const StartupOptions& opt, std::string& path) {
  const std::string& name = opt.simrc_name;
  path = (opt.execdir && !name.empty() && name[0] != '/') ? std::string(opt.execdir) + "/" + name : name;
  if (FILE* f = OpenRegularFile(path.c_str(), "r")) return f;
  if (const char* home = std::getenv("HOME")) {
    path = std::string(home) + "/" + name;
    if (FILE* f = OpenRegularFile(path.c_str(), "r")) return f;
  }
  return nullptr;
}

// Memory ran out outside any command (while a statement was read or
// parsed): the statement is abandoned as after an error.
void OutOfMemory() {
  std::printf("** Error - out of memory\n");
  std::fflush(stdout);
}

void NoStartupFile() {
  std::fprintf(stderr, "Cannot find a simrc file in the execdir/working or\n");
  std::fprintf(stderr, "home directories.  Copy one from startup/.simrc\n");
  std::fprintf(stderr, "in the KORVALE installation directory and try\n");
  std::fprintf(stderr, "again or see the README in the same location.\n");
}

// Where a return to the top level lands: the phase whose recovery point was
// set last.
enum class Phase { none, startup_file, simulation_script, interactive };

struct Session {
  StartupOptions opt;
  Phase phase = Phase::none;
  bool run_script = false;  // the simulation script is still to run
  bool failed = false;      // batch mode: a script could not run or aborted

  void InstallSignals() const {
    if (opt.signals) SetSignals();
  }

  // The landing code of the current recovery point.
  void Land() {
    if (opt.batch) failed = true;
    ClearScriptStack();
    switch (phase) {
      case Phase::startup_file:
        tset();
        std::printf("Error running startup script!\n");
        run_script = false;
        InstallSignals();
        break;
      case Phase::simulation_script:
        RemoveSimulationJob();
        tset();
        InstallSignals();
        break;
      case Phase::interactive:
        RemoveSimulationJob();
        tset();
        break;
      case Phase::none:
        break;
    }
  }

  // Runs the bottom script until it ends, landing after every return to
  // the top level. Batch mode reads on after a failing statement.
  void RunPhase(Phase p) {
    phase = p;
    try {
      Interpreter();
    } catch (TopLevelReturn&) {
      Land();
    } catch (std::bad_alloc&) {
      OutOfMemory();
      Land();
    }
    // The file has ended: what is reported from now on is not at its last line.
    SetLine(nullptr);
  }
};

}  // namespace

int main(int argc, char** argv, char** envp) {
  InitPar(&argc, &argv, &envp);

  Session s;
  if (!ReadOptions(argc, argv, s.opt)) return 0;
  StartupOptions& opt = s.opt;
  s.run_script = opt.script_index > 0;

  FILE* simrc = nullptr;
  std::string simrc_path;
  if (opt.simrc) {
    simrc = OpenStartupFile(opt, simrc_path);
    if (!simrc) {
      NoStartupFile();
      return 1;
    }
    SetStartupFilePath(simrc_path.c_str());
  }

  if (IsSilent() <= 0) {
    std::printf("Starting Korvale\n");
    std::fflush(stdout);
  }
  if (!opt.batch && IsSilent() <= 1) DisplayHeader();

  SetDefaultPrompt("korvale #!");
  set_float_format("%0.10g");
  sim_set_float_format("%0.10g");

  if (!SetupInterp(argv[0])) {
    if (IsSilent() <= 1) std::printf("Unable to find the simulator. Check your PATH environment variable\n");
    return 0;
  }
  if (opt.execdir && chdir(opt.execdir) != 0) perror("-execdir");

  SimStartup();
  LOAD_LIBRARIES();

  terminal_setup();
  s.InstallSignals();

  bool have_bottom = false;
  if (simrc) {
    if (IsSilent() <= 0) std::printf("%-20s%s\n", "Startup script:", simrc_path.c_str());
    char* words[] = {simrc_path.data(), nullptr};
    ParseInit();
    SetScript(nullptr, simrc, 1, words, 0);
    have_bottom = true;
    s.RunPhase(Phase::startup_file);
  }

  if (s.run_script) {
    const char* name = argv[opt.script_index];
    FILE* script = nullptr;
    try {
      script = SearchForScript(name, "r");
      if (!script) {
        if (IsSilent() <= 1)
          ReportError("can't open parameter file %s\n", name);
        else
          ReportError("\n");
      }
    } catch (TopLevelReturn&) {
      ClearScriptStack();
    }
    if (!script) {
      // Unattended runs must be able to tell this from success.
      if (opt.batch) s.failed = true;
    } else {
      if (IsSilent() <= 0) std::printf("%-20s%s\n", "Simulation Script:", name);
      ParseInit();
      SetScript(nullptr, script, argc - opt.script_index, argv + opt.script_index, 0);
      have_bottom = true;
      s.RunPhase(Phase::simulation_script);
    }
  }

  if (!opt.batch) {
    // Without a terminal the commands come from standard input, as they are.
    if (!IsTtyMode()) SetNottyInput(1);
    SetScript(nullptr, stdin, 0, nullptr, 0);
    have_bottom = true;
    s.phase = Phase::interactive;
  }

  // In batch mode the recovery point stays that of the last script, whose
  // remaining statements are read on after an abort; interactively every
  // abort lands at the prompt.
  if (have_bottom) {
    for (;;) {
      ParseInit();
      if (opt.batch) RestoreBottomScriptFrame();
      if (!opt.batch) s.InstallSignals();
      EnableHistory(1);
      AlternatePrompt(nullptr);
      try {
        Interpreter();
        break;
      } catch (TopLevelReturn&) {
        s.Land();
      } catch (std::bad_alloc&) {
        OutOfMemory();
        s.Land();
      }
    }
  }

  // However the session ends (its script or standard input ran out), the
  // elements get QUIT as under `quit`, so output files still buffered reach
  // their files.
  try {
    processCommandCallbacks();
  } catch (TopLevelReturn&) {
    ClearScriptStack();
  }
  freeCommandCallbacks();
  FinalizePar();
  std::fflush(stdout);
  CheckLeaksNow();
  return s.failed ? 1 : 0;
}
