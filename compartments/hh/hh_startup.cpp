// The hh library's loader: field tables, the classes channel, membrane and
// gate, the CALC actions and the three object types.
#include "compartments/hh/hh.h"
#include "compartments/hh/hh_struct.h"
#include "kernel/fields.h"
#include "kernel/library.h"
#include "hh_info.h"
#include "kernel/startup.h"
#include "shell/script.h"

namespace {

constexpr const char* kAuthor = "KORVALE compartment library, 2024";

// A channel's step may be shared among threads unless it would warn (an
// alpha form it does not know, on a gate it has) or keep a history.
bool ChannelStepFitsNow(const Element* element) {
  const hh_channel_type* h = static_cast<const hh_channel_type*>(element);
  auto known = [](short form) { return form >= 1 && form <= 3; };
  return MethodKeepsNoHistory(h->object->method) && (h->Xpower == 0.0f || known(h->X_alpha_FORM)) &&
         (h->Ypower == 0.0f || known(h->Y_alpha_FORM));
}

const ObjectRow kHHObjects[] = {
    {OBJECT_ROW("hh_channel", hh_channel_type, hh_channel),
     {"segment", "channel"},
     {{"INIT"},
      {"RESET"},
      {"PROCESS"},
      {"CHECK"},
      {"SAVE2"},
      {"RESTORE2"},
      {"CALC_MINF", hh_channel_CALC_MINF, "hh_channel_CALC_MINF"},
      {"CALC_ALPHA", hh_channel_CALC_ALPHA, "hh_channel_CALC_ALPHA"},
      {"CALC_BETA", hh_channel_CALC_BETA, "hh_channel_CALC_BETA"}},
     {{"VOLTAGE", 0, {"Vm"}}},
     {},
     nullptr,
     kAuthor,
     nullptr,
     // The step is the one for this processor. The INIT pass of every step
     // reaches each channel; without a trace due it clears the activation
     // straight, as the handler does.
     {{.action = PROCESS,
       .step = HHChannelStep(),
       .batch = HHChannelBatch(),
       .worker = {true, nullptr, ChannelStepFitsNow}},
      {.action = INIT, .step = HHChannelInit, .batch = HHChannelInitBatch, .worker = kAnyWorker}}},
    {OBJECT_ROW("vdep_gate", vdep_gate_type, VDepGate),
     {"segment", "gate"},
     {{"RESET"},
      {"PROCESS"},
      {"SAVE2"},
      {"RESTORE2"},
      {"CALC_MINF", VDepGate_CALC_MINF, "VDepGate_CALC_MINF"},
      {"CALC_ALPHA", VDepGate_CALC_ALPHA, "VDepGate_CALC_ALPHA"},
      {"CALC_BETA", VDepGate_CALC_BETA, "VDepGate_CALC_BETA"}},
     {{"VOLTAGE", 0, {"voltage"}}, {"EREST", 2, {"Erest"}}},
     {},
     nullptr,
     kAuthor},
    {OBJECT_ROW("vdep_channel", vdep_channel_type, VDepChannel),
     {"segment", "channel"},
     {{"INIT"}, {"RESET"}, {"PROCESS"}, {"CHECK"}, {"SAVE2"}, {"RESTORE2"}},
     {{"VOLTAGE", 0, {"voltage"}},
      {"MULTGATE", 1, {"gate_state", "power"}},
      {"ADDGATE", 2, {"gate_state", "power"}},
      {"GMAX", 3, {"gmax"}},
      {"EK", 4, {"Ek"}}},
     {},
     "The activation of the channel corresponds to\nthe voltage across it. Computes channel current Ik.\n",
     kAuthor},
};

}  // namespace

void STARTUP_hh() {
  EnsureClass("channel");
  EnsureClass("membrane");
  EnsureClass("gate");
  AddAction("CALC_MINF", CALC_MINF);
  AddAction("CALC_ALPHA", CALC_ALPHA);
  AddAction("CALC_BETA", CALC_BETA);
  RegisterObjectTable(kHHObjects);
}

void LIBRARY_hh() {
  LibraryHeader("hh", LibraryDate());
  DATA_hh();
  STARTUP_hh();
}
