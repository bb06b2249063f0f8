// The words of dump lines: plain numbers stand as they are; every other
// value is quoted with escapes that the script reader leaves alone (it only
// turns \" into "), and simundump undoes them to the original text.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "kernel/dump.h"

namespace {

// What the script reader makes of a double-quoted word: the text between
// the quotes with each \" turned into ".
std::string ReadQuoted(const std::string& word) {
  if (word.size() < 2 || word.front() != '"') return word;
  std::string inner = word.substr(1, word.size() - 2);
  std::string out;
  for (size_t i = 0; i < inner.size(); ++i) {
    if (inner[i] == '\\' && i + 1 < inner.size() && inner[i + 1] == '"') continue;
    out += inner[i];
  }
  return out;
}

}  // namespace

TEST(DumpWords, QuotedAndEscaped) {
  const struct {
    std::string value, word;
  } cases[] = {
      {"0.5", "0.5"},
      {"-1e-05", "-1e-05"},
      {"+3", "+3"},
      {".25", ".25"},
      {"1.5.2", "\"1.5.2\""},
      {"1e", "\"1e\""},
      {"inf", "\"inf\""},
      {"", "\"\""},
      {"abc", "\"abc\""},
      {"a; {echo x} $1 // c", "\"a; {echo x} $1 // c\""},
      {"l1\nl2", "\"l1\\nl2\""},
      {"q\"q", "\"q\\\"q\""},
      {"a\\nb", "\"a\\\\nb\""},
      {"-tree", "\"\\-tree\""},
      {"x-y", "\"x-y\""},
      {"end\\", "\"end\\\\\\e\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DumpWord(c.value), c.word) << c.value;
    std::string read = ReadQuoted(c.word);
    // No quoted word may end in a backslash: the reader would take the
    // closing quote for an escaped one.
    if (c.word.front() == '"') {
      EXPECT_NE(c.word[c.word.size() - 2], '\\') << c.value;
    }
    EXPECT_EQ(UndumpWord(read), c.value) << c.value;
  }
}

TEST(DumpWords, OlderEscapesStay) {
  // A backslash before any other character is kept, as older dumps had it.
  EXPECT_EQ(UndumpWord("a\\tb"), "a\\tb");
  EXPECT_EQ(UndumpWord("tail\\"), "tail\\");
}

// What the reader makes of adjacent quoted pieces: each piece read as above,
// the pieces joined into one word. Each piece must stay within the reader's
// 8191-character tokens and must not end in a backslash.
static std::string ReadPieces(const std::string& word, size_t* longest) {
  std::string out;
  *longest = 0;
  size_t i = 0;
  while (i < word.size() && word[i] == '"') {
    std::string piece;
    size_t j = i + 1;
    for (; j < word.size(); ++j) {
      if (word[j] == '"') {
        if (!piece.empty() && piece.back() == '\\') {
          piece.back() = '"';
          continue;
        }
        break;
      }
      piece += word[j];
    }
    *longest = std::max(*longest, piece.size());
    out += piece;
    i = j + 1;
  }
  EXPECT_EQ(i, word.size()) << "not all of the word is quoted pieces";
  return out;
}

TEST(DumpWords, LongValuesGoAsPieces) {
  std::string quotes(9000, '"');
  std::string mixed;
  for (int i = 0; i < 1000; ++i) mixed += "ab\\c\n\"def";
  // A backslash as the last character of the first piece.
  std::string edge(3999, 'a');
  edge += "\\";
  edge += std::string(5000, '\\');
  edge += "-end\\";
  for (const std::string& value : {quotes, mixed, edge}) {
    std::string word = DumpWord(value);
    size_t longest = 0;
    EXPECT_EQ(UndumpWord(ReadPieces(word, &longest)), value);
    EXPECT_LE(longest, 8191u);
  }
  // A short value is still one piece.
  EXPECT_EQ(DumpWord(std::string(4000, 'a')), "\"" + std::string(4000, 'a') + "\"");
}
