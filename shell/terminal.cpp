// Terminal modes, the keyboard reader job, a simple line editor over one
// buffer of typed lines, the history list and the lexer's line source.
#include "shell/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "shell/errors.h"
#include "shell/escape.h"
#include "shell/input_deps.h"
#include "shell/jobs.h"
#include "shell/script.h"
#include "shell/shell_commands.h"
#include "sys/getopt.h"
#include "shell/version.h"

#include <termcap.h>

namespace {

int tty_mode = 1;
bool tty_saved = false;
termios old_tty_stdin{};
termios old_tty_stdout{};
bool stdout_saved = false;
termios new_tty_stdin{};

// ---- line buffer ---------------------------------------------------------
// Completed lines (each ended by a newline) followed by the line being
// edited. Any number of completed lines may wait; the line being edited
// holds at most MAX_LINE_LENGTH characters. A line that grows past that is
// refused whole: its characters are dropped up to its line end, an empty
// line stands in for it and the reader reports it when it takes that line.
constexpr size_t MAX_LINE_LENGTH = 4998;
std::string input_buffer;
std::vector<size_t> eol_buffer;  // offset just past each completed line
std::vector<size_t> overlong_lines;  // ends (in eol_buffer) of refused lines
bool dropping_line = false;  // the line being edited overflowed: drop to its end
// Standard input that is no terminal (a file, a pipe) can end; past its end
// the session ends as `quit` does once every line read has run.
bool stdin_ended = false;
bool line_had_nul = false;  // the line GetLineFp just read held a NUL byte
// More than this many completed lines waiting, the keyboard reader leaves
// further input where it is until the shell has taken some.
constexpr size_t MAX_WAITING_LINES = 100;
int insert_mode = 0;
int escape_mode = 0;
std::string escape_buffer;
int current_history = 0;

size_t cursor = 0;  // the editor's cursor: an offset into input_buffer, within the line being edited

size_t line_start() { return eol_buffer.empty() ? 0 : eol_buffer.back(); }
size_t line_end() { return input_buffer.size(); }

void echo_char(int c) {
  char ch = static_cast<char>(c);
  if (write(STDOUT_FILENO, &ch, 1) < 0) {
  }
}

void echo_text(const std::string& s) {
  if (!s.empty() && write(STDOUT_FILENO, s.data(), s.size()) < 0) {
  }
}

void backspaces(size_t n) { echo_text(std::string(n, '\b')); }

void complete_line() {
  eol_buffer.push_back(input_buffer.size());
  cursor = input_buffer.size();
}

// The line end of a line that was refused for its length: the empty line
// that stands in for it is completed and marked.
void complete_dropped_line() {
  dropping_line = false;
  input_buffer += '\n';
  complete_line();
  overlong_lines.push_back(eol_buffer.back());
}

bool stdin_is_terminal() {
  static int known = -1;
  if (known < 0) known = isatty(STDIN_FILENO) ? 1 : 0;
  return known == 1;
}

// Clears the screen from the cursor to the end of the line; without the
// capability, writes blanks over the n characters that may stand there.
void clear_rest(size_t n) {
  if (cleareol()) return;
  echo_text(std::string(n, ' '));
  backspaces(n);
}

// Writes the line from the cursor to its end, clears what stood after it
// (stale characters of a line that got shorter) and brings the terminal's
// cursor back.
void redisplay(size_t stale = 1) {
  std::string rest = input_buffer.substr(cursor);
  echo_text(rest);
  clear_rest(stale);
  backspaces(rest.size());
}

// Erases the line being edited from the screen: back to its start, cleared.
void erase_screen_line() {
  size_t start = line_start();
  backspaces(cursor - start);
  clear_rest(line_end() - start);
}

void load_history_line() {
  erase_screen_line();
  input_buffer.resize(line_start());
  const char* h = History(current_history);
  if (h) {
    input_buffer += h;
    echo_text(h);
  }
  cursor = line_end();
}

// Deletes the character under the cursor; at the end of a non-empty line
// the last character goes and the cursor moves one left. Redisplays.
void delete_char() {
  size_t start = line_start();
  if (line_end() == start) return;
  if (cursor == line_end()) {
    --cursor;
    echo_char('\b');
  }
  input_buffer.erase(cursor, 1);
  redisplay();
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Ctrl-W: the character under the cursor unless it is a blank (at the start
// of the line even then), the blanks left of the cursor, then the word left
// of them.
void delete_word() {
  size_t start = line_start();
  size_t removed = 0;
  if (cursor < line_end() && (!is_blank(input_buffer[cursor]) || cursor == start)) {
    input_buffer.erase(cursor, 1);
    ++removed;
  }
  size_t left = cursor;
  while (left > start && is_blank(input_buffer[left - 1])) --left;
  while (left > start && !is_blank(input_buffer[left - 1])) --left;
  backspaces(cursor - left);
  removed += cursor - left;
  input_buffer.erase(left, cursor - left);
  cursor = left;
  redisplay(removed);
}

void type_char(int c) {
  if (insert_mode || cursor == line_end()) {
    input_buffer.insert(cursor, 1, static_cast<char>(c));
  } else {
    input_buffer[cursor] = static_cast<char>(c);
  }
  ++cursor;
  echo_char(c);
  if (insert_mode && cursor < line_end()) {
    std::string rest = input_buffer.substr(cursor);
    echo_text(rest);
    backspaces(rest.size());
  }
}

// ---- terminal capabilities -------------------------------------------------
// Strings from the terminal description, without their leading delay
// digits and "*"; empty when the terminal lacks them. Padding inside a
// string is left to the library's output routine.
struct Capabilities {
  std::string ce, so, se, cm, cs, rs, sc, rc, up;
  int co = 0, li = 0;
};
Capabilities caps;
bool caps_loaded = false;

std::string capability(const char* id) {
  char area[1024];
  char* p = area;
  const char* s = tgetstr(const_cast<char*>(id), &p);
  if (!s) return std::string();
  while (*s && ((*s >= '0' && *s <= '9') || *s == '.')) ++s;
  if (*s == '*') ++s;
  return s;
}

// Terminals that need padding delays are gone: the "$<...>" delays of a
// description are left out rather than written as padding characters.
int write_capability(const std::string& text) {
  if (text.empty()) return 0;
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '$' && i + 1 < text.size() && text[i + 1] == '<') {
      size_t close = text.find('>', i);
      if (close != std::string::npos) {
        i = close;
        continue;
      }
    }
    out += text[i];
  }
  echo_text(out);
  return 1;
}

void load_capabilities(const char* term) {
  caps = Capabilities{};
  caps_loaded = true;
  static char entry[4096];
  int found = tgetent(entry, term);
  if (found < 0) {
    printf("Could not find termcap/terminfo entry for %s\n", term);
    return;
  }
  if (found == 0) return;
  caps.ce = capability("ce");
  caps.so = capability("so");
  caps.se = capability("se");
  caps.cm = capability("cm");
  caps.cs = capability("cs");
  caps.rs = capability("rs");
  caps.sc = capability("sc");
  caps.rc = capability("rc");
  caps.up = capability("UP");
  static std::string up_storage;
  up_storage = caps.up;
  UP = up_storage.empty() ? nullptr : up_storage.data();
  caps.co = tgetnum(const_cast<char*>("co"));
  caps.li = tgetnum(const_cast<char*>("li"));
}

// ---- history -------------------------------------------------------------
constexpr int MAX_HISTORY = 1000;
std::vector<std::string> history;
int history_enabled = 1;

// Wall time read from the kernel's shared page (no system call), ns.
long long coarse_now_ns() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// While a simulation holds the processor the keyboard is looked at no more
// often than this: often enough that typing feels instant, rare enough that
// fast steps do not each pay a system call.
constexpr long long KEYBOARD_POLL_NS = 5000000;  // 5 ms
long long last_keyboard_poll_ns = 0;

}  // namespace

// ---- modes ---------------------------------------------------------------

void SetTtyMode(int flag) { tty_mode = flag; }
int IsTtyMode() { return tty_mode; }

void terminal_setup() {
  if (!tty_mode) return;
  if (tcgetattr(STDIN_FILENO, &old_tty_stdin) == 0) tty_saved = true;
  if (tcgetattr(STDOUT_FILENO, &old_tty_stdout) == 0) stdout_saved = true;
  tset();
  AddJob(iofunc, 1);
}

void tset() {
  if (!tty_mode) return;
  const char* term = getenv("TERM");
  if (term == nullptr) {
    printf("TERM variable is undefined, therefore terminal type is unknown.\n");
    printf("Assuming vt100.\n");
    term = "vt100";
  }
  load_capabilities(term);
  if (!tty_saved) return;  // standard input is no terminal: nothing to switch
  new_tty_stdin = old_tty_stdin;
  new_tty_stdin.c_lflag &= ~(ICANON | ECHO);
  new_tty_stdin.c_oflag |= OPOST | ONLCR;
  new_tty_stdin.c_cc[VMIN] = 1;
  new_tty_stdin.c_cc[VTIME] = 0;
  // TCSANOW neither waits nor flushes, so characters typed before the switch
  // stay in the terminal's queue and are read afterwards: type-ahead survives
  // without being pushed back.
  tcsetattr(STDIN_FILENO, TCSANOW, &new_tty_stdin);
}

void do_tset(int, char**) { tset(); }

void korvale_tty() {
  if (!tty_mode || !tty_saved) return;
  tcsetattr(STDIN_FILENO, TCSANOW, &new_tty_stdin);
}

void normal_tty() {
  if (!tty_mode) return;
  if (tty_saved) tcsetattr(STDIN_FILENO, TCSANOW, &old_tty_stdin);
  if (stdout_saved) tcsetattr(STDOUT_FILENO, TCSANOW, &old_tty_stdout);
}

void restore_tty() {
  if (!tty_mode) return;
  normal_tty();
  if (GetSilent() < 2) {
    printf("\n");
    fflush(stdout);
  }
}

// ---- keyboard ------------------------------------------------------------

int AvailableCharacters() {
  int n = 0;
  if (ioctl(STDIN_FILENO, FIONREAD, &n) < 0) return 0;
  return n > 0 ? n : 0;
}

void iofunc() {
  if (GrabCpu()) {
    long long now = coarse_now_ns();
    if (now - last_keyboard_poll_ns < KEYBOARD_POLL_NS) return;
    last_keyboard_poll_ns = now;
  }
  if (stdin_ended || eol_buffer.size() > MAX_WAITING_LINES) return;
  int n = AvailableCharacters();
  if (n == 0 && !stdin_is_terminal()) {
    // A file or pipe at its end reports nothing waiting, the same as one
    // that is merely idle: a read that is ready at once and gives nothing
    // tells them apart.
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (poll(&p, 1, 0) > 0) {
      if (p.revents & POLLNVAL) {
        stdin_ended = true;  // no standard input at all
        return;
      }
      if (p.revents & (POLLIN | POLLHUP | POLLERR)) n = 1;
    }
  }
  char chunk[256];
  while (n > 0 && eol_buffer.size() <= MAX_WAITING_LINES) {
    int want = n < static_cast<int>(sizeof chunk) ? n : static_cast<int>(sizeof chunk);
    ssize_t got = read(STDIN_FILENO, chunk, want);
    if (got == 0 && !stdin_is_terminal()) {
      stdin_ended = true;
      break;
    }
    if (got <= 0) break;
    for (ssize_t i = 0; i < got; i++) {
      int c = static_cast<unsigned char>(chunk[i]);
      if (escape_mode)
        ProcessEscapeChar(c);
      else
        ProcessChar(c);
    }
    n -= static_cast<int>(got);
  }
}

void ProcessChar(int c) {
  if (dropping_line) {
    if (c == 10 || c == 0) complete_dropped_line();
    return;
  }
  size_t start = line_start();
  if (cursor < start || cursor > line_end()) cursor = line_end();
  switch (c) {
    case 10:
    case 0:
      // The whole line is completed, wherever the cursor stands.
      echo_char('\n');
      input_buffer += '\n';
      complete_line();
      break;
    case 1:  // Ctrl-A
      backspaces(cursor - start);
      cursor = start;
      break;
    case 2:  // Ctrl-B
    case 8:  // Backspace moves only
      if (cursor > start) {
        echo_char('\b');
        --cursor;
      }
      break;
    case 4:  // Ctrl-D
      delete_char();
      break;
    case 5:  // Ctrl-E
      echo_text(input_buffer.substr(cursor));
      cursor = line_end();
      break;
    case 6:  // Ctrl-F
      if (cursor < line_end()) echo_char(input_buffer[cursor++]);
      break;
    case 9:
      insert_mode = !insert_mode;
      break;
    case 14:  // Ctrl-N: one history entry newer
      if (current_history < HistoryCnt()) current_history++;
      load_history_line();
      break;
    case 16:  // Ctrl-P: one history entry older
      if (current_history > 0) current_history--;
      load_history_line();
      break;
    case 18:  // Ctrl-R: write the line again
      echo_char('\n');
      echo_text(input_buffer.substr(start));
      backspaces(line_end() - cursor);
      break;
    case 21:  // Ctrl-U: erase the line
      erase_screen_line();
      input_buffer.resize(start);
      cursor = start;
      break;
    case 22:  // Ctrl-V
      printf("\nKORVALE version %s\n", kKorvaleRelease);
      fflush(stdout);
      break;
    case 23:  // Ctrl-W
      delete_word();
      break;
    case 24:  // Ctrl-X: the line ends at the cursor
      clear_rest(line_end() - cursor);
      echo_char('\n');
      input_buffer.resize(cursor);
      input_buffer += '\n';
      complete_line();
      break;
    case 27:
      escape_mode = 1;
      escape_buffer.clear();
      break;
    case 127:  // DEL: the character left of the cursor (at the start, the one under it)
      if (cursor > start) {
        echo_char('\b');
        --cursor;
      }
      delete_char();
      break;
    default:
      type_char(c);
      break;
  }
  if (line_end() - line_start() > MAX_LINE_LENGTH) {
    // Running a cut line could run a different command than the one meant:
    // the whole line is refused instead.
    input_buffer.resize(line_start());
    cursor = line_end();
    dropping_line = true;
  }
}

void ProcessEscapeChar(int c) {
  escape_buffer += static_cast<char>(c);
  EscapeEntry entry;
  int match = LookupEscape(escape_buffer, &entry);
  if (match == ESCAPE_PARTIAL) return;
  // Firing and failing both end the sequence before anything runs: the
  // entry's text or command may itself press keys.
  std::string pending;
  pending.swap(escape_buffer);
  escape_mode = 0;
  if (match == ESCAPE_FULL) {
    FireEscape(entry);
    return;
  }
  // Nothing bound: the characters after ESC are typed in as ordinary keys.
  for (char ch : pending) ProcessChar(static_cast<unsigned char>(ch));
}

void AddStringToBuffer(const char* text) {
  if (!text) return;
  for (const char* p = text; *p; p++) ProcessChar(static_cast<unsigned char>(*p));
}

int CompletedLines() { return static_cast<int>(eol_buffer.size()); }

// ---- history -------------------------------------------------------------

void EnableHistory(int flag) { history_enabled = flag; }
int IsHistoryEnabled() { return history_enabled; }

void AddHistory(const char* line) {
  if (!history_enabled || line == nullptr) return;
  // The table is full after 1000 lines; later lines are not recorded.
  if (static_cast<int>(history.size()) >= MAX_HISTORY) return;
  const char* nl = strchr(line, '\n');
  history.emplace_back(line, nl ? static_cast<size_t>(nl - line) : strlen(line));
}

const char* History(int n) {
  if (n < 0 || n >= static_cast<int>(history.size())) return nullptr;
  return history[n].c_str();
}

int HistoryCnt() { return static_cast<int>(history.size()); }

void ShowHistory(int argc, char** argv) {
  initopt(argc, argv, "[start [end]]");
  if (Q_getopt(argc, argv) != 0 || optargc > 3) {
    printoptusage(argc, argv);
    return;
  }
  int n = HistoryCnt();
  int start = optargc > 1 ? atoi(optargv[1]) : 0;
  int end = optargc > 2 ? atoi(optargv[2]) : n - 1;
  if (start < 0 || start >= n) start = 0;
  if (end < 0 || end >= n) end = n - 1;
  for (int i = start; i <= end; i++) printf("%6d    %s\n", i, history[i].c_str());
}

// The text that replaces a line beginning with "!".
static std::string GetHistoryText(const char* line) {
  size_t len = strlen(line);
  if (len <= 1 || line[1] == '\n') return "\n";
  if (line[1] == '!') return history.empty() ? std::string() : history.back();
  if (line[1] >= '0' && line[1] <= '9') {
    long n = strtol(line + 1, nullptr, 10);
    if (n >= 0 && n < static_cast<long>(history.size())) return history[n];
    return "\n";
  }
  size_t end = 1;
  while (line[end] && line[end] != ' ' && line[end] != '\t' && line[end] != '\n') end++;
  std::string prefix(line + 1, end - 1);
  for (auto it = history.rbegin(); it != history.rend(); ++it)
    if (it->compare(0, prefix.size(), prefix) == 0) return *it;
  return "\n";
}

int EmptyLine(const char* text) {
  if (!text) return 1;
  for (const char* p = text; *p; p++)
    if (*p != ' ' && *p != '\t' && *p != '\n') return 0;
  return 1;
}

int EmptyString(const char* text) { return text == nullptr || EmptyLine(text); }

// ---- line input ----------------------------------------------------------

namespace {

bool notty_input = false;
bool notty_ended = false;
std::string notty_pending;  // read from standard input, not yet a whole line

void EndOfInput() {
  char quit_word[] = "quit";
  char* words[] = {quit_word, nullptr};
  do_exit(1, words);
}

// A line of standard input outside terminal mode. Between reads the job
// table runs one pass, then the wait for input lasts as long as the pass
// would have slept (nothing when a job asks for the whole processor), so the
// jobs keep their timing and an idle program uses no processor.
char* NottyLine(char* buffer, int size) {
  // What the last command printed reaches a log or a pipe now.
  std::fflush(stdout);
  std::fflush(stderr);
  for (;;) {
    size_t nl = notty_pending.find('\n');
    if (nl == std::string::npos && notty_ended && !notty_pending.empty()) {
      notty_pending += '\n';  // the last line had no line end
      nl = notty_pending.size() - 1;
    }
    if (nl != std::string::npos) {
      std::string line = notty_pending.substr(0, nl + 1);
      notty_pending.erase(0, nl + 1);
      if (line.size() > static_cast<size_t>(size - 1)) line.resize(static_cast<size_t>(size - 1));
      memcpy(buffer, line.data(), line.size());
      buffer[line.size()] = '\0';
      ResetErrors();
      return buffer;
    }
    if (notty_ended) EndOfInput();
    ExecuteJobsPass();
    ExecuteCleanups();
    CheckInterrupt();
    struct pollfd p = {STDIN_FILENO, POLLIN, 0};
    int ready = poll(&p, 1, GrabCpu() ? 0 : 100);
    if (ready <= 0) continue;
    char chunk[4096];
    ssize_t n = read(STDIN_FILENO, chunk, sizeof chunk);
    if (n > 0)
      notty_pending.append(chunk, static_cast<size_t>(n));
    else if (n == 0 || (errno != EINTR && errno != EAGAIN))
      notty_ended = true;
  }
}

}  // namespace

void SetNottyInput(int on) { notty_input = on != 0; }

char* nbgets(char* buffer, int size, FILE*) {
  if (buffer == nullptr || size <= 0) return nullptr;
  buffer[0] = '\0';
  if (!tty_mode) {
    if (notty_input) return NottyLine(buffer, size);
    ExecuteJobs();
    ExecuteCleanups();
    return nullptr;
  }
  insert_mode = 0;
  current_history = HistoryCnt();
  show_prompt();
  fflush(stdout);
  while (eol_buffer.empty()) {
    ExecuteJobs();
    ExecuteCleanups();
    // Ctrl-C only raises a flag; while waiting for a line this is the safe
    // point at which it returns to the top level.
    CheckInterrupt();
    if (stdin_ended && eol_buffer.empty()) {
      if (dropping_line) {
        complete_dropped_line();
      } else if (line_end() > line_start()) {
        // The last line had no line end.
        input_buffer += '\n';
        complete_line();
      } else {
        char quit_word[] = "quit";
        char* words[] = {quit_word, nullptr};
        do_exit(1, words);
      }
    }
  }
  ResetErrors();

  size_t end = eol_buffer.front();
  bool refused = !overlong_lines.empty() && overlong_lines.front() == end;
  std::string line = input_buffer.substr(0, end);
  input_buffer.erase(0, end);
  eol_buffer.erase(eol_buffer.begin());
  for (auto& e : eol_buffer) e -= end;
  if (refused) overlong_lines.erase(overlong_lines.begin());
  for (auto& e : overlong_lines) e -= end;
  cursor = cursor >= end ? cursor - end : 0;
  if (refused) {
    ReportError("input line longer than %d characters ignored\n", static_cast<int>(MAX_LINE_LENGTH));
    if (size > 1) strcpy(buffer, "\n");
    return buffer;
  }

  if (!line.empty() && line[0] == '!') {
    std::string text = GetHistoryText(line.c_str());
    std::string rest;
    if (line.size() > 1 && line[1] == '!') {
      rest = line.substr(2);
    } else {
      size_t p = line.find_first_of(" \t\n");
      rest = p == std::string::npos ? std::string() : line.substr(p);
    }
    line = text + rest;
    lprintf("%s", line.c_str());
  }
  if (line.size() > static_cast<size_t>(size - 1)) line.resize(size - 1);
  memcpy(buffer, line.data(), line.size());
  buffer[line.size()] = '\0';
  if (EmptyLine(buffer)) return buffer;
  inc_prompt();
  AddHistory(buffer);
  lprint_only("%s", buffer);
  return buffer;
}

char* GetLineFp(char* buffer, FILE* file, int size) {
  if (buffer == nullptr || size <= 0) return nullptr;
  if (file == stdin) {
    if (nbgets(buffer, size, file) == nullptr) buffer[0] = '\0';
    return buffer;
  }
  if (file == nullptr) {
    buffer[0] = '\0';
    return buffer;
  }
  // Read byte by byte rather than with fgets, so that a NUL byte in the
  // line is seen instead of hiding the rest of the line and its line end.
  int n = 0;
  int c = EOF;
  while (n + 1 < size && (c = getc(file)) != EOF) {
    buffer[n++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  buffer[n] = '\0';
  if (n == 0) {
    NextScript();
    return nullptr;
  }
  if (memchr(buffer, '\0', static_cast<size_t>(n)) != nullptr) {
    // A line holding a NUL byte is no text: it is dropped to its line end
    // (sgets reports it) and the next line is read as its own.
    bool ended = buffer[n - 1] == '\n';
    while (!ended && (c = getc(file)) != EOF) ended = c == '\n';
    line_had_nul = true;
    buffer[0] = '\0';
    if (ended && size >= 2) strcpy(buffer, "\n");
  }
  return buffer;
}

char* sgets(char* buffer, int size) {
  ScriptStackEntry* top = CurrentScript();
  if (top == nullptr) {
    if (buffer && size > 0) buffer[0] = '\0';
    return nullptr;
  }
  line_had_nul = false;
  char* got = GetLineFp(buffer, top->file, size);
  if (got && strchr(got, '\n')) top->line++;
  if (line_had_nul) {
    line_had_nul = false;
    const char* name = CurrentScriptName();
    int line = CurrentScriptLine() + (got && strchr(got, '\n') ? 0 : 1);
    ReportError("NUL character in line %d of '%s': line ignored\n", line, name ? name : "");
  }
  return got;
}

int GetLine(char* buffer, ScriptStackEntry* entry, int size) {
  if (buffer == nullptr || size <= 0 || entry == nullptr) return 0;
  buffer[0] = '\0';
  if (entry->kind == 0) {
    if (entry->file == nullptr || fgets(buffer, size, entry->file) == nullptr) return 0;
  } else {
    if (entry->position == nullptr || *entry->position == '\0') return 0;
    const char* p = entry->position;
    int n = 0;
    while (p[n] && p[n] != '\n' && n < size - 1) n++;
    if (p[n] == '\n' && n < size - 1) n++;
    memcpy(buffer, p, n);
    buffer[n] = '\0';
    entry->position += n;
  }
  if (strchr(buffer, '\n')) entry->line++;
  return 1;
}

// ---- screen routines ---------------------------------------------------------

int cleareol() { return write_capability(caps.ce); }

int Standout(int flag) {
  if (flag == 1) return write_capability(caps.so);
  if (flag == 0) return write_capability(caps.se);
  return 0;
}

int SaveCursorPosition() { return write_capability(caps.sc); }
int RestoreCursorPosition() { return write_capability(caps.rc); }
int SaneTerm() { return write_capability(caps.rs); }

std::string TermParse(const std::string& cap, int first, int second) {
  std::string out;
  int nums[2] = {first, second};
  int next = 0;
  auto take = [&]() { return next < 2 ? nums[next++] : 0; };
  for (size_t i = 0; i < cap.size(); ++i) {
    if (cap[i] != '%' || i + 1 >= cap.size()) {
      out += cap[i];
      continue;
    }
    char k = cap[++i];
    switch (k) {
      case '%': out += '%'; break;
      case 'd': out += std::to_string(take()); break;
      case '2': {
        char b[16];
        snprintf(b, sizeof b, "%02d", take());
        out += b;
        break;
      }
      case '3': {
        char b[16];
        snprintf(b, sizeof b, "%03d", take());
        out += b;
        break;
      }
      case '.': out += static_cast<char>(take()); break;
      case '+':
        if (i + 1 < cap.size()) out += static_cast<char>(take() + cap[++i]);
        break;
      case 'i': nums[0]++; nums[1]++; break;
      default: out += k; break;
    }
  }
  return out;
}

int TermGoto(int first, int second) {
  if (caps.cm.empty()) return 0;
  return write_capability(TermParse(caps.cm, first, second));
}

int ScrollRegion(int first, int second) {
  if (caps.cs.empty()) return 0;
  return write_capability(TermParse(caps.cs, first, second));
}
