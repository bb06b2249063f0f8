// The chan library: rate-constant functions and the ligand- and
// voltage-dependent channels.
#pragma once

#include <cmath>

#include "kernel/kernel.h"
#include "kernel/library.h"
#include "tables/chan/chan_struct.h"

// Stores the value of the rate record's function at v in *rate.
int vdep_rate_const(float* rate, double v, double min, double max, double v0, double slope, double in_exp_power,
                    double out_exp_power, double in_exp_offset, double out_exp_offset);
// Recomputes the four shape fields of a ligand record from the ligand:
// type 1 linear, 2 log10, 3 saturating; other types change nothing.
int cadep_rate_const(Element* element, int type, float* min, float* max, float* v0, float* slope, double ligand,
                     double min_slp, double min_int, double max_slp, double max_int, double v0_slp, double v0_int,
                     double slope_slp, double slope_int);
// Steady state and total rate of a gate that n ligand molecules open
// (ligand_on_backward 0) or close (1).
void lig_rate_const(Element* element, float* steady, float* rate, int ligand_on_backward, double forward,
                    double backward, double ligand, double order);

// Evaluates a rate record at v into its rate_const.
inline float EvalRate(vdep_rate_const_type* r, double v) {
  vdep_rate_const(&r->rate_const, v, r->min, r->max, r->v0, r->slope, r->in_exp_power, r->out_exp_power,
                  r->in_exp_offset, r->out_exp_offset);
  return r->rate_const;
}

// G = Gbar a^pa b^pb, a factor of power 0 left out.
inline double ChanConductance(double Gbar, double a, float pa, double b, float pb) {
  double g = Gbar;
  if (pa != 0.0f) g *= std::pow(a, static_cast<double>(pa));
  if (pb != 0.0f) g *= std::pow(b, static_cast<double>(pb));
  return g;
}

// CHECK of a channel that needs a voltage (type 0) and a ligand (type 1)
// message: two of them in all, else the message under where.
void CheckVoltageAndLigand(Element* channel, const char* where);

// SAVE2 and RESTORE2 of a channel's gate states act and inact; handler
// names the records in RestoreDoubles' messages.
template <class T>
void SaveActInact(Action* action, const T* c) {
  double values[2] = {c->act, c->inact};
  SaveDoubles(action, values, 2);
}
template <class T>
int RestoreActInact(Action* action, T* c, const char* handler) {
  double values[2];
  int r = RestoreDoubles(action, values, 2, handler, c);
  if (r == 0) {
    c->act = values[0];
    c->inact = values[1];
  }
  return r;
}

int transmitter(Element* element, Action* action);
int ligand1_chan(Element* element, Action* action);
int ligand2_chan(Element* element, Action* action);
int inf_tau_chan(Element* element, Action* action);
int vdep_ligdep_chan(Element* element, Action* action);
int electrodif(Element* element, Action* action);

void LIBRARY_chan();
void DATA_chan();
void STARTUP_chan();
