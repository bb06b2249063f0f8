// The toolconn library's loader: the volume_connect command.
#include "kernel/library.h"
#include "kernel/startup.h"
#include "shell/script.h"
#include "shell/shell.h"
#include "synapses/toolconn/toolconn.h"

// Registers do_volume_connect with the shell under both its command name and its function name,
// after the library header and an empty data step.
void DATA_toolconn() {}

void STARTUP_toolconn() {
  AddFunc("volume_connect", do_volume_connect, "void");
  HashFunc("do_volume_connect", do_volume_connect, "void");
}

void LIBRARY_toolconn() {
  LibraryHeader("toolconn", LibraryDate());
  DATA_toolconn();
  STARTUP_toolconn();
}
