// Save and restore: the binary parameter file that carries a running model's
// state variables, and the kernel's memory-in-use figure.
//
// The file is the six bytes "TYPE2\n", then for each saved element its full
// path and a newline followed by the record its SAVE2 action writes: a 32-bit
// count and that many doubles, in the host's byte order (SaveDoubles /
// RestoreDoubles in kernel/library.h write and read such records).
#pragma once

// 1 when the file opens and its first line begins with "TYPE2"; otherwise 0
// after saying why.
int CheckType2Header(const char* filename);

// Bytes of memory the program holds from the allocator (small blocks in use
// plus the blocks it maps on its own).
long memusage();

int do_saveparms(int argc, char** argv);     // save "int"
int do_restoreparms(int argc, char** argv);  // restore "int"
