// Symbol tables, script globals from compiled code, and the global commands.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "shell/shell.h"
#include "shell/symtab.h"

namespace {

// Runs a command function on words and gives back what it printed on
// standard output and standard error.
template <class F>
std::string capture(F f, std::vector<std::string> words) {
  // The pointers in argv borrow the characters of words, which is this function's own copy, so a
  // command may write into them without touching the caller. The closing null is not counted in
  // argc.
  std::vector<char*> argv;
  for (std::string& s : words) argv.push_back(s.data());
  argv.push_back(nullptr);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  f(static_cast<int>(words.size()), argv.data());
  std::string out = testing::internal::GetCapturedStdout();
  // Standard output goes first and standard error after it, whatever order the command wrote them
  // in.
  return out + testing::internal::GetCapturedStderr();
}

// A table is a pointer to the head of a linked list, and a new symbol is put in front of the
// others. Lookup compares whole names, so "a" does not find "ab".
TEST(Symtab, LatestFirstAndExactNames) {
  Symbol** t = SymtabCreate();
  EXPECT_EQ(SymtabLook(t, "a"), nullptr);
  EXPECT_EQ(SymtabLook(nullptr, "a"), nullptr);
  ScriptValue* a = SymtabNew(t, "a");
  EXPECT_EQ(a->type, 0);
  ScriptValue* b = SymtabNew(t, "ab");
  // Asking for a name that is already there returns its existing value and adds no second entry,
  // so the list stays "ab", "a".
  EXPECT_EQ(SymtabNew(t, "a"), a);
  EXPECT_EQ(SymtabLook(t, "ab"), b);
  EXPECT_STREQ((*t)->name, "ab");
  EXPECT_STREQ((*t)->next->name, "a");
  EXPECT_STREQ(SymtabKey(t, a), "a");
  EXPECT_EQ(SymtabKey(t, nullptr), nullptr);
  SymtabDestroy(t);
}

// The type a variable was created with decides the conversion, not the setter or getter called.
// The variables stay in the shared global table afterwards, so each test uses names of its own.
TEST(Symtab, GettersAndSettersByType) {
  CreateScriptInt("g_i");
  CreateScriptFloat("g_f");
  CreateScriptString("g_s");
  EXPECT_EQ(GetScriptInt("g_i"), 0);
  EXPECT_STREQ(get_glob_val("g_s"), "");

  SetScriptDouble("g_i", 7.9);  // truncated
  EXPECT_EQ(GetScriptInt("g_i"), 7);
  SetScriptStr("g_i", "12abc");  // base-10 prefix
  EXPECT_EQ(GetScriptInt("g_i"), 12);

  // The expected value must pass through float as well: 7.9f widened to double is not equal to
  // 7.9, and the comparison is exact.
  SetScriptStr("g_f", "7.9");  // read at single precision
  EXPECT_EQ(GetScriptDouble("g_f"), static_cast<double>(7.9f));
  SetScriptInt("g_f", 3);
  EXPECT_STREQ(get_glob_val("g_f"), "3.000000");

  SetScriptStr("g_s", "0.1");
  EXPECT_EQ(GetScriptDouble("g_s"), static_cast<double>(0.1f));
  // A double stored in a string variable is written in short form, "2.5", while the float variable
  // above reads back with six decimals.
  SetScriptDouble("g_s", 2.5);
  EXPECT_STREQ(get_glob_val("g_s"), "2.5");
  SetScriptInt("g_s", -4);
  EXPECT_EQ(GetScriptInt("g_s"), -4);

  testing::internal::CaptureStderr();
  EXPECT_EQ(GetScriptDouble("g_none"), 0.0);
  // Setting an unknown name reports it and does not create the variable, as the null result below
  // confirms.
  SetScriptStr("g_none", "1");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "GetScriptDouble: script variable 'g_none' not found\n"
            "SetScriptStr: script variable 'g_none' not found\n");
  EXPECT_EQ(get_glob_val("g_none"), nullptr);
}

// A long string comes back whole: it is not cut to nothing.
TEST(Symtab, LongStringGlobalReadWhole) {
  CreateScriptString("g_long");
  std::string text(300, 'x');
  SetScriptStr("g_long", text.c_str());
  EXPECT_EQ(std::string(get_glob_val("g_long")), text);
}

TEST(Symtab, AddglobalCommand) {
  EXPECT_EQ(capture(do_addglobal, {"addglobal", "int", "n_add", "5"}), "");
  EXPECT_EQ(GetScriptInt("n_add"), 5);
  EXPECT_EQ(capture(do_addglobal, {"addglobal", "str", "s_add"}), "");
  EXPECT_STREQ(get_glob_val("s_add"), "");
  const char* usage = "usage: addglobal type name [value]\n\ttype must be one of int, float or str.\n";
  // A refused type leaves no variable behind.
  EXPECT_EQ(capture(do_addglobal, {"addglobal", "bool", "b_add"}), usage);
  EXPECT_EQ(get_glob_val("b_add"), nullptr);
  EXPECT_EQ(capture(do_addglobal, {"addglobal", "int", "x", "1", "2"}), usage);
}

TEST(Symtab, SetAndGetglobalCommands) {
  CreateScriptInt("n_set");
  std::vector<std::string> w = {"setglobal", "n_set", "7.9"};
  // The words are laid out by hand here because capture drops the command's return value, which
  // this check needs.
  std::vector<char*> argv;
  for (auto& s : w) argv.push_back(s.data());
  argv.push_back(nullptr);
  EXPECT_EQ(do_setglobal(3, argv.data()), 1);
  EXPECT_EQ(GetScriptInt("n_set"), 7);

  EXPECT_EQ(capture(do_setglobal, {"setglobal", "nosuch", "1"}),
            "setglobal: script variable 'nosuch' not found\n");

  char g[] = "getglobal", name[] = "n_set", none[] = "nosuch";
  char* a[] = {g, name, nullptr};
  char* s = do_getglobal(2, a);
  EXPECT_STREQ(s, "7");
  FreeString(s);
  // An unknown name still yields an empty string that the caller frees, whereas a missing argument
  // yields null.
  char* b[] = {g, none, nullptr};
  testing::internal::CaptureStderr();
  s = do_getglobal(2, b);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "getglobal: Script variable 'nosuch' not found\n");
  EXPECT_STREQ(s, "");
  FreeString(s);
  char* c[] = {g, nullptr};
  testing::internal::CaptureStderr();
  EXPECT_EQ(do_getglobal(1, c), nullptr);
  testing::internal::GetCapturedStderr();
}

// The rows fix the limits of the matcher: a dash in brackets makes no range, an unclosed bracket
// matches nothing, and "*a" fails on "aba" because the star does not go on to a later "a".
TEST(Symtab, PatternTable) {
  struct Case {
    const char* pattern;
    const char* name;
    int match;
  } cases[] = {
      {"abc", "abc", 1},   {"abc", "abcd", 0}, {"a?c", "abc", 1},  {"a?c", "ac", 0},   {"x*", "x", 1},
      {"x*", "xyz", 1},    {"x*", "yx", 0},    {"[ab]x", "ax", 1}, {"[ab]x", "bx", 1}, {"[ab]x", "cx", 0},
      {"[a-c]x", "bx", 0}, {"[ab", "a", 0},    {"*a", "ba", 1},    {"*a", "aba", 0},   {"*?c", "abc", 1},
      {"*", "", 1},        {"?", "", 0},       {"", "", 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MatchGlobalPattern(c.pattern, c.name), c.match) << c.pattern << " on " << c.name;
}

TEST(Symtab, ListglobalsFormatsAndFilters) {
  // A fresh table of our own, swapped in for the globals.
  Symbol** saved = GlobalSymbols;
  // This local null pointer serves as an empty list head, so GlobalSymbols must be put back before
  // the test returns.
  Symbol* cell = nullptr;
  GlobalSymbols = &cell;
  CreateScriptInt("xa");
  SetScriptInt("xa", 5);
  CreateScriptFloat("xb");
  SetScriptDouble("xb", 0.1);
  CreateScriptString("yc");
  SetScriptStr("yc", "hi");
  ScriptValue* f = SymtabNew(GlobalSymbols, "xfun");
  f->type = ScriptValue::FUNCTION;
  f->value.r_ptr = nullptr;

  EXPECT_EQ(capture(do_listglobals, {"listglobals"}),
            "function\txfun\nstr\t\tyc = \"hi\"\nfloat\t\txb = 0.1\nint\t\txa = 5\n");
  EXPECT_EQ(capture(do_listglobals, {"listglobals", "-functions"}), "function\txfun\n");
  // With both options given, the later one decides, so only variables are listed.
  EXPECT_EQ(capture(do_listglobals, {"listglobals", "-f", "-v"}),
            "str\t\tyc = \"hi\"\nfloat\t\txb = 0.1\nint\t\txa = 5\n");
  EXPECT_EQ(capture(do_listglobals, {"listglobals", "x*", "-variables"}),
            "float\t\txb = 0.1\nint\t\txa = 5\n");
  // A name matching two patterns is listed twice.
  EXPECT_EQ(capture(do_listglobals, {"listglobals", "xa", "x?"}),
            "int\t\txa = 5\nfloat\t\txb = 0.1\nint\t\txa = 5\n");
  // With its type cleared, SymtabDestroy meets no FUNCTION entry whose r_ptr is null.
  f->type = ScriptValue::NONE;
  SymtabDestroy(GlobalSymbols);
  GlobalSymbols = saved;
}

}  // namespace
