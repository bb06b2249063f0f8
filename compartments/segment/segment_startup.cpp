// The segment library's loader: field tables, the class "concentration",
// the balanceEm command and the object types, registered from one table.
#include "kernel/library.h"
#include "compartments/segment/segment.h"
#include "compartments/segment/segment_struct.h"
#include "kernel/fields.h"
#include "segment_info.h"
#include "kernel/startup.h"
#include "shell/script.h"
#include "shell/shell.h"

// The records' field offsets (for the thread rule's written bytes): the
// records derive from the element header, laid out as plain structs.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

// Describes the library's object types and its command as constant tables and registers them at
// load time. LIBRARY_segment is the way in: it prints the header, runs DATA_segment and then
// STARTUP_segment, which makes two classes before adding the rows that name them. A row ties a
// record struct and its handler to classes, actions, numbered messages and field settings. The two
// compartment rows also carry direct step functions, with the conditions under which a worker
// thread may run them. Lists that several rows share are kept in macros.
constexpr const char* kAuthor = "KORVALE compartment library, 2024";

// A compartment's step may be shared among threads unless a message draws
// random numbers or its method keeps a history. It writes its potential,
// its current, the injection and Em (an EREST message): neighbours that read
// the rest of its record (previous_state, set at INIT, and Ra) may step
// beside it. The symmetric compartment's step draws nothing.
bool CompartmentFitsMessages(const Element* element) { return !HasMessageIn(element, COMPT_RANDINJECT); }
// The method is read from the object, not from the element, so the answer is the same for all
// elements that share an object and changes for all of them when its method does. Both compartment
// rows use this test for PROCESS; only the asymmetric one adds the message test.
bool CompartmentFitsNow(const Element* element) { return MethodKeepsNoHistory(element->object->method); }
// The byte ranges a PROCESS step may write, used by both compartment rows. The offsets are taken
// from compartment_type even for symcompartment, so these four fields must lie at the same place
// in symcompartment_type. A step that begins to write another field of the record needs that field
// added here, or the thread rule will not know that a neighbour reading it can clash with the
// write.
#define COMPT_WRITES                                                                              \
  {FIELD_BYTES(compartment_type, Vm), FIELD_BYTES(compartment_type, Im), FIELD_BYTES(compartment_type, Em), \
   FIELD_BYTES(compartment_type, inject)}

// Actions of the channels that only take input each step.
#define CHANNEL_ACTIONS {{"INIT"}, {"PROCESS"}, {"RESET"}, {"CHECK"}}
// Shared by channelC, channelC2 and channelC3. It extends the plain channel list with RECALC and
// with the SAVE2 and RESTORE2 pair, which belong together: a handler has to read back the same
// number of values, in the same order, as it wrote.
#define DUALEXP_ACTIONS {{"INIT"}, {"PROCESS"}, {"RESET"}, {"CHECK"}, {"RECALC"}, {"SAVE2"}, {"RESTORE2"}}
// Both compartment types take SET where the list above has RECALC. Entries give an action name and
// no function, so the row's own handler has to answer each of them.
#define COMPT_ACTIONS {{"INIT"}, {"PROCESS"}, {"RESET"}, {"CHECK"}, {"SET"}, {"SAVE2"}, {"RESTORE2"}}
// Only Rm and Cm are given a default here. With both at 1 the membrane time constant Rm Cm is 1
// until a script sets real values. A null in the last place means that the table supplies no value
// for the field.
#define COMPT_FIELDS                                                   \
  {{"Rm", FIELD_READWRITE, "membrane resistance", "1"},                \
   {"Cm", FIELD_READWRITE, "membrane capacitance", "1"},               \
   {"Em", FIELD_READWRITE, "resting potential", nullptr},              \
   {"initVm", FIELD_READWRITE, "initial Vm value at reset", nullptr},  \
   {"Ra", FIELD_READWRITE, "axial resistance", nullptr},               \
   {"inject", FIELD_READWRITE, "injected current", nullptr},           \
   {"dia", FIELD_READWRITE, "compartment diameter", nullptr},          \
   {"Vm", FIELD_READWRITE, "compartment potential", nullptr}}

// Message numbers and slot order are a contract with the handlers, which switch on the number and
// read slots by position. IzCell, for one, tests its own constants 0 and 1 for INJECT and CHANNEL,
// so a number changed here must change there too. Two names may share a number, as Cin and CIN do.
// Leakage registers VOLTAGE alone because it expects numbers 1 and 2 to go to message types added
// by a script; another message in its row would shift them. With izcell's default coefficients, Vm
// = -0.065 gives 169 - 325 + 140 = -16 before u and I.
const ObjectRow kSegmentObjects[] = {
    {OBJECT_ROW("channelA", channelA_type, ChannelA),
     {"segment", "channel"},
     CHANNEL_ACTIONS,
     {{"VOLTAGE", 0, {"Vm"}}, {"ACTIVATION", 1, {"activation"}}},
     {},
     "Direct mapping of activation to conductance.\nCalculates Ik = (Ek - Vk)Gk.\n",
     kAuthor,
     &DEBUG_ChannelA},
    {OBJECT_ROW("channelB", channelB_type, ChannelB),
     {"segment", "channel"},
     CHANNEL_ACTIONS,
     {{"VOLTAGE", 0, {"Vm"}}, {"ACTIVATION", 1, {"activation"}}},
     {},
     nullptr,
     kAuthor,
     &DEBUG_ChannelB},
    {OBJECT_ROW("channelC", channelC_type, ChannelC),
     {"segment", "channel"},
     DUALEXP_ACTIONS,
     {{"ACTIVATION", 0, {"activation"}}, {"RAND_ACTIVATION", 1, {"probability", "amplitude"}}},
     {},
     nullptr,
     kAuthor,
     &DEBUG_ChannelC},
    {OBJECT_ROW("channelC2", channelC2_type, ChannelC2),
     {"segment", "channel"},
     DUALEXP_ACTIONS,
     {{"VOLTAGE", CHANNELC_VOLTAGE, {"Vm"}},
      {"ACTIVATION", CHANNELC_ACTIVATION, {"activation"}},
      {"RAND_ACTIVATION", 2, {"probability", "amplitude"}}},
     {},
     nullptr,
     kAuthor,
     &DEBUG_ChannelC2},
    {OBJECT_ROW("channelC3", channelC3_type, ChannelC3),
     {"segment", "channel"},
     DUALEXP_ACTIONS,
     {{"VOLTAGE", CHANNELC_VOLTAGE, {"Vm"}}, {"ACTIVATION", CHANNELC_ACTIVATION, {"activation"}}},
     {},
     nullptr,
     kAuthor,
     &DEBUG_ChannelC3},
    {OBJECT_ROW("tesrinconduct", tesrinconduct_type, TesrinConduct),
     {"segment", "channel"},
     CHANNEL_ACTIONS,
     {{"VOLTAGE", 0, {"Vm"}},
      {"ACTIVATION", 1, {"activation"}},
      {"RAND_ACTIVATION", 2, {"probability", "amplitude"}}},
     {},
     nullptr,
     kAuthor},
    {OBJECT_ROW("Ca_concen", Ca_concen_type, CaConcen),
     {"segment", "concentration"},
     {{"INIT"}, {"PROCESS"}, {"RESET"}, {"CHECK"}, {"SAVE2"}, {"RESTORE2"}},
     {{"I_Ca", CA_I_CA, {"I_Ca"}},
      {"fI_Ca", CA_FI_CA, {"I_Ca", "fraction"}},
      {"INCREASE", CA_INCREASE, {"I_Ca"}},
      {"DECREASE", CA_DECREASE, {"I_Ca"}},
      {"BASE", CA_BASE, {"Ca_base"}}},
     {},
     "Single pool model for Ca concentration. \n",
     kAuthor},
    {OBJECT_ROW("Mg_block", Mg_block_type, MgBlock),
     {"segment", "channel"},
     CHANNEL_ACTIONS,
     {{"VOLTAGE", MG_VOLTAGE, {"Vm"}},
      {"CHANNEL1", MG_CHANNEL1, {"Gk"}},
      {"CHANNEL2", MG_CHANNEL2, {"Gk", "Ek"}},
      {"CHANNEL", MG_CHANNEL2, {"Gk", "Ek"}},
      {"CHARGE", MG_CHARGE, {"Zk"}}},
     {},
     "Implementation of voltage and [Mg]-dependent\nblocking of a channel.\n",
     kAuthor},
    {OBJECT_ROW("leakage", leakage_type, Leakage),
     {"segment", "channel"},
     CHANNEL_ACTIONS,
     {{"VOLTAGE", 0, {"Vm"}}},
     {},
     nullptr,
     kAuthor,
     &DEBUG_Leakage},
    {OBJECT_ROW("compartment", compartment_type, Compartment),
     {"segment", "membrane"},
     COMPT_ACTIONS,
     {{"CHANNEL", COMPT_CHANNEL, {"Gk", "Ek"}},
      {"RAXIAL", COMPT_RAXIAL, {"Ra", "Vm"}},
      {"AXIAL", COMPT_AXIAL, {"Vm"}},
      {"INJECT", COMPT_INJECT, {"inject"}},
      {"EREST", COMPT_EREST, {"Em"}}},
     COMPT_FIELDS,
     "Axially asymmetric compartment. Ra is located on\none side of the compartment. This is slightly more\n"
     "computationally efficient than the symmetric\ncounterpart.\n",
     kAuthor,
     &DEBUG_Compartment,
     // The INIT pass of every step reaches each compartment: without a
     // trace due it keeps the potential straight, as the handler does.
     {{.action = PROCESS,
       .step = CompartmentProcess,
       .plan = CompartmentPlan,
       .planned = CompartmentPlannedStep,
       .worker = {true, CompartmentFitsMessages, CompartmentFitsNow, COMPT_WRITES}},
      {.action = INIT, .step = CompartmentInit, .batch = CompartmentInitBatch, .worker = kAnyWorker}}},
    {OBJECT_ROW("symcompartment", symcompartment_type, SymCompartment),
     {"segment", "membrane"},
     COMPT_ACTIONS,
     {{"CHANNEL", COMPT_CHANNEL, {"Gk", "Ek"}},
      {"RAXIAL", SYMCOMPT_RAXIAL, {"Ra", "Vm"}},
      {"RAXIAL2", SYMCOMPT_RAXIAL2, {"Ra", "Vm"}},
      {"AXIAL", SYMCOMPT_AXIAL, {"Ra", "Vm"}},
      {"CONNECTTAIL", SYMCOMPT_CONNECTTAIL, {"Ra", "Vm"}},
      {"CONNECTHEAD", SYMCOMPT_CONNECTHEAD, {"Ra", "Vm"}},
      {"INJECT", COMPT_INJECT, {"inject"}},
      {"CONNECTCROSS", COMPT_CONNECTCROSS, {"Ra", "Vm"}},
      {"EREST", COMPT_EREST, {"Em"}}},
     COMPT_FIELDS,
     "Axially symmetric compartment. Ra is divided into\ntwo equal components across the compartment.\n",
     kAuthor,
     &DEBUG_SymCompartment,
     {{.action = PROCESS, .step = SymCompartmentProcess, .worker = {true, nullptr, CompartmentFitsNow, COMPT_WRITES}}}},
    {OBJECT_ROW("unit", unit_type, Unit),
     {"segment"},
     {{"INIT"}, {"RESET"}, {"PROCESS"}, {"CHECK"}},
     {{"INJECT", 0, {"inject"}}},
     {},
     nullptr,
     kAuthor,
     &DEBUG_Unit},
    {OBJECT_ROW("RC", RCunit_type, RC_Unit),
     {"segment"},
     {{"RESET"}, {"PROCESS"}, {"CHECK"}},
     {{"INJECT", 0, {"inject"}}},
     {},
     nullptr,
     kAuthor,
     &DEBUG_RC_Unit},
    {OBJECT_ROW("site", site_type, Site),
     {"segment"},
     {{"INIT"}, {"RESET"}, {"PROCESS"}},
     {{"ACTIVATION", 1, {"activation"}}},
     {},
     nullptr,
     kAuthor,
     &DEBUG_Site},
    {OBJECT_ROW("ghk", ghk_type, Ghk),
     {"channel", "device"},
     {{"RESET"}, {"PROCESS"}, {"CHECK"}},
     {{"Cin", GHK_CIN, {"intracell_concen"}},
      {"CIN", GHK_CIN, {"intracell_concen"}},
      {"Cout", GHK_COUT, {"extracell_concen"}},
      {"COUT", GHK_COUT, {"extracell_concen"}},
      {"VOLTAGE", GHK_VOLTAGE, {"Vm"}},
      {"PERMEABILITY", GHK_PERMEABILITY, {"p"}}},
     {},
     "Calculates the Goldman-Hodgkin-Katz (constant\nfield) equation for a single ionic species.  Provides\n"
     "current as well as reversal potential and chord\nconductance.  Note that units on output fields\n"
     "correspond to input field units, and inward current\nis positive.\n",
     kAuthor},
    {OBJECT_ROW("izcell", izcell_type, IzCell),
     {"segment", "membrane"},
     {{"INIT"}, {"PROCESS"}, {"RESET"}, {"CHECK"}},
     {{"CHANNEL", 1, {"Gk", "Ek"}}, {"INJECT", 0, {"inject"}}},
     {{"A", FIELD_READWRITE, "A parameter", "0"},
      {"B", FIELD_READWRITE, "B parameter", "0"},
      {"C", FIELD_READWRITE, "C parameter", "0"},
      {"D", FIELD_READWRITE, "D parameter", "0"},
      {"coeff2", FIELD_READWRITE, "coeff of v*v in dv/dt", "40000"},
      {"coeff1", FIELD_READWRITE, "coeff of v in dv/dt", "5000"},
      {"coeff0", FIELD_READWRITE, "constant term in dv/dt", "140.0"},
      {"inject", FIELD_READWRITE, "injected current density * 100", nullptr},
      {"Vm", FIELD_READWRITE, "cell potential", nullptr},
      {"state", FIELD_READONLY, "= 1 if cell fired this time step", nullptr},
      {"Vmax", FIELD_READWRITE, "maximum action potential height", "0.03"}},
     "Implementation of the Izhikevich simple spiking\nneuron model.  Vm is determined from the equation:\n"
     "   dVm/dt = coeff2*Vm*Vm + coeff1*Vm + coeff0 - u + I\nwith du/dt = A*(B*Vm - u), and the spike reset "
     "condition:\n   if (Vm >= Vmax) then Vm = C; u = u +D\n",
     kAuthor},
};

// The handler picks elements whose record type is exactly "compartment_type", so that struct name
// matters to the command as well as to the table. As an example, Rm = 1 and one channel with Gk =
// 1 and Ek = 0.05, balanced at -0.07, give Em = 2 (-0.07) - 0.05 = -0.19; the leak current of
// -0.12 then cancels the channel's 0.12.
const CommandRow kSegmentCommands[] = {
    COMMAND_ROW("balanceEm", do_balance_Em, "void"),
};

}  // namespace

void STARTUP_segment() {
  // ghk joins the devices library's class "device", which that library
  // (loaded between hh and segment) has made; a start-up without it still
  // gets the class, first, with the id the devices library would give it.
  EnsureClass("device");
  // Needed by the Ca_concen row, so it has to come before the table is registered. The classes
  // segment, channel and membrane are not made in this function and must already exist when it
  // runs.
  EnsureClass("concentration");
  AddCommandRows(kSegmentCommands);
  // No count is passed, so a new row in the table needs no change here.
  RegisterObjectTable(kSegmentObjects);
  RegisterCompartmentResetChecks();
}

void LIBRARY_segment() {
  LibraryHeader("segment", LibraryDate());
  // This has to run before STARTUP_segment: the rows set protections, descriptions and defaults by
  // field name, such as "Rm" to "1", and a name can be resolved only once the record's field table
  // is known.
  DATA_segment();
  STARTUP_segment();
}
