// The field-table generator, checked on the records its output enters for
// tests/unit/sys/fieldgen_test_struct.h: offsets and sizes against what the
// compiler says (offsetof, sizeof), indirection, function flags, array
// dimensions, inherited fields first, and the 2500-byte field-name limit.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "fieldgen_test_info.h"
#include "shell/errors.h"
#include "shell/shell.h"
#include "tests/unit/sys/fieldgen_test_struct.h"

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

// Every test calls this first, so each can run alone or in any order; the static flag limits the
// table set-up and the registration to one run per process. HashInit comes before
// DATA_fieldgen_test because the records are entered into the tables it sets up. Anything the
// registration prints is captured and dropped, and the error state is cleared so that the tests
// start from none.
void Start() {
  static bool done = false;
  if (done) return;
  done = true;
  HashInit();
  testing::internal::CaptureStdout();
  DATA_fieldgen_test();
  testing::internal::GetCapturedStdout();
  ResetErrors();
}

// Looks up a "struct.field" key, or a bare struct name. A missing key is a non-fatal failure,
// since gtest's ASSERT macros cannot be used in a function that returns a value; the caller then
// goes on with the record zeroed here.
FieldInfo Info(const std::string& key) {
  FieldInfo fi{};
  EXPECT_TRUE(GetInfo(key.c_str(), &fi)) << key;
  return fi;
}

// One expected record. Unused entries of dims must be 0 because all four are compared whatever
// ndims says: a two-dimensional field expects its two sizes, then 0, 0.
struct Expect {
  const char* field;
  long offset;
  int size;
  const char* type;
  int indirection;
  int function;
  int dims[4];
  int ndims;
};

}  // namespace

TEST(FieldGen, RecordsMatchTheCompilersLayout) {
  Start();
  using T = fgtest_type;
  // Sizes are those of one value of the base type: 1 for char*, the pointed-to
  // struct for Element*, 8 for a function pointer.
  const Expect table[] = {
      {"name", offsetof(T, name), 1, "char", 1, 0, {0}, 0},
      {"object", offsetof(T, object), sizeof(object_type), "object_type", 1, 0, {0}, 0},
      {"next", offsetof(T, next), sizeof(element_type), "Element", 1, 0, {0}, 0},
      {"f", offsetof(T, f), 4, "float", 0, 0, {0}, 0},
      {"d", offsetof(T, d), 8, "double", 0, 0, {0}, 0},
      {"us", offsetof(T, us), 2, "unsigned short", 0, 0, {0}, 0},
      {"uc", offsetof(T, uc), 1, "unsigned char", 0, 0, {0}, 0},
      {"si", offsetof(T, si), 2, "short", 0, 0, {0}, 0},
      {"l", offsetof(T, l), sizeof(long), "long", 0, 0, {0}, 0},
      {"ui", offsetof(T, ui), 4, "unsigned int", 0, 0, {0}, 0},
      {"s", offsetof(T, s), 1, "char", 1, 0, {0}, 0},
      {"ss", offsetof(T, ss), 1, "char", 2, 0, {0}, 0},
      {"handler", offsetof(T, handler), 8, "PFI", 0, 1, {0}, 0},
      {"rate", offsetof(T, rate), 8, "fg_rate_func", 0, 1, {0}, 0},
      {"raw", offsetof(T, raw), 8, "PFI", 0, 1, {0}, 0},
      {"m", offsetof(T, m), 4, "float", 0, 0, {FG_ROWS, FG_COLS}, 2},
      {"cube", offsetof(T, cube), 8, "double", 0, 0, {2, 3, 1, 2}, 4},
      {"other", offsetof(T, other), sizeof(element_type), "Element", 1, 0, {0}, 0},
      {"label", offsetof(T, label), 1, "char", 1, 0, {0}, 0},
      {"mask", offsetof(T, mask), sizeof(mask_type), "mask_type", 0, 0, {0}, 0},
      {"ptrs", offsetof(T, ptrs), sizeof(element_type), "Element", 1, 0, {4}, 1},
      {"tail", offsetof(T, tail), 4, "int", 0, 0, {0}, 0},
  };
  for (const Expect& e : table) {
    SCOPED_TRACE(e.field);
    FieldInfo fi = Info(std::string("fgtest_type.") + e.field);
    EXPECT_EQ(fi.offset, e.offset);
    EXPECT_EQ(fi.size, e.size);
    EXPECT_STREQ(fi.type, e.type);
    EXPECT_EQ(fi.indirection, e.indirection);
    EXPECT_EQ(fi.function, e.function);
    EXPECT_EQ(fi.dimensions, e.ndims);
    for (int d = 0; d < 4; ++d) EXPECT_EQ(fi.dimension_size[d], e.dims[d]) << "dimension " << d;
  }
  // The bare struct name is a key too: its record carries the size of the whole struct and an
  // empty type string.
  FieldInfo whole = Info("fgtest_type");
  EXPECT_EQ(whole.size, static_cast<int>(sizeof(T)));
  EXPECT_STREQ(whole.type, "");
  // The member function is no field.
  FieldInfo none{};
  EXPECT_FALSE(GetInfo("fgtest_type.method", &none));
}

TEST(FieldGen, InheritedFieldsComeFirstInDeclarationOrder) {
  Start();
  // Each name ends in a newline, the last one included, so lists can be joined by plain
  // concatenation. A field added to the inherited header, or moved within it, has to be changed
  // here as well.
  const std::string header =
      "name\nindex\nobject\nflags\nnextfields\nextfields\nx\ny\nz\nnmsgin\nmsgin\nmsgintail\n"
      "nmsgout\nmsgout\nmsgouttail\ncompositeobject\ncomponentof\nparent\nchild\nnext\n";
  const std::string own = "f\nd\nus\nuc\nsi\nl\nui\ns\nss\nhandler\nrate\nraw\nm\ncube\nother\nlabel\nmask\nptrs\ntail\n";
  // Fatal on null, because building a std::string from a null pointer is undefined.
  ASSERT_NE(FieldHashFind("fgtest_type"), nullptr);
  EXPECT_EQ(std::string(FieldHashFind("fgtest_type")), header + own);
  ASSERT_NE(FieldHashFind("fgtest_sub_type"), nullptr);
  EXPECT_EQ(std::string(FieldHashFind("fgtest_sub_type")), header + own + "extra\n");
  EXPECT_EQ(Info("fgtest_sub_type.extra").offset, static_cast<long>(offsetof(fgtest_sub_type, extra)));
  // An inherited field is also entered under the derived struct's own name, with its offset in
  // that struct.
  EXPECT_EQ(Info("fgtest_sub_type.f").offset, static_cast<long>(offsetof(fgtest_sub_type, f)));
  // An unnamed struct takes its typedef name.
  EXPECT_EQ(std::string(FieldHashFind("fgtest_plain")), "a\nb\n");
  EXPECT_EQ(Info("fgtest_plain.b").offset, static_cast<long>(offsetof(fgtest_plain, b)));
}

TEST(FieldGen, FieldNamesPastTheLimitAreReportedAndLeftOut) {
  Start();
  ResetErrors();
  testing::internal::CaptureStdout();
  // Runs the registration of this one struct directly, so that its messages land in the captured
  // text.
  INFO_fgtest_long_type();
  std::string out = testing::internal::GetCapturedStdout();
  ResetErrors();
  // Each name has 12 + 2 + 1 + 72 = 87 characters, 88 with its newline. 28 names take 2464 bytes,
  // within the limit of 2500; a 29th would make 2552. So fields 0 to 27 are listed, and 28 and 29
  // are reported.
  auto name = [](int i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", i);
    return std::string("limit_field_") + buf + "_" + std::string(72, 'x');
  };
  std::string expected_list;
  for (int i = 0; i < 28; ++i) expected_list += name(i) + "\n";
  EXPECT_EQ(std::string(FieldHashFind("fgtest_long_type")), expected_list);
  for (int i = 28; i < 30; ++i) {
    std::string msg = "Field size too long for object fgtest_long_type, field " + name(i) +
                      "\n**See sys/code_sym and increase the value of MAX_FIELDS_SIZE\n";
    EXPECT_NE(out.find(msg), std::string::npos) << out;
    // The record is entered all the same.
    EXPECT_EQ(Info("fgtest_long_type." + name(i)).offset,
              static_cast<long>(i * sizeof(int)));
  }
  // Field 27 is the last that fits, so no message may name it.
  EXPECT_EQ(out.find(name(27) + "\n**See"), std::string::npos);
}

TEST(FieldGen, UnitsNamedByTheDeclarationsComments) {
  Start();
  // The unit is the comment's text before ";" when it is made of unit words;
  // a comment of other words, or none, names none; a derived struct keeps
  // the units of the fields it inherits.
  const struct {
    const char* key;
    const char* unit;  // nullptr: none
  } table[] = {
      {"fgtest_type.f", "V"},         {"fgtest_type.si", "S/m^2"},    {"fgtest_type.l", "ohm m"},
      {"fgtest_type.ui", nullptr},    {"fgtest_type.d", nullptr},     {"fgtest_sub_type.f", "V"},
      {"fgtest_sub_type.extra", "s"}, {"fgtest_type.nowhere", nullptr},
  };
  // A key that names no field, such as fgtest_type.nowhere, is expected to give nullptr just like
  // a field without a unit.
  for (const auto& row : table) {
    const char* unit = FieldUnit(row.key);
    if (!row.unit)
      EXPECT_EQ(unit, nullptr) << row.key << ": " << (unit ? unit : "");
    else
      EXPECT_STREQ(unit, row.unit) << row.key;
  }
}
