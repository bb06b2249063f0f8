// The diskio library's parsers of indexed field names and value lists, and
// the text lists that SET of a value field hands to the file-format layer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "diskio/diskio.h"

namespace {

TEST(DiskioShared, IndexedField) {
  struct Case {
    const char* text;
    long index;
  } cases[] = {{"value", -1}, {"value[3]", 3}, {"value[]", 0}, {"value[12", 12}, {"value[x]", 0}, {"v[-2]", -2}};
  for (const Case& c : cases) EXPECT_EQ(ffParseIndexedField(c.text), c.index) << c.text;
}

TEST(DiskioShared, WhiteSpacedWords) {
  struct Case {
    const char* text;
    std::vector<std::string> words;
  } cases[] = {
      {"1   2", {"1", "2"}},       // runs of blanks separate once
      {"7 ", {"7", ""}},           // a trailing blank makes a last empty word
      {"", {""}},                  // an empty text is one empty word
      {"   ", {""}},               // so is a text of blanks
      {" 4", {"4"}},               // leading blanks separate nothing
      {"a\tb c", {"a\tb", "c"}},   // only the blank separates
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    std::vector<char*> values;
    int n = ffParseWhiteSpacedString(text.data(), values);
    ASSERT_EQ(n, static_cast<int>(c.words.size())) << '"' << c.text << '"';
    for (int i = 0; i < n; ++i) EXPECT_EQ(values[i], c.words[i]) << '"' << c.text << '"';
    ffFreeTexts(values);
  }
}

TEST(DiskioShared, ValueTextsAndJoin) {
  // Character types: one text per character and the terminator; joined
  // without separators they give the word back.
  std::vector<char*> chars = ffValueTexts("hello", ABSFF_CHAR8);
  ASSERT_EQ(chars.size(), 6u);
  EXPECT_STREQ(chars[0], "h");
  EXPECT_STREQ(chars[5], "");
  EXPECT_EQ(ffJoinTexts(chars, ABSFF_CHAR8), "hello");
  // Numbers: the words, each followed by a blank when joined.
  std::vector<char*> numbers = ffValueTexts("1.5 2", ABSFF_FLOAT64);
  ASSERT_EQ(numbers.size(), 2u);
  EXPECT_EQ(ffJoinTexts(numbers, ABSFF_FLOAT64), "1.5 2 ");
}

TEST(DiskioShared, IndexedNames) {
  char* a = ffCreateName("autoSAVE_diskio", 12);
  EXPECT_STREQ(a, "autoSAVE_diskio-_12");
  int index = -1;
  char* b = ffRecreateName(a, &index);
  EXPECT_STREQ(b, "autoSAVE_diskio");
  EXPECT_EQ(index, 12);
  std::free(a);
  std::free(b);
  EXPECT_EQ(ffTypeCode("float32"), ABSFF_FLOAT32);
  EXPECT_EQ(ffTypeCode("Float32"), -1);
}

}  // namespace
