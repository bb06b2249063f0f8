// The tables library's routines the drawing elements call, reached through
// the library kit at their first use. Who names the element type: a missing
// routine is reported once for each type that wants it.
#pragma once

#include <cstdio>

#include "kernel/basic_struct.h"
#include "kernel/library.h"
#include "shell/errors.h"
#include "tables/olf/olf_struct.h"


template <class Who>
struct ZaTableRoutines {
  template <class F>
  static F Routine(const char* name) {
    F f = LibraryFunction<F>(name);
    if (!f) ReportError("%s: the table routine '%s' is missing (is the olf library loaded?)\n", Who::kName, name);
    return f;
  }

  static interpol_struct* NewTable(int divisions, double xmin, double xmax) {
    static auto f = Routine<interpol_struct* (*)(int, double, double)>("create_interpol");
    return f ? f(divisions, xmin, xmax) : nullptr;
  }

  // Stores t in *field, counted: the table held before loses a user.
  static void AssignTable(interpol_struct** field, interpol_struct* t) {
    static auto f = Routine<void (*)(interpol_struct**, interpol_struct*)>("InterpolAssign");
    if (f) f(field, t);
  }

  // The tables named in fields set from the SET arguments.
  static int SetTables(element_type* element, int argc, char** argv, void* data, const char* fields) {
    static auto f = Routine<int (*)(element_type*, int, char**, void*, const char*)>("SetTable");
    return f ? f(element, argc, argv, data, fields) : 0;
  }

  static void HoldTable(interpol_struct* t) {
    static auto f = Routine<void (*)(interpol_struct*)>("InterpolHold");
    if (f) f(t);
  }

  // A private deep copy in place of *field.
  static void DupTable(interpol_struct** field) {
    static auto f = Routine<void (*)(interpol_struct**)>("one_tab_dup_func");
    if (f) f(field);
  }

  // The table's entries listed, limit of them at the most.
  static int ShowTable(Action* action, const char* name, interpol_struct* t, int limit) {
    static auto f = Routine<int (*)(Action*, const char*, void*, short, int)>("ShowInterpol");
    return f ? f(action, name, t, 1, limit) : 0;
  }

  static void DumpTable(FILE* fp, element_type* element, interpol_struct* t, const char* name) {
    static auto f = Routine<int (*)(FILE*, element_type*, interpol_struct*, const char*)>("DumpInterpol");
    if (f) f(fp, element, t, name);
  }
};
