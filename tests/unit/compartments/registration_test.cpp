// What the hh, segment and pore libraries register at start-up: object
// types with their classes, message types, prototypes, field protections and
// the function names scripts may use.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/unit/library_loaded.h"
#include "kernel/fields.h"
#include "kernel/kernel.h"
#include "kernel/msg.h"
#include "kernel/startup.h"
#include "shell/errors.h"
#include "shell/shell.h"

namespace {

void EnsureLoaded() {
  EnsureLibrariesLoaded();
}

// A float field of an object type's prototype, by name.
float PrototypeFloat(const char* object, const char* field) {
  int datatype = 0;
  char* address = GetFieldAdr(GetObject(object)->defaults, field, &datatype);
  EXPECT_NE(address, nullptr) << object << "." << field;
  EXPECT_EQ(datatype, FIELD_TYPE_FLOAT) << object << "." << field;
  return address ? *reinterpret_cast<float*>(address) : -1.0f;
}

int CountMsgTypes(object_type* o) {
  int n = 0;
  for (MsgList* m = o->valid_msgs; m; m = m->next) ++n;
  return n;
}

}  // namespace

TEST(Registration, EveryObjectType) {
  EnsureLoaded();
  for (const char* name : {"hh_channel", "vdep_gate", "vdep_channel", "channelA", "channelB", "channelC",
                           "channelC2", "channelC3", "tesrinconduct", "Ca_concen", "Mg_block", "leakage",
                           "compartment", "symcompartment", "unit", "RC", "site", "ghk", "izcell", "Napores",
                           "Kpores"}) {
    object_type* o = GetObject(name);
    ASSERT_NE(o, nullptr) << name;
    EXPECT_NE(o->defaults, nullptr) << name;
    EXPECT_NE(o->valid_actions, nullptr) << name;
  }
}

TEST(Registration, ClassesAndMessages) {
  EnsureLoaded();
  object_type* sym = GetObject("symcompartment");
  // Nine names on six numbers; AXIAL of a symcompartment carries Ra and Vm.
  EXPECT_EQ(CountMsgTypes(sym), 9);
  MsgList* axial = GetMsgListByName(sym, "AXIAL");
  ASSERT_NE(axial, nullptr);
  EXPECT_EQ(axial->type, 2);
  EXPECT_EQ(axial->nslots, 2);
  MsgList* compt_axial = GetMsgListByName(GetObject("compartment"), "AXIAL");
  ASSERT_NE(compt_axial, nullptr);
  EXPECT_EQ(compt_axial->nslots, 1);
  EXPECT_TRUE(ClassID("device") > 0);
  EXPECT_TRUE(ClassID("concentration") > 0);
  Element* ghk = GetObject("ghk")->defaults;
  EXPECT_TRUE(CheckClass(ghk, ClassID("device")));
  EXPECT_TRUE(CheckClass(ghk, ClassID("channel")));
  EXPECT_FALSE(CheckClass(ghk, ClassID("segment")));
}

TEST(Registration, PrototypeDefaultsAndProtections) {
  EnsureLoaded();
  EXPECT_EQ(PrototypeFloat("compartment", "Rm"), 1.0f);
  EXPECT_EQ(PrototypeFloat("compartment", "Cm"), 1.0f);
  EXPECT_EQ(PrototypeFloat("compartment", "Em"), 0.0f);
  EXPECT_EQ(PrototypeFloat("izcell", "coeff2"), 40000.0f);
  EXPECT_EQ(PrototypeFloat("izcell", "coeff1"), 5000.0f);
  EXPECT_EQ(PrototypeFloat("izcell", "coeff0"), 140.0f);
  EXPECT_EQ(PrototypeFloat("izcell", "Vmax"), 0.03f);
  EXPECT_EQ(GetFieldListProt(GetObject("izcell"), "state"), FIELD_READONLY);
  EXPECT_STREQ(GetFieldListDesc(GetObject("compartment"), "Rm"), "membrane resistance");
}

TEST(Registration, FunctionNames) {
  EnsureLoaded();
  for (const char* name : {"Compartment", "SymCompartment", "hh_channel", "hh_channel_CALC_MINF", "VDepGate",
                           "VDepGate_CALC_BETA", "VDepChannel", "do_balance_Em", "NaPorePop", "IzCell"})
    EXPECT_NE(GetFuncAddress(name), nullptr) << name;
  // Handlers are only handed back; the library's command may also run as a job.
  EXPECT_EQ(GetFuncKind("Compartment"), FUNC_OTHER);
  EXPECT_EQ(GetFuncKind("hh_channel_CALC_MINF"), FUNC_OTHER);
  EXPECT_EQ(GetFuncKind("do_balance_Em"), FUNC_COMMAND);
  EXPECT_TRUE(IsCommand("balanceEm"));
  ASSERT_NE(GetAction("CALC_MINF"), nullptr);
  EXPECT_EQ(GetAction("CALC_MINF")->type, 100);
  EXPECT_EQ(GetAction("CALC_BETA")->type, 102);
}

// debugfunc finds a handler's flag by name; the segment library's handlers
// (those still to come included) and the kernel's event-buffer routines have
// theirs from start-up.
TEST(Registration, DebugFlagsOfBuiltHandlersAreFindable) {
  EnsureLibrariesLoaded();
  for (const char* name :
       {"DEBUG_Compartment", "DEBUG_SymCompartment", "DEBUG_ChannelA", "DEBUG_ChannelB", "DEBUG_ChannelC",
        "DEBUG_ChannelC2", "DEBUG_ChannelC3", "DEBUG_Leakage", "DEBUG_Unit", "DEBUG_RC_Unit", "DEBUG_Site",
        "DEBUG_AppendEvent", "DEBUG_ExpandBuffer", "DEBUG_GetEventList", "DEBUG_IncrementEnd",
        "DEBUG_InsertEvent", "DEBUG_PutEvent", "DEBUG_GetFuncAddress"})
    EXPECT_NE(FindDebugFlag(name), nullptr) << name;
}
