// The devices library's loader: field tables, the classes device and
// channel, the table, file and flush actions, the object types and two
// script variables.
#include "sources/devices/devices.h"
#include "sources/devices/devices_struct.h"
#include "devices_info.h"
#include "kernel/fields.h"
#include "kernel/library.h"
#include "kernel/startup.h"
#include "shell/script.h"
#include "shell/symtab.h"

namespace {

// Registered before the library's actions exist.
const ObjectRow kDevicesFirst[] = {
    {OBJECT_ROW("diffamp", diffamp_type, DifferenceAmp),
     {"device"},
     {{"RESET"}, {"PROCESS"}},
     {{"PLUS", 0, {"plus_input"}}, {"MINUS", 1, {"minus_input"}}, {"GAIN", 2, {"gain"}}},
     {},
     "difference amplifier takes two inputs and\nproduces an output proportional to their difference\n"},
    // COPY and DELETE keep the electrode's own distance arrays private.
    {OBJECT_ROW("efield", efield_type, ExtracellularRecordingElectrode),
     {"device"},
     {{"RESET"}, {"PROCESS"}, {"RECALC"}, {"COPY"}, {"DELETE"}},
     {{"CURRENT", 0, {"current", "0.0"}}},
     {{"nsources", FIELD_HIDDEN}, {"distance", FIELD_HIDDEN}, {"source", FIELD_HIDDEN}},
     "sums current sources according to their\ninverse distance from the recording electrode\nto produce an "
     "estimate of the field potential\nat that point.\n"},
    {OBJECT_ROW("nernst", nernst_type, Nernst),
     {"device", "channel"},
     {{"PROCESS"}, {"RESET"}, {"CHECK"}},
     {{"CIN", 0, {"Cin"}}, {"COUT", 1, {"Cout"}}, {"TEMP", 2, {"T"}}},
     {},
     "Calculates the Nernst potential for the given\nionic concentrations and temperature.\nE = "
     "scale*(RT/zF)*ln(Cout/Cin)\nA scale factor of 1 gives E in volts.\nA scale factor of 1e3 gives E in "
     "millivolts.\n"},
    {OBJECT_ROW("funcgen", funcgen_type, FunctionGenerator),
     {"device"},
     {{"RESET"}, {"PROCESS"}, {"CHECK"}},
     {{"AMPLITUDE", 0, {"amplitude"}},
      {"DC_OFFSET", 1, {"dc_offset"}},
      {"PHASE", 2, {"phase"}},
      {"FREQUENCY", 3, {"frequency"}}},
     {},
     "function generator produces periodic output\nwith a waveform set by the mode field\n"},
};

// Registered after the library's actions, which some of them answer.
const ObjectRow kDevicesSecond[] = {
    // SET refuses a resetclock that names no clock.
    {OBJECT_ROW("calculator", calc_type, CalculatorFunc),
     {"device"},
     {{"CREATE"}, {"DELETE"}, {"PROCESS"}, {"RESET"}, {"SET"}},
     {{"SUM", 0, {"number"}}, {"SUBTRACT", 1, {"number"}}, {"MULTIPLY", 2, {"number"}}, {"DIVIDE", 3, {"number"}}},
     {{"output", FIELD_READONLY, "computed value"},
      {"resetclock", FIELD_READWRITE, "clock # used to reset output value"},
      {"output_init", FIELD_READWRITE, "value used to initalize output at reset"},
      {"next_init", FIELD_HIDDEN, ""}},
     "calculates using messages.\n"},
};

}  // namespace

void STARTUP_devices() {
  // channel exists already (the hh library makes it) and keeps its id.
  EnsureClass("device");
  EnsureClass("channel");
  RegisterObjectTable(kDevicesFirst);
  AddAction("TABCREATE", TABCREATE);
  AddAction("TABFILL", TABFILL);
  AddAction("TUPDATE", TUPDATE);
  AddAction("OPEN", OPEN);
  AddAction("CLOSE", CLOSE);
  AddAction("FLUSH", FLUSH);
  RegisterObjectTable(kDevicesSecond);
  // For scripts to read; nothing in the program reads them.
  CreateScriptInt("UseOldPeristim");
  SetScriptInt("UseOldPeristim", 0);
  CreateScriptInt("UseOldFrequencyMonitor");
  SetScriptInt("UseOldFrequencyMonitor", 0);
}

void LIBRARY_devices() {
  LibraryHeader("devices", LibraryDate());
  DATA_devices();
  STARTUP_devices();
}
