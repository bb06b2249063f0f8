// Records of the parameter-search library. Field order is fixed: scripts
// address the fields by name through the generated tables, and the state
// files are written field by field in this order.
#pragma once

#include <cstdint>

#include "kernel/basic_struct.h"

// One encoded parameter: its bit string in the low 8, 16 or 32 bits.
typedef std::uint64_t Param;
typedef std::uint64_t Param_long;

// A population of candidate parameter sets bred by a genetic algorithm.
struct paramtableGA_type : element_type {
  int generation;
  int num_tables;             // N
  int num_params;             // n
  int num_params_to_search;
  short* search;              // [n] 1: varied
  short* type;                // [n] 0 additive, 1 multiplicative
  double* center;             // [n]
  double* range;              // [n]
  char** label;               // [n] 81-byte buffers
  double* best;               // [n]
  double best_match;
  char* filename;
  short alloced;
  short param_size;           // bytes per encoded parameter: 1, 2 or 4
  short bits_per_parameter;
  Param_long max_parameter;   // 2^bits - 1
  Param** param;              // [N][n] the population
  Param** temp;               // [N][n] working copy
  double* fitness;            // [N] larger is better
  double* tempfitness;        // [N]
  int* fitrank;               // [N] table indices by descending fitness
  double min_fitness;
  double max_fitness;
  double avg_fitness;
  double stdev_fitness;
  int min_fitness_index;
  int max_fitness_index;
  double* normfitness;        // [N]
  double* cumulfitness;       // [N]
  int* selectindex;           // [N] mating pool, -1 marks a used entry
  int preserve;
  short crossover_type;
  double crossover_probability;
  int crossover_number;
  short crossover_break_param;
  double mutation_probability;
  short use_gray_code;
  short do_restart;
  int restart_after;
  int restart_count;
  double old_fitness;
  double restart_thresh;
};

// A table searched by Gaussian steps around the best values, with a variance
// that contracts every step and springs back when it reaches its lower limit.
struct paramtableSS_type : element_type {
  int iteration_number;
  int num_params;
  short* search;       // [n]
  short* type;         // [n]
  double* range;       // [n]
  double* min;         // [n]
  double* max;         // [n]
  char** label;        // [n] 81-byte buffers
  double* current;     // [n]
  double* best;        // [n]
  double best_match;
  char* filename;
  short alloced;
  int round_number;
  double variance;
  double minvariance;
  double maxvariance;
  double addvarscale;
  double multvarscale;
  double contract;
};

// A table that walks a regular grid around each parameter's centre.
struct paramtableBF_type : element_type {
  int iteration_number;
  int num_params;
  int num_params_to_search;
  short* search;            // [n]
  short* type;              // [n]
  double* range;            // [n]
  double* min;              // [n]
  double* max;              // [n]
  char** label;             // [n] 81-byte buffers
  double* current;          // [n]
  double current_match;
  double* best;             // [n]
  double best_match;
  short new_best_match;
  short done;
  char* filename;
  short alloced;
  double* orig;             // [n] grid centres
  int* search_divisions;    // [n]
  double* search_rangemod;  // [n]
  int* search_count;        // [n] odometer digits
  double* search_range;     // [n] half-width or factor the grid covers
};

// A downhill simplex over the searched parameters (multiplicative ones in
// logarithmic coordinates) with annealing fluctuations of the matches.
struct paramtableSA_type : element_type {
  int iteration_number;
  int num_params;
  int num_params_to_search;  // d
  short* search;             // [n]
  short* type;               // [n]
  double* center;            // [n]
  double* realcenter;        // [n] as coordinates
  double* range;             // [n]
  double* realrange;         // [n]
  double* min;               // [n]
  double* realmin;           // [n]
  double* max;               // [n]
  double* realmax;           // [n]
  char** label;              // [n] 81-byte buffers
  double* current;           // [n]
  double current_match;
  double* best;              // [n]
  double best_match;
  int best_match_iteration;
  short new_best_match;
  short done;
  char* filename;
  short alloced;
  int iterations_per_temp;
  double temperature;
  double inittemp;
  short annealing_method;    // 0 manual, 1 linear, 2 proportional
  int max_iterations;
  double annealing_rate;
  double testtemp;
  double tolerance;
  int stop_after;
  int restart_every;
  int state;                 // step of the simplex state machine
  int next_index;
  double simplex_init_noise;
  double** simplex;          // [n + 1][n]
  double* simplex_match;     // [n + 1]
  double* partial_sum;       // [n]
  double* test_point;        // [n]
  double scale;
  double* scalemod;          // [n]
};

// A table moved downhill by conjugate gradients: a gradient estimated one
// parameter at a time, then a minimisation along the conjugated direction,
// one simulation per UPDATE_PARAMS. Multiplicative parameters are searched
// in logarithmic coordinates (the real* fields).
struct paramtableCG_type : element_type {
  int iteration_number;
  int num_params;
  int num_params_to_search;
  short* search;              // [n]
  short* type;                // [n]
  double* center;             // [n]
  double* realcenter;         // [n] as coordinates
  double* range;              // [n]
  double* realrange;          // [n]
  double* min;                // [n]
  double* realmin;            // [n]
  double* max;                // [n]
  double* realmax;            // [n]
  char** label;               // [n] 81-byte buffers
  double* current;            // [n]
  double* realcurrent;        // [n]
  double current_match;
  double* best;               // [n]
  double best_match;
  short new_best_match;
  short done;
  char* filename;
  short alloced;
  int linemin_number;
  short state;                // 0 start, 1 gradient, 2 line minimisation
  short deriv_method;
  double orig_param;          // coordinate of the parameter under differentiation
  double h;                   // probe offset in use
  double h_init;
  int deriv_count;
  short deriv_state;          // 1-4
  int deriv_index;
  double* deriv_h_init;       // [n]
  double* deriv_h_decrease;   // [n]
  double* deriv_h_min;        // [n]
  double** deriv_matrix;      // [10][10] extrapolation tableau
  double* deriv;              // [n]
  double* g;                  // [n]
  double* dir;                // [n]
  double tolerance;
  short linemin_state;        // 1 bracketing, 2 Brent
  short linemin_init;
  short linemin_bracket_state;
  double* linemin_bracket;    // [3]
  double* linemin_mbracket;   // [3]
  short linemin_brent_state;
  double linemin_point;
  double linemin_match;
  double prev_linemin_match;
  double* linemin_origin;     // [n]
  double linemin_tolerance;
};
