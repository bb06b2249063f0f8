// SAVE2/RESTORE2 records of the compartment types: a 32-bit count and that
// many doubles; a record of another count is reported, leaves the element as
// it was and returns the count read, so that the kernel can step over it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>

#include "kernel/fields.h"
#include "tests/unit/library_loaded.h"

namespace {

// The doubles of each record, in the order written, reached by name through
// the field tables as a script would reach them.
struct Case {
  const char* object;
  int count;
  const char* fields[3];
};

double* DoubleField(Element* e, const char* field) {
  int datatype = 0;
  char* address = GetFieldAdr(e, field, &datatype);
  EXPECT_NE(address, nullptr) << field;
  EXPECT_EQ(datatype, FIELD_TYPE_DOUBLE) << field;
  return reinterpret_cast<double*>(address);
}

int Call(Element* e, int type, FILE* f) {
  Action a{const_cast<char*>(type == SAVE2 ? "SAVE2" : "RESTORE2"), type, f, 0, nullptr, nullptr};
  return CallActionFunc(e, &a);
}

}  // namespace

TEST(SaveData, RecordsRoundTripAndWrongCounts) {
  EnsureLibrariesLoaded();
  const Case cases[] = {{"compartment", 2, {"Vm", "previous_state"}},
                        {"symcompartment", 2, {"Vm", "previous_state"}},
                        {"hh_channel", 2, {"X", "Y"}},
                        {"vdep_gate", 1, {"m"}},
                        {"vdep_channel", 2, {"Ik", "Gk"}},
                        {"channelC", 3, {"Gk", "X", "Y"}},
                        {"channelC2", 3, {"Gk", "X", "Y"}},
                        {"channelC3", 3, {"Gk", "X", "Y"}},
                        {"Ca_concen", 1, {"Ca"}}};
  for (const Case& c : cases) {
    Element* e = Create(c.object, c.object, RootElement(), nullptr, 0);
    ASSERT_NE(e, nullptr) << c.object;
    double* value[3] = {};
    for (int i = 0; i < c.count; ++i) value[i] = DoubleField(e, c.fields[i]);
    if (::testing::Test::HasFailure()) return;
    for (int i = 0; i < c.count; ++i) *value[i] = 0.25 * (i + 1);
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    Call(e, SAVE2, f);
    // A record of 5 values, which none of these types writes.
    int32_t five = 5;
    double junk[5] = {7, 8, 9, 10, 11};
    std::fwrite(&five, sizeof five, 1, f);
    std::fwrite(junk, sizeof junk[0], 5, f);
    std::rewind(f);

    for (int i = 0; i < c.count; ++i) *value[i] = -1;
    EXPECT_EQ(Call(e, RESTORE2, f), 0) << c.object;
    for (int i = 0; i < c.count; ++i) EXPECT_EQ(*value[i], 0.25 * (i + 1)) << c.object << " " << i;

    int before = ErrorCount();
    EXPECT_EQ(Call(e, RESTORE2, f), 5) << c.object;
    EXPECT_EQ(ErrorCount(), before + 1) << c.object;
    for (int i = 0; i < c.count; ++i) EXPECT_EQ(*value[i], 0.25 * (i + 1)) << c.object << " " << i;
    std::fclose(f);
  }
}

TEST(SaveData, CalciumPoolKeepsItsConcentrationWhenTheBaseMoves) {
  // Saved at Ca = 3e-4 over a base of 1e-4; restored over a base of 2e-4,
  // the concentration comes back and the deviation is what is left above
  // the new base: C = 3e-4 - 2e-4.
  EnsureLibrariesLoaded();
  Element* p = Create("Ca_concen", "pool", RootElement(), nullptr, 0);
  ASSERT_NE(p, nullptr);
  double* ca_base = DoubleField(p, "Ca_base");
  double* c = DoubleField(p, "C");
  double* ca = DoubleField(p, "Ca");
  if (HasFailure()) return;
  *ca_base = 1e-4;
  *c = 2e-4;
  *ca = 3e-4;
  FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  Call(p, SAVE2, f);
  std::rewind(f);
  *ca_base = 2e-4;
  *c = *ca = 0;
  EXPECT_EQ(Call(p, RESTORE2, f), 0);
  EXPECT_EQ(*ca, 3e-4);
  EXPECT_DOUBLE_EQ(*c, 1e-4);
  std::fclose(f);
}
