// Records of the kinetics library: molecule pools and reactions, their
// coefficient records, and the records of a kinetics solver element that
// exist only in the field tables.
//
// The field-table generator reads this file. Field order is fixed: the
// stochastic solver reads and writes these records in place.
#pragma once

#include "kernel/basic_struct.h"
#include "kernel/kernel.h"
#include "kernel/msg.h"

struct pool_type : element_type {
  double CoTotal;
  double CoInit;
  double Co;
  double CoRemaining;
  double CoMin;
  double n;            // molecules
  double nInit;
  double nTotal;
  double nRemaining;
  double nMin;
  double vol;          // Co = n / vol
  int slave_enable;    // 0 free, 1 n follows SLAVE, 2 Co follows SLAVE; bit 4: buffered
  int keepconc;
  int consv_flag;      // 1 SUMTOTAL sources, 2 CONSERVE sources
  int stoch_flag;
  int mirror_src;      // 1: this pool mirrors another and is not processed itself
  double** msgdata;    // start of the pool's run in the fast message table
  int mirrormsgoffset;
  int msgcount[8];     // entries per incoming message type
  int was_slaved;
  int oldmsgmode;
  int reset_nmsgin;    // incoming messages at the last RESET; -1: refused to step (hidden)
};

struct reac_type : element_type {
  double A;            // backward flux, molecules per time
  double B;            // forward flux
  float kf;
  float kb;
  int stoch_flag;
  int sub_stoch_flag;
  int prd_stoch_flag;
  int dep_graph_index; // the stochastic solver's
  double** msgdata;
  int* se[50];         // per run entry: the source pool's slave_enable, or a shared zero
  int msgcount[2];     // substrate entries, product entries
  int oldmsgmode;
  int reset_nmsgin;    // incoming messages at the last RESET (hidden)
};

struct enz_type : element_type {
  double CoComplexInit;
  double CoComplex;
  double nComplexInit;
  double nComplex;
  double vol;
  double sA;           // gain rate of each substrate
  double pA;           // gain rate of each product
  double eA;           // gain rate of the enzyme pool
  double B;            // loss rate of the enzyme pool and each substrate
  float k1;
  float k2;
  float k3;
  int keepconc;
  int usecomplex;      // 0 explicit complex, 1 Michaelis-Menten, 2 explicit with the total enzyme
  int stoch_flag;
  int sub_stoch_flag;
  int complex_stoch_flag;
  int propensity_problem;
  int dep_graph_index;
  float ksum;          // k2 + k3
  double** msgdata;
  int* se[50];         // ENZYME, SUBSTRATE and product entries: slave_enable, or a shared zero
  int msgcount[5];     // ENZYME, SUBSTRATE, VOL, INTRAMOL, products
  int oldmsgmode;
  int reset_nmsgin;    // incoming messages at the last RESET (hidden)
};

struct concchan_type : element_type {
  double A;            // flux driven by the product side
  double B;            // flux driven by the substrate side
  float perm;
  float gmax;
  double n;            // channels
  double Vm;
  int is_active;
  int use_nernst;
};

struct pool_coeff_type {
  double* pool;
  double init;
};

struct reac_coeff_type {
  double** pools;
  double kf;
  double kb;
};

struct enz_coeff_type {
  double k1;
  double k2;
  double k3;
  double enzcomplexinit;
  double* enzcomplex;
  double* enz;
  double** prd;
  double** sub;
};

struct concchan_coeff_type {
  double* chan;
  double perm_by_vol1;
  double* src;
  double perm_by_vol2;
  double* dest;
};

struct conserve_coeff_type {
  double* pool;
  double tot;
  double init;
  int num_others;
  double** others;
};

struct handle_msgins {
  int clockno;
  double nexttime;
  int nmsgins;
  Element** msgelm;
  Msg** msgin;
  double** destpool;
};

struct gsolve_type : element_type {
  double** msgdata;    // the pool's fast-message fields, carried but unused
  int mirrormsgoffset;
  int msgcount[8];
  int was_slaved;
  int oldmsgmode;
  ElementList* reac_list;
  int reac_list_populated;
  ElementList* enz_list;
  int enz_list_populated;
  ElementList* pool_list;
  int pool_list_populated;
  ElementList* sumtotal_list;
  double propensity_reac[2][500];
  double propensity_enz[3][300];
  double propensity_total;
  double internal_time;
  int method;          // 1 direct, 2 first reaction, 3 next reaction
  void* tables;        // the next-reaction tables of this solver (hidden)
  int stale;           // an element it solves was deleted since RESET (hidden)
  int has_next;        // methods 1 and 2: an event time drawn past a step's end is kept (hidden)
  double next_time;    // that time (hidden)
  double next_total;   // the total propensity it was drawn with (hidden)
  void* sources;       // a watch over the elements its entries read, taken at RESET (hidden)
  int warned_plain;    // it has said once that it takes no plain pool, reac or enz (hidden)
  int warned_method;   // it has said once that its method moves nothing (hidden)
};

struct handle_msgouts {
  int clockno;
  double nexttime;
  int nmsgouts;
  Element** msgelm;
  double** srcpool;
  int* isenz;
};

struct kentry_type {
  int type;
  char* coeff;
  double* pool;
};

struct ksolve_type : element_type {
  double currtime;
  double lasttime;
  double nextstep;
  double minstep;
  int nok;
  int nbad;
  double vol;
  double* xtrapvector;
  double* xtrapmatrix;
  char* path;
  int method;
  double eps;
  char* elm_to_pointer;
  int npools;
  double* pools;
  int npoolcoeffs;
  pool_coeff_type* poolcoeffs;
  int nreacs;
  reac_coeff_type* reacs;
  int nenzs;
  enz_coeff_type* enzs;
  int nconcchans;
  concchan_coeff_type* concchans;
  int nconsvs;
  int nsumtots;
  conserve_coeff_type* consvs;
  int nslaves;
  int nmsgins;
  handle_msgins* msgins;
  int nmsgouts;
  handle_msgouts* msgouts;
  int nkentries;
  kentry_type* kentries;
};

struct text_type : element_type {
  char* str;  // the text: lines separated by single newlines
  int len;    // bytes behind str, terminator included (its capacity)
};
