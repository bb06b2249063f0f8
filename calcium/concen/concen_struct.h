// Records of the concentration library: diffusion shells and pools, buffers,
// pumps and the fura-2 dye. Concentrations in mM (mol/m^3), lengths in m,
// areas in m^2, volumes in m^3, currents in A, time in s.
//
// The field-table generator reads this file. Field order and widths are
// fixed: the cell builder and the Hines solver read these records in place.
#pragma once

#include "kernel/basic_struct.h"

// Shape modes of shells, pools and mobile buffers.
inline constexpr short SHELL = 0;
inline constexpr short SLICE = 1;
inline constexpr short SLAB = 1;
inline constexpr short TUBE = 2;
inline constexpr short USERDEF = 3;

// Message numbers of shells and pools.
enum : int {
  SHELL_INFLUX = 0, SHELL_OUTFLUX = 1, SHELL_FINFLUX = 2, SHELL_FOUTFLUX = 3,
  SHELL_STOREINFLUX = 4, SHELL_STOREOUTFLUX = 5, SHELL_DIFF_DOWN = 6, SHELL_DIFF_UP = 7,
  SHELL_BUFFER = 10, SHELL_TAUPUMP = 11, SHELL_EQTAUPUMP = 12, SHELL_MMPUMP = 13, SHELL_HILLPUMP = 14,
  POOL_CONCEN = 0,
};
// Buffers, pumps and the dye.
enum : int { BUF_CONCEN = 0, BUF_DIFF_DOWN = 1, BUF_DIFF_UP = 2 };
enum : int { TAU_VOLTAGE = 0, MM_CONCEN = 0, MM_MMKD = 1, HILL_MMKD = 1, FURA_CONCEN = 0 };

struct concpool_type : element_type {
  float activation;  // not used
  double C;          // mM
  double prev_C;     // C at the start of the step
  float Ceq;         // mM
  float val;         // not used
  float leak;        // mM/s
  short shape_mode;
  short initialized; // not used
  float len;         // m
  float dia;         // m
  float thick;       // m
  double vol;        // m^3
};

struct difshell_type : element_type {
  float activation;  // not used
  double C;          // mM; the integrated state
  double prev_C;     // C at the start of the step, read by the neighbours
  float Ceq;         // mM
  float val;         // valence of the ion
  float leak;        // mM/s
  short shape_mode;
  short initialized; // 0 no geometry, 1 own geometry, 2 faces matched
  float len;         // m; 0 or less: spherical shell
  float dia;         // m, outer
  float thick;       // m
  double vol;        // m^3
  float D;           // m^2/s
  double surf_up;    // m^2, face towards the DIFF_DOWN source (outer)
  double surf_down;  // m^2, face towards the DIFF_UP source (inner)
};

struct taupump_type : element_type {
  float activation;  // not used
  double kP;         // 1/s
  float Ceq;         // mM
  float T_A;         // s
  float T_B;         // V
  float T_V;         // V
  float T_C;         // s
};

struct mmpump_type : element_type {
  float activation;  // not used
  double Ik;         // A
  float vmax;        // mol/s
  float val;
  float Kd;          // mM
  double mmconst;    // A
};

struct hillpump_type : element_type {
  float activation;  // not used
  float vmax;        // mol/s
  float Kd;          // mM^Hill
  int Hill;
};

struct fixbuffer_type : element_type {
  float activation;  // ion concentration last read, mM
  double Bfree;      // mM; the integrated state
  double Bbound;     // mM
  double prev_free;
  double prev_bound;
  float Btot;        // mM
  float kBf;         // 1/(mM s)
  float kBb;         // 1/s
};

struct difbuffer_type : element_type {
  float activation;
  double Bfree;
  double Bbound;
  double prev_free;
  double prev_bound;
  float Btot;
  float kBf;
  float kBb;
  float D;           // m^2/s, both forms
  short shape_mode;
  short initialized;
  float len;
  float dia;
  float thick;
  double vol;
  double surf_up;
  double surf_down;
};

struct dif2buffer_type : element_type {
  float activation;
  double Bfree;
  double Bbound;
  double prev_free;
  double prev_bound;
  float Btot;
  float kBf;
  float kBb;
  float Dfree;       // m^2/s
  float Dbound;      // m^2/s
  short shape_mode;
  short initialized;
  float len;
  float dia;
  float thick;
  double vol;
  double surf_up;
  double surf_down;
};

struct fura2_type : element_type {
  float activation;  // not used
  double F340;
  double F380;
  double ratio;
};
