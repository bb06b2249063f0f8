// SAVE2/RESTORE2 records of the concentration and chemistry types: a 32-bit
// count and that many doubles. A record of another count is reported, leaves
// the element as it was and returns its count, so that the kernel steps over
// it and the records after it are read correctly.
#include <gtest/gtest.h>
#include "tests/unit/library_loaded.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "kernel/fields.h"
#include "kernel/kernel.h"
#include "kernel/startup.h"
#include "shell/errors.h"
#include "shell/shell.h"

namespace {

double& Field(Element* e, const char* name) {
  int type = 0;
  char* adr = GetFieldAdr(e, name, &type);
  EXPECT_EQ(type, 5) << name;  // every saved value is a double
  static double none = 0;
  return adr ? *reinterpret_cast<double*>(adr) : none;
}

int Call(Element* e, int type, FILE* f) {
  Action a{const_cast<char*>(type == SAVE2 ? "SAVE2" : "RESTORE2"), type, f, 0, nullptr, nullptr};
  return CallActionFunc(e, &a);
}

struct Case {
  const char* object;
  std::vector<const char*> saved;  // in record order
};

}  // namespace

TEST(SaveData, ConcentrationRecordsRoundTripAndWrongCounts) {
  EnsureLibrariesLoaded();
  const Case cases[] = {{"difshell", {"C", "prev_C"}},
                        {"concpool", {"C", "prev_C"}},
                        {"fixbuffer", {"Bfree", "prev_free"}},
                        {"difbuffer", {"Bfree", "prev_free"}},
                        {"dif2buffer", {"Bfree", "prev_free", "Bbound", "prev_bound"}},
                        {"rxnpool", {"Conc", "previous_state"}}};
  for (const Case& c : cases) {
    Element* e = Create(c.object, c.object, RootElement(), nullptr, 0);
    ASSERT_NE(e, nullptr) << c.object;
    const int n = static_cast<int>(c.saved.size());
    for (int i = 0; i < n; ++i) Field(e, c.saved[i]) = 0.125 * (i + 1);
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    Call(e, SAVE2, f);
    // A record of 3 values, which none of these types writes, then a good one.
    int32_t three = 3;
    double junk[3] = {7, 8, 9};
    std::fwrite(&three, sizeof three, 1, f);
    std::fwrite(junk, sizeof junk[0], 3, f);
    Call(e, SAVE2, f);
    std::rewind(f);

    for (int i = 0; i < n; ++i) Field(e, c.saved[i]) = -1;
    EXPECT_EQ(Call(e, RESTORE2, f), 0) << c.object;
    for (int i = 0; i < n; ++i) EXPECT_EQ(Field(e, c.saved[i]), 0.125 * (i + 1)) << c.object << " " << i;

    for (int i = 0; i < n; ++i) Field(e, c.saved[i]) = -2;
    int before = ErrorCount();
    int left = Call(e, RESTORE2, f);
    EXPECT_EQ(left, 3) << c.object;
    EXPECT_EQ(ErrorCount(), before + 1) << c.object;
    for (int i = 0; i < n; ++i) EXPECT_EQ(Field(e, c.saved[i]), -2) << c.object << " " << i;
    // The kernel skips what the handler left; the next record then reads.
    std::fseek(f, static_cast<long>(sizeof(double)) * left, SEEK_CUR);
    EXPECT_EQ(Call(e, RESTORE2, f), 0) << c.object;
    for (int i = 0; i < n; ++i) EXPECT_EQ(Field(e, c.saved[i]), 0.125 * (i + 1)) << c.object << " " << i;
    std::fclose(f);
    DeleteElement(e);
  }
  ResetErrors();
}

TEST(SaveData, OneFormBuffersRestoreTheBoundFormFromTheTotal) {
  EnsureLibrariesLoaded();
  for (const char* object : {"fixbuffer", "difbuffer"}) {
    Element* e = Create(object, object, RootElement(), nullptr, 0);
    ASSERT_NE(e, nullptr);
    int type = 0;
    *reinterpret_cast<float*>(GetFieldAdr(e, "Btot", &type)) = 1.0f;
    Field(e, "Bfree") = 0.25;
    Field(e, "prev_free") = 0.5;
    FILE* f = std::tmpfile();
    Call(e, SAVE2, f);
    std::rewind(f);
    Field(e, "Bbound") = Field(e, "prev_bound") = 9;
    EXPECT_EQ(Call(e, RESTORE2, f), 0);
    EXPECT_EQ(Field(e, "Bbound"), 0.75) << object;
    EXPECT_EQ(Field(e, "prev_bound"), 0.5) << object;
    std::fclose(f);
    DeleteElement(e);
  }
}
