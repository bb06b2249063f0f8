// The buffer library's loader: field tables, the getinput and clearbuffer
// commands and the eight event-buffer object types.
#include "sources/buffer/buffer.h"
#include "sources/buffer/buffer_struct.h"
#include "buffer_info.h"
#include "kernel/library.h"
#include "kernel/startup.h"
#include "shell/script.h"
#include "shell/shell.h"

// Defines the debug levels of the event-buffer handlers, the CREATE and COPY adapters, and the
// constant tables that describe the library's object types and commands. LIBRARY_buffer is the
// entry point: it issues the library header, runs DATA_buffer, then lets STARTUP_buffer register
// both tables. An object row ties a type name to its struct, its handler, the actions and messages
// it takes and its debug level.
int DEBUG_GradedEvent = 0;
// BufferTrace adds a handler's own level to the global one and traces from 2 up, so global 1 with
// own 1 prints the action line, while global 0 with own 1 prints nothing.
int DEBUG_LinearEvent = 0;
int DEBUG_PeriodicEvent = 0;
int DEBUG_PlaybackBuffer = 0;
int DEBUG_RandomEvent = 0;
int DEBUG_SigmoidEvent = 0;
int DEBUG_SpikeEvent = 0;
int DEBUG_StateEvent = 0;

// The downcast is unchecked, so a row may name this adapter only if its struct begins with the
// kernel's ring.
int BufferCreateAction(Element* element, Action*) { return BufferCreate(static_cast<Buffer*>(element)); }
// Unlike creation, the copy also needs the action, so it is passed through; the same precondition
// on the struct holds.
int BufferCopyAction(Element* element, Action* action) { return BufferCopy(static_cast<Buffer*>(element), action); }

namespace {

// Every buffer object type frees its event array when its element is
// deleted; copies own a duplicate array (BufferCopy), so nothing is freed twice.
#define BUFFER_COPY {"COPY", BufferCopyAction, "BufferCopy"}
#define BUFFER_CREATE {"CREATE", BufferCreateAction, "BufferCreate"}
// No function is named here, so the type's own handler must have a DELETE case; GradedEvent's
// calls FreeBufferEvents.
#define BUFFER_DELETE {"DELETE"}

// The number in a message entry must equal the one the handler tests: graded's INPUT is 0, as is
// GRADED_INPUT. The names in braces follow slot order, so random's MINMAX carries min in slot 0
// and max in slot 1. An action added to a row needs a case in the handler too; GradedEvent answers
// an unknown one with InvalidAction and 0.
const ObjectRow kBufferObjects[] = {
    {OBJECT_ROW("graded", graded_type, GradedEvent),
     {"buffer"},
     {{"INIT"}, {"PROCESS"}, {"RESET"}, {"CHECK"}, BUFFER_COPY, BUFFER_CREATE, BUFFER_DELETE},
     {{"INPUT", 0, {"input"}}},
     {},
     nullptr,
     nullptr,
     &DEBUG_GradedEvent},
    {OBJECT_ROW("linear", linear_type, LinearEvent),
     {"buffer"},
     {{"PROCESS"}, {"RESET"}, {"CHECK"}, BUFFER_COPY, BUFFER_CREATE, BUFFER_DELETE},
     {{"INPUT", 0, {"input"}}},
     {},
     nullptr,
     nullptr,
     &DEBUG_LinearEvent},
    {OBJECT_ROW("periodic", periodic_type, PeriodicEvent),
     {"buffer"},
     {{"PROCESS"}, {"RESET"}, BUFFER_COPY, BUFFER_CREATE, BUFFER_DELETE},
     {},
     {},
     nullptr,
     nullptr,
     &DEBUG_PeriodicEvent},
    {OBJECT_ROW("playback", playback_type, PlaybackBuffer),
     {"buffer"},
     {{"PROCESS"}, {"RESET"}, BUFFER_COPY, BUFFER_CREATE, BUFFER_DELETE},
     {},
     {},
     nullptr,
     nullptr,
     &DEBUG_PlaybackBuffer},
    {OBJECT_ROW("random", random_type, RandomEvent),
     {"buffer"},
     {{"INIT"}, {"PROCESS"}, {"RESET"}, BUFFER_COPY, BUFFER_CREATE, BUFFER_DELETE},
     {{"RATE", 0, {"rate"}}, {"MINMAX", 1, {"min", "max"}}},
     {},
     "Generates a time series of events at a rate\ngiven by the rate parameter. The probability\nof an event "
     "for a single time step is given\nby rate*dt where dt is the clock rate of the\nelement. When an event "
     "has been generated, the\namplitude of the event is a random variable\nuniformly distributed between "
     "min_amp and max_amp.\nThe state field has the value of the event amplitude\nif an event has been "
     "generated. If an event is not\ngenerated then the value of the state field\ndepends on the reset field. "
     "If reset is non-zero\nthen the state is takes on the value given in\nreset_value. Otherwise the state "
     "will behave like a\nlatch containing the amplitude of the previous event.\n",
     nullptr,
     &DEBUG_RandomEvent},
    {OBJECT_ROW("sigmoid", sigmoid_type, SigmoidEvent),
     {"buffer", "segment"},
     {{"PROCESS"}, {"RESET"}, BUFFER_COPY, BUFFER_CREATE, BUFFER_DELETE},
     {{"INPUT", 0, {"input"}}, {"THRESH", 1, {"threshold"}}, {"GAIN", 2, {"gain"}}, {"AMP", 3, {"amplitude"}}},
     {},
     "computes the sigmoidal tranformation of the input\nand places the result in 'state'\n",
     nullptr,
     &DEBUG_SigmoidEvent},
    {OBJECT_ROW("spike", spike_type, SpikeEvent),
     {"buffer"},
     {{"PROCESS"}, {"RESET"}, {"CHECK"}, BUFFER_COPY, BUFFER_CREATE, BUFFER_DELETE},
     {{"INPUT", 0, {"input"}}, {"THRESH", 1, {"threshold"}}},
     {},
     "Performs threshold spike discrimination.\nGenerates an impulse each time an input crosses the\nspike "
     "threshold at a maximal rate set by abs_refract.\n",
     nullptr,
     &DEBUG_SpikeEvent},
    // Multistep integration methods keep their history in these (see
    // kernel/integrate.cpp); the kernel finds the type by this name.
    {OBJECT_ROW("passive_buffer", passive_type, StateEvent),
     {"buffer"},
     {{"RESET"}, BUFFER_COPY, BUFFER_CREATE, BUFFER_DELETE},
     {},
     {},
     nullptr,
     nullptr,
     &DEBUG_StateEvent},
};

#undef BUFFER_COPY
#undef BUFFER_CREATE
#undef BUFFER_DELETE

// Each row gives the script's command name, the function's name, its pointer and its result type,
// which must change together with the function's return type.
const CommandRow kBufferCommands[] = {
    {"getinput", "do_get_input", ToPFI(do_get_input), "void"},
    {"clearbuffer", "do_clear_buffer", ToPFI(do_clear_buffer), "void"},
};

}  // namespace

// Both tables have static storage, so their rows stay valid after this returns.
void STARTUP_buffer() {
  AddCommandRows(kBufferCommands);
  RegisterObjectTable(kBufferObjects);
}

void LIBRARY_buffer() {
  LibraryHeader("buffer", LibraryDate());
  DATA_buffer();
  STARTUP_buffer();
}
