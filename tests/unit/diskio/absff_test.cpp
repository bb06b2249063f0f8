// The layer's value utilities, attribute operations, index lookups and
// indexed names, on tables of cases whose expected values follow from the
// type rules (16 bits keep 70000 - 65536 = 4464; 2^32 - 1 as a signed
// 32-bit number is -1) and the lookup rules (the index of the last value
// not above the target; -999 when every value is below it).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "diskio/absff.h"

namespace {

// A bound record on a writable (or read-only) file without a back end.
struct Bound {
  // The attribute points into its own Bound, so a Bound must stay where it was built: the attr of
  // a copy would still refer to the file of the original.
  Absff_Diskio_Interface file{};
  Absff_Metadata_Interface attr{};
  explicit Bound(bool writable = true) {
    file.is_writable = writable;
    attr.file_interface = &file;
  }
  ~Bound() { Absff_DestructMetadata(&attr); }
};

// Reads values back as texts. The slots start null, so one that the call leaves unfilled shows up
// as "<null>", and a refused range gives the single text "<refused>", which no expected list
// contains. Each text belongs to the caller and is released with free.
std::vector<std::string> Texts(Absff_Metadata_Interface* a, int64_t start, int64_t count) {
  std::vector<char*> t(static_cast<size_t>(count), nullptr);
  std::vector<std::string> out;
  if (Absff_GetMetadataValuesAsString(a, t.data(), start, count) != 1) return {"<refused>"};
  for (char* s : t) {
    out.push_back(s ? s : "<null>");
    std::free(s);
  }
  return out;
}

TEST(AbsffValues, TextConversionsByType) {
  struct Case {
    int type;
    std::vector<const char*> in;
    std::vector<std::string> out;
  };
  // The texts go in through the setter and come out through the getter, so a case covers both
  // conversions. A number is read as far as it goes ("7x" gives 7, "abc" gives 0), and a character
  // value keeps the first letter of its text.
  const Case cases[] = {
      {ABSFF_FLOAT32, {"1.5", "abc", "2"}, {"1.5", "0", "2"}},
      {ABSFF_INT16, {"70000"}, {"4464"}},
      {ABSFF_UINT32, {"4294967295"}, {"-1"}},
      {ABSFF_INT32, {"-12", "7x"}, {"-12", "7"}},
      {ABSFF_INT64, {"  123456789012"}, {"123456789012"}},
      {ABSFF_FLOAT64, {"0.25", "1e300"}, {"0.25", "1e+300"}},
      {ABSFF_CHAR8, {"hello", ""}, {"h", ""}},
  };
  for (const Case& c : cases) {
    Bound b;
    int64_t n = static_cast<int64_t>(c.in.size());
    ASSERT_EQ(Absff_CreateMetadata(&b.attr, c.type, n), 1);
    std::vector<char*> in;
    // The setter takes char**, so the const is cast away; these are literals and must not be
    // written through.
    for (const char* s : c.in) in.push_back(const_cast<char*>(s));
    ASSERT_EQ(Absff_SetMetadataValuesFromString(&b.attr, in.data(), 0, n), 1) << name2type[c.type];
    EXPECT_EQ(Texts(&b.attr, 0, n), c.out) << name2type[c.type];
  }
  Bound b;
  // A type the layer cannot hold is refused in two ways: creation answers -1, allocation of
  // default values answers null.
  EXPECT_EQ(Absff_CreateMetadata(&b.attr, ABSFF_CHAR16, 2), -1);
  EXPECT_EQ(Absff_AllocDefaultValues(ABSFF_CHAR16, 2), nullptr);
  EXPECT_EQ(Absff_AllocDefaultValues(14, 2), nullptr);
  EXPECT_EQ(Absff_Atof("  2.5xyz"), 2.5f);
  EXPECT_EQ(Absff_Atof(""), 0.0f);
  EXPECT_EQ(Absff_Atol("-42 rest"), -42);
}

TEST(AbsffValues, RangesResizeAndRetype) {
  Bound b;
  ASSERT_EQ(Absff_CreateMetadata(&b.attr, ABSFF_FLOAT32, 3), 1);
  float in[3] = {1, 2, 3}, out[3] = {0, 0, 0};
  ASSERT_EQ(Absff_SetMetadataValues(&b.attr, in, 0, 3), 1);
  struct Range {
    int64_t start, count;
    int answer;
  };
  // With 3 values, start must be an existing index even when nothing is asked for: {3, 0} is
  // refused while {0, 0} is accepted. {2, 2} would need index 3, one past the end.
  for (Range r : {Range{2, 2, -1}, Range{3, 0, -1}, Range{0, 0, 1}, Range{1, 2, 1}, Range{-1, 1, -1}})
    EXPECT_EQ(Absff_GetMetadataValues(&b.attr, out, r.start, r.count), r.answer) << r.start << "," << r.count;
  EXPECT_EQ(out[0], 2.0f);  // from the one valid copy of 2 values from 1
  EXPECT_EQ(out[1], 3.0f);

  ASSERT_EQ(Absff_SetMetadataSize(&b.attr, 5), 1);
  EXPECT_EQ(Texts(&b.attr, 0, 5), (std::vector<std::string>{"1", "2", "3", "0", "0"}));
  // Growing kept the old values and padded with zeros; a change of type keeps only the count of 5.
  // The values 1, 2, 3 are not converted but reset to 0.
  ASSERT_EQ(Absff_SetMetadataType(&b.attr, ABSFF_INT32), 1);
  EXPECT_EQ(Absff_GetMetadataSize(&b.attr), 5);
  EXPECT_EQ(Texts(&b.attr, 0, 5), (std::vector<std::string>{"0", "0", "0", "0", "0"}));

  Bound ro(false);
  ASSERT_EQ(Absff_CreateMetadata(&ro.attr, ABSFF_FLOAT32, 1), 1);  // set-up works on any file
  // Once set up, an attribute of a read-only file refuses new values and a new size, while reading
  // it still works.
  EXPECT_EQ(Absff_SetMetadataValues(&ro.attr, in, 0, 1), -1);
  EXPECT_EQ(Absff_SetMetadataSize(&ro.attr, 2), -1);
  EXPECT_EQ(Absff_GetMetadataValues(&ro.attr, out, 0, 1), 1);
}

// A float64 variable of the given values, read through a plain slot (one
// series at a time).
struct Series {
  Absff_Diskio_Interface file{};
  Absff_Variable_Interface var{};
  std::vector<double> values;
  // Get is a plain function pointer with no room for context, so it finds the values through this
  // shared pointer. The Series built last is the one read, which means all lookups on one must be
  // done before the next is built.
  static inline const std::vector<double>* current = nullptr;
  // There is no range check here: start and count must stay within dimsizes[0], which the
  // constructor sets to the number of values.
  static int Get(Absff_Variable_Interface*, void* data, int64_t* start, int64_t* count) {
    for (int64_t i = 0; i < *count; ++i) static_cast<double*>(data)[i] = (*current)[static_cast<size_t>(*start + i)];
    return 1;
  }
  explicit Series(std::vector<double> v) : values(std::move(v)) {
    current = &values;
    var.file_interface = &file;
    var.value_type = ABSFF_FLOAT64;
    var.GetVarValues = Get;
    var.GetVarValuesAsString = Absff_GetVariableValuesAsString;
    Absff_VariableShape* shape = Absff_ConstructDefaultShape("SimulationTime");
    shape->dimsizes[0] = static_cast<int64_t>(values.size());
    // The shape is released right after this call, which relies on the variable keeping a copy of
    // its own.
    Absff_SetVariableShape(&var, shape);
    Absff_DestructDefaultShape(&shape);
  }
  ~Series() { Absff_DestructVariable(&var); }
};

TEST(AbsffValues, IndexLookups) {
  Series s({0, 0.5, 1.0});
  struct Case {
    const char* target;
    long index;
  };
  // In {0, 0.5, 1.0} the target 0.7 lies between the last two values and gives index 1. A target
  // below the first value gives -1, one above the last gives -999.
  for (Case c : {Case{"0.5", 1}, Case{"0.7", 1}, Case{"-1", -1}, Case{"2", -999}, Case{"0", 0}})
    EXPECT_EQ(Absff_GetVariableIndexForInput(&s.var, c.target), c.index) << c.target;
  // The last target goes back to 0.1 after the miss at 3, so an answer must not depend on the
  // lookup before it.
  for (Case c : {Case{"0.2", 0}, Case{"0.6", 1}, Case{"3", -999}, Case{"0.1", 0}})
    EXPECT_EQ(Absff_FastGetVariableIndexForInput(&s.var, c.target), c.index) << c.target;
  // With no values at all the answer is 0, not -999. Building this Series also redirects current,
  // so s cannot be read from here on.
  Series empty({});
  EXPECT_EQ(Absff_GetVariableIndexForInput(&empty.var, "1"), 0);
  Absff_Variable_Interface unshaped{};
  EXPECT_EQ(Absff_GetVariableShape(&unshaped), nullptr);
}

TEST(AbsffValues, IndexedNames) {
  struct Case {
    const char* base;
    int index;
    const char* stored;
  };
  // Index 0 adds no marker; any other index is appended after "-_" with its sign, so -3 gives
  // "-_-3".
  for (Case c : {Case{"autoSAVE_diskio", 0, "autoSAVE_diskio"}, Case{"autoSAVE_diskio", 12, "autoSAVE_diskio-_12"},
                 Case{"autoSAVE_diskio", -3, "autoSAVE_diskio-_-3"}}) {
    char* name = Absff_CreateIndexedName(c.base, c.index);
    EXPECT_STREQ(name, c.stored);
    // Starting from 99 shows that a name without a marker sets the index to 0 and does not leave
    // it alone.
    int index = 99;
    char* base = Absff_RecreateNameAndIndex(name, &index);
    EXPECT_STREQ(base, c.base);
    EXPECT_STREQ(name, c.base);  // cut in place at the marker
    EXPECT_EQ(index, c.index);
    // The base is a separate allocation although name was cut to the same text, so both are freed.
    std::free(base);
    std::free(name);
  }
  int index = 5;
  EXPECT_EQ(Absff_RecreateNameAndIndex(nullptr, &index), nullptr);
  EXPECT_EQ(index, 5);
}

}  // namespace
