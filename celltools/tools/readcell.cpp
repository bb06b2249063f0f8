// The cell parameter file reader: readcell builds one neuron from a text
// file of control lines (beginning with "*"), which set the reader's modes
// and parameters, and data lines, one per compartment: name, parent,
// coordinates and diameter in microns, then channel-and-value pairs.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "celltools/tools/records.h"
#include "celltools/tools/tools.h"
#include "kernel/fields.h"
#include "kernel/kernel.h"
#include "kernel/random.h"
#include "shell/builtins.h"
#include "shell/errors.h"
#include "shell/shell.h"
#include "shell/symtab.h"
#include "sys/getopt.h"

namespace {

constexpr double kPi = 3.1415926536;
// Physical lines are read in pieces of at most this many characters.
constexpr int kLineBuffer = 300;
// The branch-name postfix keeps at most this many characters before its "[".
constexpr size_t kMaxPostfix = 8;

// One state serves all functions here, so one file is read at a time. ResetReadingState does not
// touch all of it: the random-branch settings, for example, keep their old values, and the flags
// of the current reading decide whether they are used.
CellReaderState state;

// Cell roots this reader made or reused, with the path each had then. Only
// these may be deleted by a "*start_cell" line or turned into a prototype.
struct MadeRoot {
  Element* element;
  std::string path;
};
std::vector<MadeRoot> made_roots;

void RememberRoot(Element* e) {
  if (!e) return;
  for (MadeRoot& r : made_roots)
    if (r.element == e) {
      r.path = Pathname(e);
      return;
    }
  made_roots.push_back({e, Pathname(e)});
}

bool IsMadeRoot(Element* e) {
  if (!e || e == RootElement()) return false;
  // Both the pointer and the path must match, so an address reused by an element elsewhere, or a
  // cell moved since, is not taken for one the reader made.
  const std::string path = Pathname(e);
  for (const MadeRoot& r : made_roots)
    if (r.element == e && r.path == path) return true;
  return false;
}

bool IsAncestorOrSelf(Element* a, Element* e) {
  for (; e; e = e->parent)
    if (e == a) return true;
  return false;
}

bool IsWordSep(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsWordSep(line[i])) ++i;
    if (i >= line.size()) break;
    size_t j = i;
    while (j < line.size() && !IsWordSep(line[j])) ++j;
    out.emplace_back(line, i, j - i);
    i = j;
  }
  return out;
}

// A number as the "%f" conversion reads it from the start of the word.
bool ScanFloat(const std::string& w, float* out) { return std::sscanf(w.c_str(), "%f", out) == 1; }
bool ScanInt(const std::string& w, int* out) { return std::sscanf(w.c_str(), "%d", out) == 1; }

// Reads numbers from words[from], one per destination, stopping at the
// first word that is not one; returns how many were read.
int ScanFloats(const std::vector<std::string>& words, size_t from, std::initializer_list<float*> dest) {
  // Destinations before the bad word have already been overwritten: for the words 1 x 3 the result
  // is 1 and the first number is set. A caller that must not keep half a set reads into locals, as
  // AddSpines does, or resets, as *origin does.
  int n = 0;
  for (float* d : dest) {
    if (from + n >= words.size() || !ScanFloat(words[from + n], d)) break;
    ++n;
  }
  return n;
}

bool EndsWithCommentClose(const std::string& line) {
  size_t n = line.size();
  if (n && line[n - 1] == '\n') --n;
  return n >= 2 && line[n - 2] == '*' && line[n - 1] == '/';
}

// One read of at most 299 characters; false at the end of the file.
bool ReadPiece(FILE* fp, std::string& out) {
  // A longer physical line comes back over several calls, and only its last piece ends in a
  // newline; ReadCellLines counts each piece as a line.
  char buf[kLineBuffer];
  if (!std::fgets(buf, sizeof buf, fp)) return false;
  out = buf;
  return true;
}

void SkipBlanks(std::string& s) {
  // Newlines are kept, as ReadCellLines needs them to recognize an empty line and a continuation.
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  s.erase(0, i);
}

void LoadGlobal(const char* name, float* into) {
  if (!SymtabLook(GlobalSymbols, name)) CreateScriptFloat(name);
  *into = static_cast<float>(GetScriptDouble(name));
}

// The reader's own values that "*set_global" and "*set_compt_param" set.
void CommonAssignment(const std::string& name, float v) {
  if (name == "RM")
    state.RM = v;
  else if (name == "RA")
    state.RA = v;
  else if (name == "CM")
    state.CM = v;
  else if (name == "EREST_ACT") {
    state.EREST_ACT = v;
    // Until ELEAK is set by itself it follows EREST_ACT. After EREST_ACT -0.07 both are -0.07;
    // once ELEAK is set to -0.05, a later EREST_ACT leaves it alone.
    if (!state.ELeakSet) state.ELEAK = v;
  } else if (name == "ELEAK") {
    state.ELEAK = v;
    state.ELeakSet = 1;
  }
}

// The value word of "*set_global": a number, or "{name}" naming a script
// global whose value is taken.
bool SetValue(const std::string& word, float* v) {
  if (ScanFloat(word, v)) return true;
  if (!word.empty() && word[0] == '{') {
    size_t close = word.find('}', 1);
    // For "{RM}" the brace closes at position 3, so two characters from position 1 are taken: RM.
    // Without a closing brace the rest of the word is the name.
    std::string name = word.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    *v = static_cast<float>(GetScriptDouble(name.c_str()));
    return true;
  }
  return false;
}

// Needs at least three words in w, which read_script checks. set_script tells *set_global, which
// also writes the script's variable, from *set_compt_param, which changes only the reader's own
// values.
void SetGlobal(const std::vector<std::string>& w, bool set_script) {
  float v = 0;
  if (!SetValue(w[2], &v)) {
    std::printf("readcell: %s: '%s' is neither a number nor a {global}; '%s' not set\n", w[0].c_str(),
                w[2].c_str(), w[1].c_str());
    return;
  }
  if (w[1] == "CONNECTTAIL") {
    state.TAILWEIGHT = static_cast<int>(v);
    return;
  }
  if (set_script) {
    ScriptValue* g = SymtabLook(GlobalSymbols, w[1].c_str());
    if (g && g->type != ScriptValue::INT && g->type != ScriptValue::FLOAT)
      std::printf("readcell: *set_global: '%s' is not a numeric global; it is not set\n", w[1].c_str());
    else
      SetScriptDouble(w[1].c_str(), v);
  }
  CommonAssignment(w[1], v);
}

// Scales in place from microns to metres, so it must run just once on the numbers of a line. A
// density per micron grows: 2 per micron are 2e6 per metre. RDENDR_MIN is left to the caller,
// since only one of the two keywords gives it.
void RandomSpineConversion() {
  state.AV_LENGTH *= 1e-6f;
  state.RDENDR_DIAM *= 1e-6f;
  state.SPINE_SURF *= 1e-12f;
  state.SPINE_DENS *= 1e6f;
  if (!GetElement(state.spine_proto.c_str()))
    std::fprintf(stderr, "spine prototype '%s' not found\n", state.spine_proto.c_str());
}

void FixedSpineConversion() {
  state.FDENDR_DIAM *= 1e-6f;
  state.SPINE_SURF *= 1e-12f;
  // The count starts at half an interval: a SPINE_SKIP of 4 gives 2.
  state.SKIP_COUNT = state.SPINE_SKIP * 0.5f;
  if (!GetElement(state.fspine_proto.c_str()))
    std::fprintf(stderr, "spine prototype '%s' not found\n", state.fspine_proto.c_str());
}

// Makes name the working element and returns 0 on success, as do_read_cell expects. An empty
// neutral element is reused as it stands; anything else at that path is deleted, if that is
// allowed, and created anew. from_file marks names taken from the cell file, for which the rule on
// deleting is stricter than for the name given to the command.
int StartCell(const std::string& name, int& flags, bool from_file) {
  Element* e = GetElement(name.c_str());
  if (e && !e->child && std::strcmp(BaseName(e), "neutral") == 0) {
    flags |= CELL_STARTED;
    RememberRoot(e);
    return ChangeWorkingElement(name.c_str());
  }
  if (e) {
    // Deleting the root, the library of prototypes or (from a file) anything
    // that is not a cell this reader made would take the session with it.
    Element* library = GetElement("/library");
    // Here e is the possible ancestor: deleting an element above /library would take the library
    // along.
    bool refuse = e == RootElement() || (library && IsAncestorOrSelf(e, library));
    if (from_file && !IsMadeRoot(e)) refuse = true;
    if (refuse) {
      ReportError(" during readcell: '%s' is not a cell made by readcell; it is not deleted\n", name.c_str());
      return 1;
    }
    std::printf("Warning : cell '%s' already exists. Deleting previous version\n", name.c_str());
    DeleteElement(e);
  }
  flags |= CELL_STARTED;
  std::string type = (flags & CELL_HSOLVE) ? "hsolve" : "neutral";
  std::vector<char*> argv{const_cast<char*>("c_do_create"), type.data(), const_cast<char*>(name.c_str()), nullptr};
  do_create(3, argv.data());
  ForgetCellIndex();
  // If nothing was created the lookup gives null, which RememberRoot ignores, and the result of
  // ChangeWorkingElement is what the caller sees.
  RememberRoot(GetElement(name.c_str()));
  return ChangeWorkingElement(name.c_str());
}

// Must be called while the working element is still the one a relative name refers to: cell is
// /cell under the root and /net/cell under /net.
std::string AbsolutePath(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  std::string base = Pathname(WorkingElement());
  if (base == "/") return "/" + path;
  return base + "/" + path;
}

}  // namespace

CellReaderState& ReaderState() { return state; }

int start_cell(const std::string& name, int& flags) { return StartCell(name, flags, true); }

// An existing element is entered as it stands and is not recorded as made here; only one created
// now becomes a cell that a later *start_cell may delete or *makeproto may convert.
int append_to_cell(const std::string& name, int& flags) {
  if (!GetElement(name.c_str())) {
    flags |= CELL_STARTED;
    std::vector<char*> argv{const_cast<char*>("c_do_create"), const_cast<char*>("neutral"),
                            const_cast<char*>(name.c_str()), nullptr};
    do_create(3, argv.data());
    ForgetCellIndex();
    RememberRoot(GetElement(name.c_str()));
  }
  return ChangeWorkingElement(name.c_str());
}

// Puts the child that bears the cell's own name in the cell's place. For /library/p with children
// p and d, the inner p becomes /library/p and d moves below it, after p's own children.
void makeproto_func(const std::string& name) {
  Element* root = GetElement(name.c_str());
  if (!root) {
    std::printf("could not find cell %s\n", name.c_str());
    return;
  }
  if (!IsMadeRoot(root)) {
    ReportError(" during readcell: '%s' is not a cell made by readcell; *makeproto refuses it\n", name.c_str());
    return;
  }
  Element* proto = nullptr;
  for (Element* c = root->child; c; c = c->next)
    if (c->name && root->name && std::strcmp(c->name, root->name) == 0) {
      proto = c;
      break;
    }
  if (!proto) {
    std::printf("could not find compartment %s\n", name.c_str());
    return;
  }
  // The root of all elements has no parent, but IsMadeRoot has already refused it.
  Element* parent = root->parent;
  Element* prev = nullptr;
  // prev is the sibling before the cell, or null if the cell is first, so that the compartment can
  // take the same position.
  for (Element* c = parent->child; c && c != root; c = c->next) prev = c;
  // Asked now, while the parent links still lead from the working element up to the cell.
  const bool was_working = IsAncestorOrSelf(root, WorkingElement());

  // The table entries are removed under the old paths, before any link changes; the tree is
  // entered again only when proto hangs in its final place.
  ElementHashRemoveTree(root);
  DetachElement(proto);
  Element* last = proto->child;
  while (last && last->next) last = last->next;
  // proto has already been detached, so it cannot be attached to itself here. Appending after last
  // keeps the other children in their order.
  while (Element* r = root->child) {
    DetachElement(r);
    AttachToEnd(proto, last, r);
    last = r;
  }
  DetachElement(root);
  root->child = nullptr;
  AttachToEnd(parent, prev, proto);
  ElementHashPutTree(proto);
  ForgetCellIndex();
  // The detached root is no place to go on building in.
  if (was_working) SetWorkingElement(parent);
}

// Adds to the counters, which the caller must set to 0, and counts node itself. A neutral cell
// with two compartments and one tabchannel gives 2, 1, 0 and 1, the cell being the other.
void traverse_cell(Element* node, int& compartments, int& channels, int& shells, int& others) {
  const char* b = BaseName(node);
  if (!std::strcmp(b, "compartment") || !std::strcmp(b, "symcompartment"))
    ++compartments;
  else if (!std::strcmp(b, "hh_channel") || !std::strcmp(b, "vdep_channel") || !std::strcmp(b, "tabchannel") ||
           !std::strcmp(b, "tab2Dchannel") || !std::strncmp(b, "channel", 7) || !std::strcmp(b, "synchan") ||
           !std::strcmp(b, "synchan2") || !std::strcmp(b, "hebbsynchan") || !std::strcmp(b, "ddsyn") ||
           !std::strcmp(b, "receptor2"))
    ++channels;
  else if (!std::strcmp(b, "difshell"))
    ++shells;
  else
    ++others;
  for (Element* c = node->child; c; c = c->next) traverse_cell(c, compartments, channels, shells, others);
}

// ---- control lines ------------------------------------------------------------------------

namespace {

// *add_spines dendrite-diameter (um) density spine-surface (um^2)
void AddSpines(const std::vector<std::string>& w, int& flags) {
  float a, b, c;
  if (ScanFloats(w, 1, {&a, &b, &c}) < 3) {
    std::printf("** Warning - *add_spines: wrong number of arguments.\n");
    return;
  }
  flags |= CELL_SPINES;
  // A negative frequency marks this form: 0 stands for no spines, and only above 0 does
  // do_read_cell report a number of attached spines.
  state.SPINE_FREQ = -1.0f;
  state.RDENDR_DIAM = a * 1e-6f;
  state.SPINE_DENS = b * 1e6f;
  state.SPINE_SURF = c * 1e-12f;
}

// *rand_spines and *mrand_spines (with a least dendrite diameter first)
void RandomSpines(const std::string& kw, const std::vector<std::string>& w, int& flags) {
  const bool m = kw == "*mrand_spines";
  int got = m ? ScanFloats(w, 1, {&state.RDENDR_MIN, &state.RDENDR_DIAM, &state.SPINE_DENS, &state.SPINE_SURF,
                                  &state.AV_LENGTH, &state.SPINE_FREQ})
              : ScanFloats(w, 1, {&state.RDENDR_DIAM, &state.SPINE_DENS, &state.SPINE_SURF, &state.AV_LENGTH,
                                  &state.SPINE_FREQ});
  const int numbers = m ? 6 : 5;
  // w[0] is the keyword, so the prototype follows at numbers + 1: *rand_spines has its numbers in
  // w[1] to w[5] and the prototype in w[6].
  if (got == numbers && w.size() > static_cast<size_t>(numbers + 1)) {
    state.spine_proto = w[numbers + 1];
    ++got;
  }
  if (got < numbers + 1) std::printf("** Warning - %s: wrong number of arguments.\n", kw.c_str());
  flags |= CELL_SPINES;
  if (m)
    state.RDENDR_MIN *= 1e-6f;
  else
    state.RDENDR_MIN = 0.0f;
  RandomSpineConversion();
}

// *fixed_spines and *mfixed_spines (with a least dendrite diameter first)
void FixedSpines(const std::string& kw, const std::vector<std::string>& w, int& flags) {
  const bool m = kw == "*mfixed_spines";
  size_t at = 1;
  int got = 0;
  bool ok = true;
  // Each step runs only if the one before succeeded, so the first bad word ends the scan.
  if (m) ok = ScanFloats(w, at++, {&state.FDENDR_MIN}) == 1, got += ok;
  if (ok) ok = ScanFloats(w, at++, {&state.FDENDR_DIAM}) == 1, got += ok;
  if (ok) ok = at < w.size() && ScanInt(w[at++], &state.SPINE_NUM), got += ok;
  if (ok) ok = ScanFloats(w, at++, {&state.SPINE_SURF}) == 1, got += ok;
  if (ok) ok = ScanFloats(w, at++, {&state.SPINE_SKIP}) == 1, got += ok;
  if (ok) ok = at < w.size(), got += ok;
  if (ok) state.fspine_proto = w[at];
  if (!ok) std::printf("** Warning - %s: wrong number of arguments.\n", kw.c_str());
  flags |= CELL_SPINES;
  if (m)
    state.FDENDR_MIN *= 1e-6f;
  else
    state.FDENDR_MIN = 0.0f;
  FixedSpineConversion();
}

// *rand_branches max-diameter frequency orders postfix, then per order the
// compartment count and the length and diameter limits (um)
void RandomBranches(const std::vector<std::string>& w, int& flags) {
  size_t at = 1;
  // items counts the words accepted, the keyword included: keyword, diameter, frequency, orders
  // and postfix make 5, and each order adds 5. A line with two orders must have exactly 15 words;
  // one too many fails like one too few.
  int items = 1;
  std::string postfix;
  bool ok = ScanFloats(w, at, {&state.MAX_DIA, &state.RAND_FREQ}) == 2;
  if (ok) items += 2, at += 2;
  if (ok) ok = at < w.size() && ScanInt(w[at], &state.NUM_ORDERS), items += ok, ++at;
  if (ok) ok = at < w.size(), items += ok, postfix = ok ? w[at] : "", ++at;
  // NUM_ORDERS has not been checked yet, so the size of the arrays bounds the loop as well.
  for (int o = 0; ok && o < state.NUM_ORDERS && o < MAX_BRANCH_ORDERS; ++o) {
    if (!(at < w.size() && ScanInt(w[at], &state.NUM_COMPS[o]))) break;
    ++items, ++at;
    int got = ScanFloats(w, at, {&state.MIN_L[o], &state.MAX_L[o], &state.MIN_D[o], &state.MAX_D[o]});
    items += got, at += got;
    if (got < 4) break;
  }
  if (!(items > 4 && state.NUM_ORDERS >= 0 && state.NUM_ORDERS <= MAX_BRANCH_ORDERS &&
        items == 5 + 5 * state.NUM_ORDERS && items == static_cast<int>(w.size()))) {
    std::printf("** Warning - *rand_branches: wrong number of arguments.\n");
    return;
  }
  flags |= CELL_RAND_BRANCHES;
  state.MAX_DIA *= 1e-6f;
  if (postfix.size() > kMaxPostfix) postfix.resize(kMaxPostfix);
  // BranchAtTip puts this after the tip's name: tip d and postfix b give the prefix "db[".
  state.rand_postfix = postfix + "[";
  for (int o = 0; o < state.NUM_ORDERS; ++o) {
    state.MIN_L[o] *= 1e-6f, state.MAX_L[o] *= 1e-6f;
    state.MIN_D[o] *= 1e-6f, state.MAX_D[o] *= 1e-6f;
  }
}

// *lambda_warn min max (electrotonic lengths)
void LambdaWarn(const std::vector<std::string>& w, int& flags) {
  // A word that is no number leaves 0 and so brings in the defaults. Limits in the wrong order do
  // too, but high ones are kept with a warning: 0.3 0.5 stays, 0.5 0.3 becomes 0.01 0.2.
  float lo = 0, hi = 0;
  ScanFloat(w[1], &lo);
  ScanFloat(w[2], &hi);
  state.LAMBDA_MIN = lo, state.LAMBDA_MAX = hi;
  flags |= CELL_LAMBDA_WARN;
  if (lo <= 0.0f || hi <= 0.0f) {
    std::printf("** Warning - *lambda_warn argument negative or zero - using defaults **\n");
    state.LAMBDA_MIN = 0.01f, state.LAMBDA_MAX = 0.2f;
  } else if (hi < lo) {
    std::printf("** Warning - *lambda_warn min > max - using defaults **\n");
    state.LAMBDA_MIN = 0.01f, state.LAMBDA_MAX = 0.2f;
  } else if (lo > 0.2f || hi > 1.0f) {
    std::printf("** Warning - *lambda_warn min > 0.20 or max > 1.0 **\n");
  }
}

// *memb_factor factor
void MembFactor(const std::vector<std::string>& w, int& flags) {
  float f = 0;
  ScanFloat(w[1], &f);
  state.MEMB_FACTOR = f;
  flags |= CELL_MEMB_FACTOR;
  // This only warns: the factor has been stored as given.
  if (f > 10.0f || f < 1e-10f) std::printf("Warning: memb_factor = '%f'; probably out of range\n", f);
}

// The one-word switches of the reading mode; false when kw is none of them.
bool ModeSwitch(const std::string& kw, int& flags) {
  struct Switch {
    const char* word;
    size_t compare;  // characters compared; 0: the whole word
    int bit;
    bool set;
  };
  // An entry with a count matches by its first characters, so *spherical and *sphere both meet
  // *spher. The two *double_endpoint words are compared whole, since one is the start of the
  // other.
  static const Switch switches[] = {
      {"*relative", 0, CELL_RELATIVE, true},
      {"*absolute", 0, CELL_RELATIVE, false},
      {"*polar", 0, CELL_POLAR, true},
      {"*cartesian", 0, CELL_POLAR, false},
      {"*lambda_warn", 0, CELL_LAMBDA_WARN, true},
      {"*lambda_unwarn", 0, CELL_LAMBDA_WARN, false},
      {"*syn_dens", 0, CELL_SYN_DENS, true},
      {"*syn_cond", 0, CELL_SYN_DENS, false},
      {"*spher", 6, CELL_SPHERICAL, true},
      {"*cylind", 7, CELL_SPHERICAL, false},
      {"*distribute_spines", 17, CELL_DISTRIBUTE_SPINES, true},
      {"*double_endpoint", 0, CELL_DOUBLE_ENDPOINT, true},
      {"*double_endpoint_off", 0, CELL_DOUBLE_ENDPOINT, false},
  };
  for (const Switch& s : switches) {
    bool match = s.compare ? kw.compare(0, s.compare, s.word, s.compare) == 0 : kw == s.word;
    if (!match) continue;
    if (s.set)
      flags |= s.bit;
    else
      flags &= ~s.bit;
    // Either shape word drops the sphere prototype that an earlier *compt line had chosen.
    if (s.bit == CELL_SPHERICAL) state.sphere_proto.clear();
    return true;
  }
  if (kw == "*symmetric") {
    // Only the library's plain compartment is exchanged for its symmetric twin; a prototype of
    // another path stays.
    if (state.comptname == "/library/compartment") state.comptname = "/library/symcompartment";
    flags |= CELL_SYMMETRIC;
    return true;
  }
  if (kw == "*asymmetric") {
    if (state.comptname == "/library/symcompartment") state.comptname = "/library/compartment";
    flags &= ~CELL_SYMMETRIC;
    return true;
  }
  return false;
}

// *compt prototype: the compartment the next data lines copy; its type sets
// the symmetric mode and a zero length the spherical one.
void CompartmentPrototype(const std::vector<std::string>& w, int& flags) {
  state.comptname = w[1];
  Element* proto = GetElement(w[1].c_str());
  if (!proto) {
    std::fprintf(stderr, "could not find prototype compartment '%s'\n", w[1].c_str());
    return;
  }
  const char* b = BaseName(proto);
  if (!std::strcmp(b, "compartment")) {
    flags &= ~CELL_SYMMETRIC;
  } else if (!std::strcmp(b, "symcompartment")) {
    flags |= CELL_SYMMETRIC;
  } else {
    std::fprintf(stderr, "'%s' is not a (sym)compartment\n", w[1].c_str());
    return;
  }
  // The type was checked above, so the cast holds; the return for other types has to stay before
  // it.
  if (static_cast<compartment_type*>(proto)->len == 0.0f) {
    flags |= CELL_SPHERICAL;
    state.sphere_proto = w[1];
  } else {
    flags &= ~CELL_SPHERICAL;
    state.sphere_proto.clear();
  }
}

}  // namespace

void read_script(const std::string& line, int /*lineno*/, int& flags) {
  const std::vector<std::string> w = Words(line);
  if (w.empty()) return;
  const std::string& kw = w[0];
  // n stops at 3, so n == 3 below means three words or more, while n == 1 and n == 2 are exact.
  const int n = static_cast<int>(w.size() < 3 ? w.size() : 3);
  float third = 0;
  (void)(n == 3 && ScanFloat(w[2], &third));

  if (kw == "*add_spines") {
    AddSpines(w, flags);
    return;
  }
  if (kw == "*rand_spines" || kw == "*mrand_spines") {
    RandomSpines(kw, w, flags);
    return;
  }
  if (kw == "*fixed_spines" || kw == "*mfixed_spines") {
    FixedSpines(kw, w, flags);
    return;
  }
  if (kw == "*rand_branches") {
    RandomBranches(w, flags);
    return;
  }
  if (kw == "*origin") {
    if (ScanFloats(w, 1, {&state.X0, &state.Y0, &state.Z0}) < 3) {
      std::printf("** Warning - *origin: wrong number of arguments.\n");
      state.X0 = state.Y0 = state.Z0 = 0.0f;
    }
    return;
  }
  // With limits the line sets them; the bare word goes on to ModeSwitch, which turns the warning
  // on and keeps the limits there are.
  if (kw == "*lambda_warn" && n == 3) {
    LambdaWarn(w, flags);
    return;
  }
  if (kw == "*set_global" && n == 3) {
    SetGlobal(w, true);
    return;
  }
  if (kw == "*set_compt_param" && n == 3) {
    SetGlobal(w, false);
    return;
  }
  if (kw == "*memb_factor" && n == 2) {
    MembFactor(w, flags);
    return;
  }
  if (kw == "*start_cell") {
    // Unless the line has exactly one name, the cell named in the command is meant.
    StartCell(n == 2 ? w[1] : state.cellname, flags, true);
    return;
  }
  if (kw == "*append_to_cell") {
    append_to_cell(n == 2 ? w[1] : state.cellname, flags);
    return;
  }
  if (kw == "*makeproto") {
    if (n == 2)
      makeproto_func(w[1]);
    else
      std::printf("One compartment must be defined to be prototype\n");
    return;
  }
  if (kw == "*hsolve") {
    std::printf("Warning: *hsolve option is obsolote.\n");
    return;
  }
  if (n == 1 && ModeSwitch(kw, flags)) return;
  if (kw == "*compt" && n == 2) {
    CompartmentPrototype(w, flags);
    return;
  }
  if (n == 3) std::printf("Error: During readcell: undefined script command '%s'\n", line.c_str());
}

// ---- data lines ---------------------------------------------------------------------------

namespace {

// In polar mode x is the radius in microns, y the angle in the x-y plane and z the angle from the
// z axis, both in degrees. 100 0 90 gives r = 1e-4 and sin(phi) = 1, so x is 1e-4, y is 0 and z
// about 0.
void ToMetres(int flags, float& x, float& y, float& z) {
  if (!(flags & CELL_POLAR)) {
    x *= 1e-6f, y *= 1e-6f, z *= 1e-6f;
    return;
  }
  const float r = x * 1e-6f;
  const float theta = static_cast<float>(y * kPi / 180.0), phi = static_cast<float>(z * kPi / 180.0);
  x = static_cast<float>(r * std::sin(phi) * std::cos(theta));
  y = static_cast<float>(r * std::sin(phi) * std::sin(theta));
  z = static_cast<float>(r * std::cos(phi));
}

// A random branch from the compartment of the previous line, which ended
// a branch.
void BranchAtTip(int flags) {
  Element* tip = FindCellElement(state.lastname);
  if (!tip) {
    std::fprintf(stderr, "could not find parent compt %s\n", state.lastname.c_str());
    return;
  }
  if (!IsCompartmentType(tip)) return;
  compartment_type* c = static_cast<compartment_type*>(tip);
  // The diameter is tested before the draw, so a tip that is too thick does not advance the random
  // sequence.
  if (!(c->dia <= state.MAX_DIA)) return;
  if (!(Q_RNG() <= state.RAND_FREQ)) return;
  const std::string prefix = std::string(tip->name ? tip->name : "") + state.rand_postfix;
  // The numbering starts again for a new prefix and goes on for the same one, so that a repeated
  // prefix does not reuse its numbers.
  if (prefix != state.prevname) state.nindex = 0;
  state.prevname = prefix;
  // The default direction, for a tip with no parent or no length. Its squares add up to 0.749956 +
  // 0.25 = 0.999956, and dividing by the root of that brings its length to 1.
  float ux = 0.866f, uy = 0.5f, uz = 0.0f;
  const float norm = std::sqrt(0.999956f);
  ux /= norm, uy /= norm;
  Element* parent = find_parent_dend(tip);
  if (parent && c->len != 0.0f) {
    const float dx = (tip->x - parent->x) / c->len, dy = (tip->y - parent->y) / c->len,
                dz = (tip->z - parent->z) / c->len;
    // A tip at its parent's position has no direction: the default stays.
    if (std::isfinite(dx) && std::isfinite(dy) && std::isfinite(dz) && (dx != 0.0f || dy != 0.0f || dz != 0.0f))
      ux = dx, uy = dy, uz = dz;
  }
  add_branch(flags, 0, 1, state.NUM_ORDERS, prefix, &state.nindex, state.lastname, c->dia, tip->x, ux, tip->y, uy,
             tip->z, uz);
}

}  // namespace

int read_data(const std::string& line, int lineno, int flags) {
  const std::vector<std::string> w = Words(line);
  const bool dp = flags & CELL_DOUBLE_ENDPOINT;
  // Name, parent, three coordinates and the diameter make 6; a second end point adds three more.
  const size_t need = dp ? 9 : 6;
  // Items as a scan reads them: the numbers must be numbers.
  size_t items = w.size() >= 2 ? 2 : w.size();
  float v[7] = {};
  for (size_t i = 2; i < need && i < w.size(); ++i) {
    if (!ScanFloat(w[i], &v[i - 2])) break;
    items = i + 1;
  }
  if (items < need) {
    std::fprintf(stderr, "error on line %d :\n", lineno);
    std::fprintf(stderr, "    %s\nFields incorrect\n", line.c_str());
    return -1;
  }
  const std::string& name = w[0];
  std::string parent = w[1];
  if (parent == ".") parent = state.lastname;

  // A parent other than the previous line's compartment means that compartment ended a branch.
  // lastname starts as none, so a first line whose parent is none starts no random branch. This
  // must come before lastname changes below.
  if ((flags & CELL_RAND_BRANCHES) && parent != state.lastname) BranchAtTip(flags);

  float x0 = 0, y0 = 0, z0 = 0, x, y, z, dia;
  if (dp) {
    x0 = v[0], y0 = v[1], z0 = v[2], x = v[3], y = v[4], z = v[5], dia = v[6];
    ToMetres(flags, x0, y0, z0);
  } else {
    x = v[0], y = v[1], z = v[2], dia = v[3];
  }
  ToMetres(flags, x, y, z);
  dia *= 1e-6f;

  std::vector<CellPair> pairs;
  // Pairs begin after the fixed fields: in "soma none 0 0 0 20 Na 1200" the pair is Na with 1200,
  // words 6 and 7. A last word without a partner is left out, and a value that is no number counts
  // as 0.
  for (size_t i = need; i + 1 < w.size(); i += 2) {
    float value = 0;
    ScanFloat(w[i + 1], &value);
    pairs.push_back({w[i], value});
  }
  parse_compartment(flags, name, parent, pairs, x, y, z, x0, y0, z0, dia, lineno);
  state.lastname = name;
  return 1;
}

// ---- the command --------------------------------------------------------------------------

namespace {

// The command's options into the reading state and *flags; false after the
// report or the usage.
bool ReadCellOptions(int argc, char** argv, int* flags) {
  initopt(argc, argv,
          "file-name cell-name -hsolve -prand SDlen SDdia -rand SDlen SDdia -split Number -lambdasplit maxl");
  int status;
  while ((status = Q_getopt(argc, argv)) == 1) {
    if (!std::strcmp(Q_optopt, "-prand")) {
      // The deviations are stored squared, as variances. Here they are not scaled, while -rand
      // takes microns: 2 becomes 2e-6 and is stored as 4e-12.
      const float a = Atof(optargv[1]), b = Atof(optargv[2]);
      state.Vlen = a * a, state.Vdia = b * b;
      *flags |= CELL_PRAND;
    } else if (!std::strcmp(Q_optopt, "-rand")) {
      const float a = Atof(optargv[1]) * 1e-6f, b = Atof(optargv[2]) * 1e-6f;
      state.Vlen = a * a, state.Vdia = b * b;
      *flags |= CELL_RAND;
    } else if (!std::strcmp(Q_optopt, "-hsolve")) {
      *flags |= CELL_HSOLVE;
    } else if (!std::strcmp(Q_optopt, "-split")) {
      // A word that is no number reads as 0 and is refused by the range test.
      const long t = std::strtol(optargv[1], nullptr, 10);
      if (t < 1 || t > 99) {
        ReportError(" during readcell: -split Number should be between 1 and 99\n");
        return false;
      }
      state.NSplit = state.MaxSplit = static_cast<int>(t);
    } else if (!std::strcmp(Q_optopt, "-lambdasplit")) {
      const float m = Atof(optargv[1]);
      if (!(m > 0.0f && m <= 0.5f)) {
        ReportError(" during readcell: -lambdasplit maxl should be between 0.0 and 0.5\n");
        return false;
      }
      state.MLambda = m;
    }
  }
  if (status < 0) {
    printoptusage(argc, argv);
    return false;
  }
  return true;
}

// The reading state a file starts from: the origin, the passive constants
// of the script's globals, the default prototype and no spines.
void ResetReadingState() {
  state.X0 = state.Y0 = state.Z0 = 0.0f;
  LoadGlobal("CM", &state.CM);
  LoadGlobal("RM", &state.RM);
  LoadGlobal("RA", &state.RA);
  LoadGlobal("EREST_ACT", &state.EREST_ACT);
  // ELEAK is not created when missing, unlike the four above: its absence is what makes it follow
  // EREST_ACT in CommonAssignment.
  if (SymtabLook(GlobalSymbols, "ELEAK")) {
    state.ELEAK = static_cast<float>(GetScriptDouble("ELEAK"));
    state.ELeakSet = 1;
  } else {
    state.ELEAK = state.EREST_ACT;
    state.ELeakSet = 0;
  }
  state.lastname = "none";
  state.comptname = "/library/compartment";
  state.sphere_proto.clear();
  state.sphere_warned = false;
  state.MEMB_FACTOR = 1.0f;
  state.SPINE_FREQ = 0.0f;
  state.SPINE_NUM = 0;
  state.lbracket = '[';
  state.rbracket = ']';
}

// The lines of the file, continuations joined: control lines (*...), data
// lines, and the comments and *ifequal ... *endif stretches passed over.
void ReadCellLines(FILE* fp, int& flags) {
  std::string piece, line;
  int lineno = 0;
  // One flag serves for block comments and *ifequal stretches alike, so the end mark of either
  // kind clears it.
  bool skipping = false;
  while (ReadPiece(fp, piece)) {
    ++lineno;
    line = piece;
    SkipBlanks(line);
    // The backslash and newline become one blank, so words do not run together: "d s 0 0\" and "0
    // 2" join to "d s 0 0 0 2". Several lines in a row may continue, and lineno is then that of
    // the last.
    while (line.size() >= 2 && line[line.size() - 1] == '\n' && line[line.size() - 2] == '\\') {
      std::string next;
      if (!ReadPiece(fp, next)) break;
      ++lineno;
      SkipBlanks(next);
      line.resize(line.size() - 2);
      line += ' ';
      line += next;
    }
    if (line.empty() || line[0] == '\n' || line[0] == '\r') continue;
    if (line.compare(0, 2, "//") == 0) continue;
    if (line.compare(0, 2, "/*") == 0) {
      skipping = !EndsWithCommentClose(line);
      continue;
    }
    if (line[0] == '/') {
      read_data(line, lineno, flags);
      skipping = false;
      continue;
    }
    // Tested before the control lines, which also begin with a star.
    if (line.compare(0, 2, "*/") == 0) {
      skipping = false;
      continue;
    }
    if (line[0] == '*') {
      const std::vector<std::string> w = Words(line);
      float number = 0;
      if (w.size() >= 3 && w[0] == "*ifequal" && ScanFloat(w[2], &number)) {
        const float g = static_cast<float>(GetScriptDouble(w[1].c_str()));
        skipping = std::fabs(g - number) < 1e-12;
        continue;
      }
      if (!w.empty() && w[0] == "*endif") {
        skipping = false;
        continue;
      }
      read_script(line, lineno, flags);
      skipping = false;
      continue;
    }
    // In a skipped stretch an ordinary line is only looked at for a closing mark at its end;
    // reading resumes with the next line.
    if (!skipping)
      read_data(line, lineno, flags);
    else if (EndsWithCommentClose(line))
      skipping = false;
  }
}

// -hsolve: the solver element at the cell's path takes the cell's compartments.
void SetUpCellSolver(const std::string& cell_path, const std::string& cell, int flags) {
  if (!(flags & CELL_HSOLVE)) return;
  // Found by the absolute path taken before the reading, since the file may have changed the
  // working element. The flags are those at the end of the file, so the last symmetry setting
  // picks the type.
  Element* solver = GetElement(cell_path.c_str());
  if (!solver) {
    ReportError(" could not create hsolve '%s'\n", cell.c_str());
  } else if (flags & CELL_SYMMETRIC) {
    SetElement(solver, "path", "./##[][TYPE=symcompartment]");
    SetElement(solver, "symflag", "1");
  } else {
    SetElement(solver, "path", "./##[][TYPE=compartment]");
  }
}

// The working element from before the reading, or the same path, or the root.
void RestoreWorkingElement(Element* saved, const std::string& saved_path) {
  // The reading may have deleted saved or put another element at its path; the pointer is used
  // only when the path still leads to it.
  if (saved && !(saved->flags & ELEMENT_DELETED) && GetElement(saved_path.c_str()) == saved)
    SetWorkingElement(saved);
  else if (Element* again = GetElement(saved_path.c_str()))
    SetWorkingElement(again);
  else
    SetWorkingElement(RootElement());
}

}  // namespace

void do_read_cell(int argc, char** argv) {
  // Set before the options are read, which may replace these values.
  state.NSplit = state.MaxSplit = 1;
  state.MLambda = 1e30f;
  int flags = CELL_SYN_DENS;
  if (!ReadCellOptions(argc, argv, &flags)) return;
  // Copied, because optargv is shared by the commands and StartCell may run do_create.
  const std::string file = optargv[1];
  const std::string cell = optargv[2];

  FILE* fp = std::fopen(file.c_str(), "r");
  if (!fp) {
    std::fprintf(stderr, "can't open file '%s'\n", file.c_str());
    return;
  }
  ResetReadingState();
  state.compartments_made = 0;
  if (IsSilent() < 2) std::fprintf(stderr, "reading '%s'.... \n", file.c_str());
  ForgetCellIndex();

  state.cellname = cell;
  // Taken, like the two paths below, before StartCell changes the working element: saved and its
  // path for the way back, cell_path for the solver.
  Element* saved = WorkingElement();
  const std::string saved_path = Pathname(saved);
  const std::string cell_path = AbsolutePath(cell);
  if (StartCell(cell, flags, false) != 0) {
    std::fclose(fp);
    return;
  }
  ReadCellLines(fp, flags);

  // The count starts from the working element as the file left it, so after a *start_cell line it
  // covers the cell named there.
  int compartments = 0, channels = 0, shells = 0, others = 0;
  if (Element* here = WorkingElement())
    traverse_cell(here, compartments, channels, shells, others);
  else
    std::printf("No current element for traverse cell\n");
  SetUpCellSolver(cell_path, cell, flags);
  if (IsSilent() < 2) {
    std::printf((flags & CELL_SYMMETRIC) ? "%s read: %d symcompartments" : "%s read: %d compartments", file.c_str(),
                compartments);
    std::printf(", %d channels, %d shells, %d others\n", channels, shells, others);
    if ((flags & CELL_SPINES) && state.SPINE_FREQ > 0.0f)
      std::fprintf(stderr, "  %d spines attached\n", state.NUM_SPINES);
  }
  std::fclose(fp);
  ForgetCellIndex();
  RestoreWorkingElement(saved, saved_path);
  // Last, when the reading is complete: a warning past the warning limit
  // leaves nothing half done.
  if (state.compartments_made > state.many_compartments)
    ReportWarning("readcell: '%s' made %lld compartments, more than %lld\n", file.c_str(), state.compartments_made,
                  state.many_compartments);
}
