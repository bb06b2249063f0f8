// Records of the pore library: finite populations of stochastic Na and K
// channels. SI units in the shipped models.
#pragma once

#include "kernel/basic_struct.h"

struct K_pore_type : element_type {
  float activation;
  float Vk;                // V; membrane potential last read
  float Ek;                // V
  float Ik;                // A
  double Gk;               // S; No * Gmax
  float Gmax;              // S; one open pore
  int Nt;                  // pores
  int No;                  // open pores
  int n0;
  int n1;
  int n2;
  int n3;
  int n4;
  float alpha_A;
  float alpha_B;
  float alpha_C;
  float alpha_D;
  float alpha_F;
  float beta_A;
  float beta_B;
  float beta_C;
  float beta_D;
  float beta_F;
};

struct Na_pore_type : element_type {
  float activation;
  float Vk;
  float Ek;
  float Ik;
  double Gk;
  float Gmax;
  int Nt;
  int No;
  int m0h0;
  int m1h0;
  int m2h0;
  int m3h0;
  int m0h1;
  int m1h1;
  int m2h1;
  int m3h1;
  float malpha_A;
  float malpha_B;
  float malpha_C;
  float malpha_D;
  float malpha_F;
  float mbeta_A;
  float mbeta_B;
  float mbeta_C;
  float mbeta_D;
  float mbeta_F;
  float halpha_A;
  float halpha_B;
  float halpha_C;
  float halpha_D;
  float halpha_F;
  float hbeta_A;
  float hbeta_B;
  float hbeta_C;
  float hbeta_D;
  float hbeta_F;
};
