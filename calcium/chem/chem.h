// The chemistry library: handlers, message numbers and the small helpers
// its object types share.
#pragma once

#include "kernel/library.h"
#include "kernel/schedule.h"

// Constants of this library (the concentration library keeps its own).
inline constexpr double CHEM_AVOGADRO = 6.023e23;  // per mole
inline constexpr double CHEM_FARADAY = 96485.0;    // C per mole
inline constexpr double CHEM_GAS = 8.31;           // J per mole per K

int rxnpool(Element* element, Action* action);
int reaction(Element* element, Action* action);
int diffusion(Element* element, Action* action);
int conservepool(Element* element, Action* action);
int wgtavg(Element* element, Action* action);
int enzyme(Element* element, Action* action);
int mmenz(Element* element, Action* action);
int feedback(Element* element, Action* action);
int mmpump2(Element* element, Action* action);
int ncx(Element* element, Action* action);
int cicrpool(Element* element, Action* action);
int cicrflux(Element* element, Action* action);
int rhodopsin(Element* element, Action* action);

// Message numbers.
enum : int {
  RXN0 = 0, RXN1 = 1, RXN2 = 2, RXN2MOLES = 3, RXN_CURRENT = 4, RXN0MOLES = 5, RXN_VOLUME = 6,
};
enum : int { REACT_SUBSTRATE = 0, REACT_PRODUCT = 1 };
enum : int { DIFF_POOL1 = 0, DIFF_POOL2 = 1 };
enum : int { CONSERVE_CONC = 0, CONSERVE_MOLES = 1, CONSERVE_VOLUME = 2 };
enum : int { WGT_VALUEWGT = 0 };
enum : int { ENZ_ENZ = 0, ENZ_FEEDBACK = 1, ENZ_SUBSTRATE = 2, ENZ_RHODOPSIN = 3, ENZ_VOLUME = 4 };
enum : int { FB_CONC = 0 };
enum : int { PUMP_CONC = 0 };
enum : int { NCX_CAINT = 0, NCX_CAEXT = 1, NCX_NAINT = 2, NCX_NAEXT = 3, NCX_VM = 4 };
enum : int { CICR_ASTATE = 0, CICR_BSTATE = 1, CICR_GSTATE = 2, CICR_IP3 = 3, CICR_CALCIUM = 4, CICR_CONSERVE = 5 };
enum : int { FLUX_CONC1 = 0, FLUX_CONC2 = 1, FLUX_IP3R = 2 };
enum : int { RHOD_ISOM = 0, RHOD_INACT = 1 };

// The element's own step (its clock's period).
inline double ChemDt(const Element* e) { return clock_value[e->flags & ELEMENT_CLOCK_MASK]; }

// x to a whole power by repeated multiplication; 1 for n <= 0.
inline double IntPower(double x, int n) {
  double r = 1.0;
  for (int i = 0; i < n; ++i) r *= x;
  return r;
}

// x to the power n for n >= 2, x itself otherwise (pumps and fluxes).
inline double HillPower(double x, int n) { return n <= 1 ? x : IntPower(x, n); }

// The factor by which feedback of a substance at concentration c scales a
// rate: it acts below thresh for sign -1 and above it for sign 1.
inline double FeedbackFactor(double c, double thresh, int form, int power, int sign, double halfmax) {
  if (!((sign == -1 && c < thresh) || (sign == 1 && c > thresh))) return 1.0;
  double f;
  switch (form) {
    case 0: f = sign == -1 ? c / thresh : thresh / c; break;
    case 1: f = c / (c + halfmax); break;
    case 2: f = halfmax / (c + halfmax); break;
    default: f = 1.0; break;  // no base is defined for other forms
  }
  return power >= 1 ? IntPower(f, power) : 1.0;
}

// Number of incoming messages of one type.
int CountMsgsIn(Element* e, int type);

void LIBRARY_chem();
void DATA_chem();
void STARTUP_chem();
