// Argument vectors and the word splitter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/shell.h"

namespace {

std::vector<std::string> split(const char* text) {
  int argc = -1;
  char** argv = nullptr;
  StringToArgList(text, &argc, &argv);
  std::vector<std::string> words;
  for (int i = 0; i < argc; i++) words.push_back(argv[i]);
  EXPECT_EQ(argv[argc], nullptr);
  FreeArgv(argc, argv);
  return words;
}

using Words = std::vector<std::string>;

TEST(Strings, StringToArgListTable) {
  struct Case {
    const char* text;
    Words words;
  } cases[] = {
      {"", {}},
      {"   \t\n", {}},
      {"  one  ", {"one"}},
      {"a b\tc\nd", {"a", "b", "c", "d"}},
      // a quote starts a quoted word that keeps its blanks
      {"a \"b c\" d", {"a", "b c", "d"}},
      {"a 'b c' d", {"a", "b c", "d"}},
      // a quote inside a word ends that word
      {"ab\"cd", {"ab", "cd"}},
      // an empty quoted word is a word; a quote at the very end is not
      {"a \"\" b", {"a", "", "b"}},
      {"a \"", {"a"}},
      // more than one growth step of ten entries
      {"1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22",
       {"1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10", "11",
        "12", "13", "14", "15", "16", "17", "18", "19", "20", "21", "22"}},
  };
  for (const Case& c : cases) EXPECT_EQ(split(c.text), c.words) << "text: [" << c.text << "]";
}

TEST(Strings, StrindexTable) {
  struct Case {
    const char* str;
    const char* sub;
    int index;
  } cases[] = {
      {"", "", -1},                 // an empty text holds nothing, not even the empty word
      {nullptr, "a", -1},
      {"abc", "", 0},
      {"compartment", "compartment", 0},
      {"symcompartment", "compartment", 3},
      {"mycompartment2", "compartment", 2},
      {"Compartment", "compartment", -1},  // case matters
      {"compartmen", "compartment", -1},   // only whole occurrences count
      {"aab", "ab", 1},                    // the first place, after a false start
      {"abab", "ab", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Strindex(c.str, c.sub), c.index) << (c.str ? c.str : "(null)") << " / " << c.sub;
}

TEST(Strings, ArgListToString) {
  char a[] = "a", b[] = "b";
  char* words[] = {a, b, nullptr};
  char* s = ArgListToString(2, words);
  EXPECT_STREQ(s, "a b ");
  FreeString(s);
  s = ArgListToString(0, words);
  EXPECT_STREQ(s, "");
  FreeString(s);
  s = ArgListToString(-3, words);
  EXPECT_STREQ(s, "");
  FreeString(s);
}

TEST(Strings, CopyAndFreeVectors) {
  EXPECT_EQ(CopyString(nullptr), nullptr);
  FreeString(nullptr);
  char** empty = NULLArgv();
  EXPECT_EQ(empty[0], nullptr);
  FreeArgv(0, empty);
  char x[] = "x", y[] = "y";
  char* words[] = {x, y, nullptr};
  EXPECT_EQ(CopyArgv(0, words), nullptr);
  char** copy = CopyArgv(2, words);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy[0], x);
  EXPECT_STREQ(copy[1], "y");
  EXPECT_EQ(copy[2], nullptr);
  copy[0] = (FreeString(copy[0]), nullptr);  // a NULL word is skipped by FreeArgv
  FreeArgv(2, copy);
  FreeArgv(3, nullptr);
}

TEST(Strings, Chr) {
  char cmd[] = "chr", n65[] = "65", n0[] = "0";
  char* a[] = {cmd, n65, nullptr};
  char* s = do_chr(2, a);
  EXPECT_STREQ(s, "A");
  FreeString(s);
  char* b[] = {cmd, n0, nullptr};
  s = do_chr(2, b);
  EXPECT_STREQ(s, "");
  FreeString(s);
  char* c[] = {cmd, nullptr};
  testing::internal::CaptureStderr();
  EXPECT_EQ(do_chr(1, c), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("usage: chr ascii-code"), std::string::npos);
}

}  // namespace
