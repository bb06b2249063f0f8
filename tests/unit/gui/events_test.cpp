// From widget events to element scripts: the actions an event record
// becomes, which commands of a script run for each, the placeholders, drag
// and drop, ZACOMMAND, callfunc, and event values that must stay data.
// Expected texts follow from the event bits, suffix and placeholder tables
// (coordinates are printed with "%f").
#include "tests/unit/gui/za_fixture.h"

#include <cstdlib>
#include <cstring>

#include "kernel/owned_text.h"
#include "widgets/zacore.h"

namespace {

using zatest::Capture;
using zatest::Make;

struct Events : ::testing::Test {
  void SetUp() override {
    zatest::EnsureStarted();
    ResetErrors();
    zatest::ActionLog().clear();
  }
};

void Set(zatest_type* e, const char* field, const char* value) { DirectSetElement(e, field, value); }

void Fire(Element* e, int bits, float x = 0, float y = 0, float z = 0, long time = 0, const char* ret = "") {
  ZaEventInfo info{};
  info.bits = bits;
  info.time = time;
  info.ret = const_cast<char*>(ret);
  info.x = x;
  info.y = y;
  info.z = z;
  zaCallbackFn(nullptr, e, &info);
}

TEST_F(Events, BitsBecomeSpecificAndAnyActions) {
  zatest_type* e = Make("zatest", "acts");
  struct Case {
    int bits;
    std::vector<std::string> actions;
  } cases[] = {
      {ZaPRESS | ZaBUTTON1, {"B1DOWN", "ANYBDOWN"}},
      {ZaPRESS | ZaBUTTON3, {"B3DOWN", "ANYBDOWN"}},
      {ZaRELEASE | ZaBUTTON2, {"B2UP", "ANYBUP"}},
      {ZaDOUBLE | ZaBUTTON1, {"B1DOUBLE"}},  // ANYBDOUBLE is not a handled action
      {ZaMOTION | ZaBUTTON2, {"B2MOVE", "ANYBMOVE"}},
      // Two buttons held: no button field matches one button.
      {ZaMOTION | ZaBUTTON1 | ZaBUTTON2, {"NOBMOVE", "ANYBMOVE"}},
      {ZaMOTION, {"NOBMOVE"}},
      // An enter without a button is B1ENTER (they share a number).
      {ZaENTER, {"B1ENTER"}},
      {ZaENTER | ZaBUTTON2, {"B2ENTER"}},
      {ZaLEAVE, {"NOBLEAVE"}},
      {ZaKEY, {"KEYPRESS"}},
      {ZaPRESS, {}},  // a press without a button gives no action
  };
  for (const Case& c : cases) {
    zatest::ActionLog().clear();
    Capture([&] { Fire(e, c.bits); });
    EXPECT_EQ(zatest::ActionLog(), c.actions) << "bits " << c.bits;
  }
  zatest::Remove(e);
}

TEST_F(Events, SuffixesChooseTheCommandsThatRun) {
  zatest_type* e = Make("zatest", "sfx");
  struct Case {
    const char* script;
    int bits;
    const char* out;
  } cases[] = {
      {"echo hi", ZaPRESS | ZaBUTTON1, "hi\n"},
      {"echo hi", ZaRELEASE | ZaBUTTON3, "hi\n"},
      {"echo hi", ZaDOUBLE | ZaBUTTON1, ""},
      {"echo hi", ZaMOTION | ZaBUTTON1, ""},
      {"echo.d1 hi", ZaPRESS | ZaBUTTON1, "hi\n"},
      {"echo.d1 hi", ZaPRESS | ZaBUTTON2, ""},
      {"echo.d1 hi", ZaRELEASE | ZaBUTTON1, ""},
      {"echo.d any", ZaPRESS | ZaBUTTON3, "any\n"},
      {"echo.u2 up", ZaRELEASE | ZaBUTTON2, "up\n"},
      {"echo.D1 dbl", ZaDOUBLE | ZaBUTTON1, "dbl\n"},
      {"echo.m1 mv; echo.m any", ZaMOTION | ZaBUTTON1, "mv\nany\n"},
      {"echo.m1 mv; echo.m any", ZaMOTION | ZaBUTTON1 | ZaBUTTON2, ""},
      {"echo.e1 one; echo.e two; echo.l no", ZaENTER, "one\ntwo\n"},
      {"echo.l1 left; echo.l any", ZaLEAVE | ZaBUTTON1, "left\nany\n"},
      // "d" matches the press suffixes d1 .. d3, not "drag" or "drop".
      {"echo.d pressed; echo.drag dragged", ZaDRAG, "dragged\n"},
      {"  echo first ;echo second", ZaPRESS | ZaBUTTON1, "first\nsecond\n"},
      {"echo.d1 a;;echo.d1 b;", ZaPRESS | ZaBUTTON1, "a\nb\n"},
  };
  for (const Case& c : cases) {
    Set(e, "script", c.script);
    EXPECT_EQ(Capture([&] { Fire(e, c.bits); }), c.out) << c.script << " bits " << c.bits;
  }
  zatest::Remove(e);
}

TEST_F(Events, Placeholders) {
  zatest_type* e = Make("zatest", "ph");
  Set(e, "value", "val");
  struct Case {
    const char* script;
    int bits;
    float x, y, z;
    long time;
    const char* out;
  } cases[] = {
      // <s>, <d> and <k> are empty words outside drags and keys.
      {"echo <v> <value> <w> <n> <s> <d> <k>", ZaPRESS | ZaBUTTON1, 0, 0, 0, 0, "val val /ph /ph   \n"},
      {"echo.d <x> <y> <z>", ZaPRESS | ZaBUTTON2, 1.5f, -2, 0, 0, "1.500000 -2.000000 0.000000\n"},
      // All coordinates 0: two action arguments, and the placeholders give 0.
      {"echo.d <x> <y> <z>", ZaPRESS | ZaBUTTON2, 0, 0, 0, 0, "0 0 0\n"},
      // Enter is not a mode that reads coordinates.
      {"echo.e <x>", ZaENTER, 3, 4, 5, 0, "0\n"},
      {"echo.key <k> <v>", ZaKEY, 0, 0, 0, 65, "65 val\n"},
      // The largest float is printed whole.
      {"echo.d <x>", ZaPRESS | ZaBUTTON1, 3.40282347e38f, 0, 0, 0, "340282346638528859811704183484516925440.000000\n"},
      // Words that are not placeholders stay as they are.
      {"echo <> <q> <x y>", ZaPRESS | ZaBUTTON1, 0, 0, 0, 0, "<> <q> <x y>\n"},
  };
  for (const Case& c : cases) {
    Set(e, "script", c.script);
    EXPECT_EQ(Capture([&] { Fire(e, c.bits, c.x, c.y, c.z, c.time); }), c.out) << c.script;
  }
  zatest::Remove(e);
}

TEST_F(Events, DragAndDrop) {
  zatest_type* a = Make("zatest", "A");
  zatest_type* b = Make("zatest", "B");
  Set(a, "value", "va");
  Set(b, "value", "vb");
  Set(a, "script", "echo.drag drag <s> <S> <d> <D>; echo.wasdropped was <s> <S> <d> <D>");
  Set(b, "script", "echo.drop drop <s> <S> <d> <D> <x>");
  // The drag, then the enter of the draw under the pointer with the drag's time.
  std::string out = Capture([&] {
    Fire(a, ZaDRAG, 0, 0, 0, 77);
    Fire(a, ZaLEAVE, 0, 0, 0, 78);  // a leave between them keeps the drag record
    Fire(b, ZaENTER, 0, 0, 0, 77);
  });
  EXPECT_EQ(out, "drag /A va /A va\ndrop /A va /B vb 0\nwas /A va /B vb\n");
  // Another time is no drop; nor is any event after another one.
  out = Capture([&] {
    Fire(a, ZaDRAG, 0, 0, 0, 90);
    Fire(b, ZaENTER, 0, 0, 0, 91);
  });
  EXPECT_EQ(out, "drag /A va /A va\n");
  // A drop report with the drag's time is a drop too, and carries coordinates.
  out = Capture([&] {
    Fire(a, ZaDRAG, 0, 0, 0, 95);
    Fire(b, ZaDROP, 2, 0, 0, 95);
  });
  EXPECT_EQ(out, "drag /A va /A va\ndrop /A va /B vb 2.000000\nwas /A va /B vb\n");
  // Without a script the drag is still recorded and the source still told.
  Set(a, "script", "");
  PutOwnedText(&a->script, nullptr);
  out = Capture([&] {
    Fire(a, ZaDRAG, 0, 0, 0, 99);
    Fire(b, ZaENTER, 0, 0, 0, 99);
  });
  EXPECT_EQ(out, "drop /A va /B vb 0\n");
  zatest::Remove(a);
  zatest::Remove(b);
}

TEST_F(Events, CommandActionAppendsItsArguments) {
  zatest_type* e = Make("zatest", "cmd");
  Set(e, "script", "echo.command x; echo.d1 not");
  EXPECT_EQ(Capture([] { zatest::Run({"call", "/cmd", "ZACOMMAND", "1", "2"}); }), "x 1 2\n");
  // Appended arguments are never placeholders.
  EXPECT_EQ(Capture([] { zatest::Run({"call", "/cmd", "ZACOMMAND", "<w>"}); }), "x <w>\n");
  // More than eight of them, and more than fifty words in all.
  std::vector<std::string> words = {"call", "/cmd", "ZACOMMAND"};
  std::string expect = "x";
  for (int i = 0; i < 60; i++) {
    words.push_back(std::to_string(i));
    expect += " " + std::to_string(i);
  }
  EXPECT_EQ(Capture([&] { zatest::Run(words); }), expect + "\n");
  zatest::Remove(e);
}

TEST_F(Events, LongScriptsAndWordsRunWhole) {
  zatest_type* e = Make("zatest", "long");
  // A script of more than 1000 characters, a command of more than 50 words.
  std::string word(1500, 'w');
  std::string script = "echo.d1 " + word + ";echo.d1";
  std::string expect = word + "\n";
  for (int i = 0; i < 70; i++) script += " " + std::to_string(i);
  for (int i = 0; i < 70; i++) expect += (i ? " " : "") + std::to_string(i);
  expect += "\n";
  Set(e, "script", script.c_str());
  EXPECT_EQ(Capture([&] { Fire(e, ZaPRESS | ZaBUTTON1); }), expect);
  // A first word of more than 79 characters: a script function of that name.
  std::string name(100, 'f');
  zatest::RunText("function " + name + "\n echo called $1 $2\nend\n");
  Set(e, "script", (name + ".d1 a b").c_str());
  EXPECT_EQ(Capture([&] { Fire(e, ZaPRESS | ZaBUTTON1); }), "called a b\n");
  zatest::Remove(e);
}

TEST_F(Events, EventValuesStayData) {
  zatest_type* e = Make("zatest", "dlg");
  // A dialog's text with a command separator and a shell command in it.
  Set(e, "value", "a; sh echo x");
  Set(e, "script", "echo <v>");
  EXPECT_EQ(Capture([&] { Fire(e, ZaPRESS | ZaBUTTON1); }), "a; sh echo x\n");
  // An unknown command word is not handed to the system shell with the value.
  Set(e, "value", "; echo INJECTED");
  Set(e, "script", "nosuchcommand_zq <v>");
  std::string out = Capture([&] { Fire(e, ZaPRESS | ZaBUTTON1); });
  EXPECT_EQ(out.find("INJECTED"), std::string::npos) << out;
  EXPECT_NE(out.find("undefined function \"nosuchcommand_zq\""), std::string::npos) << out;
  // A value is never a redirection, and never part of a pipe's shell line.
  Set(e, "value", ">");
  Set(e, "script", "echo <v> za_redirect_target");
  EXPECT_EQ(Capture([&] { Fire(e, ZaPRESS | ZaBUTTON1); }), "> za_redirect_target\n");
  EXPECT_NE(access("za_redirect_target", F_OK), 0);
  Set(e, "value", "cat; echo INJECTED");
  Set(e, "script", "echo hi | <v>");
  out = Capture([&] { Fire(e, ZaPRESS | ZaBUTTON1); });
  EXPECT_EQ(out, "echo: event values cannot be piped to a shell command; not run\n");
  // The script's own redirection still works.
  Set(e, "value", "kept");
  Set(e, "script", "echo <v> > za_redirected");
  EXPECT_EQ(Capture([&] { Fire(e, ZaPRESS | ZaBUTTON1); }), "");
  EXPECT_EQ(xtest::ReadFile("za_redirected"), "kept\n");
  std::remove("za_redirected");
  // Autoshell is back on afterwards.
  EXPECT_EQ(Autoshell(), 1);
  zatest::Remove(e);
}

TEST_F(Events, Callfunc) {
  EXPECT_EQ(Capture([] { zatest::Run({"callfunc", "echo", "hi"}); }), "hi\n");
  zatest::RunText("function zaf\n echo got $1\nend\n");
  EXPECT_EQ(Capture([] { zatest::Run({"callfunc", "zaf", "3"}); }), "got 3\n");
  std::string err;
  std::string out = Capture([&] { zatest::Run({"callfunc"}); }, &err);
  EXPECT_EQ(out, "");
  EXPECT_NE(err.find("usage: callfunc funcname ..."), std::string::npos) << err;
}

TEST_F(Events, FindNextScriptCutsCommands) {
  struct Case {
    const char* text;
    std::vector<std::vector<std::string>> commands;  // words, first word with suffix first
  } cases[] = {
      {"echo.d1 a b;setfield.u1 x y", {{"echo.d1", "echo", "a", "b"}, {"setfield.u1", "setfield", "x", "y"}}},
      {"  echo\ta  b ", {{"echo", "echo", "a", "b"}}},
      {"", {{"", ""}}},
      {"a;", {{"a", "a"}, {"", ""}}},
      {"x.y.z w", {{"x.y.z", "x", "w"}}},
  };
  for (const Case& c : cases) {
    std::vector<char> text(c.text, c.text + std::strlen(c.text) + 1);
    char* next = text.data();
    std::vector<std::vector<std::string>> got;
    std::vector<char*> words;
    std::string first;
    while (next) {
      next = zaFindNextScript(next, &words, &first);
      std::vector<std::string> one = {first};
      for (char* w : words) one.push_back(w);
      got.push_back(one);
    }
    EXPECT_EQ(got, c.commands) << c.text;
  }
}

TEST_F(Events, ParseScriptArgPutsThePath) {
  zatest_type* e = Make("zatest", "psa");
  zaParseScriptArg(e, "script", "echo <widget> <widget>");
  EXPECT_STREQ(e->script, "echo /psa <widget>");
  zatest::Remove(e);
}

// ---- the pointer table ---------------------------------------------------------------------

TEST(ZaHash, HomeSlotAndProbing) {
  // home = ((key >> 8) | (key & 0xff)) % size
  ZaHashEntry slots[4] = {};
  ZaHashTable table{4, slots};
  struct Home {
    intptr_t key;
    long home;
  } homes[] = {{0x103, 3}, {0x200, 2}, {0x1ff, 3}, {7, 3}, {0x10000, 0}};
  for (const Home& h : homes) EXPECT_EQ(za_hash_function(h.key, &table), h.home) << h.key;

  ZaHashEntry a{0x103, 11}, b{7, 22}, c{0x1ff, 33}, d{0x200, 44}, e{0x10000, 55};
  EXPECT_EQ(za_hash_enter(&a, &table), &slots[3]);
  // Home slot 3 is taken: the walk goes on at slot 0, not off the end.
  EXPECT_EQ(za_hash_enter(&b, &table), &slots[0]);
  EXPECT_EQ(za_hash_enter(&c, &table), &slots[1]);
  EXPECT_EQ(za_hash_find(7, &table)->value, 22);
  EXPECT_EQ(za_hash_find(0x1ff, &table)->value, 33);
  // The same key replaces its entry.
  ZaHashEntry b2{7, 23};
  EXPECT_EQ(za_hash_enter(&b2, &table), &slots[0]);
  EXPECT_EQ(za_hash_find(7, &table)->value, 23);
  EXPECT_EQ(za_hash_enter(&d, &table), &slots[2]);
  // Full: no room, and a missing key is not found (the walk stops after one round).
  EXPECT_EQ(za_hash_enter(&e, &table), nullptr);
  EXPECT_EQ(za_hash_find(0x10000, &table), nullptr);
  EXPECT_EQ(za_hash_find(0, &table), nullptr);
  ZaHashTable empty{0, nullptr};
  EXPECT_EQ(za_hash_find(7, &empty), nullptr);
  EXPECT_EQ(za_hash_enter(&a, nullptr), nullptr);
}

}  // namespace
