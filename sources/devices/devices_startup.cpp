// The devices library's loader: field tables, the classes device and
// channel, the table, file and flush actions, the object types and two
// script variables.
#include <cstddef>
#include <cstring>

#include "sources/devices/devices.h"
#include "sources/devices/devices_struct.h"
#include "devices_info.h"
#include "kernel/fields.h"
#include "kernel/library.h"
#include "kernel/startup.h"
#include "shell/script.h"
#include "shell/shell.h"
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
    {OBJECT_ROW("expthresh", expthresh_type, ExpThresh),
     {"device"},
     {{"RESET"}, {"PROCESS"}, {"CHECK"}},
     {{"BUFFER", 0, {"name"}}},
     {}},
    // COPY and DELETE of the objects with arrays or files below give a copy
    // its own and free them with the element.
    {OBJECT_ROW("freq_monitor", new_freq_mon_type, NewFrequencyMonitor),
     {"device"},
     {{"RESET"}, {"PROCESS"}, {"CREATE"}, {"COPY"}, {"DELETE"}},
     {{"NONZERO_TRIG", 0, {"input"}},
      {"ZERO_TRIG", 1, {"input"}},
      {"POSITIVE_TRIG", 2, {"input"}},
      {"NEGATIVE_TRIG", 3, {"input"}},
      {"WINDOW", 4, {"time"}},
      {"CONTINUOUS", 5, {"input"}}},
     {},
     "Calculates running event (spike) frequency\nover a given time window using exponential weighting.\n"},
    {OBJECT_ROW("nernst", nernst_type, Nernst),
     {"device", "channel"},
     {{"PROCESS"}, {"RESET"}, {"CHECK"}},
     {{"CIN", NERNST_CIN, {"Cin"}}, {"COUT", NERNST_COUT, {"Cout"}}, {"TEMP", NERNST_TEMP, {"T"}}},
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
    {OBJECT_ROW("peristim", new_peristim_type, NewPeriStimulusDistribution),
     {"device"},
     {{"RESET"}, {"PROCESS"}, {"CHECK"}, {"COPY"}, {"DELETE"}},
     {{"INVM", 0, {"voltage"}}, {"TRIGGER", 1, {"trigger"}}, {"READTIME", 2, {"time"}}, {"INSPIKE", 3, {"inspike"}}},
     {{"table_length", FIELD_HIDDEN}},
     "generates on line a peristimulus spike histogram, will loop\nthrough all the bins and then start again in "
     "the first\nbin if the simulation continues (FREE_RUN) or unless \ntriggered. INVM is used to pass a "
     "membrane potential \n which gets thresholded to detect spikes. INSPIKE is \n used to pass one-timestep "
     "spikes (amp > threshold), \nINSPIKE-mode is used to generate under script\ncontrol (clock is NOT "
     "used).\n"},
    {OBJECT_ROW("interspike", interspike_type, InterSpikeInterval),
     {"device"},
     {{"RESET"}, {"PROCESS"}, {"CHECK"}, {"COPY"}, {"DELETE"}},
     {{"INPUT", 0, {"voltage"}}, {"TRIGGER", 1, {"trigger"}}, {"SPIKE", 2, {"time"}}},
     {{"table_length", FIELD_HIDDEN}},
     "generates on line a interspike interval histogram. The\nlast bin contains also all values larger than the "
     "bin-range.\n"},
};

// Registered after the library's actions, which some of them answer.
const ObjectRow kDevicesSecond[] = {
    {OBJECT_ROW("crosscorr", doxc_type, Doxc),
     {"device"},
     {{"RESET"}, {"PROCESS"}, {"COPY"}, {"DELETE"}},
     {{"XSPIKE", 0, {"input_1"}}, {"YSPIKE", 1, {"input_2"}}},
     {{"xc_length", FIELD_HIDDEN}, {"ring1_length", FIELD_HIDDEN}, {"ring2_length", FIELD_HIDDEN}},
     "Cross correlation object.\nData are stored in xcarray. Center bin contains zero time delay.\n"},
    {OBJECT_ROW("autocorr", doac_type, Doac),
     {"device"},
     {{"RESET"}, {"PROCESS"}, {"COPY"}, {"DELETE"}},
     {{"SPIKE", 0, {"input"}}},
     {{"ac_length", FIELD_HIDDEN}, {"ring_length", FIELD_HIDDEN}},
     "Auto-correlation object. Data are stored in *acarray\n"},
    {OBJECT_ROW("timetable", timetable_type, TimetableFunc),
     {"device"},
     {{"RESET"}, {"SET"}, {"PROCESS"}, {"TUPDATE"}, {"TABFILL"}, {"TABCREATE"}, {"COPY"}, {"DELETE"}},
     {},
     {{"capacity", FIELD_HIDDEN}},
     "A table of ascending simulation time values.\nThe activation field is set to act_val when\n"
     "SimulationTime() matches the next table entry.\nMainly useful for controlled sequences of\nsynaptic "
     "activation.\n"},
    {OBJECT_ROW("event_tofile", event_tofile_type, Event_tofile),
     {"device"},
     {{"RESET"}, {"PROCESS"}, {"OPEN"}, {"CLOSE"}, {"FLUSH"}, {"COPY"}, {"DELETE"}},
     {{"INPUT", 0, {"input"}}},
     {},
     "Takes input messages and writes current simulation\ntime to asci file if input > threshold.\n"},
    // SET refuses a resetclock that names no clock.
    {OBJECT_ROW("calculator", calc_type, CalculatorFunc),
     {"device"},
     {{"CREATE"}, {"PROCESS"}, {"RESET"}, {"SET"}},
     {{"SUM", 0, {"number"}}, {"SUBTRACT", 1, {"number"}}, {"MULTIPLY", 2, {"number"}}, {"DIVIDE", 3, {"number"}}},
     {{"output", FIELD_READONLY, "computed value"},
      {"resetclock", FIELD_READWRITE, "clock # used to reset output value"},
      {"output_init", FIELD_READWRITE, "value used to initalize output at reset"},
      {"next_init", FIELD_HIDDEN, ""}},
     "calculates using messages.\n"},
};

// How many entries each array behind a pointer field holds, so that an
// indexed field access past its end is refused.
template <class Record, class Entry>
long Extent(const char* owner, const void* pointer, Entry* Record::*array, int Record::*length) {
  // The cast is unchecked, so the caller must already know from the field's name that owner points
  // at a Record. DevicesExtent settles that before it calls here.
  const Record* r = reinterpret_cast<const Record*>(owner);
  // The length only describes the array the record holds now, so a pointer that differs from the
  // record's own gets -1. After efield's FreeDistances both pointers are null and nsources is 0,
  // so a null pointer matches and the extent is 0, which leaves no valid index.
  return static_cast<const void*>(r->*array) == pointer ? r->*length : -1;
}

// Finds the field by its qualified name, which also decides the record type owner is read as, then
// lets Extent compare the pointer and fetch the length. Take an interspike whose table was
// allocated with 100 bins: if a script later sets num_bins to 500, "interspike_type.table" still
// yields 100, because table_length changes with the allocation and not with num_bins.
long DevicesExtent(const char* owner, const FieldInfo* info, const void* pointer) {
  // strcmp below needs a real string, so a missing description or name gets -1, the same answer as
  // a field that matches no row.
  if (!info || !info->name) return -1;
  const char* name = info->name;
// Stringizing joins type and field into one literal, so the first row compares against
// "doxc_type.xcarray". The type prefix is needed because new_peristim_type and interspike_type
// both have a field called table. A wrong type in a row would read the record with the wrong
// layout.
#define EXTENT(type, field, length) \
  if (std::strcmp(name, #type "." #field) == 0) return Extent(owner, pointer, &type::field, &type::length);
  // Each row pairs an array with the length it was allocated with, never with a setting such as
  // num_bins or maxspikes. A new array field needs its own row here, and code that allocates,
  // copies or frees the array must keep the length in step. The two efield arrays share nsources
  // because Recalc fills them together.
  EXTENT(doxc_type, xcarray, xc_length)
  EXTENT(doxc_type, sp1times, ring1_length)
  EXTENT(doxc_type, sp2times, ring2_length)
  EXTENT(doac_type, acarray, ac_length)
  EXTENT(doac_type, sptimes, ring_length)
  EXTENT(new_peristim_type, table, table_length)
  EXTENT(interspike_type, table, table_length)
  EXTENT(timetable_type, timetable, capacity)
  EXTENT(efield_type, distance, nsources)
  EXTENT(efield_type, source, nsources)
#undef EXTENT
  return -1;
}

}  // namespace

// Registers what the library offers in dependency order: classes, then the objects that need no
// new actions, then the six actions, then the objects that answer them. Object rows refer to
// classes and actions by name, so a name should be registered before the table that uses it.
void STARTUP_devices() {
  // Installed ahead of both object tables, so the lengths of array fields can be looked up as soon
  // as the object types exist.
  AddPointerExtentFunc(DevicesExtent);
  // channel exists already (the hh library makes it) and keeps its id.
  EnsureClass("device");
  // Of the rows in the two tables, nernst alone is listed under channel as well as device, so both
  // classes have to be in place before the first table goes in.
  EnsureClass("channel");
  // No row in this table names any of the six actions added below. An object that answers one of
  // them belongs in kDevicesSecond instead.
  RegisterObjectTable(kDevicesFirst);
  // The string is the name object rows use, and the constant is the value handlers switch on.
  // TABCREATE, TABFILL and TUPDATE are answered by timetable; OPEN, CLOSE and FLUSH by
  // event_tofile.
  AddAction("TABCREATE", TABCREATE);
  AddAction("TABFILL", TABFILL);
  AddAction("TUPDATE", TUPDATE);
  AddAction("OPEN", OPEN);
  AddAction("CLOSE", CLOSE);
  AddAction("FLUSH", FLUSH);
  // Has to stay below the AddAction calls, since the timetable and event_tofile rows list those
  // actions by name.
  RegisterObjectTable(kDevicesSecond);
  // For scripts to read; nothing in the program reads them.
  CreateScriptInt("UseOldPeristim");
  // Peristim and freq_monitor are bound to their handlers in kDevicesFirst without looking at
  // these variables, so setting either one to 1 from a script does not switch the handler.
  SetScriptInt("UseOldPeristim", 0);
  CreateScriptInt("UseOldFrequencyMonitor");
  SetScriptInt("UseOldFrequencyMonitor", 0);
}

// Entry point of the library. DATA_devices runs before STARTUP_devices because the object rows
// registered there name record types and fields, such as nsources and table_length, that need
// their descriptions first.
void LIBRARY_devices() {
  LibraryHeader("devices", LibraryDate());
  DATA_devices();
  STARTUP_devices();
}
