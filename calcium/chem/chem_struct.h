// Records of the chemistry library: reaction pools, reactions, diffusion,
// conserved pools, weighted averages, enzymes, feedback, the Hill pump, the
// sodium-calcium exchanger, IP3-receptor states and fluxes, and rhodopsin.
//
// The field-table generator reads this file. Concentrations and quantities
// are related through each record's unit fields: a quantity (molecules) is
// vol * VolUnitConv * C * 6.023e23 * units, VolUnitConv = Dunits^3, with
// Dunits the length unit in metres and units the mole unit of C.
#pragma once

#include "kernel/basic_struct.h"

struct conserve_type : element_type {
  float activation;        // not used
  double previous_state;   // Conc at the start of the step
  double Conc;
  double quantity;         // molecules
  double Qinit;
  double Qtot;             // total of all forms, molecules
  double Cinit;
  double Cmin;
  double Ctot;             // total of all forms, concentration
  double volume;           // Dunits^3
  int type;                // 0 concentration, otherwise quantity
  double units;
  double Dunits;           // m
  double VolUnitConv;
};

struct react_type : element_type {
  float activation;  // not used
  double kb;
  double kf;
  double kbprod;     // kb times the product concentrations
  double kfsubs;     // kf times the substrate concentrations
};

struct wgtavg_type : element_type {
  float activation;  // not used
  double totValue;
  double totwgt;
  double meanValue;
};

struct enzyme_type : element_type {
  float activation;  // not used
  double conc;
  double quant;
  double complex_conc;
  double complex_quant;
  double previous_state;
  double Cmin;       // not used
  double Cinit;
  double Qinit;
  double len;
  double radius;
  double vol;        // Dunits^3
  double SAside;
  double SAout;
  double SAin;
  double units;
  int type;          // 0: complex integrated as a concentration
  double kf;
  double kb;         // 1/time
  double kcat;       // 1/time
  double deltacat;   // product formation, molecules per time
  double deltaenz;   // free enzyme regained per time
  double kbprod;
  double kfsubs;
  double feedback;
  double rateconst;  // 0 kf, 1 kb, 2 kcat
  double fbconc;
  double thresh;
  int pow;
  int form;          // 0 hyperbolic, 1 and 2 sigmoid
  int sign;          // -1 or 1; otherwise no feedback
  double halfmax;
  double Dunits;
  double VolUnitConv;
};

struct mmenz_type : element_type {
  float activation;  // not used
  double Vmax;
  double Km;
  double product;
  float thresh;
  int pos_pow;
  int pos_form;
  float pos_halfmax;
  int neg_pow;
  int neg_form;
  float neg_halfmax;
  float feedback;
  float subs_rate;
};

struct feedback_type : element_type {
  float activation;  // not used
  double thresh;
  int pow;
  int form;
  int sign;
  double halfmax;
  double feedback;
};

struct diffusion_type : element_type {
  float activation;  // not used
  double D;          // Dunits^2 per time
  double difflux1;   // molecules per time into pool 1
  double difflux2;   // molecules per time into pool 2
  double units;
  double Dunits;     // m
};

struct flux_type : element_type {
  float activation;  // not used
  double maxflux;
  double deltaflux1; // molecules per time
  double deltaflux2;
  int power;
  double units;
};

struct pump_type : element_type {
  float activation;  // not used
  double max_rate;   // moles per time
  double half_conc;
  double half_conc_pow;
  double moles_in;   // molecules per time into the receiving pool
  double moles_out;
  int power;
  double units;
};

struct exchange_type : element_type {
  float activation;  // not used
  double Ca_int;
  double Ca_ext;
  double Na_int;
  double Na_ext;
  double Vm;
  double Vnaca;
  double naterm;
  double caterm;
  double chi;        // F Vunits / (R T)
  double Kmca;
  double Kmna;
  double kmhill;
  double naicao;
  double gamma;
  double T;          // K
  double I;
  double Gbar;
  double Gcurrent;
  double ksat;
  double Vunits;     // V per unit of Vm
  int valence;
  int hill;
  int stoich;
  int Na_msg;
  int ncxtype;
};

struct rxnpool_type : element_type {
  float activation;  // not used
  double Conc;
  double quantity;   // molecules
  double previous_state;
  double Cmin;
  double Cinit;
  double Qinit;
  double len;
  double radius;
  double vol;        // Dunits^3
  double SAside;
  double SAout;
  double SAin;
  int type;          // 0 integrates Conc, 1 integrates quantity
  double units;
  double Iunits;     // 1 for SI, 1e-12 for nA with ms
  double Dunits;     // m
  double VolUnitConv;
};

// The per-slice tables of rhodopsin hold this many villi.
inline constexpr int RHOD_MAX_VILLI = 420;

struct rhodopsin_type : element_type {
  float activation;  // not used
  int input_slice;
  int slice;         // counted from 1
  int isom;
  float last_isom;
  int villus;
  int total_villi;
  int slice_villi;
  int villi_isom[420];
  double isom_time[420];
  double total_time;
  int active_villi;
  double villus_vol;
  double villus_xarea;
  double villus_sa;
  double slice_vol;
  double slice_xarea;
  double slice_sa;
  double factor[10];
  int total_isom;
  double depletion;
  double effective;
  int villi_list[420];
  double inact_const;
  double inact_rate;
  int inact;
  float last_inact;
  int total_inact;
  double units;
  double conc;
  double quantity;
  double len;
  double radius;
};

struct IP3R_type : element_type {
  float activation;  // not used
  double fraction;
  double previous_state;
  double alpha;
  double beta;
  double gamma;
  int alpha_state;
  int beta_state;
  int gamma_state;
  int conserve;
  double xinit;
  double xmin;
  double xmax;
};
