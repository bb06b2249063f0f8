// What the devices, buffer and user libraries register at start-up, and how
// buffer and electrode elements own their arrays through copy and delete.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kernel/copy.h"
#include "kernel/event.h"
#include "kernel/kernel.h"
#include "kernel/msg.h"
#include "kernel/schedule.h"
#include "kernel/startup.h"
#include "shell/errors.h"
#include "shell/shell.h"
#include "sources/buffer/buffer_struct.h"
#include "sources/devices/devices_struct.h"

namespace {

void EnsureLoaded() {
  static bool done = false;
  if (done) return;
  done = true;
  SetSilent(2);
  HashInit();
  SimStartup();
  LOAD_LIBRARIES();
}

Element* Make(const char* object, const char* name) {
  Element* e = Create(object, name, RootElement(), nullptr, 0);
  if (e) ElementHashPutTree(e);
  return e;
}

// Copies as the copy command does: record, COPY actions, tree and hash.
Element* CopyOf(Element* original, const char* name) {
  std::string from = Pathname(original);
  std::string to = std::string("/") + name;
  char* argv[] = {const_cast<char*>("copy"), from.data(), to.data(), nullptr};
  do_copy(3, argv);
  return GetElement(to.c_str());
}

void Remove(Element* e) {
  DeleteElement(e);
  ElementReaper();
}

}  // namespace

TEST(SourcesRegistration, ObjectTypesAndClasses) {
  EnsureLoaded();
  struct Case {
    const char* object;
    const char* classes[3];
  };
  const Case cases[] = {
      {"graded", {"buffer"}},         {"linear", {"buffer"}},    {"periodic", {"buffer"}},
      {"playback", {"buffer"}},       {"random", {"buffer"}},    {"sigmoid", {"buffer", "segment"}},
      {"spike", {"buffer"}},          {"passive_buffer", {"buffer"}},
      {"diffamp", {"device"}},        {"efield", {"device"}},    {"nernst", {"device", "channel"}},
      {"funcgen", {"device"}},        {"calculator", {"device"}}, {"pulsegen", {"device"}},
      {"PID", {"device"}},
  };
  for (const Case& c : cases) {
    object_type* o = GetObject(c.object);
    ASSERT_NE(o, nullptr) << c.object;
    int n = 0;
    for (const char* cls : c.classes) {
      if (!cls) break;
      EXPECT_TRUE(CheckClass(o->defaults, ClassID(cls))) << c.object << " " << cls;
      ++n;
    }
    int listed = 0;
    for (ClassList* l = o->classes; l; l = l->next) ++listed;
    EXPECT_EQ(listed, n) << c.object;
  }
}

TEST(SourcesRegistration, ClassIdsFollowLoadOrder) {
  EnsureLoaded();
  // hh's three, then devices' device (channel already exists and keeps its
  // id), then segment's concentration, each with the next free id.
  EXPECT_EQ(ClassID("buffer"), 3);
  const char* order[] = {"channel", "membrane", "gate", "device", "concentration"};
  int first = ClassID("channel");
  EXPECT_GT(first, 3);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(ClassID(order[i]), first + i) << order[i];
}

TEST(SourcesRegistration, ActionsOfTheDevicesLibrary) {
  EnsureLoaded();
  struct Case {
    const char* name;
    int number;
  };
  for (const Case& c : {Case{"TABCREATE", 200}, Case{"TABFILL", 201}, Case{"TUPDATE", 250}, Case{"OPEN", 300},
                        Case{"CLOSE", 301}, Case{"FLUSH", 1001}}) {
    Action* a = GetAction(c.name);
    ASSERT_NE(a, nullptr) << c.name;
    EXPECT_EQ(a->type, c.number) << c.name;
  }
  EXPECT_TRUE(IsCommand("getinput"));
  EXPECT_TRUE(IsCommand("clearbuffer"));
}

TEST(SourcesOwnership, BufferCopyOwnsItsEvents) {
  EnsureLoaded();
  clock_value[0] = 1.0;
  Buffer* original = static_cast<Buffer*>(Make("playback", "orig"));
  ASSERT_NE(original, nullptr);
  for (int i = 1; i <= 12; ++i) {
    Event ev{static_cast<float>(i), 10.0 * i};
    InsertEvent(original, &ev, BUFFER_EXPAND);
  }
  Buffer* copy = static_cast<Buffer*>(CopyOf(original, "copy"));
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy->event, nullptr);
  EXPECT_NE(copy->event, original->event);
  EXPECT_EQ(copy->end - copy->start, 12);
  EXPECT_EQ(copy->event[copy->start + 12].magnitude, 120.0);
  // Changing one leaves the other as it was.
  original->event[original->start + 1].magnitude = -1.0;
  EXPECT_EQ(copy->event[copy->start + 1].magnitude, 10.0);
  // Each frees its own array (the sanitizer build reports a double free).
  Remove(original);
  EXPECT_EQ(copy->event[copy->start + 12].time, 12.0f);
  Remove(copy);
}

TEST(SourcesOwnership, ElectrodeKeepsDistancesToItself) {
  EnsureLoaded();
  Element* src = Make("neutral", "source");
  efield_type* ef = static_cast<efield_type*>(Make("efield", "electrode"));
  ASSERT_NE(ef, nullptr);
  src->x = 3.0f;
  src->y = 4.0f;
  // The distance slot names a field of the source: the electrode must not
  // write the distance into it.
  static double current = 10.0;
  Slot slots[2];
  slots[0].data = &current;
  AssignSlotFunc(&slots[0], MSG_SLOT_DOUBLE);
  slots[1].data = &src->x;
  AssignSlotFunc(&slots[1], MSG_SLOT_FLOAT);
  ASSERT_NE(AddMsg(src, ef, 0, 2, slots), nullptr);
  ef->scale = 1.0f;
  Action reset{const_cast<char*>("RESET"), RESET, nullptr, 0, nullptr, nullptr};
  Action process{const_cast<char*>("PROCESS"), PROCESS, nullptr, 0, nullptr, nullptr};
  CallActionFunc(ef, &reset);
  EXPECT_EQ(src->x, 3.0f);
  ASSERT_EQ(ef->nsources, 1);
  EXPECT_DOUBLE_EQ(ef->distance[0], 5.0);
  CallActionFunc(ef, &process);
  EXPECT_DOUBLE_EQ(ef->field, 10.0 / 5.0);
  efield_type* copy = static_cast<efield_type*>(CopyOf(ef, "electrode2"));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->distance, nullptr);
  Remove(ef);
  Remove(copy);
  Remove(src);
}
