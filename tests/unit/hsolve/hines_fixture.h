// Building cells for the solver tests with the same command functions
// scripts use, and an independent dense solver for checking solutions.
#pragma once

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "compartments/segment/segment_struct.h"
#include "hsolve/hines/hines.h"
#include "kernel/fields.h"
#include "kernel/integrate.h"
#include "kernel/kernel.h"
#include "kernel/msg.h"
#include "kernel/schedule.h"
#include "kernel/startup.h"
#include "shell/errors.h"
#include "shell/shell.h"
#include "tests/unit/library_loaded.h"

namespace hines_test {

template <class F>
inline void Cmd(F f, std::initializer_list<std::string> words) {
  std::vector<std::string> w(words);
  std::vector<char*> argv;
  for (auto& s : w) argv.push_back(s.data());
  argv.push_back(nullptr);
  f(static_cast<int>(w.size()), argv.data());
}

inline std::string Num(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

inline void Start() {
  EnsureLibrariesLoaded();
  MaxErrors(100000);
}

struct Params {
  double Rm, Cm, Ra;  // ohm, F, ohm
  double Em = 0.0, initVm = 0.0, inject = 0.0;
};

// A compartment (or symcompartment) at path with its parameters.
inline void Compartment(const std::string& path, const std::string& type, const Params& p) {
  Cmd(do_create, {"create", type, path});
  Cmd(do_set, {"setfield", path, "Rm", Num(p.Rm), "Cm", Num(p.Cm), "Ra", Num(p.Ra), "Em", Num(p.Em), "initVm",
               Num(p.initVm), "inject", Num(p.inject)});
}

// Joins child to parent: the parent sends AXIAL, the child RAXIAL.
inline void Join(const std::string& parent, const std::string& child, bool sym) {
  if (sym) {
    Cmd(do_add_msg, {"addmsg", parent, child, "AXIAL", "Ra", "Vm"});
  } else {
    Cmd(do_add_msg, {"addmsg", parent, child, "AXIAL", "Vm"});
  }
  Cmd(do_add_msg, {"addmsg", child, parent, "RAXIAL", "Ra", "Vm"});
}

// A solver at cell/solve over the cell's compartments, set up (not reset).
inline Hsolve* Solver(const std::string& cell, const std::string& type = "compartment", int chanmode = 0) {
  const std::string solve = cell + "/solve";
  if (!GetElement(solve.c_str())) Cmd(do_create, {"create", "hsolve", solve});
  Cmd(do_set, {"setfield", solve, "path", cell + "/##[][TYPE=" + type + "]", "chanmode", std::to_string(chanmode)});
  Cmd(do_call_element, {"call", solve, "SETUP"});
  return static_cast<Hsolve*>(GetElement(solve.c_str()));
}

// x of M x = b by Gaussian elimination with partial pivoting.
inline std::vector<double> DenseSolve(std::vector<std::vector<double>> M, std::vector<double> b) {
  const size_t n = b.size();
  for (size_t k = 0; k < n; ++k) {
    size_t p = k;
    for (size_t i = k + 1; i < n; ++i)
      if (std::fabs(M[i][k]) > std::fabs(M[p][k])) p = i;
    std::swap(M[k], M[p]);
    std::swap(b[k], b[p]);
    for (size_t i = k + 1; i < n; ++i) {
      double f = M[i][k] / M[k][k];
      for (size_t j = k; j < n; ++j) M[i][j] -= f * M[k][j];
      b[i] -= f * b[k];
    }
  }
  std::vector<double> x(n);
  for (size_t k = n; k-- > 0;) {
    double s = b[k];
    for (size_t j = k + 1; j < n; ++j) s -= M[k][j] * x[j];
    x[k] = s / M[k][k];
  }
  return x;
}

// x of a tridiagonal system (sub, diag, super), by the Thomas algorithm.
inline std::vector<double> Tridiagonal(std::vector<double> a, std::vector<double> d, std::vector<double> c,
                                       std::vector<double> b) {
  const size_t n = d.size();
  for (size_t i = 1; i < n; ++i) {
    double f = a[i] / d[i - 1];
    d[i] -= f * c[i - 1];
    b[i] -= f * b[i - 1];
  }
  std::vector<double> x(n);
  x[n - 1] = b[n - 1] / d[n - 1];
  for (size_t i = n - 1; i-- > 0;) x[i] = (b[i] - c[i] * x[i + 1]) / d[i];
  return x;
}

}  // namespace hines_test
