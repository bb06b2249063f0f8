// The chan library's loader: field tables and the six channel types.
#include "chan_info.h"
#include "kernel/library.h"
#include "kernel/startup.h"
#include "shell/script.h"
#include "tables/chan/chan.h"

namespace {

// Describes six channel elements to the simulator as one table of rows, and hands that table to
// the kernel. A row ties the name used in scripts to a record type, the function that runs it, its
// classes, the actions it accepts, its numbered messages with their slot names, and a help text.
// The action names and message numbers must agree with the switch statements and MSG_ constants of
// the channel functions, which act on those numbers alone. LIBRARY_chan is the entry that runs the
// header, DATA_chan and the registration in turn.
constexpr const char* kAuthor = "KORVALE channel library, 2024";

// The rate-record block three descriptions share; its first line differs.
#define RATE_BLOCK_REST                                                                   \
  "min + max * {out_exp_offset + exp[((v - v0)/slope)^in_exp_power + in_exp_offset]} \n" \
  " ^out_exp_power \n"                                                                    \
  " *\tfor hh channels (Sigmoid type), \n"                                                \
  " *\t\tout_exp_power = -1,  \n"                                                         \
  " *\t\tin_exp_power = 1, \n"                                                            \
  " *\t\tout_exp_offset = 1, \n"                                                          \
  " *\t\tin_exp_offset = 0 \n"                                                            \
  " *      for voltage-independent channels make \n"                                      \
  " *               max = 0, \n"                                                          \
  " *               min = desired rate constant \n"                                       \
  " *               slope != 0 \n"
// The heading and the shared body join by literal concatenation, so both must stay plain string
// literals. With the sigmoid settings listed in the body the formula becomes min + max/(1 + exp((v
// - v0)/slope)), which is min + max/2 at v = v0.
#define RATE_BLOCK "all rate constant structures have the following fields: rate_const(v) = \n" RATE_BLOCK_REST

// The two decay modes differ in how they end. With peak 1 and tau_fall 2, one time unit after the
// delay, mode 0 gives exp(-0.5) = 0.607 and mode 1 gives 0.5. Mode 1 reaches 0 at two units and is
// held there, while mode 0 only approaches 0.
const char* const kTransmitterDesc =
    " Computes transmitter concentration when the pre-synaptic element\n"
    " is not coded explicitly.  Transmitter is assumed to arrive all at once.\n"
    " decay is either exponential (0) or linear (1).\n";

// Uses RATE_BLOCK_REST under its own heading line, because its heading also names the modulator.
const char* const kLigand1Desc =
    " This function computes channel conductance of a one state kinetic \n"
    " channel which is ligand-gated (and possibly voltage-dependent) according to: \n"
    "   [R] + n[G] <-> [R-G^n] \n"
    "   where n is the number of molecules of ligand G that binds to the \n"
    "   receptor.  alpha and beta are forward and backward rate constant. \n"
    "  inact_ss and inact_tau are rate constants for optional inact gate. \n"
    " gamma and delta are forward and backward rate constants for \n"
    " optional ligand dependent inact gate. (ligand multiplies delta\n"
    "all rate constant structures have the following fields: rate_const(v or mod) = \n" RATE_BLOCK_REST
    " Units are milliVolts, nanoAmps, microSiemens, milliSeconds, milli (or micro) moles\n";

// T stands for the ligand concentration, and the fraction that conducts is chosen by the
// cond_state field.
const char* const kLigand2Desc =
    " This function computes channel conductance of a two state kinetic channel \n"
    " which is voltage and ligand dependent.  It computes the fraction of \n"
    " receptors in each state; the channel conductance and current is computed \n"
    " from the fraction of receptors in the conducting state. \n"
    " Equations implemented in this function: \n"
    "            k1f*T      k2f*T \n"
    "   Receptor <-> T-R1 <-> T-R2 \n"
    "            k1b      k2b \n"
    "            gamma\n"
    " Also, T-R2 <-> T + R \n"
    "            delta *T*T\n" RATE_BLOCK
    " Units are milliVolts, nanoAmps, microSiemens, milliSeconds, millimoles\n";

const char* const kInfTauDesc =
    " This  program computes voltage dependent channel currents given \n"
    " the parameters specified as inf (steady state value) and tau (time const).\n" RATE_BLOCK
    " Units are milliVolts, nanoAmps, microSiemens, milliSeconds\n";

// The type numbers in this text are the values that the ss_type and tau_type fields take, so
// renumbering them means changing cadep_rate_const and LigandFactor as well. With slp = 2, int = 1
// and ligand 3, type 1 gives 1 + 2*3 = 7 and type 3 gives 2*3/(1 + 3) = 1.5. The log of type 2 is
// taken to base 10.
const char* const kVdepLigdepDesc =
    " This function computes voltage-dependent and ligand-dependent (e.g. Calcium \n"
    "dependent) channel currents given the parameters specified as inf (steady state value) and tau (time const).\n"
    " Type of rate constants depends on the interaction of ligand and voltage: \n"
    " 0 = separable (vdep coef * ligdep coef) \n"
    " 1 = nonseparable linear: (vdep coef = int + slp * ligand \n"
    " 2 = nonseparable log: (vdep coef = int + slp * log(ligand) \n"
    " 3 = nonseparable sigmoid: (vdep coef =  slp * ligand / (int + ligand)\n"
    "all rate constant structures have the following fields: rate_const(v) = \n"
    "min + max * offset + exp[(v - v0)/slope]}^power,   where: \n"
    "  min = min_slp * f(Ca) + min_int \n"
    "  max = max_slp * f(Ca) + max_int \n"
    "  v0 = v0_slp * f(Ca) + v0_int \n"
    "  slope = slope_slp * f(Ca) + slope_int \n"
    " *   for hh channels (Sigmoid type), \n"
    " *\t\tpower = -1,  \n"
    " *\t\toffset = 1, \n"
    " *   for separable,  \n"
    "\tuse v dep and ligand dep gates;\tmake slp = 0 and int = desired value \n"
    " *   for non-separable, use v dep gate only; specify slp and int\n"
    " Units are milliVolts, nanoAmps, microSiemens, milliSeconds, millimoles\n";

// The 1000 in chi corresponds to a Vunits field of 0.001, that is, Vm in millivolts. With charge 1
// and T = 293, chi is about 0.0396 per mV, so a tenfold ratio of outer to inner concentration puts
// Vr near 58 mV.
const char* const kElectrodifDesc =
    "computes current using the Goldman-Hodgkin-Katz Equation\n"
    "Then, computes an equivalent G and Vr to send to the compartment \n"
    "object.  Allows for modification of the GHK current by open fraction. \n"
    "Implements following equation:\n"
    "define chi = (z*F)/(R*T*1000),    define coef = Pca*z*F*chi \n"
    "I(V) = coef*open*v*(Conc_int - conc_ext*exp(-chi*v))/(1-exp(-chi*v))\n";

// A macro, since a braced list cannot be kept as a value and reused as an initializer. It suits
// the three channels whose state is the act and inact pair that SaveActInact and RestoreActInact
// handle. ligand2_chan keeps TR1 and TR2 instead and has no cases for SAVE2 or RESTORE2, so its
// row spells out a shorter list.
#define CHAN_ACTIONS {{"INIT"}, {"RESET"}, {"PROCESS"}, {"CHECK"}, {"SAVE2"}, {"RESTORE2"}}

// The slot names stand in the order in which the functions read them: MODULATE takes the value
// from slot 0 and the rate index from slot 1, and OPEN_FRACTION divides slot 0 (G) by slot 1
// (Gbar). The inf_tau_chan row uses the record named vdep_chan_type.
const ObjectRow kChanObjects[] = {
    {OBJECT_ROW("transmitter", transmitter_type, transmitter),
     {"segment", "channel"},
     {{"RESET"}, {"PROCESS"}},
     {},
     {},
     kTransmitterDesc,
     kAuthor},
    {OBJECT_ROW("ligand1_chan", ligand1_chan_type, ligand1_chan),
     {"segment", "channel"},
     CHAN_ACTIONS,
     {{"VOLTAGE", 0, {"Vm"}}, {"LIGAND", 1, {"ligand"}}, {"MODULATE", 2, {"modulation", "which"}}},
     {},
     kLigand1Desc,
     kAuthor},
    {OBJECT_ROW("ligand2_chan", ligand2_chan_type, ligand2_chan),
     {"segment", "channel"},
     {{"INIT"}, {"RESET"}, {"PROCESS"}, {"CHECK"}},
     {{"VOLTAGE", 0, {"Vm"}}, {"LIGAND", 1, {"ligand"}}},
     {},
     kLigand2Desc,
     kAuthor},
    {OBJECT_ROW("inf_tau_chan", vdep_chan_type, inf_tau_chan),
     {"segment", "channel"},
     CHAN_ACTIONS,
     {{"VOLTAGE", 0, {"Vm"}}},
     {},
     kInfTauDesc,
     kAuthor},
    {OBJECT_ROW("vdep_ligdep_chan", vdep_ligdep_chan_type, vdep_ligdep_chan),
     {"segment", "channel"},
     CHAN_ACTIONS,
     {{"VOLTAGE", 0, {"Vm"}}, {"LIGAND", 1, {"ligand"}}},
     {},
     kVdepLigdepDesc,
     kAuthor},
    {OBJECT_ROW("electrodif", GHK_type, electrodif),
     {"segment", "channel"},
     {{"INIT"}, {"RESET"}, {"PROCESS"}},
     {{"CONC_EXT", 0, {"ConcExt"}}, {"CONC_INT", 1, {"ConcInt"}}, {"VOLTAGE", 2, {"Vm"}},
      {"OPEN_FRACTION", 3, {"G", "Gbar"}}},
     {},
     kElectrodifDesc,
     kAuthor},
};

}  // namespace

void STARTUP_chan() { RegisterObjectTable(kChanObjects); }

void LIBRARY_chan() {
  LibraryHeader("chan", LibraryDate());
  DATA_chan();
  STARTUP_chan();
}
