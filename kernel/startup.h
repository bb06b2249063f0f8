// Program start-up: the kernel's start-up sequence, the basic library's
// registrations, the loaders of the 25 model and interface libraries, the
// banner and the small start-up helpers.
#pragma once

// ---- start-up options other subsystems read ----------------------------------------
// Set by -nox: the graphical library does not open the display.
extern int KOROPT_NoX;
// Set by -defaultcolor: the widget set's colour scales use shared read-only
// cells of the display's default colour map.
extern int KOROPT_UseDefaultColor;

// ---- the basic library ----------------------------------------------------------------
// Field tables of the kernel's structs (generated).
void DATA_basic();
// Compiled function names that scripts, tasks and object definitions may name.
void FUNC_basic();
// The kernel's script commands, in their fixed order.
void STARTUP_basic();
// The rows STARTUP_basic registers, in order (for checks of that order).
int BasicCommandCount();
const char* BasicCommandName(int i);      // nullptr outside the table
const char* BasicCommandFunction(int i);  // the registry name of its function
const char* BasicCommandType(int i);      // its result-type text

// ---- library loading --------------------------------------------------------------------
// Runs the loaders below in their fixed order.
void LOAD_LIBRARIES();
// Each prints the library header (only at a silence level below 0), enters
// the library's field tables and runs its start-up.
void LIBRARY_output();
void LIBRARY_hh();       // compartments/hh
void LIBRARY_devices();
void LIBRARY_buffer();
void LIBRARY_segment();  // compartments/segment
void LIBRARY_user();
void LIBRARY_za();
void LIBRARY_draw();
void LIBRARY_widg();
void LIBRARY_olf();
void LIBRARY_tools();
void LIBRARY_concen();
void LIBRARY_hines();
void LIBRARY_param();
void LIBRARY_pore();     // compartments/pore
void LIBRARY_newconn();
void LIBRARY_diskio();
void LIBRARY_axon();
void LIBRARY_synapse();
void LIBRARY_personal();
void LIBRARY_simconn();
void LIBRARY_toolconn();
void LIBRARY_kin();
void LIBRARY_chem();
void LIBRARY_chan();
// The loaders' library names in load order (for checks of that order).
int LibraryCount();
const char* LibraryName(int i);  // nullptr outside the list
// The "updated" text of every library header: the build date as mm/dd/yy.
const char* LibraryDate();

// ---- start-up helpers --------------------------------------------------------------------
// The banner: a rule, the name, a help hint, the rule again.
void DisplayHeader();
// Current local date and time, "Www Mmm dd hh:mm:ss yyyy\n", in a buffer
// that the next call overwrites.
char* date();
// Hooks of a parallel version, called first and last by main; they do nothing.
void InitPar(int* argc, char*** argv, char*** envp);
void FinalizePar();
// Prints the command-line usage line.
void usage(const char* program);

// Kept for completeness; no caller reaches them.
extern int sim_flags;
void SetSimFlags(int argc, char** argv);
void ValidElements();
void catchsig(int sig);
void net_abort(int sig);
void DisplayProfile();
void define_region(void* region, int type, int xl, int yl, int xh, int yh);
