// The olf library: interpolation tables and their operations, the table
// commands, and the table-driven object types.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "kernel/kernel.h"
#include "tables/olf/olf_struct.h"

// ---- layout contract ---------------------------------------------------------------------
// Other libraries (the Hines solver above all) read these records in place.
// Element records derive from element_type, which makes them non-standard
// layout to the compiler; g++ lays them out as plain C records all the same.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(interpol_struct, xmin) == 0);
static_assert(offsetof(interpol_struct, xmax) == 8);
static_assert(offsetof(interpol_struct, xdivs) == 16);
static_assert(offsetof(interpol_struct, dx) == 24);
static_assert(offsetof(interpol_struct, invdx) == 32);
static_assert(offsetof(interpol_struct, sx) == 40);
static_assert(offsetof(interpol_struct, sy) == 48);
static_assert(offsetof(interpol_struct, ox) == 56);
static_assert(offsetof(interpol_struct, oy) == 64);
static_assert(offsetof(interpol_struct, allocated) == 72);
static_assert(offsetof(interpol_struct, calc_mode) == 74);
static_assert(offsetof(interpol_struct, table) == 80);
static_assert(offsetof(interpol2d_struct, calc_mode) == offsetof(interpol_struct, calc_mode));
static_assert(offsetof(interpol2d_struct, table) == offsetof(interpol_struct, table));
static_assert(offsetof(interpol2d_struct, xgrid) < offsetof(interpol2d_struct, ymin));
static_assert(offsetof(interpol2d_struct, ymin) < offsetof(interpol2d_struct, ydivs));
static_assert(offsetof(interpol2d_struct, ydivs) < offsetof(interpol2d_struct, invdy));
static_assert(offsetof(interpol2d_struct, invdy) < offsetof(interpol2d_struct, ygrid));
static_assert(offsetof(interpol2d_struct, ygrid_allocated) < offsetof(interpol2d_struct, sz));
static_assert(offsetof(interpol2d_struct, sz) < offsetof(interpol2d_struct, oz));

static_assert(offsetof(tab_channel_type, activation) == sizeof(element_type));
static_assert(offsetof(tab_channel_type, Ik) < offsetof(tab_channel_type, Gk));
static_assert(offsetof(tab_channel_type, Gk) < offsetof(tab_channel_type, Ek));
static_assert(offsetof(tab_channel_type, Ek) < offsetof(tab_channel_type, Gbar));
static_assert(offsetof(tab_channel_type, Gbar) < offsetof(tab_channel_type, X));
static_assert(offsetof(tab_channel_type, X) < offsetof(tab_channel_type, Y));
static_assert(offsetof(tab_channel_type, Y) < offsetof(tab_channel_type, Z));
static_assert(offsetof(tab_channel_type, Z) < offsetof(tab_channel_type, Xpower));
static_assert(offsetof(tab_channel_type, Xpower) < offsetof(tab_channel_type, Ypower));
static_assert(offsetof(tab_channel_type, Ypower) < offsetof(tab_channel_type, Zpower));
static_assert(offsetof(tab_channel_type, Zpower) < offsetof(tab_channel_type, instant));
static_assert(offsetof(tab_channel_type, instant) < offsetof(tab_channel_type, X_alloced));
static_assert(offsetof(tab_channel_type, X_alloced) < offsetof(tab_channel_type, Y_alloced));
static_assert(offsetof(tab_channel_type, Y_alloced) < offsetof(tab_channel_type, Z_alloced));
static_assert(offsetof(tab_channel_type, Z_alloced) < offsetof(tab_channel_type, surface));
static_assert(offsetof(tab_channel_type, surface) < offsetof(tab_channel_type, Z_conc));
static_assert(offsetof(tab_channel_type, Z_conc) < offsetof(tab_channel_type, X_A));
static_assert(offsetof(tab_channel_type, X_B) == offsetof(tab_channel_type, X_A) + sizeof(void*));
static_assert(offsetof(tab_channel_type, Y_A) == offsetof(tab_channel_type, X_A) + 2 * sizeof(void*));
static_assert(offsetof(tab_channel_type, Y_B) == offsetof(tab_channel_type, X_A) + 3 * sizeof(void*));
static_assert(offsetof(tab_channel_type, Z_A) == offsetof(tab_channel_type, X_A) + 4 * sizeof(void*));
static_assert(offsetof(tab_channel_type, Z_B) == offsetof(tab_channel_type, X_A) + 5 * sizeof(void*));
static_assert(offsetof(tab2channel_type, activation) == offsetof(tab_channel_type, activation));
static_assert(offsetof(tab2channel_type, Z_conc) == offsetof(tab_channel_type, Z_conc));
static_assert(offsetof(tab2channel_type, Xindex) < offsetof(tab2channel_type, Yindex));
static_assert(offsetof(tab2channel_type, Zindex) < offsetof(tab2channel_type, X_A));
static_assert(offsetof(tab2channel_type, Z_B) == offsetof(tab2channel_type, X_A) + 5 * sizeof(void*));
static_assert(offsetof(tab_current_type, activation) == sizeof(element_type));
static_assert(offsetof(tab_current_type, Gindex) < offsetof(tab_current_type, alloced));
static_assert(offsetof(tab_current_type, surface) < offsetof(tab_current_type, G_tab));
static_assert(offsetof(tab_current_type, I_tab) == offsetof(tab_current_type, G_tab) + sizeof(void*));
#pragma GCC diagnostic pop

// ---- vocabulary ----------------------------------------------------------------------------
enum : short { NO_INTERP = 0, LIN_INTERP = 1, FIXED = 2 };
enum : short { B_SPLINE_FILL = 0, C_SPLINE_FILL = 1, LINEAR_FILL = 2 };
enum : short { INSTANTX = 1, INSTANTY = 2, INSTANTZ = 4 };
enum : int {
  VOLT_INDEX = 0,
  C1_INDEX = 1,
  C2_INDEX = 2,
  DOMAIN_INDEX = 3,
  VOLT_C1_INDEX = -1,
  VOLT_C2_INDEX = -2,
  VOLT_DOMAIN_INDEX = -3,
  C1_C2_INDEX = -4,
  DOMAIN_C2_INDEX = -5,
};
enum : int {
  TABCREATE = 200,
  TABFILL = 201,
  TABDELETE = 202,
  TABSAVE = 203,
  TABREAD = 204,
  TAB2FIELDS = 207,
  TABOP = 208,
};
// The CALC actions belong to library hh; their numbers are fixed there.
enum : int { OLF_CALC_MINF = 100, OLF_CALC_ALPHA = 101, OLF_CALC_BETA = 102 };

// ---- one-dimensional tables --------------------------------------------------------------

// Lookup at x by the table's calc_mode; entries past either end hold the end
// values. One subtraction, one multiplication and one interpolation.
inline double TabInterp(const interpol_struct* t, double x) {
  switch (t->calc_mode) {
    case LIN_INTERP: {
      const double* a = t->table;
      if (!a) return 0.0;
      double u = (x - t->xmin) * t->invdx;
      if (!(u > 0.0)) return a[0];
      if (u >= t->xdivs) return a[t->xdivs];
      int i = static_cast<int>(u);
      return a[i] + (u - i) * (a[i + 1] - a[i]);
    }
    case NO_INTERP: {
      const double* a = t->table;
      if (!a) return 0.0;
      double u = (x - t->xmin) * t->invdx;
      if (!(u > 0.0)) return a[0];
      if (u >= t->xdivs) return a[t->xdivs];
      return a[static_cast<int>(u)];
    }
    case FIXED:
      return t->oy;
    default:
      return 0.0;
  }
}

interpol_struct* create_interpol(int xdivs, double xmin, double xmax);
int alloc_interpoltable(interpol_struct* t, int xdivs);
interpol_struct* realloc_interpol(interpol_struct* t, int n);
// Grows a table held by one field, whose entries are its own, to xdivs
// divisions where it lies (its entries kept, the new ones 0, the spacing
// recomputed); 0 with nothing changed for any other table. A trace that
// grows a thousand points at a time is then not copied each time.
int InterpolGrowInPlace(interpol_struct* t, int xdivs);
int fill_table(interpol_struct* t, int xdivs, short fill_mode);
void scale_table(interpol_struct* t, const char* name, const char* value);
void one_tab_dup_func(interpol_struct** tp);
void tab_dup_func(interpol_struct** a, interpol_struct** b);
int ShowInterpol(Action* action, const char* name, void* table, short dimension, int max);
interpol_struct* GetTabByName(Element* element, const char* field);
int SetTable(Element* element, int argc, char** argv, void* data, const char* names);
// Writes the table as loadtab commands (full precision, so that running the
// dump restores every entry exactly); 0 for a null file or table.
int DumpInterpol(FILE* fp, Element* element, interpol_struct* table, const char* field);

// ---- ownership of shared tables ------------------------------------------------------------
// Tables are shared between elements (copies, "&&" assignment) and entry
// arrays between headers ("&" assignment); the Hines solver relies on that
// sharing. Each table made here counts the element fields that hold it and
// each entry array the headers that point at it, so that whatever releases
// one frees it exactly once, when its last user lets go. Tables the olf
// library did not make are never freed here.

// Stores t in *field: t gains a user, the table held before loses one.
void InterpolAssign(interpol_struct** field, interpol_struct* t);
void InterpolHold(interpol_struct* t);
void InterpolDrop(interpol_struct* t);
// Number of element fields holding t; -1 for a table not made here.
int InterpolUsers(const interpol_struct* t);
// Number of headers using the entry array a; -1 for an array not made here.
int InterpolArrayUsers(const double* a);
// Gives the header t the entry array a (counted), releasing its old one.
void InterpolShareArray(interpol_struct* t, double* a);
// The table that the internal load path (loadtab, file2tab) is installing
// through a SET action with a value beginning with '*'; SetTable accepts the
// action's data pointer only when it is this table.
void InterpolInstallBegin(interpol_struct* t);
void InterpolInstallEnd();

// ---- two-dimensional tables ----------------------------------------------------------------
interpol2d_struct* create_interpol2d(int xdivs, int ydivs, double xmin, double xmax, double ymin, double ymax);
double Tab2DInterp(const interpol2d_struct* t, double x, double y);
void scale_table2d(interpol2d_struct* t, const char* name, const char* value);
void free_interpol2d(interpol2d_struct* t);

// The binary table file's int32 and double readers; swap reverses the bytes.
int32_t tabiread(FILE* fp, int swap);
double tabfread(FILE* fp, int swap);

// ---- handlers and commands ----------------------------------------------------------------
int TableFunc(Element* element, Action* action);
int Table2DFunc(Element* element, Action* action);
int TabGate(Element* element, Action* action);
int TabGate_CALC_MINF(Element* element, Action* action);
int TabGate_CALC_ALPHA(Element* element, Action* action);
int TabGate_CALC_BETA(Element* element, Action* action);
int TabChannel(Element* element, Action* action);
// PROCESS alone (a DirectStepFunc), for the loop to call while no trace is
// due: the handler's step without its dispatch.
int TabChannelProcess(Element* element);
int TabChannel_SAVE(Element* element, Action* action);
int TabChannel_READ(Element* element, Action* action);
int TabChannel_CALC_MINF(Element* element, Action* action);
int TabChannel_CALC_ALPHA(Element* element, Action* action);
int TabChannel_CALC_BETA(Element* element, Action* action);
int Tab2DChannel(Element* element, Action* action);
int OlfReceptor(Element* element, Action* action);
int OlfReceptor2(Element* element, Action* action);
int DDSyn(Element* element, Action* action);
int DiskIn(Element* element, Action* action);
int CheckFMT1Header(FILE* fp, Element* element);
int ReadFMT1Header(FILE* fp, Element* element);
int ReadFMT1Values(FILE* fp, Element* element);
// The update constants and norm of a dual-exponential conductance with time
// constants tau1 and tau2 (s), peak gmax, step dt; single_dt rounds the step
// and its quotients to float first.
void DualExpConstants(float tau1, float tau2, float gmax, double dt, bool single_dt, double* xconst1,
                      double* xconst2, double* yconst1, double* yconst2, float* norm);
int TabCurrent(Element* element, Action* action);

// The lookups of one gate of a tab2Dchannel: *A and *B from the gate's
// tables at the inputs its index chooses; nothing for an unknown index.
void interpAB(short index, interpol2d_struct* A_table, interpol2d_struct* B_table, double* A, double* B, double V,
              double C1, double C2);
// One table of a tabcurrent at its inputs; 0 (with a message) for an unknown index.
double interpF(short index, interpol2d_struct* table, double V, double C1, double C2);
// The x and y of a lookup by index; false for an unknown index.
bool IndexInputs(int index, double V, double C1, double C2, double* x, double* y);

void SetupAlpha(int argc, char** argv);      // setupalpha "void"
void SetupTau(int argc, char** argv);        // setuptau "void"
void SetupGate(int argc, char** argv);       // setupgate "void"
void SetupGHK(int argc, char** argv);        // setupghk "void"
void SetupNaCa(int argc, char** argv);       // setupNaCa "void"
void TweakAlpha(int argc, char** argv);      // tweakalpha "void"
void TweakTau(int argc, char** argv);        // tweaktau "void"
void ScaleTabchan(int argc, char** argv);    // scaletabchan "void"
void DuplicateTable(int argc, char** argv);  // duplicatetable "void"
void LoadTab(int argc, char** argv);         // loadtab "void"
void FileToTab(int argc, char** argv);       // file2tab "void"
void TabToFile(int argc, char** argv);       // tab2file "void"

// The result text of the last CALC action (the handler keeps it until the next).
void OlfPassBack(Action* action, double value);

void LIBRARY_olf();
void DATA_olf();
void STARTUP_olf();
