// The scanner's token rules: the expected tokens follow the longest-match
// rules of the three lexical states and the string, number and
// continuation rules.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "shell/errors.h"
#include "shell/interp.h"
#include "shell/parse_tree.h"
#include "shell/script.h"
#include "shell/symtab.h"

namespace {

struct Tok {
  int code;
  std::string text;  // token text, or the number for INTCONST/DOLLARARG
};

// Scans `text` in lexical state `state` up to the first line end or the end
// of the input; the line end itself is not included.
std::vector<Tok> scan(const std::string& text, int state = 0, int idents = 0) {
  FILE* f = tmpfile();
  fputs(text.c_str(), f);
  rewind(f);
  ParseInit();
  char name[] = "lexer_test";
  char* argv[] = {name, nullptr};
  SetScript(nullptr, f, 1, argv, 0);
  SetLexState(state);
  ReturnIdents = idents;
  LexClearEndOfInput();
  std::vector<Tok> out;
  for (;;) {
    int c = yylex();
    if (c == 0 || c == '\n') break;
    Tok t{c, yylval.text};
    if (c == tok::INTCONST || c == tok::DOLLARARG) t.text = std::to_string(yylval.ival);
    if (c == tok::FLOATCONST) t.text = std::to_string(yylval.fval);
    out.push_back(t);
  }
  return out;
}

std::vector<int> codes(const std::vector<Tok>& v) {
  std::vector<int> c;
  for (const Tok& t : v) c.push_back(t.code);
  return c;
}

TEST(Lexer, NumbersAndOperatorsInStatementState) {
  auto t = scan("1.5e3 .5 5. 2E-3 007 1e 1.2.3 <= ** && != $12 $x\n");
  std::vector<int> want = {tok::FLOATCONST, tok::FLOATCONST, tok::FLOATCONST, tok::FLOATCONST,
                           tok::INTCONST,   tok::INTCONST,   tok::IDENT,      tok::FLOATCONST,
                           tok::FLOATCONST, tok::LE,         tok::POW,        tok::AND,
                           tok::NE,         tok::DOLLARARG,  '$',            tok::IDENT};
  EXPECT_EQ(codes(t), want);
  EXPECT_EQ(t[4].text, "7");
  EXPECT_EQ(t[6].text, "e");
  EXPECT_EQ(t[13].text, "12");
  EXPECT_DOUBLE_EQ(std::stod(t[0].text), 1500.0);
}

TEST(Lexer, KeywordsOnlyInStatementState) {
  EXPECT_EQ(codes(scan("while foreach end include *ENDSCRIPT* whilex\n")),
            (std::vector<int>{tok::WHILE, tok::FOREACH, tok::END, tok::INCLUDE, tok::ENDSCRIPT, tok::IDENT}));
  auto t = scan("while *ENDSCRIPT* a>b\n", 1);
  EXPECT_EQ(codes(t), (std::vector<int>{tok::LITERAL, tok::WHITESPACE, tok::LITERAL, tok::WHITESPACE, tok::LITERAL}));
  EXPECT_EQ(t[4].text, "a>b");
}

TEST(Lexer, VariablesAreLookedUpUnlessIdentsAreAsked) {
  ScriptValue* v = SymtabNew(GlobalSymbols, "lexvar");
  v->type = ScriptValue::INT;
  v->value.r_int = 0;
  auto t = scan("lexvar\n");
  ASSERT_EQ(codes(t), std::vector<int>{tok::VARREF});
  EXPECT_EQ(codes(scan("lexvar\n", 1)), std::vector<int>{tok::LITERAL});
  EXPECT_EQ(codes(scan("lexvar\n", 0, 1)), std::vector<int>{tok::IDENT});
  ReturnIdents = 0;
}

TEST(Lexer, ArgumentStateWordsAndComments) {
  auto t = scan("a//b //gone\n", 1);
  ASSERT_EQ(codes(t), (std::vector<int>{tok::LITERAL, tok::WHITESPACE}));
  EXPECT_EQ(t[0].text, "a//b");
  t = scan("/*x /* hidden */ y;z\n", 1);
  ASSERT_EQ(codes(t), (std::vector<int>{tok::LITERAL, tok::WHITESPACE, tok::WHITESPACE, tok::LITERAL, ';', tok::LITERAL}));
  EXPECT_EQ(t[0].text, "/*x");
  // In a foreach list ';' is a word character and parentheses and commas are not.
  t = scan("a;b(c,d)\n", 2);
  EXPECT_EQ(codes(t), (std::vector<int>{tok::LITERAL, '(', tok::LITERAL, ',', tok::LITERAL, ')'}));
  EXPECT_EQ(t[0].text, "a;b");
}

TEST(Lexer, StringConstants) {
  auto t = scan("\"a\\\"b\" \"a\\nb\" \"$1 {x};\"\n");
  ASSERT_EQ(codes(t), (std::vector<int>{tok::STRCONST, tok::STRCONST, tok::STRCONST}));
  EXPECT_EQ(t[0].text, "a\"b");
  EXPECT_EQ(t[1].text, "a\\nb");
  EXPECT_EQ(t[2].text, "$1 {x};");
  t = scan("\"one\ntwo\" x\n");
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].text, "one\ntwo");
}

TEST(Lexer, ContinuationAndLineEnds) {
  // State 0: the continued line end is skipped; state 1: it separates words.
  EXPECT_EQ(codes(scan("1 + \\ ignored\n2\n")), (std::vector<int>{tok::INTCONST, '+', tok::INTCONST}));
  EXPECT_EQ(codes(scan("a \\\nb\n", 1)),
            (std::vector<int>{tok::LITERAL, tok::WHITESPACE, tok::WHITESPACE, tok::LITERAL}));
  // A carriage return is a line end of its own.
  EXPECT_EQ(codes(scan("a\r\n", 1)), std::vector<int>{tok::LITERAL});
}

TEST(Lexer, BracesSwitchToStatementState) {
  auto t = scan("a{x}b\n", 1);
  EXPECT_EQ(codes(t), (std::vector<int>{tok::LITERAL, '{', tok::IDENT, '}', tok::LITERAL}));
  EXPECT_EQ(LexState(), 1);
  EXPECT_EQ(LexStackDepth(), 0);
}

TEST(Lexer, LimitsAreErrorsNotCrashes) {
  // A pop with nothing saved, a 101st saved state, an over-long token.
  EXPECT_THROW(scan("}\n"), TopLevelReturn);
  EXPECT_THROW(scan(std::string(101, '{') + "\n"), TopLevelReturn);
  EXPECT_NO_THROW(scan(std::string(100, '{') + "\n"));
  EXPECT_THROW(scan(std::string(9000, 'a') + "\n", 1), TopLevelReturn);
  EXPECT_NO_THROW(scan(std::string(8191, 'a') + "\n", 1));
  // Scanning goes on normally afterwards.
  EXPECT_EQ(codes(scan("x y\n", 1)), (std::vector<int>{tok::LITERAL, tok::WHITESPACE, tok::LITERAL}));
  ParseInit();
}

TEST(Lexer, TokenStrTexts) {
  EXPECT_STREQ(TokenStr(tok::AND), "&&");
  EXPECT_STREQ(TokenStr(tok::LT), "<");
  EXPECT_STREQ(TokenStr(tok::INT), "tok");
  EXPECT_STREQ(TokenStr(tok::ELIF), "271");
  EXPECT_STREQ(TokenStr('%'), "%");
  EXPECT_STREQ(TokenStr(0), "^@");
}

}  // namespace
