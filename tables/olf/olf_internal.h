// Helpers the olf library's own files share.
#pragma once

#include <cmath>

#include "tables/olf/olf.h"

enum TableFieldKind { TABLE_FIELD_MISSING, TABLE_FIELD_PLAIN, TABLE_FIELD_1D };
// Finds a field of the element and tells whether it holds a 1-D table
// pointer; *where receives the field's address for TABLE_FIELD_1D.
TableFieldKind FindTableField(Element* element, const char* field, interpol_struct*** where);
// Frees a table made here that no element field holds.
void InterpolFreeIfUnused(interpol_struct* t);
// dx and invdx from the range and xdivs.
void SetSpacing(interpol_struct* t);
// A new table with every header field of old and its own copy of the entries.
interpol_struct* CopyInterpol(const interpol_struct* old);
// The table being installed by the internal load path, or null.
interpol_struct* InterpolInstalling();
// Installs t under field of element with a SET action whose value begins
// with '*', as loadtab and file2tab do; a table that no handler took is freed.
void InstallTable(Element* element, const char* field, interpol_struct* t);
// The A and B tables and the allocated flag of gate "X", "Y" or "Z" of a
// tabchannel; false for any other gate text.
bool TabChannelGate(tab_channel_type* c, const char* gate, interpol_struct*** a, interpol_struct*** b,
                    short** alloced);

// x^p with exact products for the usual small integer powers.
inline double GatePower(double x, float p) {
  if (p == 1.0f) return x;
  if (p == 2.0f) return x * x;
  if (p == 3.0f) return x * x * x;
  if (p == 4.0f) {
    double x2 = x * x;
    return x2 * x2;
  }
  return std::pow(x, static_cast<double>(p));
}

// The inputs of the two-dimensional channel and the tabulated current: V,
// C1 (CONCEN, CONCEN1 or DOMAINCONC = Ik scaling_factor / surface), C2 and
// Gbar plus the ADD_GBAR offsets. An EK message sets *ek when ek is given.
struct TableInputs {
  double V = 0.0, C1 = 0.0, C2 = 0.0, g = 0.0;
};
TableInputs ReadTableInputs(Element* element, float gbar, float surface, double V0, float* ek);

// Which inputs an index (VOLT_INDEX ... DOMAIN_C2_INDEX) reads.
inline bool IndexUsesVoltage(int i) { return i == 0 || i == -1 || i == -2 || i == -3; }
inline bool IndexUsesConcen1(int i) { return i == 1 || i == -1 || i == -4; }
inline bool IndexUsesConcen2(int i) { return i == 2 || i == -2 || i == -4 || i == -5; }
inline bool IndexUsesDomain(int i) { return i == 3 || i == -3 || i == -5; }

// Counts of a two-dimensional table element's VOLTAGE, C1 and C2 messages;
// reports DOMAINCONC without a surface under who.
struct TableMsgCounts {
  int voltage = 0, concen1 = 0, concen2 = 0;
};
TableMsgCounts CountTableMsgs(Element* element, float surface, const char* who);
