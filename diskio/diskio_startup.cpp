// The diskio library's loader. The library's file-format layer and its FMT1
// back end are built; the diskio, variable and metadata object types that
// scripts reach them through are not registered yet.
#include "kernel/library.h"
#include "kernel/startup.h"
#include "shell/script.h"

void LIBRARY_diskio() { LibraryHeader("diskio", LibraryDate()); }
