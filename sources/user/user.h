// The user library: the pulse generator and the PID controller.
#pragma once

#include "kernel/kernel.h"

int PulseGen(Element* element, Action* action);
int PIDcontroller(Element* element, Action* action);

void LIBRARY_user();
void DATA_user();
void STARTUP_user();
