// Records of the hines library: the solver element that takes over one
// branched cell, and the per-compartment channel records of the
// element-based channel modes.
//
// The field-table generator reads this file. The order of the fields of
// hsolve_type is fixed: scripts name them, and the later channel modes fill
// in the fields that are still unused here. Arrays are owned by the solver
// unless a field says otherwise. Quantities are in the model's units (SI in
// the shipped models: V, s, ohm, F, A, S).
#pragma once

#include "kernel/basic_struct.h"

struct hsolve_type;
struct Iinfo;     // incoming message records of the compiled modes
struct Oinfo;     // outgoing message records of the compiled modes
struct Compinfo;  // compartment records of a loaded solver
struct Msg;
struct HinesStep;  // per-step working data of the element-based modes

typedef hsolve_type Hsolve;

// A channel whose Gk and Ek the solver reads each step.
struct Cinfo {
  Element* chan;
  Cinfo* next;
};

// A tabulated channel whose gates the solver computes itself.
struct Tcinfo {
  Element* chan;
  Element* nernst;   // sends the channel EK; null when none does
  Msg* concmsg;      // CONCEN message into the channel; null when none
  Tcinfo* next;
};

struct hsolve_type : element_type {
  char* path;              // wildcard path of the compartments, relative to the solver
  int comptmode;
  int chanmode;            // 0..5; -1 after an out-of-range value at SETUP
  int calcmode;
  int no_elminfo;
  int outclock;
  int storemode;
  int computeIm;           // chanmode 0 and 1: compute Im of every compartment each step
  int symflag;             // 1: the path holds symcompartments
  int ncompts;             // 0 while not set up
  Element** compts;        // by path index
  int* parents;            // by path index: path index of the parent, -1 for none
  int* nkids;
  int** kids;              // by path index: children's path indices, by ascending solver position
  int* hnum;               // path index -> solver position
  int* elmnum;             // solver position -> path index
  double* results;         // by solver position: right-hand side (then solution), diagonal
  double* vm;              // V; by solver position (compiled modes)
  int nfuncs;
  int* funcs;              // elimination op list
  int** ravptr;            // symcompartments: per solver position, elimination compiler bookkeeping
  Cinfo** chan;            // chanmode 0 and 1: per solver position
  short* msgcompts;        // chanmode 0 and 1: per path index, computeIm + INJECT and EREST messages
  double* diagonals;       // chanmode 0 and 1: per solver position, constant part of the diagonal
  Tcinfo** hh;             // chanmode 1: per solver position
  int* piCompFlags;
  int nchildren;
  Element** children;
  short* childtypes;
  float* childdata;
  int* childmsg;
  int* childlink;
  int* childcode;
  int* childpos;
  int* childstart;
  int nravals;
  double* ravals;          // constants and work slots of the elimination op list
  Iinfo* ininfo;
  Oinfo* outinfo;
  int nchips;
  double* chip;
  int nops;
  int* ops;
  Element* spikegen;
  double* vmlast;          // address of the last vm entry
  int nconcs;
  double* conc;
  double* flux;
  int nconcchips;
  double* concchip;
  int nconcops;
  int* concops;
  int* fconc;
  int ndiffs;
  int* fdiffs;
  int* dchild;
  int* dconc;
  int maxshells;
  int maxshcols;
  int* nshells;
  int* nshrows;
  int* nshelms;
  int* nshfix;
  double* covals0;
  double* covals;
  double* coresult;
  double* codiag;
  double* cores;
  int* fcoval;
  double* bufvals;
  int* fbufval;
  int ngivals;
  double* givals;
  double* ovals;
  int* compgiv;
  int* childgiv;
  int* childnames;
  int nelm_names;
  char** elm_names;
  int* compchips;
  int* compops;
  int* childops;
  int* childchips;
  double* itotal;
  int ntab;
  int ncols;
  double** tables;
  int* tabcols;
  int* tabinteg;
  double invdx;
  double xmin;
  double* xvals;
  int xdivs;
  double* tablist;
  double invdy;
  double ymin;
  double* yvals;
  int ydivs;
  int sntab;
  double* stablist;
  double dt;               // s; the solver's clock, taken at SETUP and every RESET
  int readflag;            // 2 for a solver made by DUPLICATE
  Hsolve* origsolve;       // a duplicate's source solver
  Compinfo* comps;
  Compinfo** elmcomps;
  int numnodes;
  int nodenumber;
  int masternode;
  int* compnodes;
  int* startnodes;
  int* ncnode;
  long* numsbytes;
  long* numrbytes;
  long* sendid;
  long* netid;
  HinesStep* stepdata;     // chanmode 0 and 1: made at RESET, released with the other arrays
};
