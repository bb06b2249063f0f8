// Object types of the segment library that are registered in full but whose
// handlers are still to come: each answers its registered actions without
// effect.
#include "compartments/segment/segment.h"

int ChannelA(Element*, Action*) { return 0; }       // behaviour still to come
int ChannelB(Element*, Action*) { return 0; }       // behaviour still to come
int ChannelC(Element*, Action*) { return 0; }       // behaviour still to come
int ChannelC2(Element*, Action*) { return 0; }      // behaviour still to come
int ChannelC3(Element*, Action*) { return 0; }      // behaviour still to come
int TesrinConduct(Element*, Action*) { return 0; }  // behaviour still to come
int Leakage(Element*, Action*) { return 0; }        // behaviour still to come
int CaConcen(Element*, Action*) { return 0; }       // behaviour still to come
int MgBlock(Element*, Action*) { return 0; }        // behaviour still to come
int Ghk(Element*, Action*) { return 0; }            // behaviour still to come
int IzCell(Element*, Action*) { return 0; }         // behaviour still to come
int Unit(Element*, Action*) { return 0; }           // behaviour still to come
int RC_Unit(Element*, Action*) { return 0; }        // behaviour still to come
int Site(Element*, Action*) { return 0; }           // behaviour still to come
