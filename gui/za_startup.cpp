// The interface library's loader: X start-up, the interface actions that
// widget events become, the classes widget and gadget, and the interface
// commands. The library has no object types and no field tables.
#include "gui/za.h"
#include "kernel/copy.h"
#include "kernel/library.h"
#include "kernel/startup.h"
#include "shell/script.h"
#include "shell/shell.h"
#include "widgets/zanto.h"

namespace {

// Loads the interface library by walking two constant tables, one of action names and one of
// script commands, and handing their rows to the kernel and the shell. LIBRARY_za is the entry
// point: it reaches STARTUP_za, which calls xinit for the toolkit and the actions before it adds
// classes, functions and commands.
struct ActionNumber {
  const char* name;
  int number;
};
// Registered in this order; NOBENTER and B1ENTER, UPDATEFIELDS and XUPDATE
// share their numbers.
const ActionNumber kInterfaceActions[] = {
    {"B1DOWN", B1DOWN},         {"B2DOWN", B2DOWN},       {"B3DOWN", B3DOWN},
    {"ANYBDOWN", ANYBDOWN},     {"B1UP", B1UP},           {"B2UP", B2UP},
    {"B3UP", B3UP},             {"ANYBUP", ANYBUP},       {"B1DOUBLE", B1DOUBLE},
    {"B2DOUBLE", B2DOUBLE},     {"B3DOUBLE", B3DOUBLE},   {"ANYBDOUBLE", ANYBDOUBLE},
    {"NOBMOVE", NOBMOVE},       {"B1MOVE", B1MOVE},       {"B2MOVE", B2MOVE},
    {"B3MOVE", B3MOVE},         {"ANYBMOVE", ANYBMOVE},   {"NOBENTER", NOBENTER},
    {"B1ENTER", B1ENTER},       {"B2ENTER", B2ENTER},     {"B3ENTER", B3ENTER},
    {"ANYBENTER", ANYBENTER},   {"NOBLEAVE", NOBLEAVE},   {"B1LEAVE", B1LEAVE},
    {"B2LEAVE", B2LEAVE},       {"B3LEAVE", B3LEAVE},     {"ANYBLEAVE", ANYBLEAVE},
    {"KEYPRESS", KEYPRESS},     {"UPDATEFIELDS", UPDATEFIELDS}, {"XUPDATE", XUPDATE},
    {"ZADRAG", ZADRAG},         {"ZADROP", ZADROP},       {"ZAWASDROPPED", ZAWASDROPPED},
    {"ZACOMMAND", ZACOMMAND},
};
// Counts rows at compile time, so a name added or dropped without changing 34 stops the build; a
// wrong number beside a name still passes.
static_assert(sizeof kInterfaceActions / sizeof kInterfaceActions[0] == 34, "34 interface action names");

// Several script names may share one function: xshow and xshowontop both run zashow_on_top, while
// xmap runs zashow. The script's xinit is bound to xinit_defunct, not to the xinit defined below.
const CommandRow kInterfaceCommands[] = {
    COMMAND_ROW_AS("xinit", "xinit_defunct", xinit_defunct, "void"),
    COMMAND_ROW_AS("xraise", "zaraise", zaraise, "void"),
    COMMAND_ROW_AS("xlower", "zalower", zalower, "void"),
    COMMAND_ROW_AS("xshow", "zashow_on_top", zashow_on_top, "void"),
    COMMAND_ROW_AS("xshowontop", "zashow_on_top", zashow_on_top, "void"),
    COMMAND_ROW_AS("xhide", "zahide", zahide, "void"),
    COMMAND_ROW_AS("xmap", "zashow", zashow, "void"),
    COMMAND_ROW_AS("xcolorscale", "zacolorscale", zacolorscale, "void"),
    COMMAND_ROW_AS("xupdate", "zaupdate", zaupdate, "void"),
    COMMAND_ROW_AS("xps", "zaps", zaps, "void"),
    COMMAND_ROW_AS("setpostscript", "zaps", zaps, "void"),
    COMMAND_ROW_AS("xflushevents", "zaflushevents", zaflushevents, "void"),
    COMMAND_ROW_AS("xgetstat", "zagetstat", zagetstat, "int"),
    COMMAND_ROW_AS("xsimplot", "zasimplot", zasimplot, "void"),
    COMMAND_ROW_AS("callfunc", "do_callfunc", do_callfunc, "void"),
};

}  // namespace

void xinit() {
  // Without X the toolkit stays unopened, yet the actions below are still registered, so their
  // names exist in either case.
  if (!KOROPT_NoX) ZkInitialize();
  for (const ActionNumber& a : kInterfaceActions) AddAction(a.name, a.number);
}

// Empty, but LIBRARY_za calls it, so the definition has to stay.
void DATA_za() {}

void STARTUP_za() {
  xinit();
  EnsureClass("widget");
  EnsureClass("gadget");
  HashFunc("ZkEventLoop", ZkEventLoop, "void");
  HashFunc("ZkEventStep", ZkEventStep, "void");
  AddCommandRows(kInterfaceCommands);
  // Passes the function itself, uncalled, for the kernel to hold as a check on moves.
  AddMoveCheck(zaMoveCheck);
}

void LIBRARY_za() {
  LibraryHeader("za", LibraryDate());
  DATA_za();
  STARTUP_za();
}
