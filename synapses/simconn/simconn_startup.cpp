// The simconn library's loader: the connection-list commands, and the list
// operations entered by name for the libraries that build on them.
#include "kernel/library.h"
#include "kernel/startup.h"
#include "shell/script.h"
#include "shell/shell.h"
#include "synapses/simconn/simconn.h"

// Makes the connection commands available to the shell when the library is loaded. LIBRARY_simconn
// is the entry point: it announces the library, then runs the data step, which is empty here, and
// the startup step that fills the tables.
void DATA_simconn() {}

void STARTUP_simconn() {
  // Each command is entered twice, once under the word typed in scripts and once under its C
  // function name. The type string must match the function's return type, as with getconn's
  // "char*".
  AddFunc("setconn", do_setconn, "void");
  HashFunc("do_setconn", do_setconn, "void");
  AddFunc("showconn", do_showconn, "void");
  HashFunc("do_showconn", do_showconn, "void");
  AddFunc("connect", do_add_connection, "void");
  HashFunc("do_add_connection", do_add_connection, "void");
  AddFunc("delete_connection", do_delete_connection, "void");
  HashFunc("do_delete_connection", do_delete_connection, "void");
  AddFunc("region_connect", do_region_connect, "void");
  HashFunc("do_region_connect", do_region_connect, "void");
  AddFunc("cstat", do_connection_status, "void");
  HashFunc("do_connection_status", do_connection_status, "void");
  AddFunc("getconn", do_getconn, "char*");
  HashFunc("do_getconn", do_getconn, "char*");
  // For toolconn's volume_connect.
  HashFunc("CheckConnectionObject", CheckConnectionObject, "KorvaleObject*");
  HashFunc("AddConnection", AddConnection, "Connection*");
  HashFunc("NamedConnectionObject", NamedConnectionObject, "KorvaleObject*");
}

void LIBRARY_simconn() {
  LibraryHeader("simconn", LibraryDate());
  DATA_simconn();
  STARTUP_simconn();
}
