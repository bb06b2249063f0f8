// The numbered prompt.
#include <string>

#include "shell/input_deps.h"
#include "shell/interp.h"
#include "shell/shell_commands.h"
#include "shell/terminal.h"
#include "sys/getopt.h"

namespace {

// Room of each prompt text (characters); longer texts are cut to fit.
constexpr size_t PROMPT_ROOM = 99;
constexpr size_t DEFAULT_PROMPT_ROOM = 79;

std::string prompt_str;
std::string default_prompt;
std::string alternate_prompt_str;
int alternate_prompt = 0;
int command_cnt = 0;

// A null text becomes an empty string. Length is counted in bytes, so with room 99 a 120-byte text
// keeps its first 99.
std::string cut(const char* text, size_t room) {
  std::string s = text ? text : "";
  if (s.size() > room) s.resize(room);
  return s;
}

}  // namespace

void show_prompt() {
  if (IsSilent() > 0) return;
  // Nested input wins over the alternate prompt, and that wins over the numbered one.
  if (NestedLevel()) {
    lprintf("? ");
  } else if (alternate_prompt) {
    lprintf("%s ", alternate_prompt_str.c_str());
  } else {
    std::string p = prompt_str;
    size_t bang = p.find('!');
    // The first '!' gives way to the count, in a copy, so the stored text keeps its mark for the
    // next prompt: "run!" at count 3 shows "run3 > ".
    if (bang != std::string::npos) p.replace(bang, 1, std::to_string(command_cnt));
    lprintf("%s > ", p.c_str());
  }
}

void SetDefaultPrompt(const char* text) { default_prompt = cut(text, DEFAULT_PROMPT_ROOM); }
void DefaultPrompt() { prompt_str = default_prompt; }
void SetPrompt(const char* text) { prompt_str = cut(text, PROMPT_ROOM); }

void AlternatePrompt(const char* text) {
  if (text) {
    alternate_prompt_str = cut(text, PROMPT_ROOM);
    alternate_prompt = 1;
  } else {
    // The alternate text stays stored but is no longer shown.
    alternate_prompt = 0;
  }
}

void inc_prompt() {
  if (IsHistoryEnabled()) command_cnt++;
}

int CommandCount() { return command_cnt; }

void do_set_prompt(int argc, char** argv) {
  initopt(argc, argv, "[new-prompt]");
  // optargc counts the command word too: 2 means one prompt text, 1 leaves the prompt unchanged.
  if (Q_getopt(argc, argv) != 0 || optargc > 2) {
    printoptusage(argc, argv);
    return;
  }
  if (optargc == 2) SetPrompt(optargv[1]);
}
