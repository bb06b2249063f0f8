// Integration of dy/dt = A - B*y, shared by every handler with such a state.
#pragma once

#include <cmath>

#include "kernel/kernel.h"
#include "kernel/buffer_struct.h"

// Method numbers (object_type.method)
inline constexpr int EEULER_INT = 0;         // exponential Euler (also every unlisted number)
inline constexpr int FEULER_INT = -1;        // forward Euler
inline constexpr int EPC_INT = -2;           // Euler predictor-corrector, iterated
inline constexpr int AB2_INT = 2;            // Adams-Bashforth 2..5 steps
inline constexpr int AB3_INT = 3;
inline constexpr int AB4_INT = 4;
inline constexpr int AB5_INT = 5;
inline constexpr int BEULER_INT = 10;        // backward Euler, Hines solver only
inline constexpr int CRANK_INT = 11;         // Crank-Nicolson, Hines solver only
inline constexpr int GEAR_INT = -100;        // Gear's method
inline constexpr int TRAPEZOIDAL_INT = -101; // trapezoidal rule
inline constexpr int RK_INT = -102;          // classical fourth-order Runge-Kutta

// Every method but exponential Euler (method 0); unlisted numbers fall back
// to exponential Euler there as well.
double IntegrateOtherMethod(int method, Element* element, const char* buffer_name, double y, double A,
                            double B, double dt);

// y + dt*dydt by method -1, 2 or 3; the history buffer is a child of element's
// parent. Other methods report and give 0.
double DirectIntegrate(int method, Element* element, const char* buffer_name, double y, double dydt,
                       double dt);

double Euler_Predictor_Corrector(double y, double A, double B, double dt);

// The history buffer of (element, name), created under parent when missing and
// grown to at least nslots. Null only when it cannot be made.
Element* GetHistoryBuffer(Element* parent, const char* name, int nslots);

// One step of the history methods on a given buffer (the new entry is stored
// at simulation_time). Adams-Bashforth of `order` on the current derivative f
// falls back to the highest order the stored entries allow.
double AdamsBashforthStep(Buffer* buffer, int order, double y, double f, double dt);
double GearStep(Buffer* buffer, double y, double A, double B, double dt);

// Forgets every remembered history buffer. Reschedule calls it, so that
// nothing remembered outlives the element reaper's freeing.
void ClearIntegrateCache();

int check_method(int method);
void SetIntMethods(Element* element, int method);
void do_set_method(int argc, char** argv);  // setmethod "void"
