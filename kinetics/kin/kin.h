// The kinetics library: handlers, message numbers, the fast message table
// and the process-wide stochastic limits.
#pragma once

#include "kernel/library.h"
#include "kernel/schedule.h"

struct pool_type;
struct reac_type;

int PoolFunc(Element* element, Action* action);
int ReacFunc(Element* element, Action* action);
int EnzFunc(Element* element, Action* action);
int ConcchanFunc(Element* element, Action* action);
int GsolveFunc(Element* element, Action* action);
int TextFunc(Element* element, Action* action);

// The kinetics library's own actions.
enum : int { TO_XTEXT = 225, FROM_XTEXT = 226, LOAD = 227 };

// Commands of the kinetics library.
void do_clone_msgs(int argc, char** argv);         // clonemsgs "void"
char** do_dir_list(int argc, char** argv);         // dirlist "char**"
int do_file_exists(int argc, char** argv);         // fileexists "int"
int do_max_file_version(int argc, char** argv);    // maxfileversion "int"
int do_srandom2(int argc, char** argv);            // randseed2 "int"
struct gsolve_type;
struct enz_type;

// Message numbers of pools.
enum : int {
  POOL_REAC = 0, POOL_MM_PRD = 1, POOL_SLAVE = 2, POOL_REMAINING = 3,
  POOL_CONSERVE = 4, POOL_VOL = 5, POOL_SUMTOTAL = 6, POOL_MIRROR = 7,
};
// Message numbers of reactions, enzymes and concentration channels.
enum : int { REAC_SUBSTRATE = 0, REAC_PRODUCT = 1, REAC_KF = 2, REAC_KB = 3 };
enum : int { ENZ_ENZYME = 0, ENZ_SUBSTRATE = 1, ENZ_VOL = 2, ENZ_INTRAMOL = 3 };
enum : int { CONCCHAN_SUBSTRATE = 0, CONCCHAN_PRODUCT = 1, CONCCHAN_NUMCHAN = 2, CONCCHAN_VM = 3 };

// Below this many molecules (or this many expected events per step) the
// stochastic elements step by whole events.
extern double KIN_STOCH_MOL_LIMIT;
extern double KIN_STOCH_PROB_LIMIT;

// The fast message table: one process-wide store of references to the
// values (or, for MIRROR entries, the pool elements) that kinetic elements
// read each step. alloc_msgdata copies a run of count entries into it and
// returns where the run starts; a run never moves while it is in use. The
// table restarts at each full reset, so repeated resets do not grow it.
double** alloc_msgdata(int count, double** entries);
void RestartFastMsgTable();
long FastMsgUsed();      // entries in use since the last restart
long FastMsgCapacity();  // entries allocated

// "resetfastmsg": restarts the table and resets the simulation. "void".
void do_reset_alloc_msgdata(int argc, char** argv);  // resetfastmsg "void"
// "copyleft_kin": the library's licence notice. "void".
void copyleft_kin(int argc, char** argv);  // copyleft_kin "void"

// The se entry of every run entry whose source is no pool: such a source is
// read but never written by a stochastic step. KinWritable tells whether an
// event may change the count behind an entry.
extern int kin_non_pool_zero;
inline bool KinWritable(const int* se) { return se != &kin_non_pool_zero && *se == 0; }

// The reference a run entry holds for slot `slot` of message m: the
// source's own double, or, for a source that is not a double (such an
// element reads it through old messaging instead), a zero that nothing
// writes, so that no reader of the run takes other bytes for a double.
// KinEntryIsDouble tells which.
struct Msg;
double* KinRunEntry(Msg* m, int slot);
bool KinEntryIsDouble(Msg* m, int slot);

// Stochastic rounding: floor(x) + 1 with probability x - floor(x).
double KinStochRound(double x);

// The most whole events the free pools among entries [first, first + count)
// of a run allow, each species (its entries counted together) giving
// floor(n / s) events when each event takes s of its molecules. Entries whose
// se is readonly, or whose pool is slaved or buffered, do not limit. limit
// when nothing limits.
double KinSpeciesCap(double** entries, int* const* se, int first, int count, const int* readonly, double limit);

inline bool IsPool(Element* e) { return e && ElementIsA(e, "pool"); }

inline double KinDt(const Element* e) { return clock_value[e->flags & ELEMENT_CLOCK_MASK]; }

// The pool's steps. PoolBuildRun builds the pool's run from its messages
// as they are (RESET, and a copy, whose messages lead to its own partners);
// it gives the initial CONSERVE total (from nInit) and SUMTOTAL sum, and
// false when the pool cannot be stepped (a MIRROR cycle).
bool PoolBuildRun(pool_type* pool, double* conserved_init, double* sum_init);
void do_reset(pool_type* pool);
void PoolBaseProcess(pool_type* pool);
void PoolProcess(pool_type* pool, pool_type* master, double& gain, double& loss, double& conserved, double& sumtotal);
void PoolIntegrate(pool_type* master, double gain, double loss, double conserved, double sumtotal);
void PoolDistribute(pool_type* pool);

// The enzyme's steps. EnzBuildRun builds its run from its messages; with
// set_vol, VOL messages also set vol.
void EnzBuildRun(enz_type* enz, bool set_vol);
void DoEnzContCalc(enz_type* enz);
void DoEnzStochCalc(enz_type* enz);
void DoEnzMMStochCalc(enz_type* enz);
double EnzNewMsgmode(enz_type* enz, double& S);
double EnzOldMsgmode(enz_type* enz, double& S);

// The stochastic solver's steps.
void gsolve_do_reset(gsolve_type* solver);
void GsolveCalculateTotalPropensity(gsolve_type* solver);
void GsolveMethod1(gsolve_type* solver, double step_end);
void GsolveMethod2(gsolve_type* solver, double step_end);
void GsolveMethod3(gsolve_type* solver, double step_end);
void GsolveUpdateReacMolecules(gsolve_type* solver, reac_type* reac, int direction);
void GsolveUpdateEnzMolecules(gsolve_type* solver, enz_type* enz, int kind);
double GsolveUpdateSumtotal(pool_type* pool);
void GsolveUpdatePool(pool_type* pool);
// The kernel's deletion hook: an element a solver holds (in any tree) is
// being deleted, so the solver forgets it and waits for the next reset.
void GsolveElementDeleted(Element* element);
// A kinetic element was copied; a copy of one that a solver holds is
// blocked like it but held by none, and waits for the next reset (said once
// between resets).
void GsolveNoteCopy(Element* copy);

// The reaction's steps. ReacBuildRun builds its run from its messages.
void ReacBuildRun(reac_type* reac);
void ReacContProcess(reac_type* reac);
void ReacStochProcess(reac_type* reac);
void ReacStochCheck(reac_type* reac);

void LIBRARY_kin();
void DATA_kin();
void FUNC_kin();
void STARTUP_kin();
