// SAVE2/RESTORE2 records of the compartment types: a 32-bit count and that
// many doubles; a record of another count is reported, leaves the element as
// it was and returns the count read, so that the kernel can step over it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>

#include "compartments/hh/hh_struct.h"
#include "compartments/segment/segment_struct.h"
#include "library_loaded.h"

namespace {

struct Case {
  const char* object;
  int count;  // doubles in its record
  double* (*field)(Element*, int);
};

double* CompartmentField(Element* e, int i) {
  auto* c = static_cast<compartment_type*>(e);
  return i == 0 ? &c->Vm : &c->previous_state;
}
double* HHField(Element* e, int i) {
  auto* h = static_cast<hh_channel_type*>(e);
  return i == 0 ? &h->X : &h->Y;
}
double* GateField(Element* e, int) {
  return &static_cast<vdep_gate_type*>(e)->m;
}
double* VChanField(Element* e, int i) {
  auto* c = static_cast<vdep_channel_type*>(e);
  return i == 0 ? &c->Ik : &c->Gk;
}
template <class Rec>
double* DualExpField(Element* e, int i) {
  auto* c = static_cast<Rec*>(e);
  return i == 0 ? &c->Gk : i == 1 ? &c->X : &c->Y;
}
double* CaField(Element* e, int) {
  return &static_cast<Ca_concen_type*>(e)->Ca;
}

int Call(Element* e, int type, FILE* f) {
  Action a{const_cast<char*>(type == SAVE2 ? "SAVE2" : "RESTORE2"), type, f, 0, nullptr, nullptr};
  return CallActionFunc(e, &a);
}

}  // namespace

TEST(SaveData, RecordsRoundTripAndWrongCounts) {
  EnsureLibrariesLoaded();
  const Case cases[] = {{"compartment", 2, CompartmentField},
                        {"symcompartment", 2, CompartmentField},
                        {"hh_channel", 2, HHField},
                        {"vdep_gate", 1, GateField},
                        {"vdep_channel", 2, VChanField},
                        {"channelC", 3, DualExpField<channelC_type>},
                        {"channelC2", 3, DualExpField<channelC2_type>},
                        {"channelC3", 3, DualExpField<channelC3_type>},
                        {"Ca_concen", 1, CaField}};
  for (const Case& c : cases) {
    Element* e = Create(c.object, c.object, RootElement(), nullptr, 0);
    ASSERT_NE(e, nullptr) << c.object;
    for (int i = 0; i < c.count; ++i) *c.field(e, i) = 0.25 * (i + 1);
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    Call(e, SAVE2, f);
    // A record of 5 values, which none of these types writes.
    int32_t five = 5;
    double junk[5] = {7, 8, 9, 10, 11};
    std::fwrite(&five, sizeof five, 1, f);
    std::fwrite(junk, sizeof junk[0], 5, f);
    std::rewind(f);

    for (int i = 0; i < c.count; ++i) *c.field(e, i) = -1;
    EXPECT_EQ(Call(e, RESTORE2, f), 0) << c.object;
    for (int i = 0; i < c.count; ++i) EXPECT_EQ(*c.field(e, i), 0.25 * (i + 1)) << c.object << " " << i;

    int before = ErrorCount();
    EXPECT_EQ(Call(e, RESTORE2, f), 5) << c.object;
    EXPECT_EQ(ErrorCount(), before + 1) << c.object;
    for (int i = 0; i < c.count; ++i) EXPECT_EQ(*c.field(e, i), 0.25 * (i + 1)) << c.object << " " << i;
    std::fclose(f);
  }
}

TEST(SaveData, CalciumPoolKeepsItsConcentrationWhenTheBaseMoves) {
  // Saved at Ca = 3e-4 over a base of 1e-4; restored over a base of 2e-4,
  // the concentration comes back and the deviation is what is left above
  // the new base: C = 3e-4 - 2e-4.
  EnsureLibrariesLoaded();
  auto* p = static_cast<Ca_concen_type*>(Create("Ca_concen", "pool", RootElement(), nullptr, 0));
  ASSERT_NE(p, nullptr);
  p->Ca_base = 1e-4;
  p->C = 2e-4;
  p->Ca = 3e-4;
  FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  Call(p, SAVE2, f);
  std::rewind(f);
  p->Ca_base = 2e-4;
  p->C = p->Ca = 0;
  EXPECT_EQ(Call(p, RESTORE2, f), 0);
  EXPECT_EQ(p->Ca, 3e-4);
  EXPECT_DOUBLE_EQ(p->C, 1e-4);
  std::fclose(f);
}
