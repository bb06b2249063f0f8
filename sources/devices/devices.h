// The devices library: stimulus and measuring devices.
#pragma once

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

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
int ExpThresh(Element* element, Action* action);
int NewFrequencyMonitor(Element* element, Action* action);
int NewPeriStimulusDistribution(Element* element, Action* action);
int InterSpikeInterval(Element* element, Action* action);
int Doxc(Element* element, Action* action);
int Doac(Element* element, Action* action);
int TimetableFunc(Element* element, Action* action);
int Event_tofile(Element* element, Action* action);

// Truncation toward zero of a double into an int; values outside the int
// range (and not-a-number) become INT_MIN or INT_MAX, which no bin test
// accepts.
inline int TruncToInt(double v) {
  if (std::isnan(v)) return INT_MIN;
  if (v >= 2147483647.0) return INT_MAX;
  if (v <= -2147483648.0) return INT_MIN;
  return static_cast<int>(v);
}

// A zero-filled array of n entries; null for n < 1 or no memory.
template <class T>
T* NewArray(int n) {
  return n > 0 ? static_cast<T*>(std::calloc(static_cast<size_t>(n), sizeof(T))) : nullptr;
}

// A private duplicate of the n entries of an array another element owns;
// null for none.
template <class T>
T* DupArray(const T* from, int n) {
  if (!from || n < 1) return nullptr;
  T* to = static_cast<T*>(std::malloc(sizeof(T) * static_cast<size_t>(n)));
  if (to) std::memcpy(to, from, sizeof(T) * static_cast<size_t>(n));
  return to;
}

void LIBRARY_devices();
void DATA_devices();
void STARTUP_devices();
