// The shared uniform random numbers: one routine, Q_RNG, over two
// generators (the shuffled linear-congruential ran1, the default, and an
// additive lagged-Fibonacci generator), both seeded by Q_SEEDRNG.
// Nothing seeds them at start-up, so an unseeded run repeats its sequence.
#pragma once

#include <cstdint>

// Uniform single-precision number in [0, 1) from the selected generator.
float Q_RNG();
// Reseeds both generators (every seed reseeds, 0 and negatives included).
void Q_SEEDRNG(long seed);

// Uniform double in (0, 1) for the stochastic solvers: a lagged-Fibonacci
// stream of their own, seeded by Q_SEEDRNG with the same seed (seed 0
// before any), whichever generator is selected. Its small values are spread
// like any others (ran1 reaches values below 5e-5 at a few fixed phases of
// its sequence only), and its draws leave the script-level sequence alone.
double SolverRNG();

// Selected generator: 0 ran1 (default), 1 lagged Fibonacci.
int GetRNGType();
void SetRNGType(int type);

// Shuffled linear-congruential generator; n < 0 (or the first call)
// reinitialises from n. Returns a float in [0, 1].
float ran1(long n);
// Knuth's subtractive generator (no caller in the system).
float ran3(long n);

// ---- additive lagged-Fibonacci generator -------------------------------
// Opaque generator token.
struct LFGenerator;

LFGenerator* init_rng(int stream, int streams, int seed, int parameter);
int spawn_rng(LFGenerator* gen, int n, LFGenerator*** out, int check);
int get_rn_int(LFGenerator* gen);
float get_rn_flt(LFGenerator* gen);
double get_rn_dbl(LFGenerator* gen);
int free_rng(LFGenerator* gen);
// Packed form: fresh buffer in *buffer (free with delete[]), its length
// in bytes returned; 0 on failure.
int pack_rng(LFGenerator* gen, char** buffer);
LFGenerator* unpack_rng(const char* buffer, int length);
int print_rng(LFGenerator* gen);
int get_seed_rng(LFGenerator* gen);
int get_llag_rng(LFGenerator* gen);
int get_klag_rng(LFGenerator* gen);
int get_hptr_rng(LFGenerator* gen);
int make_new_seed();

// The same on the default generator.
LFGenerator* init_rng_simple(int seed, int parameter);
int get_rn_int_simple();
float get_rn_flt_simple();
// Default generator made with seed 0, parameter 0 when there is none;
// -1 when it cannot be made.
double get_rn_dbl_simple();
int pack_rng_simple(char** buffer);
int unpack_rng_simple(const char* buffer, int length);
int print_rng_simple();

// ---- kernel commands ----------------------------------------------------
int do_srandom(int argc, char** argv);  // randseed "[seed]"    "int"
void do_setRNG(int argc, char** argv);  // setrand  "-nr -sprng" "void"
