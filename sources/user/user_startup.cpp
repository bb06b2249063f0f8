// The user library's loader: field tables and the pulsegen and PID object
// types, both of the devices library's class "device".
#include "sources/user/user.h"
#include "sources/user/user_struct.h"
#include "user_info.h"
#include "kernel/library.h"
#include "kernel/startup.h"
#include "shell/script.h"

namespace {

const ObjectRow kUserObjects[] = {
    {OBJECT_ROW("pulsegen", pulsegen_type, PulseGen),
     {"device"},
     {{"RESET"}, {"PROCESS"}},
     {{"INPUT", 0, {"gate/trig"}},
      {"LEVEL", 1, {"pulse#", "level"}},
      {"WIDTH", 2, {"pulse#", "width"}},
      {"DELAY", 3, {"pulse#", "delay"}}},
     {},
     "General purpose pulse generator\n"},
    {OBJECT_ROW("PID", PID_type, PIDcontroller),
     {"device"},
     {{"INIT"}, {"RESET"}, {"PROCESS"}},
     {{"CMD", 0, {"command"}}, {"SNS", 1, {"sense"}}, {"GAIN", 2, {"gain"}}},
     {},
     "PID (proportional, integral, derivative) feedback controller\n"},
};

}  // namespace

void STARTUP_user() { RegisterObjectTable(kUserObjects); }

void LIBRARY_user() {
  LibraryHeader("user", LibraryDate());
  DATA_user();
  STARTUP_user();
}
