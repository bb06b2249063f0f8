// The cell construction library: the cell parameter file reader, the cell
// builder with its scaling of channels and concentration shells, spines and
// random branches, and the walks over compartment trees.
//
// The library has no object types. Its state is the reader's, module-level,
// living for the whole run: the passive parameters every built compartment
// takes, the prototype path, and the spine and branch parameters that the
// control lines of a file set. Lengths are in metres once read (files are
// in microns), surfaces in m^2, volumes in m^3.
#pragma once

#include <cstdio>
#include <string>
#include <unordered_set>
#include <vector>

#include "kernel/kernel.h"

// ---- the reader's state --------------------------------------------------------------------

// Mode bits of the flag word each readcell hands to every line.
enum : int {
  CELL_STARTED = 0x1,
  CELL_RELATIVE = 0x2,
  CELL_POLAR = 0x4,
  CELL_LAMBDA_WARN = 0x8,
  CELL_SYN_DENS = 0x10,
  CELL_SPHERICAL = 0x20,
  CELL_SPINES = 0x40,
  CELL_HSOLVE = 0x80,
  CELL_SYMMETRIC = 0x100,
  CELL_RAND_BRANCHES = 0x200,
  CELL_MEMB_FACTOR = 0x400,
  CELL_PRAND = 0x800,
  CELL_RAND = 0x1000,
  CELL_DISTRIBUTE_SPINES = 0x2000,
  CELL_DOUBLE_ENDPOINT = 0x4000,
};

constexpr int MAX_BRANCH_ORDERS = 5;

struct CellReaderState {
  float RM = 0, RA = 0, CM = 0;  // ohm m^2, ohm m, F/m^2
  float EREST_ACT = 0;           // V, each compartment's initVm
  float ELEAK = 0;               // V, each compartment's Em
  int ELeakSet = 0;
  float X0 = 0, Y0 = 0, Z0 = 0;  // m, start of a root compartment
  std::string comptname = "/library/compartment";
  std::string lastname = "none";
  std::string cellname;
  // The spheres that "*compt" of a prototype of length 0 made: a line with a
  // length of its own then becomes a sphere as well, which is warned about
  // once per readcell.
  std::string sphere_proto;      // the prototype, "" while no *compt set the spheres
  bool sphere_warned = false;
  float MEMB_FACTOR = 1.0f;
  int TAILWEIGHT = 1;
  float LAMBDA_MIN = 0.01f, LAMBDA_MAX = 0.2f;
  int NSplit = 1, MaxSplit = 1;
  float MLambda = 1e30f;
  float Vlen = 0, Vdia = 0;      // variances of length and diameter variation
  float SPINE_FREQ = 0;
  int SPINE_NUM = 0;
  float SPINE_DENS = 0;          // spines per m of dendrite
  float SPINE_SURF = 0;          // m^2 per spine
  float AV_LENGTH = 0;           // m
  float RDENDR_DIAM = 0, RDENDR_MIN = 0, FDENDR_DIAM = 0, FDENDR_MIN = 0;  // m
  float SPINE_SKIP = 0, SKIP_COUNT = 0;
  std::string spine_proto, fspine_proto;
  int NUM_SPINES = 0;
  float MAX_DIA = 0;             // m
  float RAND_FREQ = 0;
  int NUM_ORDERS = 0;
  int NUM_COMPS[MAX_BRANCH_ORDERS] = {};
  float MIN_L[MAX_BRANCH_ORDERS] = {}, MAX_L[MAX_BRANCH_ORDERS] = {};  // m
  float MIN_D[MAX_BRANCH_ORDERS] = {}, MAX_D[MAX_BRANCH_ORDERS] = {};  // m
  std::string rand_postfix;
  std::string prevname;
  int nindex = 0;
  std::string lbracket = "[", rbracket = "]";
  // Compartments the present readcell has made, in all its cells (a copied
  // prototype's own compartments included). A file that makes more than
  // `many_compartments` is warned about once, at its end: a few kilobytes of
  // split lines can ask for gigabytes. Tests lower the bound.
  long long compartments_made = 0;
  long long many_compartments = 1000000;
};

CellReaderState& ReaderState();

// ---- the reader ----------------------------------------------------------------------------

void do_read_cell(int argc, char** argv);  // readcell "void"
void read_script(const std::string& line, int lineno, int& flags);
int read_data(const std::string& line, int lineno, int flags);
int start_cell(const std::string& name, int& flags);
int append_to_cell(const std::string& name, int& flags);
void makeproto_func(const std::string& name);
void traverse_cell(Element* node, int& compartments, int& channels, int& shells, int& others);

// ---- the writer and pastechannel ------------------------------------------------------------

void do_write_cell(int argc, char** argv);     // writecell "void"
void do_paste_channel(int argc, char** argv);  // pastechannel "void"
// A compartment's length (m) as the file gives it, from its geometry or,
// without a parent, from Rm and the specific RM (ohm m^2) and RA (ohm m).
float calc_len(Element* compt, double RM, double RA);
float calc_dia(Element* compt, double RM, double RA);
// The value written after a channel's name: a density (S/m^2) over the
// membrane area implied by Rm and RM, the absolute gmax (S) of a synaptic
// channel when syndens is 0, or -1 for a type that is not written.
float calc_cond(Element* compt, Element* channel, int syndens, double RM, double RA);

// ---- coordinates and placement ----------------------------------------------------------------

// One point of a coordinate file, with its normal.
struct CoordRecord {
  float x, y, z, nx, ny, nz;
};

void do_cell_sheet(int argc, char** argv);    // cellsheet "void"
void do_rel_position(int argc, char** argv);  // relposition "void"
void do_rancoord(int argc, char** argv);      // randcoord "void"
void do_rotate(int argc, char** argv);        // rotcoord "void"
void do_egg(int argc, char** argv);           // egg "void"
void do_plane(int argc, char** argv);         // plane "void"
char* do_rand_comp(int argc, char** argv);    // randcomp "char*"
void do_random_field(int argc, char** argv);  // setrandfield "void"
void do_egg_constrain(int argc, char** argv); // (no command word)

void rotate3d(ElementList* list, double ox, double oy, double oz, double Ax, double Ay, double Az, double Bx,
              double By, double Bz);
void RotateInPlane(ElementList* list, double ox, double oy, double oz, double Ax, double Ay, double Az, double Bx,
                   double By, double Bz, double angle);
void RotateAboutAxis(ElementList* list, double px, double py, double pz, double ax, double ay, double az,
                     double angle);
void cross_prd(float* x, float* y, float* z, double ax, double ay, double az, double bx, double by, double bz);
void sum_vectors(Element* compt, float* x, float* y, float* z);
int IsInEgg(Element* e, double x1, double y1, double z1, double x2, double y2, double z2);
int IsInBox(Element* e, double x1, double y1, double z1, double x2, double y2, double z2);
void constrain(const char* path, const char* start, int mode, double x, double y, double z, double length,
               double width, double height);
void find_nearest_pt(const CoordRecord* records, int count, CoordRecord* out, double x, double y, double z);
float newpt(float* u, float* v, double A, double B, double d);

// ---- messages by distance -----------------------------------------------------------------

void do_gen_3d_msg(int argc, char** argv);  // gen3dmsg "void"
void do_dd_3d_msg(int argc, char** argv);   // dd3dmsg "void"
// The distance between the segments P1->Q1 (elements) and P2->Q2 (points).
float PerpDist2(Element* P1, Element* Q1, double P2x, double P2y, double P2z, double Q2x, double Q2y, double Q2z);
// PerpDist2 on four elements; -1 (after a counted report) when one is missing.
float PerpDistBetweenLines(Element* P1, Element* Q1, Element* P2, Element* Q2);

// ---- cable calculators ------------------------------------------------------------------------

float do_rall_calc_Rm(int argc, char** argv);  // rallcalcRm "float"
float do_calc_Rm(int argc, char** argv);       // calcRm "float"
float do_sumCm(int argc, char** argv);         // calcCm "float"
float calcBj(Element* compt, double X);
float calcA(Element* compt);
float calcGn(Element* compt);
float calcRm(Element* compt, double G, double x);
float gcompt(Element* compt);
float gsoma(Element* compt);

// ---- exponential fits, lumping and tracing files ------------------------------------------------
// Command functions that no command word reaches.

// Fits a sum of exponentials to one trace of an FMT1 file; the summary
// text (the module's own buffer, overwritten by each call), "failed" when
// the trace cannot be read, or null.
char* do_expfit(int argc, char** argv);
// The model of the fit, for the fitter: value and derivatives at x.
void fitsum(double x, float a[], float* y, float dyda[], int na);
void spikeparmoutput(float** values, float** errors, char** names, int count, const char* file, const char* mode,
                     const char* notes);
// Trace `plot` of an FMT1 file: the samples with start <= t <= end into
// y[0..], at most max; the file's step to dt and the count to n.
int read_plot2(const char* path, int plot, float* dt, float* y, int max, int* n, double start, double end);
// The same with the sample times into x[0..], thinned to about one sample
// per interval.
int read_plot(const char* path, int plot, float* x, float* y, int max, int* n, double interval);
// x-y pairs of a table element or a text file, into two new arrays of 5000
// floats that the caller frees.
int load_file_or_table(const char* path, float** x, float** y);

void do_lump_cell(int argc, char** argv);
// One compartment line of the lumping (line number 0 flushes the run): 1,
// or -1 for a line that stops the conversion.
int lump_data(FILE* output, const char* line, int lineno, int flags, int* run, int* written);
void do_read_tracing(int argc, char** argv);

// ---- the builder ---------------------------------------------------------------------------

struct CellPair {
  std::string name;
  float value;
};

void parse_compartment(int flags, const std::string& name, const std::string& parent,
                       const std::vector<CellPair>& pairs, float x, float y, float z, float x0, float y0,
                       float z0, float dia, int lineno);
Element* add_compartment(int flags, const std::string& name, std::string parent, float* surface,
                         float* volume, int split_piece, float len, float dia, float x0, float y0, float z0,
                         float x, float y, float z);
// A channel already at the copy's path is answered as it is, neither copied
// over nor wired again; `existed` then says so.
Element* add_channel(const std::string& proto_path, const std::string& compt_path, bool* existed = nullptr);
void set_compt_field(Element* compt, const std::string& field, float value, float len, float dia);
void scale_kids(Element* element, float* S, float* V, int flags, float a, float b, float c, float d, float l);
void unscale_kids(Element* element, float* a, float* b, float* c, int flags, float Dp, float Lp, float Sp,
                  float Vp);
// The words of a text separated by blanks and tabs.
std::vector<std::string> fill_arglist(const char* text);

// A compartment's length and diameter (m) drawn about their values as the
// flags ask: with the reader's variances Vlen and Vdia (CELL_RAND) or with
// variances in proportion to the squared values (CELL_PRAND); a length of 0
// (a sphere) stays 0.
void vary_size(int flags, float* len, float* dia);

float calc_surf(double len, double dia);
float calc_vol(double len, double dia);
float calc_shell_vol(double len, double dia, double thick);

// The element at a path as GetElement finds it; a path of plain names is
// answered by the path index alone, without a walk over long child lists.
Element* FindCellElement(const std::string& path);
// Forgets what FindCellElement learnt of child lists; called whenever
// children may have been added by other means than the builder's copies.
void ForgetCellIndex();
// 1 when the element's base object type is compartment or symcompartment.
bool IsCompartmentType(Element* element);
// The name of the element's base object type ("" for none).
const char* BaseName(Element* element);

// ---- concentration shells ------------------------------------------------------------------

void unscale_shells(Element* element, int shape_mode, float* a, float* b, float* c, const char* object_name,
                    float Dp, float Lp);
int scale_shells(Element* element, float v, float D, float L, float a, float b, float c);

// ---- spines and random branches ------------------------------------------------------------

// The spine step of one dendritic compartment: spine compartments made and
// the number of spines whose surface is still to be added.
float spine_step(int flags, Element* dendrite, const std::string& name, float len, float dia);
void add_spines(int flags, Element* dendrite, const std::string& name, float* n, float len);
void add_fspine(int flags, Element* dendrite, const std::string& name, float* n, int i, int count);
void add_branch(int flags, int order, int side, int norders, const std::string& prefix, int* nindex,
                const std::string& parent, float tip_dia, float x, float ux, float y, float uy, float z,
                float uz);

// ---- compartment trees ---------------------------------------------------------------------

void traverse_dends(Element* compt, ElementList* list);
void traverse_ch(Element* element, ElementList* list);
void find_all_kids(Element* element, ElementList* list);
void traverse_dends_and_ch(Element* compt, ElementList* list);
Element* find_parent_dend(Element* compt);
void FreeEL(ElementList* list);
void find_somas(Element* element, ElementList* list);
void scan_somas(Element* element, ElementList* list);
void find_all_dends(Element* element, int with_elements, ElementList* list);
// find_all_dends without clearing the list: appends only the elements that
// are not in `listed` yet and records them there, so that the trees of
// several elements can share one list with each element in it once.
void append_all_dends(Element* element, int with_elements, ElementList* list,
                      std::unordered_set<Element*>& listed);
void rel_position(Element* element, double dx, double dy, double dz);
void abs_position(Element* element, double x, double y, double z);
void rel_position_noncomps(Element* element, double dx, double dy, double dz);
void rel_position_dends(Element* compt, double dx, double dy, double dz);
void Grel_position(Element* element, double dx, double dy, double dz);
void Gabs_position(Element* element, double x0, double y0, double z0, double x, double y, double z);
void ran_traverse(Element* compt, Element* parent, int electrical, int channel, double fx, double fy, double fz);
void rancoord(Element* element, int electrical, int channel, double fx, double fy, double fz);
