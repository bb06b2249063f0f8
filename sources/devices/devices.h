// The devices library: stimulus and measuring devices.
#pragma once

#include "kernel/kernel.h"

// Actions the library adds to the kernel's action table.
enum : int {
  TABCREATE = 200,
  TABFILL = 201,
  TUPDATE = 250,
  OPEN = 300,
  CLOSE = 301,
  FLUSH = 1001,
};

int DifferenceAmp(Element* element, Action* action);
int ExtracellularRecordingElectrode(Element* element, Action* action);
int Nernst(Element* element, Action* action);
int FunctionGenerator(Element* element, Action* action);
int CalculatorFunc(Element* element, Action* action);

void LIBRARY_devices();
void DATA_devices();
void STARTUP_devices();
