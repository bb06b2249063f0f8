// What the hh_channel step tests share: commands run as typed, and a gate's
// rate forms set on a channel.
#pragma once

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "compartments/hh/hh_struct.h"
#include "kernel/kernel.h"

namespace hh_test {

inline void Command(int (*f)(int, char**), std::initializer_list<std::string> words) {
  std::vector<std::string> w(words);
  std::vector<char*> argv;
  for (std::string& s : w) argv.push_back(s.data());
  argv.push_back(nullptr);
  f(static_cast<int>(w.size()), argv.data());
}
inline int Create(int argc, char** argv) {
  do_create(argc, argv);
  return 0;
}

struct Rate {
  short form;
  float A, B, V0;
};

inline void SetGate(hh_channel_type* h, bool Y, const Rate& a, const Rate& b) {
  if (Y) {
    h->Y_alpha_FORM = a.form, h->Y_alpha_A = a.A, h->Y_alpha_B = a.B, h->Y_alpha_V0 = a.V0;
    h->Y_beta_FORM = b.form, h->Y_beta_A = b.A, h->Y_beta_B = b.B, h->Y_beta_V0 = b.V0;
  } else {
    h->X_alpha_FORM = a.form, h->X_alpha_A = a.A, h->X_alpha_B = a.B, h->X_alpha_V0 = a.V0;
    h->X_beta_FORM = b.form, h->X_beta_A = b.A, h->X_beta_B = b.B, h->X_beta_V0 = b.V0;
  }
}

// The same bits, or both not a number.
inline bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0 || (a != a && b != b); }

}  // namespace hh_test
