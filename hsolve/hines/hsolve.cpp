// The solver element hsolve: its handler, the set-up that collects the
// compartments of its path, and its lifecycle (reset, delete, copy, save and
// restore, release of the cell).
#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <functional>
#include <utility>
#include <unordered_set>
#include <vector>

#include "compartments/segment/segment_struct.h"
#include "kernel/owned_text.h"
#include "hsolve/hines/hines.h"
#include "hsolve/hines/hines_layout.h"
#include "kernel/copy.h"
#include "kernel/fields.h"
#include "kernel/library.h"
#include "kernel/msg.h"
#include "kernel/schedule.h"
#include "kernel/wildcard.h"
#include "shell/builtins.h"
#include "shell/errors.h"
#include "shell/shell.h"

// The elements of a wildcard path expanded with `where` as working element,
// in a malloc'd array of the caller's.
Element** ExpandPath(Element* where, const char* path, int* count) {
  Element* saved = WorkingElement();
  SetWorkingElement(where);
  ElementList* list = WildcardGetElement(path, 0);
  SetWorkingElement(saved);
  *count = list ? list->count : 0;
  Element** elements = nullptr;
  if (*count > 0) {
    elements = Zeroed<Element*>(*count);
    std::memcpy(elements, list->elements, sizeof(Element*) * static_cast<size_t>(*count));
  }
  FreeElementList(list);
  return elements;
}

MsgSurvey Survey(compartment_type* c, bool sym, const CompartmentIndex& index) {
  MsgSurvey s;
  auto ratio = [&](Msg* m) {
    // Symcompartments carry the sender's Ra in the first slot.
    if (!HasSlots(m, 1)) return 0.0;
    double ra = MSGVALUE(m, 0);
    if (ra <= 0) ErrorMessage("hsolve", "Incoming Ra invalid.", c);
    return static_cast<double>(c->Ra) / ra;
  };
  for (Msg* m : MsgsIn(c)) {
    switch (m->type) {
      case M_TAIL:
        if (sym) s.tail += ratio(m);
        break;
      case M_HEAD: {
        if (Strindex(BaseName(m->src), "compartment") >= 0) {
          const int at = index.Find(m->src);
          if (at >= 0 && at != s.parent) {
            if (s.parent == -1)
              s.parent = at;
            else
              s.several_parents = true;
          }
        }
        if (sym) s.head += ratio(m);
        break;
      }
      case M_CROSS:
        if (sym) s.head += ratio(m);
        break;
      case M_INJECT:
      case M_EREST:
        ++s.inject_erest;
        break;
      default:
        break;
    }
  }
  return s;
}

namespace {

// Solvers of the tree that are duplicates of `source`.
std::vector<Hsolve*> DuplicatesOf(Hsolve* source) {
  std::vector<Hsolve*> found;
  ElementList* all = WildcardGetElement("/##[]", 0);
  for (int i = 0; all && i < all->count; ++i) {
    Element* e = all->elements[i];
    if (e == source || std::strcmp(BaseName(e), "hsolve") != 0) continue;
    Hsolve* d = static_cast<Hsolve*>(e);
    // A duplicate whose DUPLICATE was refused holds nothing to inherit.
    if (d->readflag == 2 && d->origsolve == source && d->ncompts > 0) found.push_back(d);
  }
  FreeElementList(all);
  return found;
}

// A source solver that goes away hands the arrays its duplicates share to
// the first of them, which becomes an ordinary solver; the others follow it.
// Returns true when the arrays now belong to a duplicate.
bool HandOverShared(Hsolve* h) {
  std::vector<Hsolve*> dups = DuplicatesOf(h);
  if (dups.empty()) return false;
  Hsolve* heir = dups.front();
  heir->readflag = 0;
  heir->origsolve = nullptr;
  heir->nfuncs = h->nfuncs;
  heir->funcs = h->funcs;
  heir->nravals = h->nravals;
  heir->ravals = h->ravals;
  heir->ravptr = h->ravptr;
  for (size_t i = 1; i < dups.size(); ++i) dups[i]->origsolve = heir;
  return true;
}

}  // namespace

std::unordered_set<const Hsolve*>& Told() {
  static std::unordered_set<const Hsolve*> told;
  return told;
}

namespace {

int NotStepped(Hsolve* h) {
  if (Told().insert(h).second) {
    if (h->ncompts == 0)
      ErrorMessage("Solver PROCESS",
                   "SETUP missing: the solver steps nothing until SETUP and reset (said once)", h);
    else
      ErrorMessage("Solver PROCESS", "reset required", h);
  }
  return -1;
}

// Whether a message of e to an element no solver owns reads one of e's
// fields in `fields` (all of them when null).
bool ReadFromOutside(Element* e, const char* const* fields) {
  for (Msg* m : MsgsOut(e)) {
    if (m->type < 0 || IsHsolved(m->dst)) continue;
    if (!fields) return true;
    for (const char* const* f = fields; *f; ++f) {
      int type = 0;
      const char* at = GetFieldAdr(e, *f, &type);
      for (int i = 0; at && i < m->nslots; ++i)
        if (MSGSLOT(m)[i].data == at) return true;
    }
  }
  return false;
}

// The solved elements that messages from outside read but that this
// chanmode does not write back: those messages read stale values.
void WarnUnwritten(Hsolve* h) {
  static const char* const kCurrents[] = {"Gk", "Ik", nullptr};
  auto warn = [h](Element* e, const char* what, const char* modes) {
    SetupWarning(h, "%s is read by messages from outside the solver, but chanmode %d does not write %s back (chanmodes "
                    "%s do): those messages read the values of SETUP.\n",
                 Pathname(e), h->chanmode, what, modes);
  };
  for (int c = 0; c < h->ncompts; ++c)
    if (h->chanmode == 3 && ReadFromOutside(h->compts[c], nullptr) && !WritesBack(h, h->compts[c]))
      warn(h->compts[c], "its values", "2, 4 and 5");
  for (int k = 1; k <= h->nchildren && h->children; ++k) {
    Element* e = h->children[k];
    const short t = h->childtypes[k];
    if (!ReadFromOutside(e, nullptr)) continue;
    const bool channel = t == CH_TAB || t == CH_TAB2D || t == CH_TABCURRENT || t == CH_C2 || t == CH_C3 ||
                         t == CH_SYNCHAN;
    if (!WritesBack(h, e))
      warn(e, "its values", h->chanmode == 2 ? "3 to 5" : "4 and 5");
    else if (channel && h->chanmode == 3 && ReadFromOutside(e, kCurrents))
      warn(e, "its Gk and Ik", "4 and 5");
  }
}

}  // namespace

int Failed(Hsolve* h) {
  ErrorMessage("Solver", "SETUP failed.", h);
  h_release(h);
  // A solver that holds its cell (the root of a cell read with -hsolve)
  // stays: deleting it would delete the cell.
  if (h->child) {
    std::printf("The cell below %s is left as it was, not solved: mend what is reported above and call SETUP "
                "again.\n",
                Pathname(h));
    return 0;
  }
  DeleteElement(h);
  return 0;
}

namespace {

int Setup(Hsolve* h) {
  if (h->readflag == 1) {
    ErrorMessage("Solver SETUP", "SETUP not possible for solver created by readsolve.", h);
    return 0;
  }
  if (h->chanmode < 0 || h->chanmode > 5) {
    ErrorMessage("Solver SETUP", "Illegal field value (chanmode)", h);
    h->chanmode = -1;
    return 0;
  }
  if (h->ncompts != 0) return 1;
  h->dt = clock_value[h->flags & ELEMENT_CLOCK_MASK];
  if (h->dt == 0) {
    ErrorMessage("Solver SETUP", "clock not set.", h);
    return 0;
  }
  if (h_init(h) != 0) return Failed(h);
  h->nfuncs = 0;
  if (h->readflag >= 0 && h_funcs_init(h) != 0) return Failed(h);
  if (h2_init(h) != 0) return Failed(h);
  if (ElementMode(h)) {
    if (h_hh_init(h) != 0) return Failed(h);
  } else {
    if (do_hget_children(h) != 0 || h_hh_chip_init(h) != 0) return Failed(h);
    if (h->nconcs > 0 && (h_init_conc_chip(h) != 0 || h_init_conc_solve(h) != 0)) return Failed(h);
  }
  if (h->outinfo) {
    const int own = h->flags & ELEMENT_CLOCK_MASK;
    const int clock = h->outclock > 0 && h->outclock < NCLOCKS ? h->outclock : own;
    if (clock_value[clock] < h->dt) {
      SetupWarning(h, "outclock faster (%g) than solve clock (%g)!\n", clock_value[clock], h->dt);
      h->outclock = own;
    }
  }
  h_watch(h);
  Told().erase(h);
  if (!ElementMode(h)) WarnUnwritten(h);
  return 1;
}

// Set up in one family of modes (the element-based 0 and 1, or the
// compiled 2 to 5): the arrays of the other family do not exist.
bool SetUpCompiled(const Hsolve* h) { return h->ops != nullptr; }

int Reset(Hsolve* h) {
  if (h->readflag >= 0 && h->storemode && IsSilent() < 0)
    for (int i = 0; i < h->nelm_names; ++i) std::printf("storing %s in itotal[%d]\n", h->elm_names[i], i);
  if (h->chanmode > 3 && !h->givals) h->chanmode = 3;
  if (h->readflag == 1) {
    for (int i = 0; i < h->numnodes && h->sendid; ++i) h->sendid[i] = -1;
    return 1;
  }
  if (h->chanmode < 0 || h->chanmode > 5) {
    ErrorMessage("Solver RESET", "Illegal field value (chanmode)", h);
    return 0;
  }
  // A solver that was never set up has nothing to reset.
  if (h->ncompts == 0) return 1;
  if (ElementMode(h) == SetUpCompiled(h)) {
    ErrorMessage("Solver RESET", "chanmode changed since SETUP: a new solver must be set up", h);
    return 0;
  }
  if (ElementMode(h)) {
    do_hreset(h);
  } else {
    // The solver reads every solved element's fields anew: what was set in
    // them since SETUP is taken in.
    do_chip_hreset(h, "RESET");
    h_changes_taken(h);
    if (h->readflag == 2 && h->origsolve && h->origsolve->chip) {
      // The diagonal constants come from the source, whose elimination the
      // duplicate runs.
      const Hsolve* o = h->origsolve;
      for (int i = 0; i < h->ncompts; ++i) {
        const int slot = (i + 1 < h->ncompts ? h->compchips[i + 1] : h->nchips) - 1;
        h->chip[slot] = o->chip[slot];
      }
    }
    if (h->ndiffs && h_setup_conc_solve(h) != 0) {
      Failed(h);
      return 0;
    }
  }
  if (h->readflag == 2) {
    Hsolve* o = h->origsolve;
    if (!o->funcs) {
      ErrorMessage("Solver RESET", "the original solver must be reset first", h);
      return 0;
    }
    h->nfuncs = o->nfuncs;
    h->funcs = o->funcs;
    h->nravals = o->nravals;
    h->ravals = o->ravals;
  } else if (h_funcs_init(h) != 0) {
    Failed(h);
    return 0;
  }
  h_step_init(h);
  Told().erase(h);
  return 1;
}

int Process(Hsolve* h) {
  switch (h->chanmode) {
    case 0:
    case 1:
      if (h->nfuncs == 0 || !h->funcs || SetUpCompiled(h)) return NotStepped(h);
      if (h->chanmode == 1) do_hh_update(h);
      do_hstep(h);
      return 1;
    case 2:
    case 3:
    case 4:
    case 5: {
      // The compiled modes step their op-code stream, which only a SETUP
      // and RESET in such a mode make.
      if (!SetUpCompiled(h) || !h->funcs || !h->stepdata) return NotStepped(h);
      const bool kept = h->chanmode > 3 && h->givals;
      h->stepdata->stepped = current_step;
      if (h_changes_pending()) h_unseen_changes(h);
      if (h->ininfo) h_in_msgs(h);
      int status;
      if (kept)
        status = h->calcmode ? do_chip_hh4_update(h) : do_chip_hh4ni_update(h);
      else
        status = h->calcmode ? do_chip_hh2_update(h) : do_chip_hh2noi_update(h);
      // A stream the interpreter cannot read leaves the step undone: the
      // potentials keep their values.
      if (status == 0 && h->nconcchips) {
        if (h->ininfo) h_in_flux(h);
        status = kept ? do_h4_conc_chip_update(h) : do_h2_conc_chip_update(h);
      }
      if (status != 0) {
        ErrorMessage("Solver PROCESS", "step abandoned", h);
        return -1;
      }
      if (h->ndiffs) do_h_conc_solve(h);
      if (h->object && h->object->method == HINES_CRANK_NICOLSON)
        do_crank_hsolve(h);
      else
        do_euler_hsolve(h);
      if (h->chanmode == 2)
        do_vm_update(h);
      else if (h->outinfo)
        h_out_msgs(h);
      return 1;
    }
    default:
      ErrorMessage("Solver PROCESS", "Illegal field value (chanmode)", h);
      return -1;
  }
}

void Save(Hsolve* h, Action* action) {
  FILE* f = static_cast<FILE*>(action->data);
  if (!f) return;
  int32_t n = h->nchips + h->ncompts + h->nconcs;
  std::fwrite(&n, sizeof n, 1, f);
  const std::pair<const double*, int> parts[] = {{h->chip, h->nchips}, {h->vm, h->ncompts}, {h->conc, h->nconcs}};
  const double zero = 0.0;
  for (auto [values, count] : parts)
    for (int i = 0; i < count; ++i) std::fwrite(values ? values + i : &zero, sizeof(double), 1, f);
}

int Restore(Hsolve* h, Action* action) {
  FILE* f = static_cast<FILE*>(action->data);
  int32_t n = 0;
  if (!f || std::fread(&n, sizeof n, 1, f) != 1) n = 0;
  if (n != h->nchips + h->ncompts + h->nconcs) {
    ErrorMessage("Solver", "invalid savedata length.", h);
    return n;
  }
  // Read whole before anything changes, so that a record cut short leaves
  // the solver as it was.
  std::vector<double> values(static_cast<size_t>(n));
  size_t got = n > 0 ? std::fread(values.data(), sizeof(double), values.size(), f) : 0;
  if (got != values.size()) {
    ErrorMessage("Solver", "invalid savedata length.", h);
    return n - static_cast<int>(got);
  }
  size_t k = 0;
  double* parts[] = {h->chip, h->vm, h->conc};
  int counts[] = {h->nchips, h->ncompts, h->nconcs};
  for (int p = 0; p < 3; ++p)
    for (int i = 0; i < counts[p]; ++i, ++k)
      if (parts[p]) parts[p][i] = values[k];
  return 0;
}

// A copy of a solver keeps the user's settings and none of the arrays,
// which belong to the original.
int Copy(Hsolve* h, Action* action) {
  Hsolve* copy = static_cast<Hsolve*>(action->data);
  if (!copy) return 1;
  char* begin = reinterpret_cast<char*>(&copy->symflag);
  std::memset(begin, 0, sizeof(Hsolve) - static_cast<size_t>(begin - reinterpret_cast<char*>(copy)));
  copy->path = nullptr;
  if (h->path) PutOwnedText(&copy->path, h->path);
  return 1;
}

int PutGet(Hsolve* h, Action* action) {
  const bool put = action->type == HPUT;
  if (action->argc < 1 || !action->argv || !action->argv[0]) {
    if (put) {
      std::printf("usage: HPUT element_path\n");
      std::printf("updates any reference to element fields in hsolve\n");
    } else {
      std::printf("usage: HGET element_path\n");
      std::printf("updates element fields from hsolve arrays\n");
    }
    return 0;
  }
  const char* refusal = nullptr;
  // In chanmodes 0 and 1 the elements keep their own state: what is set in
  // them is what the solver reads, and HPUT and HGET have nothing to do, so
  // that one script serves every chanmode.
  if (ElementMode(h) && !h->no_elminfo && h->readflag != 1) {
    if (Element* e = GetElement(action->argv[0])) h_change_seen(h, e);
    return 1;
  }
  if (h->no_elminfo)
    refusal = "HPUT/HGET calls do not work if the no_elminfo field is set.";
  else if (h->chanmode < 2)
    refusal = "HPUT/HGET calls should only be used when chanmode >= 2.";
  else if (h->readflag == 1)
    refusal = "HPUT/HGET not possible for solver created by readsolve.";
  else if (h->ncompts == 0)
    refusal = "no SETUP call.";
  if (!refusal) {
    Element* e = GetElement(action->argv[0]);
    if (!e)
      refusal = "HPUT/HGET element not found.";
    else if (!IsHsolved(e))
      refusal = "HPUT/HGET element not handled by ";
    else {
      int position = 0, child = 0;
      if (!SetUpCompiled(h) || hfind_elm(h, e, &position, &child) != 0) {
        refusal = "HPUT/HGET cannot find element.";
      } else {
        if (put) {
          hput_elm(h, position, child);
          h_change_seen(h, e);
        } else {
          hget_elm(h, position, child);
        }
        return 1;
      }
    }
  }
  ErrorMessage("Solver", refusal, h);
  return 0;
}

int SaveRestoreValues(Hsolve* h, bool save) {
  if (h->chanmode < 2) {
    ErrorMessage("Solver", "HRESTORE/HSAVE calls should only be used when chanmode >= 2.", h);
  } else if (h->readflag == 1) {
    ErrorMessage("Solver", "HRESTORE/HSAVE not possible for solver created by readsolve.", h);
  } else if (h->ncompts == 0 || !SetUpCompiled(h)) {
    ErrorMessage("Solver", "no SETUP call.", h);
  } else {
    if (save)
      do_chip_hsave(h);
    else {
      do_chip_hreset(h, "NONE");
      h_changes_taken(h);
    }
    return 1;
  }
  return 0;
}

int Change(Hsolve* h, Action* action) {
  if (action->argc < 4 || !action->argv) {
    std::printf("usage: HCHANGE ops_code offset oldvalue newvalue\n");
    return 0;
  }
  // Only the compiled modes have values in chip to change.
  if (!h->chip) {
    ErrorMessage("Solver", "no SETUP call.", h);
    return 1;
  }
  return h_rchip_change(h, static_cast<int>(std::strtol(action->argv[0], nullptr, 10)),
                        static_cast<int>(std::strtol(action->argv[1], nullptr, 10)), Atof(action->argv[2]),
                        Atof(action->argv[3]));
}

// The countdown operand of solved synaptic channel `child`, or null when
// the solver has no such child.
int* EventSlot(Hsolve* h, int child) {
  if (child < 1 || child > h->nchildren || !h->childops || !h->ops) return nullptr;
  const int at = h->childops[child] + 2;
  return at >= 0 && at < h->nops ? &h->ops[at] : nullptr;
}

int TakeEvent(Hsolve* h, Action* action) {
  Element* channel = static_cast<Element*>(action->data);
  if (!channel) {
    ErrorMessage("Solver HSEVENT", "HSEVENT comes only from the synaptic channels the solver owns", h);
    return 1;
  }
  const int child = action->argc;
  int* slot = EventSlot(h, child);
  if (!slot || !h->children || h->children[child] != channel || !action->argv) {
    ErrorMessage("Solver HSEVENT", "no solved synaptic channel of that index", h);
    return 1;
  }
  int steps = *reinterpret_cast<const int*>(action->argv);
  // Element by element a synaptic channel steps before the spike
  // generators (its task comes first), so a spike counts from the next
  // step. A solved generator may be stepped, within one task, before this
  // solver: its spikes then wait one step more, whichever solver was
  // created first.
  if (h_solved_spike_sending() && h->stepdata && h->stepdata->stepped != current_step && steps >= 0) ++steps;
  *slot = steps;
  return 1;
}

}  // namespace

void SetupError(Hsolve* h, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  va_list size_ap;
  va_copy(size_ap, ap);
  const int n = std::vsnprintf(nullptr, 0, format, size_ap);
  va_end(size_ap);
  std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, ap);
  va_end(ap);
  ReportError(" during SETUP of %s: %s", Pathname(h), text.c_str());
}

void SetupWarning(Hsolve* h, const char* format, ...) {
  std::printf("** Warning - during SETUP of %s: ", Pathname(h));
  va_list ap;
  va_start(ap, format);
  std::vprintf(format, ap);
  va_end(ap);
}

namespace {

// Frees the lists of children of h_init: one block, whose start is the
// first compartment's list.
void FreeKids(Hsolve* h) {
  for (int c = 0; c < h->ncompts && h->kids; ++c)
    if (h->kids[c]) {
      std::free(h->kids[c]);
      break;
    }
}

}  // namespace

int h_init(Hsolve* h) {
  if (h->readflag < 1) {
    if (!h->path) {
      SetupError(h, "no path defined.\n");
      return -1;
    }
    int count = 0;
    h->compts = ExpandPath(h, h->path, &count);
    h->ncompts = count;
  }
  const int n = h->ncompts;
  if (n == 0) {
    SetupError(h, "empty path.\n");
    return -1;
  }
  h->parents = Zeroed<int>(n);
  h->nkids = Zeroed<int>(n);
  h->kids = Zeroed<int*>(n);
  h->hnum = Zeroed<int>(n);
  h->elmnum = Zeroed<int>(n);
  if (ElementMode(h)) h->msgcompts = Zeroed<short>(n);
  h->outinfo = nullptr;

  const std::string type = BaseName(h->compts[0]);
  if (type == "symcompartment") {
    h->symflag = 1;
  } else if (type == "compartment") {
    h->symflag = 0;
  } else {
    SetupError(h, "type '%s' not supported as path.\n", type.c_str());
    return -1;
  }
  const CompartmentIndex index(h->compts, n, CompartmentIndex::kFirstCounts);
  for (int c = 0; c < n; ++c) {
    Element* e = h->compts[c];
    if (type != BaseName(e)) {
      SetupError(h, "%s is not not same type of compartment as the others.\n", Pathname(e));
      return -1;
    }
    HsolveBlock(e);
    h->parents[c] = -1;
    MsgSurvey s = Survey(static_cast<compartment_type*>(e), h->symflag != 0, index);
    if (s.several_parents) {
      SetupError(h, "multiple parents for compartment '%s'.\n", Pathname(e));
      return -1;
    }
    h->parents[c] = s.parent;
    if (s.parent >= 0) ++h->nkids[s.parent];
    if (ElementMode(h)) h->msgcompts[c] = static_cast<short>((h->computeIm ? 1 : 0) + s.inject_erest);
    if (h->symflag) {
      symcompartment_type* sc = static_cast<symcompartment_type*>(e);
      sc->coeff = static_cast<float>((1.0 + s.tail) * 0.5);
      sc->coeff2 = static_cast<float>((1.0 + s.head) * 0.5);
    }
  }
  // Every list of children lies in one block, in compartment order (a list
  // of one's own would take a block of 32 bytes for a child or two): the
  // first list there is the block (FreeKids).
  std::vector<int> filled(static_cast<size_t>(n), 0);
  size_t total = 0;
  for (int j = 0; j < n; ++j) total += static_cast<size_t>(h->nkids[j]);
  int* lists = total > 0 ? Zeroed<int>(static_cast<int>(total)) : nullptr;
  if (total > 0 && !lists) {
    SetupError(h, "no memory for the lists of children.\n");
    return -1;
  }
  for (int j = 0; j < n; ++j)
    if (h->nkids[j] > 0) {
      h->kids[j] = lists;
      lists += h->nkids[j];
    }
  for (int c = 0; c < n; ++c)
    if (h->parents[c] >= 0) h->kids[h->parents[c]][filled[h->parents[c]]++] = c;

  // The elimination needs one tree: a path with no compartment lacking a
  // parent (a cycle) or with several such roots cannot be numbered whole.
  int root = -1, roots = 0;
  for (int c = 0; c < n; ++c)
    if (h->parents[c] == -1 && roots++ == 0) root = c;
  if (roots == 0) {
    SetupError(h, "every compartment has a parent in the path: they form a cycle, not a tree.\n");
    return -1;
  }
  if (roots > 1) {
    int second = root + 1;
    while (h->parents[second] != -1) ++second;
    SetupError(h, "the path holds %d separate trees ('%s' and '%s' both lack a parent); a solver takes one tree.\n",
               roots, Pathname(h->compts[root]), Pathname(h->compts[second]));
    return -1;
  }
  if (do_hnum(h, root) != n) {
    // With one root, a compartment off its tree sits on a cycle of parents.
    int lost = 0;
    for (int c = 0; c < n; ++c) {
      int p = c, steps = 0;
      while (p >= 0 && p != root && steps++ <= n) p = h->parents[p];
      if (p != root) {
        lost = c;
        break;
      }
    }
    SetupError(h, "compartment '%s' is not connected to the root '%s': its parents form a cycle.\n",
               Pathname(h->compts[lost]), Pathname(h->compts[root]));
    return -1;
  }
  h_sort_kids(h);
  return 0;
}

namespace {

void FreeNames(Hsolve* h) {
  for (int i = 0; i < h->nelm_names && h->elm_names; ++i) FreeString(h->elm_names[i]);
  Release(h->elm_names);
  h->nelm_names = 0;
}

// The arrays of the compiled modes. A duplicate shares with its source
// everything but its children, its state (chip, ops with their countdowns,
// the concentrations and their stream values) and its kept values; `shared`
// leaves the shared ones to the solver that keeps them.
void ReleaseCompiled(Hsolve* h, bool shared) {
  for (int k = 1; k <= h->nchildren && h->children && h->childtypes; ++k)
    if (h->childtypes[k] == CH_SYNCHAN) {
      Synchan_type* c = static_cast<Synchan_type*>(h->children[k]);
      if (c->hsolve == h) {
        c->hsolve = nullptr;
        c->solve_index = 0;
      }
    }
  Release(h->givals);
  h->ovals = nullptr;
  h->ngivals = 0;
  Release(h->chip);
  Release(h->ops);
  Release(h->concops);
  Release(h->concchip);
  Release(h->conc);
  Release(h->flux);
  Release(h->coresult);
  Release(h->codiag);
  Release(h->cores);
  Release(h->piCompFlags);
  Release(h->itotal);
  if (shared) {
    h->childtypes = nullptr;
    h->childdata = nullptr;
    h->childmsg = h->childlink = h->childcode = h->childpos = h->childstart = h->childnames = nullptr;
    h->elm_names = nullptr;
    h->nelm_names = 0;
    h->compgiv = h->childgiv = h->fconc = nullptr;
    h->compchips = h->compops = h->childops = h->childchips = nullptr;
    h->tables = nullptr;
    h->tabcols = h->tabinteg = nullptr;
    h->tablist = h->xvals = h->yvals = h->stablist = nullptr;
    h->fdiffs = h->dchild = h->dconc = h->nshells = h->nshrows = h->nshelms = h->nshfix = nullptr;
    h->fcoval = h->fbufval = nullptr;
    h->covals0 = h->covals = h->bufvals = nullptr;
  } else {
    Release(h->childtypes);
    Release(h->childdata);
    Release(h->childmsg);
    Release(h->childlink);
    Release(h->childcode);
    Release(h->childpos);
    Release(h->childstart);
    Release(h->childnames);
    FreeNames(h);
    Release(h->compgiv);
    Release(h->childgiv);
    Release(h->fconc);
    Release(h->compchips);
    Release(h->compops);
    Release(h->childops);
    Release(h->childchips);
    Release(h->tables);
    Release(h->tabcols);
    Release(h->tabinteg);
    Release(h->tablist);
    Release(h->xvals);
    Release(h->yvals);
    Release(h->stablist);
    Release(h->fdiffs);
    Release(h->dchild);
    Release(h->dconc);
    Release(h->nshells);
    Release(h->nshrows);
    Release(h->nshelms);
    Release(h->nshfix);
    Release(h->fcoval);
    Release(h->fbufval);
    Release(h->covals0);
    Release(h->covals);
    Release(h->bufvals);
  }
  h->nconcops = h->nconcchips = 0;
  h->ndiffs = 0;
  h->maxshells = h->maxshcols = 0;
  h->nchips = h->nops = 0;
  h->ntab = h->ncols = h->sntab = 0;
  h->xdivs = h->ydivs = 0;
  h->xmin = h->invdx = h->ymin = h->invdy = 0;
  h->nconcs = 0;
  h->spikegen = nullptr;
}

}  // namespace

void h_release(Hsolve* h) {
  const bool duplicate = h->readflag == 2;
  Unwatch(h);
  if (h->readflag != 1) {
    for (int c = 0; c < h->ncompts && h->compts; ++c) HsolveEnable(h->compts[c]);
    for (int i = 1; i <= h->nchildren && h->children; ++i) HsolveEnable(h->children[i]);
  }
  h_hh_free(h);
  h_step_free(h);
  h_free_msgs(h);
  // A source solver's numbering, elimination and result arrays (and a
  // compiled solver's child tables and merged tables) may be shared by
  // duplicates; they go to one of them instead.
  const bool compiled = h->ops != nullptr;
  const bool shared = duplicate || (h->ncompts > 0 && HandOverShared(h));
  ReleaseCompiled(h, shared);
  Release(h->children);
  h->nchildren = 0;
  Release(h->compts);
  Release(h->msgcompts);
  if (shared) {
    // A solver's potentials are its own, and so is a compiled solver's
    // right-hand side.
    Release(h->vm);
    if (compiled) Release(h->results);
  }
  if (shared) {
    h->parents = nullptr;
    h->nkids = nullptr;
    h->kids = nullptr;
    h->hnum = nullptr;
    h->elmnum = nullptr;
    h->funcs = nullptr;
    h->ravals = nullptr;
    h->ravptr = nullptr;
    h->vm = nullptr;
    h->results = nullptr;
    h->diagonals = nullptr;
  } else {
    FreeKids(h);
    for (int i = 0; i < h->ncompts && h->ravptr; ++i) std::free(h->ravptr[i]);
    Release(h->parents);
    Release(h->nkids);
    Release(h->kids);
    Release(h->hnum);
    Release(h->elmnum);
    Release(h->funcs);
    Release(h->ravals);
    Release(h->ravptr);
    Release(h->vm);
    Release(h->results);
    Release(h->diagonals);
  }
  h->vmlast = nullptr;
  h->nfuncs = 0;
  h->nravals = 0;
  h->ncompts = 0;
}

namespace {
// Frees the path text unless the object's defaults element holds the same.
void ReleasePath(Hsolve* h) {
  const Hsolve* proto = h->object ? static_cast<const Hsolve*>(h->object->defaults) : nullptr;
  if (proto != h && (!proto || proto->path != h->path)) FreeString(h->path);
  h->path = nullptr;
}
}  // namespace

int HinesSolver(Element* element, Action* action) {
  Hsolve* h = static_cast<Hsolve*>(element);
  if (debug + DEBUG_HinesSolver > 1) ActionHeader("HinesSolver", element, action);
  switch (action->type) {
    case PROCESS:
      return Process(h);
    case RESET:
      return Reset(h);
    case CREATE:
      if (IsSilent() < 0) std::printf("creating hsolve element %s\n", Pathname(h));
      h->calcmode = 1;
      h->comptmode = 1;
      if (!h->path) PutOwnedText(&h->path, "../##[][TYPE=compartment]");
      return 1;
    case DELETE:
      if (IsSilent() <= 0) std::printf("deleting hsolve element : re-enabling path\n");
      h_release(h);
      Told().erase(h);
      ReleasePath(h);
      return 1;
    case SET:
      // The solver owns its path text: a new one replaces it.
      if (action->argc < 2 || !action->argv || !action->argv[0] || std::strcmp(action->argv[0], "path") != 0)
        return 0;
      ReleasePath(h);
      h->path = CopyString(action->argv[1]);
      return 1;
    case COPY:
      return Copy(h, action);
    case SAVE2:
      Save(h, action);
      return 1;
    case RESTORE2:
      return Restore(h, action);
    case SETUP:
      // A report past the maximum of errors returns to the top level from
      // inside the set-up: what was taken over so far is given back first.
      try {
        return Setup(h);
      } catch (TopLevelReturn&) {
        if (h->ncompts != 0 || h->compts) {
          h_release(h);
          // A solver holding its cell stays, not set up (see Failed).
          if (!h->child) DeleteElement(h);
        }
        throw;
      }
    case DUPLICATE:
      return Duplicate(h, action);
    case HSEVENT:
      return TakeEvent(h, action);
    case HPUT:
    case HGET:
      return PutGet(h, action);
    case HRESTORE:
    case HSAVE:
      return SaveRestoreValues(h, action->type == HSAVE);
    case HCHANGE:
      return Change(h, action);
    default:
      return 1;
  }
}
