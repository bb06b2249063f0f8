// The terminal layer of the shell: the saved and the editing terminal modes,
// the keyboard reader job, the terminal line reader and the history flag.
#pragma once
#include <cstdio>
#include <string>

// Terminal mode (on at start; -notty turns it off).
void SetTtyMode(int flag);
int IsTtyMode();
// Outside terminal mode (-notty) the shell's lines are read from standard
// input as they come, without the line editor, once this is on (the
// program's interactive phase turns it on); the wait for a line runs the job
// table and sleeps between passes while nothing is due, and the end of
// standard input ends the program.
void SetNottyInput(int on);

// Saves the modes of standard input and output, applies the editing modes and
// adds the keyboard reader `iofunc` as a job of priority 1 (terminal mode only).
void terminal_setup();
// Applies the editing modes (character input, no echo), keeping type-ahead.
void tset();
void do_tset(int argc, char** argv);  // the `tset` command (arguments ignored)
// Editing modes again after a child process or an output redirection.
void korvale_tty();
// The saved modes back (before child processes, redirection and questions).
void normal_tty();
// normal_tty and a newline unless the silence level is 2 or more.
void restore_tty();

// The keyboard reader: hands every waiting character to the line editor.
// While a priority-0 job (a running simulation) holds the processor it looks
// at the keyboard at most once every few milliseconds of wall time.
void iofunc();
// Bytes standard input can deliver without waiting (0 when none or unknown).
int AvailableCharacters();

// The line editor's entry points (a simple editor: typing, erase, kill line).
void ProcessChar(int c);
void ProcessEscapeChar(int c);
void AddStringToBuffer(const char* text);
// Number of completed lines waiting in the editor's buffer.
int CompletedLines();

// The terminal line reader: prints the prompt, runs the job table until a line
// is complete and copies it (with its newline, cut to size-1) into buffer.
// Outside terminal mode: one job pass and the clean-ups, then nullptr.
char* nbgets(char* buffer, int size, FILE* file);

// History.
void EnableHistory(int flag);
int IsHistoryEnabled();
void AddHistory(const char* line);
const char* History(int n);  // nullptr when entry n has never been written
int HistoryCnt();

// Text predicates of the line editor.
int EmptyLine(const char* text);    // only tabs, newlines and blanks
int EmptyString(const char* text);  // null, empty, or as EmptyLine

// ---- line input of the lexer --------------------------------------------
struct ScriptStackEntry;
// The lexer's only line source: the next line of the script on top of the
// script stack (or of the terminal). nullptr when a file script has just
// ended (and was popped unless it was the bottom entry).
char* sgets(char* buffer, int size);
// One line of file into buffer: standard input through nbgets (an empty
// string when none is ready), an empty string for a null file, else the next
// line with its newline; at the end of a file the top script is popped, the
// buffer emptied and nullptr returned.
char* GetLineFp(char* buffer, FILE* file, int size);
// One line of a file or string script entry; 1 while lines remain, 0 at end.
int GetLine(char* buffer, ScriptStackEntry* entry, int size);

// Screen routines over the terminal's capabilities (read by tset from the
// terminal description of TERM): each writes its capability and gives 1, or
// gives 0 when the terminal has none. The editor uses only cleareol.
int cleareol();
int Standout(int flag);  // 1 on, 0 off
int SaveCursorPosition();
int RestoreCursorPosition();
int SaneTerm();
int TermGoto(int first, int second);
int ScrollRegion(int first, int second);
// A capability with its parameter codes (%d %2 %3 %. %+c %i %%) expanded.
std::string TermParse(const std::string& capability, int first, int second);

// The `h` command: history entries start to end, "%6d    %s" each.
void ShowHistory(int argc, char** argv);  // h "void"
