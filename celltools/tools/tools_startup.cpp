// The tools library's loader. The library has no object types and no field
// tables of its own; it registers its commands.
#include "celltools/tools/tools.h"
#include "kernel/startup.h"
#include "shell/script.h"
#include "shell/shell.h"

namespace {

const CommandRow kToolsCommands[] = {
    COMMAND_ROW("readcell", do_read_cell, "void"),
    COMMAND_ROW("writecell", do_write_cell, "void"),
    COMMAND_ROW("relposition", do_rel_position, "void"),
    COMMAND_ROW("randcoord", do_rancoord, "void"),
    COMMAND_ROW("cellsheet", do_cell_sheet, "void"),
    COMMAND_ROW("gen3dmsg", do_gen_3d_msg, "void"),
    COMMAND_ROW("dd3dmsg", do_dd_3d_msg, "void"),
    COMMAND_ROW("rotcoord", do_rotate, "void"),
    COMMAND_ROW("rallcalcRm", do_rall_calc_Rm, "float"),
    COMMAND_ROW("calcRm", do_calc_Rm, "float"),
    COMMAND_ROW("calcCm", do_sumCm, "float"),
    COMMAND_ROW("egg", do_egg, "void"),
    COMMAND_ROW("plane", do_plane, "void"),
    COMMAND_ROW("pastechannel", do_paste_channel, "void"),
    COMMAND_ROW("randcomp", do_rand_comp, "char*"),
    COMMAND_ROW("setrandfield", do_random_field, "void"),
};

}  // namespace

// Nothing to register: the library keeps no records of its own.
void DATA_tools() {}

void STARTUP_tools() { AddCommandRows(kToolsCommands); }

void LIBRARY_tools() {
  LibraryHeader("tools", LibraryDate());
  DATA_tools();
  STARTUP_tools();
}
