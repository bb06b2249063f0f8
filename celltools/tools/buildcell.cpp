// The cell builder: one data line of a cell parameter file becomes one
// compartment (or the pieces of a split one) copied from the compartment
// prototype, its copied children rescaled to the new size, the channels
// named on the line copied from /library with their densities turned into
// absolute values, the axial messages to the parent and the passive values.
//
// A value for an element inside a compartment is a density when positive
// (per m^2 of membrane; per m^3 of volume for a calcium pool's B) and an
// absolute value when negative.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <set>
#include <unordered_map>
#include <string>
#include <vector>

#include "celltools/tools/records.h"
#include "celltools/tools/tools.h"
#include "kernel/copy.h"
#include "kernel/fields.h"
#include "kernel/kernel.h"
#include "kernel/msg.h"
#include "shell/builtins.h"
#include "shell/errors.h"
#include "shell/shell.h"

namespace {

constexpr double kPi = 3.1415926536;

// Message texts that prototypes declare are split into at most this many
// words of a text of at most this many characters.
constexpr int kMaxDeclaredWords = 9;
constexpr size_t kMaxDeclaredText = 299;

bool Is(const char* name, const char* what) { return std::strcmp(name, what) == 0; }
bool Begins(const char* name, const char* prefix) { return std::strncmp(name, prefix, std::strlen(prefix)) == 0; }

float* FloatField(Element* e, const char* field) {
  int code = 0;
  char* adr = GetFieldAdr(e, field, &code);
  return adr && code == FIELD_TYPE_FLOAT ? reinterpret_cast<float*>(adr) : nullptr;
}

// The field that carries a channel-like element's maximal conductance (S),
// or null for a type that has none.
float* ConductanceField(Element* e, const char* base) {
  if (Is(base, "hh_channel")) return &static_cast<hh_channel_type*>(e)->Gbar;
  if (Is(base, "vdep_channel")) return &static_cast<vdep_channel_type*>(e)->gbar;
  if (Is(base, "tabchannel")) return &static_cast<tab_channel_type*>(e)->Gbar;
  if (Is(base, "channelC2") || Is(base, "channelC3")) return &static_cast<channelC2_type*>(e)->gmax;
  if (Is(base, "channelC")) return &static_cast<channelC_type*>(e)->gmax;
  if (Is(base, "tesrinconduct")) return &static_cast<tesrinconduct_type*>(e)->gmax;
  if (Is(base, "tab2Dchannel") || Is(base, "tabcurrent")) return FloatField(e, "Gbar");
  if (Is(base, "synchan") || Is(base, "synchan2") || Is(base, "hebbsynchan") || Is(base, "receptor2") ||
      Is(base, "ddsyn"))
    return FloatField(e, "gmax");
  return nullptr;
}

// The membrane surface field of the tabulated channels (m^2).
float* SurfaceField(Element* e, const char* base) {
  if (Is(base, "tabchannel")) return &static_cast<tab_channel_type*>(e)->surface;
  if (Is(base, "tab2Dchannel") || Is(base, "tabcurrent")) return FloatField(e, "surface");
  return nullptr;
}

bool IsShellType(const char* base) {
  return Is(base, "difshell") || Is(base, "difbuffer") || Is(base, "concpool");
}

// The builder's own messages: type by name on the destination's object type,
// one slot per named field of the source. Reports as the addmsg command does.
bool AddFieldMsg(Element* src, Element* dst, const char* type, std::initializer_list<const char*> fields) {
  MsgList* ml = GetMsgListByName(dst->object, type);
  if (!ml) {
    ReportError("%s is not a valid msg type for '%s'\n", type, Pathname(dst));
    return false;
  }
  const int n = static_cast<int>(fields.size());
  if (ml->nslots != n) {
    ReportError("msg type '%s' requires %d field%s.\n", type, ml->nslots, ml->nslots == 1 ? "" : "s");
    return false;
  }
  Slot slots[4] = {};
  int i = 0;
  for (const char* f : fields) {
    int code = 0;
    char* adr = GetFieldAdr(src, f, &code);
    if (!adr) {
      ReportError("c_do_add_msg: could not find field '%s' on '%s'\n", f, Pathname(src));
      return false;
    }
    slots[i].data = adr;
    AssignSlotFunc(&slots[i], code);
    ++i;
  }
  return AddMsg(src, dst, ml->type, n, slots) != nullptr;
}

void CallWords(void (*command)(int, char**), std::vector<std::string> words) {
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  command(static_cast<int>(words.size()), argv.data());
}
void CallWords(int (*command)(int, char**), std::vector<std::string> words) {
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  command(static_cast<int>(words.size()), argv.data());
}

// The message texts an element declares in its extended fields addmsg1,
// addmsg2, ... (or sendmsg1, ...), split into words; the list ends at the
// first number for which neither field exists.
std::vector<std::vector<std::string>> DeclaredMessages(Element* e) {
  std::vector<std::vector<std::string>> out;
  if (!e->nextfields) return out;
  for (int n = 1;; ++n) {
    std::string a = "addmsg" + std::to_string(n), s = "sendmsg" + std::to_string(n);
    const char* text = GetExtField(e, a.c_str());
    if (!text) text = GetExtField(e, s.c_str());
    if (!text) break;
    std::vector<std::string> words = fill_arglist(text);
    if (std::strlen(text) > kMaxDeclaredText || static_cast<int>(words.size()) > kMaxDeclaredWords) {
      std::fprintf(stderr, "readcell: message text '%s' of '%s' is too long; skipped\n", text, Pathname(e));
      continue;
    }
    out.push_back(std::move(words));
  }
  return out;
}

void PostOrder(Element* e, std::vector<Element*>& out) {
  for (Element* c = e->child; c; c = c->next) {
    PostOrder(c, out);
    out.push_back(c);
  }
}

// Gives a sub-compartment of a copied prototype the index of the new
// compartment, keeping the path index and the parent's child index right.
void Reindex(Element* e, int index) {
  if (e->index == index) return;
  ElementHashRemoveTree(e);
  e->index = index;
  std::string name = e->name ? e->name : "";
  Name(e, name.c_str());
  ElementHashPutTree(e);
  ForgetCellIndex();
}

void NoteChild(Element* parent, Element* child);

// A copy of `source` and everything below it, named `name` with `index`,
// as the last child of `parent`, which holds no element of that name and
// index: what the copy command does for a destination that does not exist
// yet, without searching the parent's children for it.
Element* CopyInto(Element* source, Element* parent, const std::string& name, int index) {
  // Linked, messages copied and COPY run before a report past its limit
  // returns to the top level.
  ReturnHold hold;
  Element* copy = CopyElementTree(source);
  if (!copy) return nullptr;
  if (!Name(copy, name.c_str())) {
    DeleteElement(copy);
    return nullptr;
  }
  copy->index = index;
  Attach(parent, copy);
  NoteChild(parent, copy);
  ElementHashPutTree(copy);
  CopyMsgs(source, copy);
  if (!CopyActionOrAbandon(source, copy)) {
    SetRecentElement(nullptr);
    return nullptr;
  }
  SetRecentElement(copy);
  return copy;
}

// Copies the element at `source_path` to `dest_path` as the copy command
// does; the element made, or null.
Element* CopyTo(const std::string& source_path, const std::string& dest_path) {
  Element* source = GetElement(source_path.c_str());
  size_t slash = dest_path.rfind('/');
  std::string parent_path = slash == std::string::npos ? "" : dest_path.substr(0, slash);
  std::string last = slash == std::string::npos ? dest_path : dest_path.substr(slash + 1);
  Element* parent = slash == std::string::npos ? WorkingElement()
                                               : FindCellElement(parent_path.empty() ? "/" : parent_path);
  int ok = 1;
  int index = GetTreeCount(last.c_str(), &ok);
  std::string name = last.substr(0, last.find('['));
  if (source && parent && ok && !name.empty() && !FindCellElement(dest_path) && ValidHierarchy(source, parent))
    return CopyInto(source, parent, name, index);
  CallWords(do_copy, {"c_do_copy", source_path, dest_path});
  ForgetCellIndex();
  return FindCellElement(dest_path);
}

// Children by name and index of the parents the reader looks into, so that
// finding (or not finding) one of the thousands of compartments below a
// cell root costs no walk over all of them. Built on first use per parent
// and kept up to date by CopyInto; forgotten whenever anything else may
// have added children. A hit is checked against the tree before use.
std::unordered_map<Element*, std::unordered_map<std::string, Element*>> child_names;

std::string ChildKey(const char* name, int index) {
  std::string key = name ? name : "";
  key += '\0';
  key += std::to_string(index);
  return key;
}

Element* LookupChild(Element* parent, const std::string& name, int index) {
  auto it = child_names.find(parent);
  if (it == child_names.end()) {
    auto& names = child_names[parent];
    for (Element* c = parent->child; c; c = c->next) names.emplace(ChildKey(c->name, c->index), c);
    it = child_names.find(parent);
  }
  auto hit = it->second.find(ChildKey(name.c_str(), index));
  if (hit == it->second.end()) return nullptr;
  Element* e = hit->second;
  if (e->parent == parent && !(e->flags & ELEMENT_DELETED) && e->index == index && e->name && name == e->name)
    return e;
  it->second.erase(hit);
  return GetChildElement(parent, name.c_str(), index);
}

void NoteChild(Element* parent, Element* child) {
  auto it = child_names.find(parent);
  if (it != child_names.end()) it->second.emplace(ChildKey(child->name, child->index), child);
}

}  // namespace

void ForgetCellIndex() { child_names.clear(); }

Element* FindCellElement(const std::string& path) {
  if (path.empty()) return nullptr;
  if (Element* hit = path[0] == '/' ? ElementHashFind(path.c_str()) : nullptr) return hit;
  Element* current = path[0] == '/' ? RootElement() : WorkingElement();
  size_t i = path[0] == '/' ? 1 : 0;
  while (current && i < path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    const std::string c = path.substr(i, j - i);
    if (c.empty() || c == "." || c == ".." || c == "^" || c.find_first_of("*?#@{}\"") != std::string::npos)
      return GetElement(path.c_str());
    int ok = 1;
    const int index = GetTreeCount(c.c_str(), &ok);
    if (!ok) return GetElement(path.c_str());
    current = LookupChild(current, c.substr(0, c.find('[')), index);
    i = j + 1;
  }
  return current;
}

const char* BaseName(Element* element) {
  object_type* base = element ? BaseObject(element) : nullptr;
  return base && base->name ? base->name : "";
}

bool IsCompartmentType(Element* element) {
  const char* b = BaseName(element);
  return Is(b, "compartment") || Is(b, "symcompartment");
}

namespace {

long long CompartmentsBelow(Element* e) {
  long long n = 0;
  for (Element* k = e->child; k; k = k->next) n += (IsCompartmentType(k) ? 1 : 0) + CompartmentsBelow(k);
  return n;
}

}  // namespace

// ---- geometry -----------------------------------------------------------------------------

void vary_size(int flags, float* len, float* dia) {
  const CellReaderState& st = ReaderState();
  float &l = *len, &d = *dia;
  if (flags & CELL_RAND) {
    if (l > 0.0f && st.Vlen > 0.0f) l = rangauss(l, st.Vlen);
    if (st.Vdia > 0.0f) d = rangauss(d, st.Vdia);
  } else if (flags & CELL_PRAND) {
    if (l > 0.0f && st.Vlen > 0.0f) l = rangauss(l, st.Vlen * l * l);
    if (st.Vdia > 0.0f) d = rangauss(d, st.Vdia * d * d);
  }
}

// Products in single precision, the factor pi in double, as the solver
// computes the same volumes.

float calc_surf(double len, double dia) {
  float l = static_cast<float>(len), d = static_cast<float>(dia);
  return static_cast<float>(kPi * (l != 0.0f ? l * d : d * d));
}

float calc_vol(double len, double dia) {
  float l = static_cast<float>(len), d = static_cast<float>(dia);
  if (l != 0.0f) return static_cast<float>(kPi * (l * d * d) / 4.0);
  return static_cast<float>(kPi * (d * d * d) / 6.0);
}

float calc_shell_vol(double len, double dia, double thick) {
  float l = static_cast<float>(len), d = static_cast<float>(dia), t = static_cast<float>(thick);
  float inner = 0.0f;
  if (t > 0.0f) {  // false for NaN as well
    inner = d - 2.0f * t;
    if (inner < 0.0f) inner = 0.0f;
  }
  if (l != 0.0f) return static_cast<float>(kPi * (l * (d * d - inner * inner)) / 4.0);
  return static_cast<float>(kPi * (d * d * d - inner * inner * inner) / 6.0);
}

std::vector<std::string> fill_arglist(const char* text) {
  std::vector<std::string> words;
  const char* p = text ? text : "";
  while (*p) {
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) break;
    const char* start = p;
    while (*p && *p != ' ' && *p != '\t') ++p;
    words.emplace_back(start, p);
  }
  return words;
}

// ---- scaling ------------------------------------------------------------------------------

void scale_kids(Element* element, float* S, float* V, int /*flags*/, float a, float b, float c, float d, float l) {
  (void)V;
  const char* base = BaseName(element);
  if (float* g = ConductanceField(element, base)) {
    *g = a >= 0.0f ? a * *S : -a;
    if (float* surf = SurfaceField(element, base)) *surf = *S;
    return;
  }
  if (Is(base, "spike") || Is(base, "spikegen")) {
    if (float* th = FloatField(element, "thresh")) *th = a;
    return;
  }
  if (Is(base, "Ca_concen")) {
    Ca_concen_type* pool = static_cast<Ca_concen_type*>(element);
    pool->B = a >= 0.0f ? static_cast<float>(a / calc_shell_vol(l, d, pool->thick)) : -a;
    return;
  }
  if (IsShellType(base)) {
    if (scale_shells(element, a, d, l, a, b, c)) DeleteElement(element);
    return;
  }
  if (Is(base, "mmpump")) {
    mmpump_type* pump = static_cast<mmpump_type*>(element);
    pump->vmax = a >= 0.0f ? a * *S : -a;
  }
}

void unscale_kids(Element* element, float* a, float* b, float* c, int /*flags*/, float Dp, float Lp, float Sp,
                  float /*Vp*/) {
  const char* base = BaseName(element);
  if (float* g = ConductanceField(element, base)) {
    *a = *g > 0.0f ? *g / Sp : *g;
    return;
  }
  if (Is(base, "spike") || Is(base, "spikegen")) {
    if (float* th = FloatField(element, "thresh")) *a = *th;
    return;
  }
  if (Is(base, "Ca_concen")) {
    Ca_concen_type* pool = static_cast<Ca_concen_type*>(element);
    *a = pool->B > 0.0f ? pool->B * calc_shell_vol(Lp, Dp, pool->thick) : pool->B;
    return;
  }
  if (IsShellType(base)) {
    short mode = 0;
    if (Is(base, "difshell")) {
      difshell_type* s = static_cast<difshell_type*>(element);
      mode = s->shape_mode, *a = s->dia, *b = s->len, *c = s->thick;
    } else if (Is(base, "difbuffer")) {
      difbuffer_type* s = static_cast<difbuffer_type*>(element);
      mode = s->shape_mode, *a = s->dia, *b = s->len, *c = s->thick;
    } else {
      concpool_type* s = static_cast<concpool_type*>(element);
      mode = s->shape_mode, *a = s->dia, *b = s->len, *c = s->thick;
    }
    unscale_shells(element, mode, a, b, c, base, Dp, Lp);
    return;
  }
  if (Is(base, "mmpump")) {
    mmpump_type* pump = static_cast<mmpump_type*>(element);
    *a = pump->vmax > 0.0f ? pump->vmax / Sp : pump->vmax;
  }
}

// ---- one channel --------------------------------------------------------------------------

Element* add_channel(const std::string& proto_path, const std::string& compt_path, bool* existed) {
  if (existed) *existed = false;
  Element* proto = GetElement(proto_path.c_str());
  if (!proto) return nullptr;
  std::string copy_path = compt_path + "/" + (proto->name ? proto->name : "") + "[" + std::to_string(proto->index) + "]";
  // The compartment may hold the channel already (copied with a compartment
  // prototype, or pasted before). Copying onto that path would put the copy
  // inside the channel and wire the old one a second time: the one there is
  // answered instead, as it stands. It is looked for among the
  // compartment's children: a path that is not there would miss the hash
  // and be walked from the root, for every channel of the cell.
  Element* compt = FindCellElement(compt_path);
  if (Element* there = compt ? LookupChild(compt, proto->name ? proto->name : "", proto->index) : nullptr) {
    if (existed) *existed = true;
    return there;
  }
  Element* chan = CopyTo(proto_path, copy_path);
  if (!chan || !compt) return nullptr;
  abs_position(chan, compt->x, compt->y, compt->z);
  const char* base = BaseName(chan);
  if (Is(base, "channelC")) {
    AddFieldMsg(chan, compt, "CHANNEL", {"Gk", "Ek"});
  } else if (Is(base, "hh_channel") || Is(base, "tabchannel") || Is(base, "tab2Dchannel") ||
             Is(base, "vdep_channel") || Is(base, "synchan") || Is(base, "synchan2") ||
             Is(base, "hebbsynchan") || Is(base, "ddsyn") || Is(base, "receptor2") || Begins(base, "tabcurrent") ||
             Begins(base, "channel")) {
    AddFieldMsg(chan, compt, "CHANNEL", {"Gk", "Ek"});
    AddFieldMsg(compt, chan, "VOLTAGE", {"Vm"});
  } else if (Is(base, "graded") || Is(base, "spikegen") || Is(base, "spike")) {
    AddFieldMsg(compt, chan, "INPUT", {"Vm"});
  }
  return chan;
}

// ---- a pair that names no channel ---------------------------------------------------------

void set_compt_field(Element* compt, const std::string& field, float value, float len, float dia) {
  CellReaderState& st = ReaderState();
  compartment_type* c = static_cast<compartment_type*>(compt);
  const double area = len != 0.0f ? kPi * len * dia : kPi * dia * dia;
  if (field == "CM") {
    c->Cm = static_cast<float>(st.CM * area);
  } else if (field == "RM") {
    c->Rm = static_cast<float>(st.RM / area);
  } else if (field == "RA") {
    if (c->len != 0.0f)
      c->Ra = static_cast<float>(st.RA * 4.0 * len / (kPi * dia * dia));
    else
      c->Ra = static_cast<float>(st.RA * 8.0 / (kPi * dia));
  } else {
    char* text = ftoa(value);
    if (!SetElement(compt, field.c_str(), text))
      std::fprintf(stderr, "readcell: unable to set field '%s' on compartment '%s'\n", field.c_str(),
                   Pathname(compt));
    FreeString(text);
  }
}

// ---- one compartment ----------------------------------------------------------------------

Element* add_compartment(int flags, const std::string& name, std::string parent, float* surface,
                         float* volume, int split_piece, float len, float dia, float x0, float y0, float z0,
                         float x, float y, float z) {
  CellReaderState& st = ReaderState();
  if (FindCellElement(name)) {
    std::fprintf(stderr, "double definition of (sym)compartment '%s'\n", name.c_str());
    return nullptr;
  }
  Element* e = (flags & CELL_STARTED) ? CopyTo(st.comptname, name) : FindCellElement(name);
  if (!e) {
    std::fprintf(stderr, "could not find (sym)compartment '%s'\n", name.c_str());
    return nullptr;
  }
  if (!IsCompartmentType(e)) {
    ReportError("'%s' is not a (sym)compartment!\n", st.comptname.c_str());
    return nullptr;
  }
  if (flags & CELL_STARTED) st.compartments_made += 1 + CompartmentsBelow(e);
  compartment_type* compt = static_cast<compartment_type*>(e);

  float l = len, d = dia;
  vary_size(flags, &l, &d);
  float S = calc_surf(l, d), V = calc_vol(l, d);
  *surface = S;
  *volume = V;

  if (e->child) {
    const float Dp = compt->dia, Lp = compt->len;
    if (Dp <= 0.0f) {
      std::fprintf(stderr, "Compartment '%s' has zero diameter\n", name.c_str());
      return nullptr;
    }
    const float Sp = calc_surf(Lp, Dp), Vp = calc_vol(Lp, Dp);
    std::vector<Element*> below;
    PostOrder(e, below);
    for (Element* k : below) {
      if (Strindex(BaseName(k), "compartment") >= 0) {
        Reindex(k, e->index);
        if (float* f = FloatField(k, "initVm")) *f = st.EREST_ACT;
        if (float* f = FloatField(k, "Em")) *f = st.ELEAK;
        continue;
      }
      float a = 0, b = 0, c = 0;
      unscale_kids(k, &a, &b, &c, flags, Dp, Lp, Sp, Vp);
      scale_kids(k, &S, &V, flags, a, b, c, d, l);
    }
  }

  if ((flags & CELL_STARTED) && parent != "none") {
    if (split_piece == 0 && st.MaxSplit > 1) {
      for (int w = st.MaxSplit; w >= 2; --w) {
        std::string piece = std::to_string(w) + parent;
        if (FindCellElement(piece)) {
          parent = piece;
          break;
        }
      }
    }
    Element* par = FindCellElement(parent);
    if (Is(BaseName(e), "compartment")) {
      if (!par) {
        InvalidPath("c_do_add_msg", parent.c_str());
      } else {
        AddFieldMsg(par, e, "AXIAL", {"previous_state"});
        for (int i = 0; i < st.TAILWEIGHT; ++i) AddFieldMsg(e, par, "RAXIAL", {"Ra", "previous_state"});
      }
    } else {
      if (!par) {
        ReportError(" could not find symcompartment '%s'\n", parent.c_str());
        return nullptr;
      }
      AddFieldMsg(par, e, "CONNECTHEAD", {"Ra", "previous_state"});
      std::vector<Element*> siblings;
      for (Msg* m : MsgsIn(par))
        if (m->type == 1 && m->src) siblings.push_back(m->src);
      for (Element* sib : siblings) {
        AddFieldMsg(sib, e, "CONNECTCROSS", {"Ra", "previous_state"});
        AddFieldMsg(e, sib, "CONNECTCROSS", {"Ra", "previous_state"});
      }
      for (int i = 0; i < st.TAILWEIGHT; ++i) AddFieldMsg(e, par, "CONNECTTAIL", {"Ra", "previous_state"});
    }
    // Messages that the prototype's children declare between the parent's
    // elements ("-/...") and the new compartment's.
    for (Element* k = e->child; k; k = k->next) {
      for (const std::vector<std::string>& w : DeclaredMessages(k)) {
        if (w.size() < 2) continue;
        std::vector<std::string> words{"c_do_add_msg", "", ""};
        if (w[0].compare(0, 2, "-/") == 0) {
          words[1] = parent + w[0].substr(1);
          words[2] = name + w[1].substr(1);
          if (!GetElement(words[1].c_str())) continue;
        } else if (w[1].compare(0, 2, "-/") == 0) {
          words[1] = name + w[0].substr(1);
          words[2] = parent + w[1].substr(1);
          if (!GetElement(words[2].c_str())) continue;
        } else {
          continue;
        }
        words.insert(words.end(), w.begin() + 2, w.end());
        CallWords(do_add_msg, words);
      }
    }
  }

  if (l == 0.0f)
    compt->Ra = static_cast<float>(st.RA * 13.5 / (kPi * d));
  else
    compt->Ra = static_cast<float>(st.RA * 4.0 * l / (kPi * d * d));
  compt->dia = d;
  compt->len = l;
  Gabs_position(e, x0, y0, z0, x, y, z);

  float Sx = S;
  if (l > 0.0f && (flags & CELL_SPINES)) {
    float n = spine_step(flags, e, name, l, d);
    if (n > 0.0f) Sx = S + n * st.SPINE_SURF;
  }
  if (flags & CELL_MEMB_FACTOR) Sx *= st.MEMB_FACTOR;
  compt->Cm = st.CM * Sx;
  compt->Rm = st.RM / Sx;
  compt->initVm = st.EREST_ACT;
  compt->Em = st.ELEAK;
  return e;
}

// ---- one data line ------------------------------------------------------------------------

// The most compartments one data line is split into by -lambdasplit.
constexpr int kMaxSplitPieces = 10000;

void parse_compartment(int flags, const std::string& name, const std::string& parent,
                       const std::vector<CellPair>& pairs, float x, float y, float z, float x0, float y0,
                       float z0, float dia, int lineno) {
  CellReaderState& st = ReaderState();
  float sx, sy, sz;
  if (parent == "none") {
    if (flags & CELL_DOUBLE_ENDPOINT)
      sx = x0, sy = y0, sz = z0;
    else
      sx = st.X0, sy = st.Y0, sz = st.Z0;
  } else {
    Element* par = FindCellElement(parent);
    if (!par) {
      std::fprintf(stderr, "could not find parent compt %s\n", parent.c_str());
      return;
    }
    if (flags & CELL_DOUBLE_ENDPOINT) {
      sx = x0, sy = y0, sz = z0;
      if (flags & CELL_RELATIVE) sx += par->x, sy += par->y, sz += par->z;
    } else {
      sx = par->x, sy = par->y, sz = par->z;
    }
  }
  float dx, dy, dz;
  if (flags & CELL_RELATIVE)
    dx = x, dy = y, dz = z;
  else
    dx = x - sx, dy = y - sy, dz = z - sz;

  // Length constant of the line's diameter (m).
  const double lambda = std::sqrt(static_cast<double>(dia * st.RM) * 0.25 / st.RA);
  float S = 0, V = 0, len = 0;
  Element* last = nullptr;
  if (!(flags & CELL_SPHERICAL)) {
    int t = st.NSplit;
    if (t == 1) {
      len = std::sqrt(dx * dx + dy * dy + dz * dz);
      float E = static_cast<float>(len / lambda);
      if (E > st.MLambda && std::isfinite(E)) {
        // A line so long that it would make more pieces than any cell has
        // compartments is a mistake in the file, not a cable to build.
        const float q = E / st.MLambda;
        if (!(q < kMaxSplitPieces)) {
          ReportError(" during readcell: line %d: compartment '%s' would be split into %.0f pieces (at most %d): "
                      "the line is skipped\n",
                      lineno, name.c_str(), std::floor(static_cast<double>(q)) + 1, kMaxSplitPieces);
          return;
        }
        t = static_cast<int>(q) + 1;
        if (t > st.MaxSplit) st.MaxSplit = t;
        len /= t, dx /= t, dy /= t, dz /= t;
        std::printf("Splitting %s (%f) into %d\n", name.c_str(), E, t);
      }
    } else {
      len = std::sqrt(dx * dx + dy * dy + dz * dz) / st.NSplit;
      dx /= st.NSplit, dy /= st.NSplit, dz /= st.NSplit;
    }
    std::string piece_parent = parent;
    for (int k = 1; k <= t; ++k) {
      std::string piece = k == 1 ? name : std::to_string(k) + name;
      float ex = sx + dx, ey = sy + dy, ez = sz + dz;
      last = add_compartment(flags, piece, piece_parent, &S, &V, k > 1, len, dia, sx, sy, sz, ex, ey, ez);
      if (!last) return;
      piece_parent = piece;
      sx = ex, sy = ey, sz = ez;
    }
    if (len == 0.0f) {
      std::printf("ERROR: cylindrical compartment '%s' has zero length!\n", name.c_str());
      return;
    }
    if (flags & CELL_LAMBDA_WARN) {
      float L = static_cast<float>(len / lambda);
      if (L <= st.LAMBDA_MIN)
        std::printf("WARNING: compartment '%s' is only %f lambdas\n", name.c_str(), L);
      else if (L >= st.LAMBDA_MAX)
        std::printf("WARNING: compartment '%s' too long: %f lambdas\n", name.c_str(), L);
    }
  } else {
    if (!st.sphere_proto.empty() && !st.sphere_warned && parent != "none" && (dx != 0 || dy != 0 || dz != 0)) {
      st.sphere_warned = true;
      ReportWarning("readcell: '%s' has a length but is made a sphere, as is every later line: the prototype "
                    "'%s' of *compt has len 0. Give the prototype a len or put *cylindrical after *compt.\n",
                    name.c_str(), st.sphere_proto.c_str());
    }
    last = add_compartment(flags, name, parent, &S, &V, 0, 0.0f, dia, sx, sy, sz, x, y, z);
    if (!last) return;
  }

  struct Made {
    Element* channel;
    const std::string* name;
  };
  std::vector<Made> made;
  std::set<std::string> named;
  for (const CellPair& p : pairs) {
    std::string proto = "/library/" + p.name;
    if (named.count(p.name) && GetElement(proto.c_str())) {
      std::fprintf(stderr, "readcell: channel '%s' is named twice for compartment '%s'; the second is skipped\n",
                   p.name.c_str(), name.c_str());
      continue;
    }
    if (Element* chan = add_channel(proto, name)) {
      named.insert(p.name);
      scale_kids(chan, &S, &V, flags, p.value, 0.0f, 0.0f, dia, len);
      made.push_back({chan, &p.name});
    } else {
      set_compt_field(last, p.name, p.value, len, dia);
    }
  }
  for (const Made& m : made) {
    for (const std::vector<std::string>& w : DeclaredMessages(m.channel)) {
      if (w.size() < 2) continue;
      std::vector<std::string> words{"c_do_add_msg", name + "/" + *m.name + "/" + w[0],
                                     name + "/" + *m.name + "/" + w[1]};
      words.insert(words.end(), w.begin() + 2, w.end());
      CallWords(do_add_msg, words);
    }
  }
}
