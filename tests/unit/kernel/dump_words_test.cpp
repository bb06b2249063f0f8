// The words of dump lines: plain numbers stand as they are; every other
// value is quoted with escapes that the script reader leaves alone (it only
// turns \" into "), and simundump undoes them to the original text.
#include <gtest/gtest.h>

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
