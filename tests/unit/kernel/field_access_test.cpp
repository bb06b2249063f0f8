// Field access by name, extended and indirect fields and protections, on the
// test-only object type "fieldtest" (tests/unit/kernel/field_access_test_struct.h,
// run through the field-table generator) driven through the real commands.
//
// Expected texts: a float set from 0.1 holds 0.100000001490116..., which
// "%0.10g" shows as 0.1000000015; a double shows 0.1. Short and unsigned
// short keep the low 16 bits (70000 - 65536 = 4464), unsigned char the low 8
// (300 - 256 = 44).
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "basic_info.h"
#include "fieldtest_info.h"
#include "kernel/owned_text.h"
#include "kernel/fields.h"
#include "kernel/kernel.h"
#include "shell/errors.h"
#include "shell/shell.h"
#include "tests/unit/kernel/field_access_test_struct.h"
#include "tests/unit/kernel/kernel_fixture.h"

namespace {

// Gives the number of values behind the table pointer. It is matched by the full "type.field" name
// and returns -1 for any other field, which means the length is not known. ntable is read from the
// record on each call, so a test that changes ntable changes the extent at once.
long TableExtent(const char* owner, const FieldInfo* info, const void*) {
  if (std::strcmp(info->name, "fieldtest_type.table") != 0) return -1;
  return reinterpret_cast<const fieldtest_type*>(owner)->ntable;
}

// Registers the test type once per process, since the type outlives a single test, while
// EnsureKernel runs on every call. The field tables come first, then the object, then its field
// list. The protections and description are set on that list before it is made permanent.
void Start() {
  static bool done = false;
  EnsureKernel();
  if (done) return;
  done = true;
  DATA_basic();
  DATA_fieldtest();
  object_type rec{};
  rec.name = CopyString("fieldtest");
  rec.type = CopyString("fieldtest_type");
  // fieldtest_type derives from element_type, so this size covers the element header as well as
  // the test fields.
  rec.size = static_cast<int>(sizeof(fieldtest_type));
  AddObject(&rec);
  // The settings below go to the registered object, not to rec, which ends with this function.
  object_type* o = GetObject("fieldtest");
  AddDefaultFieldList(o);
  // In the struct, ro and hid are plain floats. Only these two calls make them differ from f.
  SetFieldListProt(o, "ro", FIELD_READONLY);
  SetFieldListProt(o, "hid", FIELD_HIDDEN);
  SetFieldListDesc(o, "f", "a float");
  // Permanent fields cannot be removed with deletefield. The extended-field test relies on this
  // for f.
  FieldListMakePermanent(o);
  AddPointerExtentFunc(TableExtent);
}

using Result = CommandResult;
Result run(const std::string& line) { return RunCommandLine(line); }

// The text is taken out before the script value is freed. A field that is hidden or has no text
// form comes back as an empty string, and anything the command printed is dropped.
std::string get(const std::string& path, const std::string& field) {
  Result r = run("getfield " + path + " " + field);
  std::string s = r.str();
  FreeScriptValue(&r.value);
  return s;
}

// Each test starts with a single element /a whose table and ptr lead into the fixture object.
// Google Test builds a new fixture for every test, so table and target start at zero each time.
class Fields : public ::testing::Test {
 protected:
  void SetUp() override {
    Start();
    ClearTree();
    a = static_cast<fieldtest_type*>(Make("fieldtest", "a", RootElement()));
    ASSERT_NE(a, nullptr);
    a->table = table;
    a->ntable = 4;
    a->ptr = &target;
  }
  // Runs while table and target still exist, because /a points at both until the tree is cleared.
  // Protection debugging is a global switch, so it is turned off here whatever the test did with
  // it.
  void TearDown() override {
    SetFieldListDebug(0);
    ClearTree();
  }
  fieldtest_type* a = nullptr;
  float table[4] = {0, 0, 0, 0};
  fieldtest_inner_type target{};
};

}  // namespace

// How far an address reaches: the rest of the array that holds it, in the
// record, behind a pointer with a registered length, or in a struct one
// pointer away; -1 elsewhere.
TEST_F(Fields, ValuesReadableAtAnAddress) {
  struct Case {
    const void* address;
    int size;
    long values;
  };
  double elsewhere[4] = {};
  // Counts run to the end of the whole array, across rows: m has 2 * 3 = 6 values and m[0][1] is
  // the second, which leaves 5. table[3] is the last of ntable = 4, which leaves 1. The size must
  // match the element type, so d asked for as 4 bytes and table asked for as 8 bytes both give -1.
  const Case cases[] = {
      {&a->m[0][1], 4, 5},        {&a->m[1][2], 4, 1},       {&a->d, 8, 1},
      {&a->d, 4, -1},             {&a->table[0], 4, 4},      {&a->table[3], 4, 1},
      {&a->inner.arr[2], 4, 2},   {&a->inner.a, 8, 1},       {&target.arr[1], 4, 3},
      {&target.a, 8, 1},          {&elsewhere[0], 8, -1},    {&a->table[0], 8, -1},
  };
  for (size_t k = 0; k < sizeof cases / sizeof cases[0]; k++)
    EXPECT_EQ(ValuesReadableAt(a, cases[k].address, cases[k].size), cases[k].values) << k;
  // Without a length the table behind the pointer is not known.
  a->ntable = -1;
  EXPECT_EQ(ValuesReadableAt(a, &a->table[0], 4), -1);
  // target itself still exists, but nothing in the record leads to it any more, so its address
  // counts as unknown.
  a->ptr = nullptr;
  EXPECT_EQ(ValuesReadableAt(a, &target.arr[1], 4), -1);
}

// A route found once reaches the value again after its array is replaced
// or resized, and reaches nothing once the array no longer holds it.
TEST_F(Fields, ValueRoutesFollowArraysThatAreReplaced) {
  ValueRoute r;
  // In the record: a fixed place.
  ASSERT_TRUE(FindValueRoute(a, &a->m[1][0], 4, &r));
  EXPECT_EQ(r.kind, VALUE_ROUTE_FIXED);
  long n = 0;
  EXPECT_EQ(FollowValueRoute(a, r, &n), &a->m[1][0]);
  // m[1][0] is entry 3 of 6 in row order, so 3 values are left.
  EXPECT_EQ(n, 3);
  // Behind the table pointer, entry 2.
  ASSERT_TRUE(FindValueRoute(a, &a->table[2], 4, &r));
  EXPECT_EQ(r.kind, VALUE_ROUTE_POINTER);
  EXPECT_EQ(FollowValueRoute(a, r, &n), &table[2]);
  EXPECT_EQ(n, 2);
  float larger[10] = {};
  a->table = larger;
  a->ntable = 10;
  // The same route is followed without a new search. It must lead through the current pointer to
  // entry 2 of the new array, where 10 - 2 = 8 values remain.
  EXPECT_EQ(FollowValueRoute(a, r, &n), &larger[2]);
  EXPECT_EQ(n, 8);
  a->ntable = 2;  // entry 2 is gone
  // Entry 2 needs a length of at least 3. With ntable at 2 the route gives no address and sets the
  // count to 0, although the larger array is still in place.
  EXPECT_EQ(FollowValueRoute(a, r, &n), nullptr);
  EXPECT_EQ(n, 0);
  a->table = nullptr;
  EXPECT_EQ(FollowValueRoute(a, r, &n), nullptr);
  // In the struct the record points at: follows the pointer.
  ASSERT_TRUE(FindValueRoute(a, &target.arr[1], 4, &r));
  EXPECT_EQ(r.kind, VALUE_ROUTE_FIXED);
  // hop is the byte offset of the pointer member inside the record. The kind is still fixed,
  // because arr[1] has a fixed place within the struct that the pointer leads to.
  EXPECT_EQ(r.hop, reinterpret_cast<char*>(&a->ptr) - reinterpret_cast<char*>(a));
  fieldtest_inner_type other{};
  a->ptr = &other;
  EXPECT_EQ(FollowValueRoute(a, r, &n), &other.arr[1]);
  EXPECT_EQ(n, 3);
  a->ptr = nullptr;
  EXPECT_EQ(FollowValueRoute(a, r, &n), nullptr);
  // Elsewhere: no route.
  double elsewhere = 0;
  EXPECT_FALSE(FindValueRoute(a, &elsewhere, 8, &r));
  // A failed search also overwrites the kind left in r by the earlier one, so following r
  // afterwards cannot reach the old place.
  EXPECT_EQ(r.kind, VALUE_ROUTE_NONE);
  EXPECT_EQ(FollowValueRoute(a, r, &n), nullptr);
}

// info.indirection reports the pointer levels left after the text is resolved. "table" alone is
// the pointer member itself with one level left, while "*table" and "table[2]" go through it to a
// float with none left.
TEST_F(Fields, FieldTextsResolveToTheirAddresses) {
  char* base = reinterpret_cast<char*>(a);
  struct Case {
    const char* text;
    void* address;
    int indirection;
  } cases[] = {
      {"f", &a->f, 0},
      {"m[1][2]", &a->m[1][2], 0},
      {"m", &a->m[0][0], 0},
      {"inner.a", &a->inner.a, 0},
      {"inner.arr[3]", &a->inner.arr[3], 0},
      {"ptr->a", &target.a, 0},
      {"ptr->arr[2]", &target.arr[2], 0},
      {"table[2]", &table[2], 0},
      {"*table", &table[0], 0},
      {"table", &a->table, 1},
      {"*f", &a->f, 0},  // a star beyond the pointer levels changes nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    FieldInfo info{};
    EXPECT_EQ(CalculateAddress(base, "fieldtest_type", c.text, &info), c.address);
    EXPECT_EQ(info.indirection, c.indirection);
  }
  int type = -1;
  EXPECT_EQ(GetFieldAdr(a, "d", &type), reinterpret_cast<char*>(&a->d));
  EXPECT_EQ(type, FIELD_TYPE_DOUBLE);
  EXPECT_EQ(CalculateOffset("fieldtest_type", "inner.arr[1]", nullptr),
            static_cast<int>(reinterpret_cast<char*>(&a->inner.arr[1]) - base));
  // -2 marks a value behind a pointer, which has no fixed offset in the record. -1 marks a text
  // that does not resolve, such as an unknown name or one index for the two dimensions of m.
  EXPECT_EQ(CalculateOffset("fieldtest_type", "table[1]", nullptr), -2);
  EXPECT_EQ(CalculateOffset("fieldtest_type", "nosuch", nullptr), -1);
  EXPECT_EQ(CalculateOffset("fieldtest_type", "m[1]", nullptr), -1);
  EXPECT_STREQ(FieldNameProper("*X_A->table[3]"), "X_A");
  EXPECT_EQ(ComputeMode("a[1].b"), 3);
  EXPECT_EQ(ComputeIndirection("**a->b"), 2);
  // The size held in the field tables must agree with the compiler's, padding included.
  EXPECT_EQ(StructSize("fieldtest_type"), static_cast<int>(sizeof(fieldtest_type)));
}

TEST_F(Fields, BadAndOutOfRangeIndicesAreRefusedWithoutWriting) {
  char* base = reinterpret_cast<char*>(a);
  // Malformed or negative indices, too few for the dimensions, and (the
  // bounds check) indices at or past a declared dimension or a table's size.
  for (const char* text : {"m[3", "m[-1][0]", "m[a][0]", "m[1]", "f[0]", "m[2][0]", "m[0][3]",
                           "inner.arr[4]", "table[4]", "table[100000]"}) {
    SCOPED_TRACE(text);
    // Each text raises an error on purpose, so the errors are reset to keep them from adding up
    // over the loop.
    ResetErrors();
    // CalculateAddress is called directly here, not through a command, so its message goes to
    // standard output and has to be captured. For the commands further down, it is found in r.out.
    testing::internal::CaptureStdout();
    FieldInfo info{};
    EXPECT_EQ(CalculateAddress(base, "fieldtest_type", text, &info), nullptr);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("invalid array indexing"), std::string::npos) << out;
  }
  fieldtest_type before = *a;
  // Three bad pairs in one command: one in the record, one behind the table pointer and one in the
  // nested struct. The message for the second shows that the first refusal does not end the
  // command.
  Result r = run("setfield /a m[2][0] 7 table[100000] 1 inner.arr[4] 3");
  EXPECT_NE(r.out.find("invalid array indexing"), std::string::npos);
  EXPECT_NE(r.out.find("setfield : cannot find field 'table[100000]' on '/a'"), std::string::npos) << r.out;
  EXPECT_EQ(std::memcmp(&before, a, sizeof before), 0);
  // The byte comparison covers only the record. The table lies outside it, so its values are
  // checked separately.
  EXPECT_EQ(table[0] + table[1] + table[2] + table[3], 0.0f);
  r = run("getfield /a m[1]");
  EXPECT_NE(r.out.find("invalid array indexing"), std::string::npos);
  EXPECT_NE(r.out.find("could not get the value for field 'm[1]'"), std::string::npos);
}

// A text field reached through its pointer is indexed within its
// characters only: past them lies memory the field does not own (a buffer's
// unused tail, or the next heap block).
TEST_F(Fields, TextFieldIndicesStayWithinTheText) {
  // Four bytes, counting the terminator. str[3] is therefore inside the array but past the
  // characters, and writing 65 there would leave the text without an end.
  char text[] = "abc";
  a->str = text;
  struct Case {
    const char* line;
    bool refused;
  } cases[] = {
      {"setfield /a str[0] 90", false},   {"setfield /a str[2] 88", false},
      {"setfield /a str[3] 65", true},    {"setfield /a str[4] 65", true},
      {"setfield /a str[99999] 1e308", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Result r = run(c.line);
    // Compares both ways: a refused index must print the message and an accepted one must not.
    EXPECT_EQ(r.out.find("invalid array indexing") != std::string::npos, c.refused) << r.out;
  }
  // 90 is the code of Z and 88 the code of X. The middle character and the terminator are as they
  // were.
  EXPECT_STREQ(text, "ZbX");
  EXPECT_EQ(get("/a", "str[1]"), "b");
  Result r = run("getfield /a str[3]");
  EXPECT_NE(r.out.find("invalid array indexing"), std::string::npos) << r.out;
  FreeScriptValue(&r.value);
  // The text is a local array, not text stored by setfield, so the element must let go of it
  // before the tree is cleared.
  a->str = nullptr;
}

TEST_F(Fields, ValuesRoundTripThroughText) {
  // Long enough to show a text that is cut off at some fixed buffer size.
  std::string long_text(500, 'q');
  struct Case {
    const char* field;
    std::string value;
    std::string shown;
  } cases[] = {
      {"f", "0.1", "0.1000000015"},
      {"d", "0.1", "0.1"},
      {"i", "-42", "-42"},
      {"s", "70000", "4464"},
      {"uc", "300", "44"},
      {"us", "70000", "4464"},
      {"c", "65", "A"},
      {"str", "hello", "hello"},
      {"str", long_text, long_text},
      {"m[1][2]", "6", "6"},
      {"inner.arr[1]", "9", "9"},
      {"ptr->a", "2.5", "2.5"},
      {"table[3]", "1.5", "1.5"},
      {"*table", "0.5", "0.5"},
      {"func", "do_set", "do_set"},
  };
  // The rows run in order on the same element, and later checks depend on what they leave behind,
  // such as f at 0.1 and the table entries.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    Result r = run("setfield /a " + std::string(c.field) + " " + c.value);
    EXPECT_EQ(get("/a", c.field), c.shown);
  }
  // Read straight from memory, because setfield and getfield could agree on a wrong address and
  // still round-trip.
  EXPECT_EQ(a->m[1][2], 6.0f);
  EXPECT_EQ(target.a, 2.5);
  EXPECT_EQ(table[0], 0.5f);
  EXPECT_EQ(table[3], 1.5f);
  // str holds text stored by setfield, so it is emptied through PutOwnedText. func is only an
  // address and can be set to null directly.
  PutOwnedText(&a->str, nullptr);
  a->func = nullptr;
  EXPECT_EQ(get("/a", "str"), "nil");
  EXPECT_EQ(get("/a", "func"), "&0");
  EXPECT_EQ(get("/a", "other"), "");
  // Refused assignments leave the field alone, and setfield still says OK.
  for (const auto& [line, msg] : std::vector<std::pair<std::string, std::string>>{
           {"setfield /a func nosuch_function", "could not find function 'nosuch_function'"},
           {"setfield /a other 5", "unable to assign to type 'long'"},
           {"setfield /a table 5", "unable to assign to type 'float'"},
           {"setfield /a nosuch 5", "setfield : cannot find field 'nosuch' on '/a'"}}) {
    Result r = run(line);
    EXPECT_NE(r.out.find(msg), std::string::npos) << line << "\n" << r.out;
  }
  // "setfield /a table 5" must not overwrite the pointer itself.
  EXPECT_EQ(a->table, table);
  // The float format: at most 9 characters and one double conversion.
  sim_set_float_format("%0.3f");
  EXPECT_EQ(get("/a", "f"), "0.100");
  sim_set_float_format("%s");
  sim_set_float_format("%0.1234567g");
  // Both later formats were refused and the earlier one stays: "%s" has no double conversion, and
  // "%0.1234567g" is 11 characters long.
  EXPECT_STREQ(sim_get_float_format(), "%0.3f");
  // The format is global, and the expected texts of other tests depend on this one.
  sim_set_float_format("%0.10g");
}

TEST_F(Fields, SetfieldTakesPairsOnWildcardListsAndTheWorkingElement) {
  auto* b = static_cast<fieldtest_type*>(Make("fieldtest", "b", RootElement()));
  run("setfield /a,/b f 2 d 3");
  EXPECT_EQ(a->f, 2.0f);
  EXPECT_EQ(b->d, 3.0);
  SetWorkingElement(b);
  // Three words with the command, so an odd count: the pair goes to the working element, /b.
  run("setfield i 5");
  EXPECT_EQ(b->i, 5);
  // An odd word count takes every word after the command as pairs on the
  // working element, even when the first looks like a path.
  run("setfield /a i 1 d");
  // The pairs here are "/a" with "i" and "1" with "d". Neither names a field, so /a keeps 0 and /b
  // keeps 5.
  EXPECT_EQ(a->i, 0);
  EXPECT_EQ(b->i, 5);
  SetWorkingElement(RootElement());
  // -empty_ok silences the error for a wildcard path that matches nothing. The same command
  // without it, below, must report it.
  Result r = run("setfield /nothing[TYPE=fieldtest] f 1 -empty_ok");
  EXPECT_EQ(r.out.find("cannot find element"), std::string::npos) << r.out;
  r = run("setfield /nothing[TYPE=fieldtest] f 1");
  EXPECT_NE(r.out.find("cannot find element"), std::string::npos) << r.out;
}

TEST_F(Fields, ShowfieldLayout) {
  a->f = 0.1f;
  // Fills m with 1 to 6 row by row, so the printed order shows that rows are kept together.
  float v = 1;
  for (auto& row : a->m)
    for (float& x : row) x = v++;
  Result r = run("showfield /a f");
  EXPECT_EQ(r.out, "\n[ /a ]\nf                    = 0.1000000015\n");
  r = run("showfield /a *");
  // The label shows the declared dimensions. The trailing commas and the uneven braces are part of
  // the expected text.
  EXPECT_NE(r.out.find("m[2][3]              = { 1 , 2 , 3 , },{4 , 5 , 6 , }}\n"), std::string::npos) << r.out;
  // The space after the name matches the padded label of a row, so other text containing "hid"
  // does not count.
  EXPECT_EQ(r.out.find("hid "), std::string::npos);  // hidden fields are not shown
  EXPECT_EQ(r.out.find("nextfields"), std::string::npos);
  r = run("showfield /a m[1]");
  EXPECT_NE(r.out.find("invalid array indexing"), std::string::npos);
  SetWorkingElement(a);
  r = run("showfield nosuchthing");
  EXPECT_NE(r.out.find("'nosuchthing' is not an element or the field of the working element"), std::string::npos)
      << r.out;
  SetWorkingElement(RootElement());
}

TEST_F(Fields, GetfieldnamesListsStructThenAddedFields) {
  run("addfield /a listed");
  Result r = run("getfieldnames /a");
  ASSERT_EQ(r.value.type, ScriptValue::ARGLIST);
  std::vector<std::string> names;
  // The list ends with a null pointer. The names are copied into strings because the list is freed
  // on the next line.
  for (char** p = r.value.value.r_arglist; *p; ++p) names.push_back(*p);
  FreeScriptValue(&r.value);
  // Stops the test before names[20] is read from a list that is too short. The element header
  // supplies entries 0 to 19, from "name" to "next", and the struct's own fields start at 20.
  ASSERT_GE(names.size(), 21u);
  EXPECT_EQ(names.front(), "name");
  EXPECT_EQ(names[19], "next");
  EXPECT_EQ(names[20], "f");
  EXPECT_EQ(names.back(), "listed");
}

TEST_F(Fields, ExtendedFieldsAreStoredOnTheElementAndShareTypes) {
  auto* b = static_cast<fieldtest_type*>(Make("fieldtest", "b", RootElement()));
  // Taken before the first addfield, which moves /a from the shared type to a private one. The
  // later comparison needs the old pointer.
  object_type* plain = a->object;
  EXPECT_EQ(run("addfield /a note -description remark").value.value.r_int, 1);
  EXPECT_STREQ(GetFieldListDesc(a->object, "note"), "remark");
  run("setfield /a note hello");
  EXPECT_EQ(get("/a", "note"), "hello");
  EXPECT_EQ(run("showfield /a note").out, "\n[ /a ]\nnote                 = hello\n");
  EXPECT_NE(a->object, plain);
  run("addfield /b note");
  EXPECT_EQ(a->object, b->object);  // equal changes share one private type
  // Sharing the type does not share values: "hello" is stored on /a, so the field on /b is still
  // empty.
  EXPECT_EQ(get("/b", "note"), "");
  EXPECT_NE(run("addfield /a note").out.find("addfield: Field 'note' already exists on element '/a'"),
            std::string::npos);
  EXPECT_NE(run("deletefield /a f").out.find("deletefield: Cannot delete permanent field 'f' on element '/a'"),
            std::string::npos);
  EXPECT_NE(run("deletefield /a nosuch").out.find("deletefield: Field 'nosuch' does not exist on element '/a'"),
            std::string::npos);
  run("deletefield /a note");
  EXPECT_FALSE(FieldListExists(a->object, "note"));
  // nextfields counts slots, not live fields, so it stays at 1 after the only added field is
  // deleted.
  EXPECT_EQ(a->nextfields, 1);
  run("addfield /a other_note");
  EXPECT_EQ(a->nextfields, 1);  // the emptied slot is reused
  run("setfield /a other_note x");
  EXPECT_EQ(get("/a", "other_note"), "x");
  // Copying keeps values in their slots.
  Element copy{};
  ASSERT_EQ(CopyExtFields(a, &copy), 1);
  ASSERT_EQ(copy.nextfields, 1);
  EXPECT_STREQ(copy.extfields[0], "x");
  // The copy is a local that was never put in the tree, so clearing the tree will not release its
  // fields.
  DelAllExtFields(&copy);
  EXPECT_EQ(copy.nextfields, 0);
}

TEST_F(Fields, IndirectFieldsFollowAnotherElement) {
  auto* b = static_cast<fieldtest_type*>(Make("fieldtest", "b", RootElement()));
  b->f = 0.5f;
  // v holds no value of its own. Reads and writes on it go to f of /b, and the path is resolved
  // relative to /a.
  run("addfield /a v -indirect ../b f");
  EXPECT_EQ(get("/a", "v"), "0.5");
  run("setfield /a v 0.25");
  EXPECT_EQ(b->f, 0.25f);
  // The protection follows the target's field.
  run("addfield /a w -indirect ../b ro");
  EXPECT_EQ(GetFieldListProt(a->object, "w"), FIELD_READONLY);
  EXPECT_NE(run("setfield /a w 1").out.find("setfield: cannot set field 'w' of element '/a'"), std::string::npos);
  EXPECT_NE(run("addfield /a x2 -indirect ../nosuch f").out.find("addfield: can't find indirect element ../nosuch"),
            std::string::npos);
  EXPECT_NE(run("addfield /a x3 -indirect ../b nosuch").out.find("addfield: can't find indirect element field nosuch"),
            std::string::npos);
  // /a keeps the field v after its target is gone. Reading it must report the broken reference,
  // with both elements and fields named, rather than follow the old address.
  DeleteElement(b);
  ElementReaper();
  Result r = run("getfield /a v");
  EXPECT_NE(r.out.find("GetExtField: dangling indirect field reference"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("from element /a field v to element ../b field f"), std::string::npos) << r.out;
}

// The two protections fail differently: a read-only field is found and refused, while a hidden one
// is reported as if it did not exist.
TEST_F(Fields, ProtectionsAndTheirMessages) {
  Result r = run("setfield /a ro 1");
  EXPECT_NE(r.out.find("setfield: cannot set field 'ro' of element '/a'"), std::string::npos);
  r = run("setfield /a hid 1");
  EXPECT_NE(r.out.find("setfield : cannot find field 'hid' on '/a'"), std::string::npos);
  EXPECT_EQ(get("/a", "hid"), "");
  EXPECT_EQ(SetElement(a, "ro", "2"), 0);
  // SetElement respects the protection and returns 0, whereas DirectSetElement writes past it and
  // returns 1.
  EXPECT_EQ(DirectSetElement(a, "ro", "2"), 1);
  EXPECT_EQ(a->ro, 2.0f);
  r = run("setfieldprot /a -readwrite ro");
  // The protection given to the type is the upper limit for an element, so ro cannot be opened up
  // here. These messages arrive in r.err, not in r.out.
  EXPECT_NE(r.err.find("setfieldprot: access to field 'ro' on element '/a' cannot exceed readonly"),
            std::string::npos);
  EXPECT_EQ(GetFieldListProt(a->object, "ro"), FIELD_READONLY);
  r = run("setfieldprot /a -readonly f");
  EXPECT_EQ(GetFieldListProt(a->object, "f"), FIELD_READONLY);
  EXPECT_EQ(GetFieldListProt(GetObject("fieldtest"), "f"), FIELD_READWRITE);  // the shared type is untouched
  r = run("setfieldprot -debug");
  EXPECT_NE(r.out.find("setfieldprot debug on"), std::string::npos);
  EXPECT_EQ(get("/a", "hid"), "0");  // hidden reads as read-only while debugging
  r = run("setfieldprot /a -readwrite ro");
  // While debugging is on, going past the limit is allowed and only announced, so the setfield
  // that follows does write ro.
  EXPECT_NE(r.err.find("exceeding default of readonly"), std::string::npos);
  run("setfield /a ro 3");
  EXPECT_EQ(a->ro, 3.0f);
  r = run("setfieldprot -nodebug");
  EXPECT_NE(r.out.find("setfieldprot debug off"), std::string::npos);
}
