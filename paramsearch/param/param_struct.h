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
