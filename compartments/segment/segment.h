// The segment library: membrane compartments and the other single-cell
// object types, and the balanceEm command.
#pragma once

#include "compartments/segment/segment_struct.h"
#include "kernel/kernel.h"

// Handlers (int handler(Element*, Action*)).
int Compartment(Element* element, Action* action);
int SymCompartment(Element* element, Action* action);
// The warning, once per reset, about compartments stepped on their own with
// an axial time constant below their step.
void RegisterCompartmentResetChecks();
// Their PROCESS without the dispatch, for the simulation loop.
int CompartmentProcess(Element* element);
// The compartment's INIT as the INIT pass's direct step.
int CompartmentInit(Element* element);
void CompartmentInitBatch(Element* const* elements, int n);  // the same for a run
// The compartment's step from a digest of its messages, and what makes it.
int CompartmentPlan(const Element* element, unsigned long* words, int room);
int CompartmentPlannedStep(Element* element, const unsigned long* plan);
int SymCompartmentProcess(Element* element);
int ChannelA(Element* element, Action* action);
int ChannelB(Element* element, Action* action);
int ChannelC(Element* element, Action* action);
int ChannelC2(Element* element, Action* action);
int ChannelC3(Element* element, Action* action);
int TesrinConduct(Element* element, Action* action);
int Leakage(Element* element, Action* action);
int CaConcen(Element* element, Action* action);
int MgBlock(Element* element, Action* action);
int Ghk(Element* element, Action* action);
int IzCell(Element* element, Action* action);
int Unit(Element* element, Action* action);
int RC_Unit(Element* element, Action* action);
int Site(Element* element, Action* action);

// balanceEm path voltage: sets Em of every compartment in path so that it
// rests at voltage with its channels' present conductances. "void".
void do_balance_Em(int argc, char** argv);  // balanceEm "void"

// Per-handler debug flags DEBUG_<handler>, defined beside their handlers;
// each object-type row names its handler's flag and the kit registers it
// for debugfunc.
extern int DEBUG_Compartment;
extern int DEBUG_SymCompartment;
extern int DEBUG_ChannelA, DEBUG_ChannelB, DEBUG_ChannelC, DEBUG_ChannelC2, DEBUG_ChannelC3;
extern int DEBUG_Leakage, DEBUG_Unit, DEBUG_RC_Unit, DEBUG_Site;

// Library entry points, called by the library loader.
void LIBRARY_segment();
void DATA_segment();
void STARTUP_segment();
