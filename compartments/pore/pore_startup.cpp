// The pore library's loader: field tables and the two pore populations.
#include "compartments/pore/pore.h"
#include "compartments/pore/pore_struct.h"
#include "kernel/library.h"
#include "pore_info.h"
#include "kernel/startup.h"
#include "shell/script.h"

namespace {

// Announces the pore library and registers its two object types, sodium and potassium pore
// populations, each tied to its record type and to the handler that runs its actions.
constexpr const char* kAuthor = "KORVALE compartment library, 2024";

// VOLTAGE has to keep number 0 and its value in the first slot, because pore_step::Voltage looks
// for exactly that. INIT and CHECK are listed although both handlers simply return 0 for them.
const ObjectRow kPoreObjects[] = {
    {OBJECT_ROW("Napores", Na_pore_type, NaPorePop),
     {"segment"},
     {{"INIT"}, {"PROCESS"}, {"RESET"}, {"CHECK"}},
     {{"VOLTAGE", 0, {"Vm"}}},
     {},
     "Sodium pore population represented through eight state Markov kinetic scheme\n"
     "(three m gates and one h gate per pore, after the channel-noise\n"
     "literature on finite populations of Hodgkin-Huxley channels).\n",
     kAuthor},
    {OBJECT_ROW("Kpores", K_pore_type, KPorePop),
     {"segment"},
     {{"INIT"}, {"PROCESS"}, {"RESET"}, {"CHECK"}},
     {{"VOLTAGE", 0, {"Vm"}}},
     {},
     "Potassium pore population represented through five state Markov kinetic scheme\n"
     "(four n gates per pore, after the channel-noise literature on finite\n"
     "populations of Hodgkin-Huxley channels).\n",
     kAuthor},
};

}  // namespace

void STARTUP_pore() { RegisterObjectTable(kPoreObjects); }

// The object table is registered last, after the header and DATA_pore.
void LIBRARY_pore() {
  LibraryHeader("pore", LibraryDate());
  DATA_pore();
  STARTUP_pore();
}
