// The chemistry library's loader: field tables and the thirteen object types,
// registered from one table.
#include "calcium/chem/chem.h"
#include "calcium/chem/chem_struct.h"
#include "chem_info.h"
#include "kernel/startup.h"
#include "shell/script.h"

namespace {

// One credit string shared by the thirteen rows below, each of which ends with it, so a change
// here reaches every object type of the library at once. It points to a string literal, which
// lives as long as the program, and being constexpr it is set at compile time, before any start-up
// code could read the table.
constexpr const char* kAuthor = "KORVALE chemistry library, 2026";

// Expands to three brace groups separated by commas, with no outer braces and no trailing comma,
// so that a row can wrap it and append its own actions: {BASIC_ACTIONS, {"CHECK"}} becomes
// {{"INIT"}, {"PROCESS"}, {"RESET"}, {"CHECK"}}. Adding an action here therefore announces it for
// all thirteen types, and each handler would then need to cope with it. Parentheses around the
// list would not compile, since brace groups are not expressions. The name is undefined again
// right after the table, so it cannot leak into later code.
#define BASIC_ACTIONS {"INIT"}, {"PROCESS"}, {"RESET"}

// Rows are filled by position: name with record and handler, classes, actions, messages, an empty
// group, description, credit. The empty braces hold a place, and dropping them would shift the
// description into the wrong slot. A message gives its script name, its number from chem.h and its
// value names in sending order, so POOL1 is number 0 and carries len1, area1, conc1. Numbers count
// per type: RXN0 and DIFF_POOL1 are both 0. The mmenz row borrows enzyme's numbers 0 to 2, though
// its FEEDBACK carries one value and enzyme's two, so renumbering that enum touches both types.
const ObjectRow kChemObjects[] = {
    {OBJECT_ROW("diffusion", diffusion_type, diffusion),
     {"segment", "channel"},
     {BASIC_ACTIONS, {"CHECK"}},
     {{"POOL1", DIFF_POOL1, {"len1", "area1", "conc1"}}, {"POOL2", DIFF_POOL2, {"len2", "area2", "conc2"}}},
     {},
     "Computes flux in molecules due to diffusion through surface between two rxnpools\n(1-D or 2-D). Input must "
     "be concentration (not quantity). return messages:\n addmsg from diffusion object to pool2 RXN0MOLES difflux2 "
     "\n addmsg from diffusion object to pool1 RXN0MOLES difflux1 \n",
     kAuthor},
    {OBJECT_ROW("rxnpool", rxnpool_type, rxnpool),
     {"segment", "concentration"},
     {BASIC_ACTIONS, {"CHECK"}, {"SAVE2"}, {"RESTORE2"}},
     {{"RXN0", RXN0, {"A"}},
      {"RXN1", RXN1, {"B"}},
      {"RXN2", RXN2, {"A", "B"}},
      {"RXN2MOLES", RXN2MOLES, {"A", "B"}},
      {"CURRENT", RXN_CURRENT, {"charge", "current"}},
      {"RXN0MOLES", RXN0MOLES, {"A"}},
      {"VOLUME", RXN_VOLUME, {"vol", "SAin", "SAout"}}},
     {},
     "Concentration pool. 1-D or 2-D. Interacts with reactions, diffusion, pumps,\ncurrent, CICR or IICR.  "
     "Accumulates fluxes into A and B to solve d[C]/dt = A - B*[C]\nInput in Concentration for RXN0, RXN1 and RXN2 "
     "(0th, 1st and 2nd order reactions.\nInput for CURRENT in any units, set Iunits=1 for SI; Iunits=1e-12 for nA, "
     "msec\nUses physiologist convention: negative current is inward (increases Ca conc. \nInput from "
     "diffusion,CICR flux, M-M rxn or pump (molecules): RXN0MOLES \nInput in moles for RXN2MOLES (second order "
     "reaction, in units of moleculess:\nunits = 1 to use moles, 1e-3 for mmoles, 1e-6 for umoles\nDunits = 1 for "
     "meters, 1e-4 for cm, etc\nIf type = 0, converts molecule inputs to concentration and then integrates.\nIf "
     "type = 1, converts concentration inputs to molecules and then integrates.\n",
     kAuthor},
    {OBJECT_ROW("cicr", IP3R_type, cicrpool),
     {"segment", "gate"},
     {BASIC_ACTIONS, {"CHECK"}},
     {{"ASTATE", CICR_ASTATE, {"kbalpha", "conc"}},
      {"BSTATE", CICR_BSTATE, {"kbbeta", "conc"}},
      {"GSTATE", CICR_GSTATE, {"kbgamma", "conc"}},
      {"IP3", CICR_IP3, {"ip3conc"}},
      {"CALCIUM", CICR_CALCIUM, {"caconc"}},
      {"CONSERVE", CICR_CONSERVE, {"xconc"}}},
     {},
     " computes state variables associated with ip3 receptor channel.\n Needs to send messages to cicrflux, which "
     "computes flux between two \n pools connected by the channel (i.e. cytosol and ER). See script for usage.\n",
     kAuthor},
    {OBJECT_ROW("cicrflux", flux_type, cicrflux),
     {"segment", "channel"},
     {BASIC_ACTIONS, {"CHECK"}},
     {{"CONC1", FLUX_CONC1, {"conc1"}}, {"CONC2", FLUX_CONC2, {"conc2"}}, {"IP3R", FLUX_IP3R, {"ip3r"}}},
     {},
     "Computes flow through ip3 receptor channel, between ER and cytosol rxnpools.\nRequires inputs from two "
     "rxnpools (units must be concentration) and the ip3r object \nreturn messages as follows: \naddmsg from "
     "cicrflux object to pool 1 RXN0MOLES deltaflux2 \naddmsg from cicrflux object to pool 2 RXN0MOLES deltaflux1 \n",
     kAuthor},
    {OBJECT_ROW("enzyme", enzyme_type, enzyme),
     {"segment"},
     {BASIC_ACTIONS, {"SET"}, {"CHECK"}},
     {{"ENZ", ENZ_ENZ, {"conc"}},
      {"FEEDBACK", ENZ_FEEDBACK, {"feedback", "rateconst"}},
      {"SUBSTRATE", ENZ_SUBSTRATE, {"conc"}},
      {"RHODOPSIN", ENZ_RHODOPSIN, {"mrho", "vol", "SAin", "SAout"}},
      {"VOLUME", ENZ_VOLUME, {"vol", "SAin", "SAout"}}},
     {},
     "Michaelis-Menton enzyme kinetics. Vmax = kcat; Km = (Kcat+kb)/kf\n\t\t\tkf\t  kcat\n[Enzyme] + [Substrate] "
     "<-> [E-S] -> [Enzyme] + [Product]\n\t\t\t kb\nComputes dprod/dt =  kcat*E-Scomplex\nSolves for E-Scomplex "
     "concentration from:\ndES/dt = -(kcat+kb)*ES + kf*E*S\nkcat and kb units are per time. Kf units must "
     "be\nconsistent with substrate units.\ndProduct/dt units are quantity (not concentration)\naddmsg from enz "
     "object to rxnpool RXN0MOLES product.\nFeedback allows decrease in rate constants as function of "
     "\nconcentration of feedback substance.  Feedback message requires \nfeedback conc and rate const: 0 for kf, "
     "1 for kb, 2 for kcat.\nhyperbolic form: fb propto 1 / conc(feedback substance) for neg feedback \n         "
     "        fb propto conc (feeback substance) for positive feedback. \nSigmoid form: fb propto conc/conc + "
     "halfmax (for inc feedback) \n\t\tfb propto halfmax / conc + halfmax (for dec feedback) \n",
     kAuthor},
    {OBJECT_ROW("mmenz", mmenz_type, mmenz),
     {"segment"},
     {BASIC_ACTIONS, {"SET"}},
     {{"ENZ", ENZ_ENZ, {"conc"}}, {"FEEDBACK", ENZ_FEEDBACK, {"conc"}}, {"SUBSTRATE", ENZ_SUBSTRATE, {"conc"}}},
     {},
     "Simplified Michaelis-Menten enzyme: product = Vmax*E*S/(S+Km).\nWithout a SUBSTRATE message the substrate is "
     "taken as saturating.\nFEEDBACK below thresh multiplies the rate by (c/thresh)^pos_pow (pos_form 0)\nor "
     "(c/(pos_halfmax+c))^pos_pow (pos_form 1); above thresh by (thresh/c)^neg_pow\n(neg_form 0) or "
     "(neg_halfmax/(c+neg_halfmax))^neg_pow (neg_form 1).\naddmsg from mmenz object to rxnpool RXN0MOLES product\n",
     kAuthor},
    {OBJECT_ROW("feedback", feedback_type, feedback),
     {"segment"},
     {BASIC_ACTIONS, {"SET"}},
     {{"CONC", FB_CONC, {"conc"}}},
     {},
     "An object for computing modification of enzyme rate constants\ncaused by feedback of some substance, e.g. "
     "calcium, sent as message.\nhyperbolic form: fb propto 1 / conc(feedback substance) for neg feedback \n       "
     "          fb propto conc (feeback substance) for positive feedback. \nSigmoid form: fb propto conc/conc + "
     "halfmax (for inc feedback) \n\t\tfb propto halfmax / conc + halfmax (for dec feedback) \n",
     kAuthor},
    {OBJECT_ROW("rhodopsin", rhodopsin_type, rhodopsin),
     {"segment"},
     {BASIC_ACTIONS, {"SET"}, {"CHECK"}},
     {{"ISOM", RHOD_ISOM, {"isomerization"}}, {"INACT", RHOD_INACT, {"inactivation"}}},
     {},
     "Stochastic activation of rhodopsin molecules by Poisson generator\nincludes stochastic inactivation by "
     "Rhodopsin Kinase or Arrestin\nKeeps track of: \n   Number of rhodopsin molecules per villi\n       which "
     "allows decrease effectiveness with additional villi\n   time of rhodopsin activation\n       which allows "
     "decrease effectiveness over time due to depletion\n",
     kAuthor},
    {OBJECT_ROW("mmpump2", pump_type, mmpump2),
     {"segment", "channel"},
     {BASIC_ACTIONS, {"SET"}},
     {{"CONC", PUMP_CONC, {"conc"}}},
     {},
     " A Michaelis-Menton type of formulation of pump.  Either SERCA ATPase pump or \n Na-Ca ATPase cytosolic "
     "pump. Requires input message in concentration units.\n addmsg from mmpump2 to cytosol-rxnpool RXN0MOLES "
     "moles_out.\n addmsg from mmpump2 to ER or extracellular rxnpool RXN0MOLES moles_in.\n Computes right hand "
     "side of dC/dt = (+/-)max_rate * Ca^n / (Ca^n + half_conc^n). \n",
     kAuthor},
    {OBJECT_ROW("ncx", exchange_type, ncx),
     {"segment", "channel"},
     {BASIC_ACTIONS, {"SET"}, {"CHECK"}},
     {{"CAINT", NCX_CAINT, {"conc"}},
      {"CAEXT", NCX_CAEXT, {"conc"}},
      {"NAINT", NCX_NAINT, {"conc"}},
      {"NAEXT", NCX_NAEXT, {"conc"}},
      {"VM", NCX_VM, {"Vm"}}},
     {},
     "Sodium-calcium exchanger current I.\nncxtype 0: I = (Vm - Vnaca)*Gbar*Ca_int^hill/(Ca_int^hill + "
     "Kmca^hill),\n  Vnaca = (stoich*ln(Na_ext/Na_int) - ln(Ca_ext/Ca_int))/chi, chi = F*Vunits/(R*T).\nncxtype 1: "
     "I = Gbar*(e1*Na_int^stoich*Ca_ext - e2*Na_ext^stoich*Ca_int)\n  / ((Na_ext^stoich + Kmna^stoich)*(Ca_ext + "
     "Kmca)*(1 + ksat*e2)),\n  e1 = exp(gamma*Vm*chi), e2 = exp((gamma-1)*Vm*chi).\nNa_msg 1: sodium comes by "
     "NAINT and NAEXT messages every step.\nSend I to rxnpools as CURRENT with the charge valence.\n",
     kAuthor},
    {OBJECT_ROW("reaction", react_type, reaction),
     {"segment"},
     {BASIC_ACTIONS, {"SET"}},
     {{"SUBSTRATE", REACT_SUBSTRATE, {"conc"}}, {"PRODUCT", REACT_PRODUCT, {"conc"}}},
     {},
     "An element to compute kf*substrates and kb*products for nth order reactions.\ndC/dt = kf * substrate * "
     "substrate * ... - kb*product* ...\nFor each substrate and product in reaction, a message must be received (n "
     "times \nif n moles required). Input and rate constants both must be in units of concentration,\n(use RXN2 to "
     "send message to rxnpool) or both must be in units of moles (use RXN2MOLE).\naddmsg from reaction to "
     "substrate rxnpool RXN2 (or RXN2MOLES) kbprod kfsubs\naddmsg from reaction to product rxnpool RXN2 (or "
     "RXN2MOLES) kfsubs kbprod\t\n",
     kAuthor},
    {OBJECT_ROW("conservepool", conserve_type, conservepool),
     {"segment", "concentration"},
     {BASIC_ACTIONS, {"CHECK"}},
     {{"CONC", CONSERVE_CONC, {"conc"}}, {"MOLES", CONSERVE_MOLES, {"moles"}}, {"VOLUME", CONSERVE_VOLUME, {"volume"}}},
     {},
     "Implementation of pool for conserved molecules. If type = 0, computes\nconcentration of molecule which is the "
     "total conc less the conc in all\nother states. If type = 1, computes quantity of molecule which is the \ntotal "
     "quantity less the quantity in all other states.  Then computes\nconcentration by dividing by volume.\n",
     kAuthor},
    {OBJECT_ROW("wgtavg", wgtavg_type, wgtavg),
     {"segment"},
     {BASIC_ACTIONS},
     {{"ValueWgt", WGT_VALUEWGT, {"Value", "wgt"}}},
     {},
     "An element to weighted average.  Divides total weighted value by total weights.\nCan calculated the mean "
     "calcium from unequal size calcium shells by using volume as weight.\n",
     kAuthor},
};

#undef BASIC_ACTIONS

}  // namespace

void STARTUP_chem() { RegisterObjectTable(kChemObjects); }

// Single entry point that brings the whole library in, by running three steps in a fixed order:
// the header, the field tables, then the object types. It takes no arguments and returns nothing,
// so a caller gets no result to test from it. The steps are not guarded against repetition here: a
// second call would run all three again, registration included.
void LIBRARY_chem() {
  // Comes ahead of both set-up steps, so the library is named before any of its tables or types
  // are handled. The name "chem" matches the suffix of the LIBRARY_, DATA_ and STARTUP_ functions;
  // the date is fetched at the moment of the call rather than stored in this file.
  LibraryHeader("chem", LibraryDate());
  // Field tables go in before the object types, because the rows registered next refer to the
  // record types those tables describe. Keep this ahead of STARTUP_chem. A field added to a record
  // in chem_struct.h reaches the tables through the generator that reads that header, not through
  // an edit here.
  DATA_chem();
  // Last step, since it makes the types known by name: once it has run, the header and field
  // tables are already done for everything a script could create from this library. Any further
  // set-up that the types depend on belongs above this call.
  STARTUP_chem();
}
