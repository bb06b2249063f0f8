// The INIT pass clears the activation of every synchan that is due in the
// step, among channels of its own and other types side by side in the pass,
// and leaves alone a channel whose clock does not fire and one that is
// blocked.
#include <gtest/gtest.h>
#include "tests/unit/library_loaded.h"

#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "kernel/schedule.h"
#include "kernel/startup.h"
#include "shell/errors.h"
#include "shell/shell.h"
#include "synapses/newconn/newconn_struct.h"

namespace {

void AddInitTask(const char* path) {
  std::vector<std::string> words{"addtask", "Simulate", path, "-action", "INIT"};
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  do_add_schedule(static_cast<int>(words.size()), argv.data());
}

TEST(SynchanInit, ThePassClearsEveryDueChannel) {
  EnsureLibrariesLoaded();
  Element* parent = Create("neutral", "initrun", RootElement(), nullptr, 0);
  // Runs of synchans broken by a channel of another type and by a neutral
  // element, which has no INIT.
  const char* types[] = {"synchan", "synchan", "synchan", "synchan", "synchan", "hebbsynchan",
                         "synchan", "neutral",  "synchan", "synchan2", "synchan"};
  std::vector<Element*> made;
  for (int i = 0; i < static_cast<int>(std::size(types)); ++i)
    made.push_back(Create(types[i], ("c" + std::to_string(i)).c_str(), parent, nullptr, 0));
  for (Element* e : made)
    if (CheckClass(e, ClassID("synchannel"))) static_cast<Synchan_type*>(e)->activation = 5.0f;
  Element* idle = made[2];
  Element* blocked = made[3];
  SetClock(0, 1e-4);
  SetClock(7, 1.0);  // far longer than a step: it does not fire at step 1
  AssignElementClock(idle, 7);
  blocked->flags |= ELEMENT_BLOCKED;
  InitSchedule();
  AddInitTask("/initrun/##");
  Reschedule();
  SetCurrentStep(1);
  simulation_time = clock_value[0];
  ExecuteTasks();
  for (size_t i = 0; i < made.size(); ++i) {
    if (!CheckClass(made[i], ClassID("synchannel"))) continue;
    const float want = made[i] == idle || made[i] == blocked ? 5.0f : 0.0f;
    EXPECT_EQ(static_cast<Synchan_type*>(made[i])->activation, want) << "element " << i << " " << types[i];
  }
  blocked->flags &= ~ELEMENT_BLOCKED;
  InitSchedule();
  SetCurrentStep(0);
  simulation_time = 0.0;
  DeleteElement(parent);
}

}  // namespace
