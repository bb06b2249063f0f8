// script_out: runs one script command or script function on every step of
// its clock.
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "kernel/owned_text.h"
#include "kernel/library.h"
#include "output/output.h"
#include "shell/interp.h"
#include "shell/shell.h"

int DEBUG_ScriptOutput = 0;

namespace {

// The elements whose command is running, innermost last. A command may set
// its own element's command; the words it is running from are then freed
// only once it has returned.
std::vector<Element*> running;
std::vector<std::pair<int, char**>> retired;

void SplitCommand(script_output_type* s) {
  int argc = 0;
  char** argv = nullptr;
  if (s->command) StringToArgList(s->command, &argc, &argv);
  if (std::find(running.begin(), running.end(), s) != running.end())
    retired.emplace_back(s->argc, s->argv);
  else
    FreeArgv(s->argc, s->argv);
  s->argc = argc;
  s->argv = argv;
}

// Runs the words, which stay valid for the whole call.
void Run(script_output_type* s) {
  running.push_back(s);
  struct Pop {
    ~Pop() {
      running.pop_back();
      if (running.empty()) {
        for (auto& [argc, argv] : retired) FreeArgv(argc, argv);
        retired.clear();
      }
    }
  } pop;
  ExecuteFunction(s->argc, s->argv);
}

}  // namespace

int ScriptOutput(Element* element, Action* action) {
  script_output_type* s = static_cast<script_output_type*>(element);
  if (debug + DEBUG_ScriptOutput > 1) ActionHeader("ScriptOutput", element, action);
  switch (action->type) {
    case PROCESS:
      if (s->argc > 0 && s->argv) Run(s);
      return 1;
    case RESET:
    case RECALC:
      if (s->command) SplitCommand(s);
      return 1;
    case SET: {
      if (action->argc < 2 || !action->argv || !action->argv[0] || std::strcmp(action->argv[0], "command") != 0)
        return 0;
      PutOwnedText(&s->command, action->argv[1]);
      SplitCommand(s);
      return 1;
    }
    case COPY: {
      // The copy owns its own command text and words, so a later SET of
      // either element's command does not free the other's.
      script_output_type* copy = static_cast<script_output_type*>(action->data);
      if (copy && copy != s) {
        PutOwnedText(&copy->command, s->command);
        copy->argc = 0;
        copy->argv = nullptr;
        if (copy->command) SplitCommand(copy);
      }
      return 1;
    }
    case DELETE:
      // The words go as a new command's would; the text goes with the element.
      PutOwnedText(&s->command, nullptr);
      SplitCommand(s);
      return 1;
    default:
      std::printf("'%s' cannot handle action '%s'.\n", Pathname(element), action->name ? action->name : "");
      return 1;
  }
}
