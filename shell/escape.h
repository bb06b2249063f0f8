// The escape-key table of the line editor: multi-character key sequences
// (arrow and function keys send ESC and a few characters) bound to text that
// is typed in their place or to a command that runs.
#pragma once
#include <string>
#include <vector>

struct EscapeEntry {
  std::string sequence;            // the characters after ESC, as given to addescape
  std::string replacement;         // the text with its <...> key codes translated
  std::vector<std::string> words;  // the untranslated text split into words
  int execute = 0;                 // 1: the words run as a command; 0: the replacement is typed
  std::string id;                  // label shown by listescape (empty when none)
};

// Adds an entry at the head of the table, or updates the entry with the same
// sequence in place (it keeps its position). A null id is taken as empty.
void AddEscapeString(const char* sequence, const char* text, int execute, const char* id);

// The replacement of an escape text: <^X> gives X with its 0x40 bit cleared,
// <cNNN> the character of decimal code NNN (0 to 255), <CR> a newline; any
// other "<...>" and a "<" without its ">" are copied unchanged.
std::string TranslateEscapeText(const char* text);

// How the characters collected after ESC stand against the table.
enum EscapeMatch : int {
  ESCAPE_NONE = 0,     // no entry begins with them: type them in as ordinary keys
  ESCAPE_PARTIAL = 1,  // the deciding entry is longer: wait for the next character
  ESCAPE_FULL = 2,     // the deciding entry is exactly these characters: fire it
};
// Searches from the newest entry; the first entry whose sequence begins with
// the collected characters decides. On ESCAPE_FULL, *entry (when given)
// receives a copy of the entry.
int LookupEscape(const std::string& collected, EscapeEntry* entry);

// Fires an entry: runs its words through ExecuteFunction, or feeds its
// replacement to the line editor as if typed.
void FireEscape(const EscapeEntry& entry);

int EscapeCount();
// Empties the table (for tests; nothing in the program removes entries).
void ClearEscapes();

// addescape "esc-sequence string -execute -id string"
void do_escape_seq(int argc, char** argv);  // addescape "void"
// listescape ""
void do_list_esc(int argc, char** argv);  // listescape "void"
