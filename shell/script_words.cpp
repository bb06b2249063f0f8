// Quoting of text lines as script words (see script_words.h).
#include "shell/script_words.h"

#include <cstring>

namespace {

// Characters of the text per quoted piece: with every one a quote written
// as two characters a piece stays below the reader's 8191-character tokens.
constexpr size_t kPiece = 4000;

}  // namespace

std::string ScriptLineWord(const char* begin, const char* end) {
  const char* last = end;
  while (last > begin && last[-1] == '\\') last--;
  std::string word = "\"";
  size_t in_piece = 0;
  for (const char* p = begin; p < last; ++p) {
    // A piece may end only where its last character is no backslash.
    if (in_piece >= kPiece && p[-1] != '\\') {
      word += "\"\"";
      in_piece = 0;
    }
    if (*p == '"') word += '\\';
    word += *p;
    in_piece++;
  }
  word += '"';
  for (const char* p = last; p < end; ++p) word += "{chr 92}";
  return word;
}

void WriteScriptLineWords(FILE* f, const char* text) {
  if (!f) return;
  const char* s = text ? text : "";
  for (;;) {
    const char* nl = std::strchr(s, '\n');
    if (!nl) {
      std::fprintf(f, "%s\n", ScriptLineWord(s, s + std::strlen(s)).c_str());
      return;
    }
    std::fprintf(f, "%s \\\n", ScriptLineWord(s, nl).c_str());
    s = nl + 1;
  }
}
