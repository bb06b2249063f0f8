// What the devices, buffer and user libraries register at start-up, and how
// buffer and electrode elements own their arrays through copy and delete.
#include <gtest/gtest.h>

#include <cstring>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "kernel/copy.h"
#include "kernel/event.h"
#include "kernel/fields.h"
#include "kernel/kernel.h"
#include "kernel/msg.h"
#include "kernel/schedule.h"
#include "kernel/startup.h"
#include "shell/errors.h"
#include "shell/shell.h"
#include "sources/buffer/buffer_struct.h"
#include "sources/devices/devices_struct.h"
#include "tests/unit/library_loaded.h"

namespace {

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
  EnsureLibrariesLoaded();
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
      {"PID", {"device"}},            {"expthresh", {"device"}}, {"freq_monitor", {"device"}},
      {"peristim", {"device"}},       {"interspike", {"device"}}, {"crosscorr", {"device"}},
      {"autocorr", {"device"}},       {"timetable", {"device"}}, {"event_tofile", {"device"}},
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
  EnsureLibrariesLoaded();
  // hh's three, then devices' device (channel already exists and keeps its
  // id), then segment's concentration, each with the next free id.
  EXPECT_EQ(ClassID("buffer"), 3);
  const char* order[] = {"channel", "membrane", "gate", "device", "concentration"};
  int first = ClassID("channel");
  EXPECT_GT(first, 3);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(ClassID(order[i]), first + i) << order[i];
}

TEST(SourcesRegistration, ActionsOfTheDevicesLibrary) {
  EnsureLibrariesLoaded();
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
  EnsureLibrariesLoaded();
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
  EnsureLibrariesLoaded();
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

// Runs an action by name on an element, with words as its arguments.
int Call(Element* e, const char* name, std::vector<std::string> words = {}) {
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  Action* registered = GetAction(name);
  Action a{const_cast<char*>(name), registered ? registered->type : -1, nullptr, static_cast<int>(words.size()),
           argv.data(), nullptr};
  return CallActionFunc(e, &a);
}

TEST(SourcesOwnership, DeviceCopiesOwnTheirArraysAndFiles) {
  EnsureLibrariesLoaded();
  clock_value[0] = 1.0;
  // A timetable, a histogram, a correlation, a frequency monitor and a
  // recorder with arrays, rings and an open file.
  auto* tt = static_cast<timetable_type*>(Make("timetable", "tt"));
  ASSERT_EQ(Call(tt, "TABCREATE", {"3"}), 1);
  tt->timetable[2] = 7.0f;
  auto* xc = static_cast<doxc_type*>(Make("crosscorr", "xc"));
  xc->num_bins = 5;
  xc->binwidth = 1.0f;
  Call(xc, "RESET");
  ASSERT_EQ(xc->allocated, 1);
  xc->xcarray[4] = 3;
  auto* fm = static_cast<new_freq_mon_type*>(Make("freq_monitor", "fm"));
  Event ev{1.0f, 2.0};
  InsertEvent(fm, &ev, BUFFER_WRAP);
  auto* rec = static_cast<event_tofile_type*>(Make("event_tofile", "rec"));
  std::string file = "sources_ownership_events.txt";  // in the test's run directory
  SetElement(rec, "fname", file.c_str());  // as setfield does: the element owns it
  Call(rec, "OPEN");
  ASSERT_NE(rec->fp, nullptr);

  auto* tt2 = static_cast<timetable_type*>(CopyOf(tt, "tt2"));
  auto* xc2 = static_cast<doxc_type*>(CopyOf(xc, "xc2"));
  auto* fm2 = static_cast<new_freq_mon_type*>(CopyOf(fm, "fm2"));
  auto* rec2 = static_cast<event_tofile_type*>(CopyOf(rec, "rec2"));
  ASSERT_TRUE(tt2 && xc2 && fm2 && rec2);
  EXPECT_NE(tt2->timetable, tt->timetable);
  EXPECT_EQ(tt2->timetable[2], 7.0f);
  EXPECT_NE(xc2->xcarray, xc->xcarray);
  EXPECT_EQ(xc2->xcarray[4], 3);
  EXPECT_NE(fm2->event, fm->event);
  // The copy holds no stream of its own until it opens one.
  EXPECT_EQ(rec2->fp, nullptr);
  EXPECT_EQ(rec2->open, 0);
  // Originals go first; the copies still read their own data, then go too
  // (the sanitizer build reports any shared array or stream).
  for (Element* e : std::initializer_list<Element*>{tt, xc, fm, rec}) Remove(e);
  EXPECT_EQ(tt2->timetable[2], 7.0f);
  EXPECT_EQ(xc2->xcarray[4], 3);
  for (Element* e : std::initializer_list<Element*>{tt2, xc2, fm2, rec2}) Remove(e);
  std::remove(file.c_str());
}
