// The library loader: the 25 model and interface libraries in the one order
// their registrations rely on (a later library adds its object types to
// classes and actions that an earlier one made, and a later registration of
// a name replaces an earlier one). A library whose subsystem has not been
// built yet only prints its header here; when it is built its loader moves
// into its own directory and this file keeps only the call.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "kernel/event.h"
#include "kernel/fields.h"
#include "kernel/kernel.h"
#include "kernel/library.h"
#include "kernel/startup.h"
#include "shell/errors.h"
#include "shell/script.h"
#include "shell/shell.h"

int KOROPT_NoX = 0;
int KOROPT_UseDefaultColor = 0;

namespace {

using Loader = void (*)();

struct LibraryRow {
  const char* name;
  Loader loader;
};

// The fixed order of loading.
const LibraryRow libraries[] = {
    {"output", LIBRARY_output},     {"hh", LIBRARY_hh},           {"devices", LIBRARY_devices},
    {"buffer", LIBRARY_buffer},     {"segment", LIBRARY_segment}, {"user", LIBRARY_user},
    {"za", LIBRARY_za},             {"draw", LIBRARY_draw},       {"widg", LIBRARY_widg},
    {"olf", LIBRARY_olf},           {"tools", LIBRARY_tools},     {"concen", LIBRARY_concen},
    {"hines", LIBRARY_hines},       {"param", LIBRARY_param},     {"pore", LIBRARY_pore},
    {"newconn", LIBRARY_newconn},   {"diskio", LIBRARY_diskio},   {"axon", LIBRARY_axon},
    {"synapse", LIBRARY_synapse},   {"personal", LIBRARY_personal}, {"simconn", LIBRARY_simconn},
    {"toolconn", LIBRARY_toolconn}, {"kin", LIBRARY_kin},         {"chem", LIBRARY_chem},
    {"chan", LIBRARY_chan},
};
constexpr int library_count = static_cast<int>(sizeof libraries / sizeof libraries[0]);
static_assert(library_count == 25, "the program loads 25 libraries");

// A library that is not built yet: its header only.
// Unused once every library is built.
[[maybe_unused]] void HeaderOnly(const char* name) { LibraryHeader(name, LibraryDate()); }

}  // namespace

const char* LibraryDate() {
  // __DATE__ is "Mmm dd yyyy"; the header shows the date as mm/dd/yy.
  static char text[16] = "";
  if (text[0] == '\0') {
    static const char months[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
    const char* build = __DATE__;
    int month = 0;
    for (int m = 0; m < 12; m++)
      if (std::strncmp(build, months + 3 * m, 3) == 0) month = m + 1;
    int day = 0;
    for (int i = 4; i < 6; i++)
      if (build[i] >= '0' && build[i] <= '9') day = day * 10 + (build[i] - '0');
    std::snprintf(text, sizeof text, "%02u/%02u/%c%c", static_cast<unsigned>(month) % 100u,
                  static_cast<unsigned>(day) % 100u, build[9], build[10]);
  }
  return text;
}

void LOAD_LIBRARIES() {
  for (const LibraryRow& row : libraries) {
    // No recovery point exists yet: a library whose start-up runs past the
    // maximum of errors is abandoned and the next one loads.
    try {
      row.loader();
    } catch (TopLevelReturn&) {
      std::printf("Loading of the %s library was abandoned\n", row.name);
    }
  }
}

int LibraryCount() { return library_count; }
const char* LibraryName(int i) { return i >= 0 && i < library_count ? libraries[i].name : nullptr; }

// ---- the loaders --------------------------------------------------------------------------
// A library that is built defines its own LIBRARY_<lib> in its directory and
// the build defines KORVALE_HAVE_<lib>; the rest print their header here.

#ifndef KORVALE_HAVE_output
void LIBRARY_output() { HeaderOnly("output"); }
#endif

#ifndef KORVALE_HAVE_devices
void LIBRARY_devices() { HeaderOnly("devices"); }
#endif
#ifndef KORVALE_HAVE_buffer
void LIBRARY_buffer() { HeaderOnly("buffer"); }
#endif
#ifndef KORVALE_HAVE_user
void LIBRARY_user() { HeaderOnly("user"); }
#endif
#ifndef KORVALE_HAVE_za
void LIBRARY_za() { HeaderOnly("za"); }
#endif
#ifndef KORVALE_HAVE_draw
void LIBRARY_draw() { HeaderOnly("draw"); }
#endif
#ifndef KORVALE_HAVE_widg
void LIBRARY_widg() { HeaderOnly("widg"); }
#endif
#ifndef KORVALE_HAVE_olf
void LIBRARY_olf() { HeaderOnly("olf"); }
#endif
#ifndef KORVALE_HAVE_tools
void LIBRARY_tools() { HeaderOnly("tools"); }
#endif
#ifndef KORVALE_HAVE_concen
void LIBRARY_concen() { HeaderOnly("concen"); }
#endif
#ifndef KORVALE_HAVE_hines
void LIBRARY_hines() { HeaderOnly("hines"); }
#endif
#ifndef KORVALE_HAVE_param
void LIBRARY_param() { HeaderOnly("param"); }
#endif
#ifndef KORVALE_HAVE_newconn
void LIBRARY_newconn() { HeaderOnly("newconn"); }
#endif
#ifndef KORVALE_HAVE_diskio
void LIBRARY_diskio() { HeaderOnly("diskio"); }
#endif
#ifndef KORVALE_HAVE_axon
void LIBRARY_axon() { HeaderOnly("axon"); }
#endif
#ifndef KORVALE_HAVE_synapse
void LIBRARY_synapse() { HeaderOnly("synapse"); }
#endif
#ifndef KORVALE_HAVE_personal
void LIBRARY_personal() { HeaderOnly("personal"); }
#endif
#ifndef KORVALE_HAVE_simconn
void LIBRARY_simconn() { HeaderOnly("simconn"); }
#endif
#ifndef KORVALE_HAVE_toolconn
void LIBRARY_toolconn() { HeaderOnly("toolconn"); }
#endif
#ifndef KORVALE_HAVE_kin
void LIBRARY_kin() { HeaderOnly("kin"); }
#endif
#ifndef KORVALE_HAVE_chem
void LIBRARY_chem() { HeaderOnly("chem"); }
#endif
#ifndef KORVALE_HAVE_chan
void LIBRARY_chan() { HeaderOnly("chan"); }
#endif
