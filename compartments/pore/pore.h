// The pore library: stochastic Na and K pore populations.
#pragma once

#include "kernel/kernel.h"

int NaPorePop(Element* element, Action* action);
int KPorePop(Element* element, Action* action);

double RAN();
double RATE(double V, float a, float b, float c, float d, float f);
double POWER(double n, double p);

void LIBRARY_pore();
void DATA_pore();
void STARTUP_pore();
