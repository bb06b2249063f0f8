// Helpers the olf library's own files share.
#pragma once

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
