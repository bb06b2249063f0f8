// The escape-key table, its matcher and the addescape/listescape commands.
#include "shell/escape.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "shell/interp.h"
#include "shell/shell.h"
#include "shell/terminal.h"
#include "sys/getopt.h"

namespace {

// Newest entry first: the matcher and listescape walk it from the front.
std::vector<EscapeEntry> esc_command;

// One key code between "<" and ">" (code holds the text inside the angle
// brackets); false when it is none of the three known forms.
bool translate_code(const std::string& code, std::string& out) {
  if (code == "CR") {
    out += '\n';
    return true;
  }
  if (code.size() == 2 && code[0] == '^') {
    // For <^C>, 'C' is 0x43 and 0x43 & ~0x40 gives 0x03. Only that one bit is cleared, so a
    // lower-case 'c' (0x63) gives 0x23, the character '#'.
    out += static_cast<char>(static_cast<unsigned char>(code[1]) & ~0x40);
    return true;
  }
  // The size test rejects "<c>", which has no digits. "<c065>" is read as 65 and gives 'A';
  // leading zeros are optional.
  if (code.size() >= 2 && code[0] == 'c') {
    int value = 0;
    for (size_t i = 1; i < code.size(); i++) {
      if (!std::isdigit(static_cast<unsigned char>(code[i]))) return false;
      value = value * 10 + (code[i] - '0');
      // Testing after each digit keeps value at 2559 or less (255 * 10 + 9), so a long run of
      // digits cannot overflow the int.
      if (value > 255) return false;  // no such byte
    }
    out += static_cast<char>(value);
    return true;
  }
  return false;
}

}  // namespace

std::string TranslateEscapeText(const char* text) {
  std::string out;
  if (!text) return out;
  for (const char* p = text; *p;) {
    if (*p == '<') {
      const char* close = std::strchr(p + 1, '>');
      // A failed translation leaves out untouched. The '<' is then copied alone and the scan goes
      // on right behind it, so "<a<CR>" still ends in a newline.
      if (close && translate_code(std::string(p + 1, close - p - 1), out)) {
        p = close + 1;
        continue;
      }
    }
    out += *p++;
  }
  return out;
}

void AddEscapeString(const char* sequence, const char* text, int execute, const char* id) {
  if (!sequence) return;
  EscapeEntry* entry = nullptr;
  for (EscapeEntry& e : esc_command)
    if (e.sequence == sequence) {
      entry = &e;
      break;
    }
  if (!entry) {
    // The pointer is taken after the insertion, because inserting at the front moves the entries
    // or reallocates the table.
    esc_command.insert(esc_command.begin(), EscapeEntry{});
    entry = &esc_command.front();
    entry->sequence = sequence;
  }
  entry->id = id ? id : "";
  entry->execute = execute;
  // An update replaces the old words completely; emplace_back below would otherwise append to
  // them.
  entry->words.clear();
  int argc = 0;
  char** argv = nullptr;
  StringToArgList(text ? text : "", &argc, &argv);
  for (int i = 0; i < argc; i++) entry->words.emplace_back(argv[i]);
  FreeArgv(argc, argv);
  entry->replacement = TranslateEscapeText(text);
}

int LookupEscape(const std::string& collected, EscapeEntry* entry) {
  for (const EscapeEntry& e : esc_command) {
    if (e.sequence.compare(0, collected.size(), collected) != 0 || e.sequence.size() < collected.size())
      continue;
    // The first prefix match decides, even against an exact one further back: with "[A" newer than
    // "[", the collected "[" gives ESCAPE_PARTIAL.
    if (e.sequence.size() > collected.size()) return ESCAPE_PARTIAL;
    if (entry) *entry = e;
    return ESCAPE_FULL;
  }
  return ESCAPE_NONE;
}

void FireEscape(const EscapeEntry& entry) {
  if (entry.execute) {
    if (entry.words.empty()) return;
    std::vector<std::string> words = entry.words;  // the command may change the table
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    // The count leaves out the closing null pointer. The pointers in argv stay good because the
    // local words are not resized after they are taken.
    ExecuteFunction(static_cast<int>(words.size()), argv.data());
  } else {
    // Char by char rather than through AddStringToBuffer: <c0> is a key too.
    std::string text = entry.replacement;
    // The cast keeps bytes above 127 from reaching ProcessChar as negative numbers where char is
    // signed.
    for (char c : text) ProcessChar(static_cast<unsigned char>(c));
  }
}

int EscapeCount() { return static_cast<int>(esc_command.size()); }
void ClearEscapes() { esc_command.clear(); }

void do_escape_seq(int argc, char** argv) {
  initopt(argc, argv, "esc-sequence string -execute -id string");
  int execute = 0;
  std::string id;
  int status;
  while ((status = Q_getopt(argc, argv)) == 1) {
    if (std::strcmp(Q_optopt, "-execute") == 0)
      execute = 1;
    else if (std::strcmp(Q_optopt, "-id") == 0)
      id = optargv[1];
  }
  if (status < 0) {
    printoptusage(argc, argv);
    return;
  }
  // Inside the option loop optargv[1] was the option's own argument; here, after the loop, the
  // slots hold the two positional arguments.
  AddEscapeString(optargv[1], optargv[2], execute, id.c_str());
}

void do_list_esc(int argc, char** argv) {
  initopt(argc, argv, "");
  if (Q_getopt(argc, argv) < 0) {
    printoptusage(argc, argv);
    return;
  }
  std::printf("AVAILABLE ESCAPE KEYS\n");
  std::printf("---------------------\n");
  for (const EscapeEntry& e : esc_command) {
    std::printf("%-10s ", e.sequence.c_str());
    std::printf("%-15s ", e.id.c_str());
    std::printf("%-10s", e.execute ? "EXEC" : "REPLACE");
    for (const std::string& w : e.words) std::printf("%s ", w.c_str());
    std::printf("\n");
  }
  std::printf("\n");
}
