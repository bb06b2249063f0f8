// The diskio library's handlers and the routines they share: the error
// printer, the finders of an element's file, variable and attribute records,
// the field protection of automatic children, and the parsers of indexed
// field names and value lists.
#pragma once

#include <string>
#include <vector>

#include "diskio/absff.h"
#include "diskio/diskio_struct.h"
#include "kernel/kernel.h"

constexpr int DISKIO_FLUSH = 1001;
constexpr int DISKIO_UPDATE = 10010;
constexpr int DISKIO_SAVE = 0;

// Names of the automatic children.
constexpr const char* AUTO_VARNAME = "autoSAVE_diskio";
constexpr const char* AUTO_ATTNAME = "auto3-DPosSAVE_diskio";
constexpr const char* AUTO_INACTIVE = "autoinactiveSAVE_diskio";
constexpr const char* TIME_DIMNAME = "SimulationTime";

int Kor_Diskio(Element* element, Action* action);
int Kor_Variable(Element* element, Action* action);
int Kor_Metadata(Element* element, Action* action);

// "Error: <text>\n" on standard error, the text formatted by printf rules.
void ffError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Whether the root base object type of the element is named so.
bool IsDiskioElement(Element* element);
bool IsVariableElement(Element* element);
bool IsMetadataElement(Element* element);

// COPY of a diskio, variable or metadata element: refused, with the error
// report, since the element's file records cannot be shared or duplicated
// (two records would write one file). Answers 0.
int RefuseCopy(Element* element);

AbsffFile* ParentDiskio_Interface(Element* element);
AbsffVar* ParentVariable_Interface(Element* element);
AbsffVar* SelfVariable_Interface(Element* element);
AbsffAttr* SelfMetadata_Interface(Element* element);
// The diskio element of a variable or metadata element: its parent, or its
// grandparent under a variable; null otherwise.
Kor_Diskio_Type* OwningDiskio(Element* element);

int ffProtectVariableFields(Element* element);
int ffProtectMetadataFields(Element* element);

long ffParseIndexedField(const char* text);
// Splits the text at blanks, in place, into fresh copies appended to values;
// answers their count.
int ffParseWhiteSpacedString(char* text, std::vector<char*>& values);
char* ffCreateName(const char* name, int index);
char* ffRecreateName(char* name, int* index);
void Expand_And_Copy_String(char** text, const char* more);

// The type code of a name of name2type; -1 for other names.
int ffTypeCode(const char* name);
// The values of a SET of a value field, as the layer's text list: one text
// per character (terminator included) for the character types, else the
// words of the text.
std::vector<char*> ffValueTexts(const char* text, int type);
void ffFreeTexts(std::vector<char*>& texts);
// Joins texts as SHOW gives them: each followed by a blank, or without
// separator for the character types; frees them.
std::string ffJoinTexts(std::vector<char*>& texts, int type);
inline bool ffIsCharType(int type) { return type == ABSFF_UCHAR8 || type == ABSFF_CHAR8; }

// The routines of the interpolation-table library that the diskio element
// uses, found by name in the function-name registry; each reports a clear
// error and answers 0 / null when that library is not loaded.
interpol_struct* ffReallocInterpol(interpol_struct* table, int n);
void ffAssignInterpol(interpol_struct** field, interpol_struct* table);
int ffSetTable(Element* element, int argc, char** argv, void* data, const char* names);
int ffShowInterpol(Action* action, const char* name, void* table, short dimension, int max);

// The step of the element's clock (bits 0-4 of its flags).
double ffClockStep(Element* element);
