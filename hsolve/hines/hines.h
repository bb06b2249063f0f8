// The hines library: the solver element `hsolve`, which takes over one
// branched cell of compartments and advances it by one implicit step
// (backward Euler, or Crank-Nicolson with integration method 11) each time
// its clock fires.
//
// Two index spaces: the path index c of a compartment (its place in
// compts, the order of the wildcard path) and its solver position i (its
// row of the linear system, 0 eliminated first, ncompts-1 the root);
// hnum[c] = i and elmnum[i] = c.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "hsolve/hines/hines_ops.h"
#include "hsolve/hines/hines_struct.h"
#include "kernel/kernel.h"

struct compartment_type;

// Actions the library registers (numbers shared with other libraries under
// other names).
enum : int {
  DUPLICATE = 202,
  HPUT = 300,
  HGET = 301,
  HRESTORE = 302,
  HSAVE = 303,
  HCHANGE = 304,
  HPROCESS = 250,
  HSEVENT = 251,
};

// Child codes of the compiled chanmodes: what the solver computes of each
// element below a solved compartment.
enum : short {
  CH_NEUTRAL = 10,
  CH_SPIKEGEN = 11,
  CH_EMMPUMP = 15,          // mmpump with a valence: carries a current
  CH_TAB = 20,
  CH_TAB2D = 21,
  CH_TABCURRENT = 26,
  CH_C2 = 30,
  CH_C3 = 31,
  CH_SYNCHAN = 32,          // synchan and synchan2
  CH_MGBLOCK = 33,
  CH_NERNST = 40,
  CH_GHK = 41,
  CH_TABCURRENT_GBAR = 42,  // tabcurrent receiving ADD_GBAR
  CH_CACONCEN = 50,
  CH_TAUPUMP = 51,
  CH_MMPUMP = 52,
  CH_HILLPUMP = 53,
  CH_FURA2 = 54,
  CH_POOLBUF = 55,          // fixbuffer of a pool or Ca_concen
  CH_POOL = 59,             // concpool, or a difshell without neighbours
  CH_FIXBUF = 60,
  CH_DIFBUF = 61,           // + shape_mode
  CH_DIF2BUF = 66,          // + shape_mode
  CH_SHELL = 71,            // + shape_mode
};

// Integration method of the solver's object type that selects Crank-Nicolson.
constexpr short HINES_CRANK_NICOLSON = 11;

// Faraday's constant of the solver's currents and fluxes.
constexpr double kFaraday = 96487.0;  // C/mol

// HSEVENT comes from a solved synaptic channel (the synapse library's
// h_eventaction): Action::data is the channel, argc its child index in the
// solver and argv points to an int, the steps until its next event. The
// handler takes it only when the channel is the solver's child of that
// index; an HSEVENT from a script's `call` (no channel) is refused.

// Working data of one solver's steps, by solver position, made at every
// RESET. The elimination keeps what its forward part derives from the
// diagonals alone; a step whose diagonals equal the previous step's (a cell
// whose conductances did not change) reuses it and redoes only the
// right-hand side, with the same result as the full elimination.
struct HinesStep {
  std::vector<double> k;        // dt'/Cm (s/F), element-based modes
  std::vector<double> kept;     // the assembled diagonals the kept values belong to
  std::vector<double> elim;     // eliminated diagonals
  std::vector<double> inv;      // their reciprocals
  std::vector<double> factor;   // the factor of each elimination (code 0) of the forward part
  std::vector<int> unstored;    // symcompartments: rows whose diagonal is never eliminated (leaves no code stores)
  // Per position, the bits of hines_plain.h: special (channels to sum or
  // messages to walk in the record) and exported (Vm written into the
  // record every step).
  std::vector<unsigned char> flags;
  int nspecial = 0;             // positions with the special bit
  int nwalked = 0;              // of them, those whose messages are walked
  // A tree of compartments (no work slots) is stepped by hines_plain.h,
  // straight from the op list, whose backward part starts at funcs[back].
  bool plain = false;
  size_t back = 0;
  size_t eliminations = 0;      // codes 0 of the forward part, which take two constants each
  bool moving = false;          // plain: the diagonals changed at the last step
  unsigned long generation = 0; // of the elimination constants the kept values belong to; 0: none
  int stepped = -1;             // current_step at the solver's last PROCESS; -1: none since RESET
  // During a run the potentials of chanmode 0 and 1 live in the solver's
  // vm, and inject and Em in source; the compartments' own Vm are written
  // every step only at the exported positions (those something reads then),
  // the others before every command and at the end of the run
  // (h_give_back). The first step after that takes the records in again, so
  // that whatever a command set in them is seen.
  std::vector<double> source;   // inject + Em/Rm (A) of the positions whose records are not walked
  bool exports_known = false;   // the special and exported bits are those of the present messages
  bool all_exported = false;    // every position is exported
  int nexported = 0;            // positions exported
  // Solver positions in the order of the compartments' path, for a cell
  // whose steps the step threads share (empty otherwise).
  std::vector<int> by_path;
  bool taken = false;           // vm and source hold the cell's state (since the last give-back)
  bool held = false;            // vm is newer than the records of positions not exported
  // The symcompartment elimination compares only the diagonals of special
  // positions with those it kept when the assembly says the others are the
  // constant ones (fixed_rest, for one step) and it has kept every one
  // before (kept_all).
  bool fixed_rest = false;
  bool kept_all = false;
};

int HinesSolver(Element* element, Action* action);
extern int DEBUG_HinesSolver;

// Small helpers of the whole library. The name of e's base object type; "" for none.
inline const char* BaseName(Element* e) {
  object_type* o = e ? BaseObject(e) : nullptr;
  return o && o->name ? o->name : "";
}
// n zeroed records (at least one) from calloc.
template <class T>
T* Zeroed(int n) {
  return static_cast<T*>(std::calloc(static_cast<size_t>(n > 0 ? n : 1), sizeof(T)));
}
template <class T>
void Release(T*& p) {
  std::free(p);
  p = nullptr;
}

// The solver element (hsolve.cpp), its duplication (hines_duplicate.cpp)
// and its watch over the elements it reads (hines_watch.cpp).
// The elements of a wildcard path expanded with `where` as working element,
// in a malloc'd array of the caller's.
Element** ExpandPath(Element* where, const char* path, int* count);
// What one pass over a compartment's incoming messages finds: its parent in
// the path (-1 for none), the symcompartment coefficient sums, and how many
// INJECT and EREST messages it has.
struct MsgSurvey {
  int parent = -1;
  bool several_parents = false;
  double tail = 0.0, head = 0.0;
  int inject_erest = 0;
};
// The path index of each compartment of a path, found by its address: one
// sorted block (a hash node per compartment would leave a large cell's
// set-up with as many small freed blocks). Of a compartment listed twice,
// the first or the last place counts.
class CompartmentIndex {
 public:
  enum Repeats { kFirstCounts, kLastCounts };
  CompartmentIndex(Element* const* compts, int n, Repeats repeats) : last_(repeats == kLastCounts) {
    byaddress_.reserve(static_cast<size_t>(n > 0 ? n : 0));
    for (int c = 0; c < n; ++c) byaddress_.emplace_back(compts[c], c);
    std::stable_sort(byaddress_.begin(), byaddress_.end(), [](const Entry& a, const Entry& b) { return Less(a.first, b.first); });
  }
  // Its path index, or -1.
  int Find(const Element* e) const {
    auto range = std::equal_range(byaddress_.begin(), byaddress_.end(), Entry(e, 0),
                                  [](const Entry& a, const Entry& b) { return Less(a.first, b.first); });
    if (range.first == range.second) return -1;
    return last_ ? (range.second - 1)->second : range.first->second;
  }

 private:
  using Entry = std::pair<const Element*, int>;
  static bool Less(const Element* a, const Element* b) { return std::less<const Element*>()(a, b); }
  bool last_;
  std::vector<Entry> byaddress_;
};
MsgSurvey Survey(compartment_type* c, bool sym, const CompartmentIndex& index);
inline bool ElementMode(const Hsolve* h) { return h->chanmode == 0 || h->chanmode == 1; }
// Solvers that have said why they do not step: once until SETUP or RESET
// mends it.
std::unordered_set<const Hsolve*>& Told();
// A failed SETUP: reported, the cell given back and the solver deleted
// unless it holds the cell. Returns 0.
int Failed(Hsolve* hsolve);
// DUPLICATE: the solver takes over an identical cell, sharing its source's
// numbering and elimination.
int Duplicate(Hsolve* hsolve, Action* action);
// Whether the solver's chanmode writes element e's values back.
bool WritesBack(const Hsolve* hsolve, const Element* e);
// Takes the solver off the watch list.
void Unwatch(Hsolve* hsolve);

// Set-up (hsolve.cpp): collects the compartments of `path`, checks that they
// form one tree, blocks them and numbers them. 0 on success, -1 after an
// error (reported).
int h_init(Hsolve* hsolve);
// Releases everything the solver owns and re-enables the elements it took
// over; the solver is then not set up.
void h_release(Hsolve* hsolve);
// Puts a set-up solver on the list of those the kernel tells when an element
// they took over is deleted (h_release takes it off).
void h_watch(Hsolve* hsolve);
// Fields set in solved elements after SETUP (compiled modes): whether any
// wait to be seen, that HPUT (or, in chanmodes 0 and 1, HPUT's no-op) took
// element e's in, and the warning for those the solver steps on without.
bool h_changes_pending();
void h_change_seen(Hsolve* hsolve, Element* e);
// RESET and HRESTORE read every solved element anew: nothing set waits.
void h_changes_taken(Hsolve* hsolve);
void h_unseen_changes(Hsolve* hsolve);

// Numbering and elimination (hines_elimination.cpp).
// Numbers the compartments from the root (path index `root`) down; returns
// the number of compartments numbered.
int do_hnum(Hsolve* hsolve, int root);
// Sorts every kids row by ascending solver position.
void h_sort_kids(Hsolve* hsolve);
// Counting pass (nfuncs 0) or filling pass of the elimination compiler.
int h_funcs_init(Hsolve* hsolve);
int h2_init(Hsolve* hsolve);
// Runs funcs on results; the solution is left in results[2i].
void do_fast_hsolve(Hsolve* hsolve);
// One step of chanmode 0 or 1 after the gate update: the assembly, the
// elimination and the write-back (do_hcalc, do_fast_hsolve and
// do_compt_update, in one pass each way for a tree of compartments).
void do_hstep(Hsolve* hsolve);
// Makes (or remakes) stepdata for the present dt, method and compartment
// fields; the kept elimination is invalid until the next step.
void h_step_init(Hsolve* hsolve);
void h_step_free(Hsolve* hsolve);
// Writes the potentials a solver of chanmode 0 or 1 holds into its
// compartments; the next step takes the records in again.
void h_give_back(Hsolve* hsolve);
// The same for every solver that holds them.
void h_give_back_all();
// A message to or from a compartment of the solver was added: the next step
// finds again which positions it writes back every step.
void h_exports_changed(Hsolve* hsolve);
// Called by every filling pass of the elimination compiler; the count of
// such passes, which a kept elimination must match.
void h_program_changed();
unsigned long h_program_generation();
// The time step of the linear system: dt, halved under Crank-Nicolson.
double h_step(const Hsolve* hsolve);

// The compiled chanmodes. Children of the compartments (hines_children.cpp):
// collected, checked, ordered and given their slots; 0 or -1.
int do_hget_children(Hsolve* hsolve);

// The message numbers the set-up looks for are hines_layout.h's, taken from
// their owners.

// The collector of one solver's children (hines_children.cpp: collection
// and look-ups; hines_children_checks.cpp: the checks and links;
// hines_children_order.cpp: ordering and slots).
class Collector {
 public:
  explicit Collector(Hsolve* h) : h_(h) {}
  int Run();

 private:
  // ---- look-ups of the checks
  Element* MsgElm(int k, int type, double* v, int count);
  Element* MsgDst(int k, int type, int count);
  int HasMsgToElm(Element* src, Element* dst, int type, bool report);
  int Child(Element* e, int kind, int first);
  int StoreName(Element* e, const char* text);

  int Walk(int i, std::vector<Element*>* out);
  int Collect();
  int CheckPass();
  // The steps of CheckPass: one kind of child each; 0 or -1.
  int CheckTab(int i, int k, int first);
  int CheckTab2D(int i, int k, int first);
  int CheckTabCurrent(int i, int k, int first);
  int CheckBuffer(int k, int first, int end);
  int CheckShell(int i, int k, int first);
  int FluxScan(int i, int k, const int* types, int ntypes, bool caconcen);
  int SecondPass();
  // The steps of SecondPass: 0 or -1.
  int LinkHillpump(int k, int first);
  int LinkReversal(int k, int first);
  int ThirdPass();
  int VoltageCheck(int i, int k, int type, const char* format);
  int Order();
  bool Before(int a, int b);
  void Move(int x, int q, int first, int end);
  int Apply();
  void ValueLayout();
  int Slots();
  int Reread();
  // An element below a solved compartment that the compiled modes cannot take.
  int Unknown(Element* e);
  int ShellBug();

  Element* E(int k) const { return h_->children[k]; }
  short& T(int k) { return h_->childtypes[k]; }
  Element* Compt(int i) const { return h_->compts[h_->elmnum[i]]; }

  Hsolve* h_;
  int n_ = 0;                         // children
  std::vector<std::vector<Element*>> walks_;  // per solver position
  std::vector<std::string> names_;
  std::unordered_map<std::string, int> name_index_;
  int groups_ = 0;
  bool domain_warned_ = false;
  // Ordering: the child at each position and the position of each child.
  std::vector<int> at_, pos_;
};

// The channel op-code compiler (hines_chip.cpp): 0 or -1.
int h_hh_chip_init(Hsolve* hsolve);
// The integration constants of a dual-exponential channel (a synchan, or
// a channelC2 or channelC3 of child code `type`): the compiler groups the
// synapse types by them, RESET refreshes them.
struct SynKey {
  double xconst1, xconst2, yconst1, yconst2;
};
SynKey SynKeyOf(Element* e, short type);
// Transfers between the elements and the solver (hines_transfer.cpp).
// Element fields into the solver's arrays, after sending each element the
// named action ("RESET", or "NONE" for none); the merged table is rescaled
// when the clock's step changed.
void do_chip_hreset(Hsolve* hsolve, const char* action_name);
// The solver's values back into the elements.
void do_chip_hsave(Hsolve* hsolve);
// One element's fields into the solver (HPUT) or back (HGET): the
// compartment at a position (child 0) or one child.
void hput_elm(Hsolve* hsolve, int position, int child);
void hget_elm(Hsolve* hsolve, int position, int child);

// Concentrations (hines_conc.cpp): the concentration stream, the diffusion
// systems of shells and their solve.
int h_init_conc_chip(Hsolve* hsolve);
int h_init_conc_solve(Hsolve* hsolve);
int h_setup_conc_solve(Hsolve* hsolve);
int do_h2_conc_chip_update(Hsolve* hsolve);
int do_h4_conc_chip_update(Hsolve* hsolve);
void do_h_conc_solve(Hsolve* hsolve);

// Messages into and out of the solved elements (hines_msgs.cpp).
// A message whose first slot the solver reads every step.
// Its kinds: what the value read is.
enum : int {
  IN_INJECT = 1,               // a compartment's injected current
  IN_BASE = 2,                 // a Ca_concen's base level
  IN_THRESH = 3,               // a spike generator's threshold
  IN_INFLUX = OP_FLUX,         // the INFLUX of a neutral into a concentration
  IN_ACTIVATION = OP_SYNAPSE,  // a synaptic channel's ACTIVATION
};
struct Iinfo {
  int kind;      // IN_*
  short ctype;   // child code of the receiver
  Msg* msg;
  Element* dst;  // the receiver: the message is looked for in its chain
  int operand;   // IN_ACTIVATION: the synapse type's offset in stablist
  int slot;      // index into chip, concchip or flux, by kind
  Iinfo* next;
};
// A solved element whose values go out to elements the solver does not own.
struct Oinfo {
  int kind;      // 1 a compartment, else the child code
  int child;
  int position;
  Oinfo* next;
};
// Checks the incoming messages of a solved element. kind is the op the
// element compiles to, and for the concentration children that of their
// kind: OP_CONC_NEXT for shells and pools, OP_TAUPUMP_V for taupumps,
// OP_BUFFER for buffers, OP_MMPUMP for mmpumps with or without a valence;
// kCheckTabCurrent for a tabulated current.
constexpr int kCheckTabCurrent = 0;
int h_check_msgs(Hsolve* hsolve, Element* element, int kind, int childtype, int position, int op, int slot);
int h_has_output(Element* element);
void h_store_out(Hsolve* hsolve, int kind, int position, int child);
void h_in_msgs(Hsolve* hsolve);
// Adds the fluxes that neutral children send to concentrations, after the
// channels' own (which chanmodes 4 and 5 start from 0 each step).
void h_in_flux(Hsolve* hsolve);
void h_out_msgs(Hsolve* hsolve);
void h_free_msgs(Hsolve* hsolve);
// The position and child of a solved element; -1 when it is not one.
int hfind_elm(Hsolve* hsolve, Element* element, int* position, int* child);
// HCHANGE: chip[offset] from old to new for each op word equal to code.
int h_rchip_change(Hsolve* hsolve, int code, int offset, double old_value, double new_value);
char* do_findsolvefield(int argc, char** argv);
char* do_solvecompname(int argc, char** argv);
char* do_solvechildname(int argc, char** argv);
// The interpreters (hines_interp.cpp): 0, or -1 after an undefined op.
int do_chip_hh2_update(Hsolve* hsolve);
int do_chip_hh2noi_update(Hsolve* hsolve);
int do_chip_hh4_update(Hsolve* hsolve);
int do_chip_hh4ni_update(Hsolve* hsolve);
// A spike of the solver's spike generator.
void h_dospike_event(Hsolve* hsolve);
// True while a solved spike generator's events are being delivered.
bool h_solved_spike_sending();
// Delivers the due events of the solved synaptic channel `m` of synapse
// type offset s; returns its new X.
double h_dosynchan(Hsolve* hsolve, int s, int m);
// The elimination of the compiled modes, keeping the potentials in vm.
void do_euler_hsolve(Hsolve* hsolve);
void do_crank_hsolve(Hsolve* hsolve);
// vm into the compartments' Vm.
void do_vm_update(Hsolve* hsolve);

// Element-based channel modes (hines_chanmode.cpp).
int h_hh_init(Hsolve* hsolve);
int h_nernst_init(Hsolve* hsolve, Element* tabchannel, Tcinfo* info);
void h_hh_free(Hsolve* hsolve);
int do_hreset(Hsolve* hsolve);
void do_hh_update(Hsolve* hsolve);
void do_hcalc(Hsolve* hsolve);
void do_compt_update(Hsolve* hsolve);
double HinesPow(double x, double p);

// The report that begins every set-up error line: the shell's error prefix
// and " during SETUP of <solver path>: ".
void SetupError(Hsolve* hsolve, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Warnings of the set-up: plain lines, not counted.
void SetupWarning(Hsolve* hsolve, const char* format, ...) __attribute__((format(printf, 2, 3)));

void LIBRARY_hines();
void DATA_hines();
void STARTUP_hines();
