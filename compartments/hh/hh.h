// The hh library: the Hodgkin-Huxley channel and the generic
// voltage-dependent gate and channel.
#pragma once

#include <cmath>

#include "kernel/kernel.h"

// x^p with the exact products for the usual small integer powers; the power
// is compared in the precision the caller keeps it in.
template <class Power>
inline double GatePower(double x, Power p) {
  if (p == Power(1)) return x;
  if (p == Power(2)) return x * x;
  if (p == Power(3)) return x * x * x;
  if (p == Power(4)) {
    double x2 = x * x;
    return x2 * x2;
  }
  return std::pow(x, static_cast<double>(p));
}

// Actions the library registers, answered by hh_channel and vdep_gate.
enum : int {
  CALC_MINF = 100,
  CALC_ALPHA = 101,
  CALC_BETA = 102,
};

int hh_channel(Element* element, Action* action);
// The usual PROCESS step alone, which the simulation loop calls straight
// while no trace is due: HHChannelStep(), the wide step where the processor
// has AVX2 (HHChannelWideStep()), the paired one elsewhere; each is bit for
// bit the other. HHChannelProcess calls it.
int HHChannelProcess(Element* element);
int HHChannelProcessPaired(Element* element);
int HHChannelProcessWide(Element* element);
bool HHChannelWideStep();
DirectStepFunc HHChannelStep();
// The same step for a run of channels (BatchStepFunc): HHChannelBatch(),
// the wide or the paired one as HHChannelStep() is; each leaves every
// channel bit for bit as its own step would.
void HHChannelBatchPaired(Element* const* elements, int n);
void HHChannelBatchWide(Element* const* elements, int n);
// The batch with AVX-512 (HHChannelOctoBatch()), four channels (or the four
// gates of a pair) gate by gate in eight lanes; HHChannelBatch() takes it
// where it can.
void HHChannelBatchOcto(Element* const* elements, int n);
bool HHChannelOctoBatch();
BatchStepFunc HHChannelBatch();
// INIT alone, likewise.
int HHChannelInit(Element* element);
// The same for a run of channels (BatchStepFunc).
void HHChannelInitBatch(Element* const* elements, int n);
int VDepGate(Element* element, Action* action);
int VDepChannel(Element* element, Action* action);

int hh_channel_CALC_MINF(Element* element, Action* action);
int hh_channel_CALC_ALPHA(Element* element, Action* action);
int hh_channel_CALC_BETA(Element* element, Action* action);
int VDepGate_CALC_MINF(Element* element, Action* action);
int VDepGate_CALC_ALPHA(Element* element, Action* action);
int VDepGate_CALC_BETA(Element* element, Action* action);

// One rate of form 1 (A e^u), 2 (A/(e^u + 1)) or 3 (A (V - V0)/(e^u - 1)),
// u = (V - V0)/B, in single precision; 0 for another form.
float GateVal(int form, float V, float A, float B, float V0);
// Steady state alpha/(alpha + beta) at V, stored in *result.
void hh_evaluate(double* result, int alpha_form, int beta_form, double V, float alpha_A, float alpha_B,
                 float alpha_V0, float beta_A, float beta_B, float beta_V0);
// Advances one gate state by dt of the element's clock.
void hh_update(Element* element, double* state, const char* gate, int method, int alpha_form, int beta_form,
               double V, float alpha_A, float alpha_B, float alpha_V0, float beta_A, float beta_B,
               float beta_V0);

// Generic gate rate (a + b V)/(c + exp((V + d)/f)), with the limit -b f/c
// where the denominator vanishes.
double RateState(Element* element, double V, float a, float b, float c, float d, float f);
double GateSteadyState(Element* element, double V, float aA, float aB, float aC, float aD, float aF, float bA,
                       float bB, float bC, float bD, float bF);
double GateState(Element* element, int method, const char* name, double state, double V, float aA, float aB,
                 float aC, float aD, float aF, float bA, float bB, float bC, float bD, float bF);

// Flag bit of a vdep_channel: it had an ADDGATE message at its last RESET.
constexpr short VDEP_ADDGATE_FLAG = 0x1000;

void LIBRARY_hh();
void DATA_hh();
void STARTUP_hh();
