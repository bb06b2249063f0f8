// Records of the devices library: stimulus and measuring devices. Field
// order and widths are fixed (a solver that takes over a cell reads and
// writes nernst_type in place).
#pragma once

#include <cstdio>

#include "kernel/basic_struct.h"
#include "kernel/buffer_struct.h"

// Message numbers of nernst.
enum : int { NERNST_CIN = 0, NERNST_COUT = 1, NERNST_TEMP = 2 };

// Cross-correlation histogram of a reference train X and a target train Y;
// times in simulation time units.
struct doxc_type : element_type {
  int num_bins;
  float binwidth;
  int reset_mode;     // 1: RESET re-creates the arrays; else the histogram accumulates
  float threshold;    // an XSPIKE value above it is a reference spike
  int no1spks;
  int no2spks;
  float* sp1times;    // ring of reference spike times
  float* sp2times;    // ring of target spike times
  int* xcarray;       // the histogram; zero delay in bin num_bins/2
  int curr1idx;
  int curr2idx;
  int calc1idx;
  int calc2idx;
  int maxspikes;
  float wintime;      // half the span of the histogram
  int dontnow;
  int allocated;
  // Lengths of the arrays as allocated (the fields above can be set by
  // scripts). Hidden fields.
  int xc_length;
  int ring1_length;
  int ring2_length;
};

// Autocorrelation histogram of one spike train.
struct doac_type : element_type {
  int num_bins;
  float binwidth;
  int reset_mode;
  float threshold;
  int nospks;
  float* sptimes;     // ring of spike times
  int* acarray;       // the histogram; bin k holds delays in [k, k+1) binwidth
  int curridx;
  int calcidx;
  float wintime;      // the span of the histogram
  int dont;
  int maxspikes;
  int allocated;
  int ac_length;      // hidden: lengths as allocated
  int ring_length;
};

// Interval histogram record; no object type uses it.
struct dointvl_type : element_type {
  int num_bins;
  float binwidth;
  int reset_mode;
  float threshold;
  int nospks;
  float fstspk;
  int* intvlarray;
  int allocated;
};

struct dosum_type : element_type {
  double insum;
};

// Peristimulus time histogram.
struct new_peristim_type : element_type {
  int output;         // count of the current bin; 0 between sweeps
  float threshold;
  float binwidth;
  int num_bins;
  short trigger_mode; // 0 free run; else triggered
  short reset_mode;   // 2 re-create, 1 clear, else accumulate
  int* table;
  int bin_index;      // -1 between sweeps
  int bin_steps;
  short spiking;
  short allocated;
  int table_length;   // hidden: entries of table as allocated
};

// Running event frequency over a window tmin, with exponential weighting;
// the element is its own event ring.
struct new_freq_mon_type : buffer_type {
  float exponent;     // an event of age a weighs exp(exponent a)
  float frequency;    // events (or summed magnitudes) per unit of time
};

// A table of ascending times, played back as one-step pulses of act_val.
struct timetable_type : element_type {
  float activation;
  float act_val;
  int seed;           // > 0: the generator is re-seeded from it
  int method;         // 1 exponential, 2 gamma, 3 regular, 4 from a file
  float meth_desc1;   // mean interval (the interval for method 3)
  float meth_desc2;   // dead time of method 2
  int meth_desc3;     // order of the gamma distribution, 1 to 6
  float maxtime;
  int tabpos;         // next entry to fire
  int maxpos;         // number of entries
  char* fname;
  float* timetable;
  short allocated;
  int capacity;       // hidden: entries of timetable as allocated
};

// Writes the simulation time to a text file on each step an input reaches
// the threshold.
struct event_tofile_type : element_type {
  char* fname;
  FILE* fp;
  short open;
  float threshold;
};

// Extracellular field electrode: field = scale * sum(I_k / r_k) over its
// CURRENT sources, r_k the distance from source k (m when positions are m).
struct efield_type : element_type {
  double field;
  float scale;
  // The distances, kept by the electrode itself (computed at RESET and
  // RECALC) rather than in the message slots, with the message each one
  // belongs to. Hidden fields.
  int nsources;
  double* distance;
  Msg** source;
};

// A threshold that jumps to theta_0 at each event of a buffer and relaxes
// to theta_s with time constant tau_theta.
struct expthresh_type : element_type {
  float theta_s;
  float theta_0;
  float tau_theta;
  float state;
};

// out = gain * ((plus + PLUS inputs) - (minus + MINUS inputs)), bounded by
// +-saturation.
struct diffamp_type : element_type {
  float plus;
  float minus;
  float gain;
  float saturation;
  double output;
};

struct funcgen_type : element_type {
  short mode;         // 0 sine, 1 square, 2 triangle, 3 constant
  float amplitude;    // peak to peak; the constant in mode 3
  float frequency;    // cycles per unit of simulation time
  float phase;        // degrees
  float dc_offset;
  double output;
};

// Records of older handlers; no object type uses them.
struct freq_mon_type : buffer_type {
  float exponent;
  float frequency;
};

// The fields of a current-injection record; no object type uses it.
struct injection_type : element_type {
  double i;
  float Imax;
  float Tmin;
  float Tmax;
  float Period;
  float Width;
  short inj_method;
};

// E = constant * ln(Cout/Cin), constant = scale * (R/F) (T + 273.15) / valency.
struct nernst_type : element_type {
  float constant;     // output unit per unit of ln(Cout/Cin)
  float E;            // V when scale is 1, mV when scale is 1e3
  float T;            // degrees Celsius
  short valency;
  float Cin;
  float Cout;
  float scale;
};

struct peristim_type : element_type {
  int output;
  float threshold;
  float binwidth;
  int num_bins;
  short trigger_mode;
  short reset_mode;
  int* table;
  int bin_index;
  int bin_steps;
  short spiking;
  short allocated;
};

// Interspike interval histogram; the last bin also takes longer intervals.
struct interspike_type : element_type {
  double output;      // the last interval counted
  float threshold;
  float binwidth;
  int num_bins;
  short trigger_mode;
  short reset_mode;
  int* table;
  float prev_time;    // -1: no previous spike
  short triggered;
  short spiking;
  short allocated;
  int table_length;   // hidden: entries of table as allocated
};

struct new_frequency_type : element_type {
  float frequency;
  float threshold;
  float num_spikes;
  double prev_time;
  short spiking;
};

struct calc_type : element_type {
  double output;
  int resetclock;     // clock whose firing restarts the next step from output_init
  float output_init;
  double next_init;   // the value the next step starts from
};
