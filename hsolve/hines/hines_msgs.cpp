// Messages into and out of the elements a compiled solver took over: at
// SETUP every incoming message of a solved element is checked (those the
// solver cannot reproduce are warned about; the few it reads every step are
// recorded), before each step the recorded values are read into the
// solver's arrays, and on the output clock's steps the solver's values go
// back into the solved elements that send messages outside the solver.
// Also the commands that name the solver's slot of an element's field, and
// HCHANGE, which patches one constant of the stream.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "hsolve/hines/hines.h"
#include "hsolve/hines/hines_layout.h"
#include "kernel/library.h"
#include "kernel/msg.h"
#include "kernel/schedule.h"
#include "shell/errors.h"
#include "shell/shell.h"
#include "sys/getopt.h"

namespace {

// Looks only in the half-open range childstart[position] to childstart[position + 1], so a solved
// element under another compartment gives false. childstart needs one entry past the last position
// for this to hold.
bool SolvedSource(const Hsolve* h, int position, const Element* s) {
  if (h->nchildren == 0 || !h->childstart) return false;
  for (int k = h->childstart[position]; k < h->childstart[position + 1]; ++k)
    if (h->children[k] == s) return true;
  return false;
}

// The type code of `s` as a child of this compartment. 0 means that it is none, or that the solver
// has no children.
int ChildCode(const Hsolve* h, int position, const Element* s) {
  if (h->nchildren == 0 || !h->childstart) return 0;
  for (int k = h->childstart[position]; k < h->childstart[position + 1]; ++k)
    if (h->children[k] == s) return h->childtypes[k];
  return 0;
}

// The hint goes by a substring of the class name, so a symcompartment matches too. The source is
// tested first: when it is a compartment, the receiver is named as the one to move below it.
void W1(Hsolve* h, int t, Element* e, Element* s) {
  SetupWarning(h, "message type %d to %s cannot be executed as its src %s is not hsolved.\n", t, Pathname(e),
               Pathname(s));
  const std::string ep = Pathname(e), sp = Pathname(s);
  if (Strindex(BaseName(s), "compartment") >= 0)
    std::printf("   %s should be a child of %s.\n", ep.c_str(), sp.c_str());
  else if (Strindex(BaseName(e), "compartment") >= 0)
    std::printf("   %s should be a child of %s.\n", sp.c_str(), ep.c_str());
  else
    std::printf("   %s and %s should be children of the same compartment.\n", sp.c_str(), ep.c_str());
}

void h_msg_alert(Hsolve* h, int t, Element* e) {
  SetupWarning(h, "message type %d to %s not supported by hsolver.\n", t, Pathname(e));
}

// Keeps the message, not its value, so that h_in_msgs and h_in_flux read a fresh value each time.
// `slot` indexes chip, concchip or flux depending on `kind`. Records go in at the front, so the
// list runs from the newest to the oldest; h_free_msgs releases them.
void h_add_iinfo(Hsolve* h, Msg* m, Element* dst, int kind, int ctype, int operand, int slot) {
  Iinfo* r = static_cast<Iinfo*>(std::calloc(1, sizeof(Iinfo)));
  r->kind = kind;
  r->ctype = static_cast<short>(ctype);
  r->msg = m;
  r->dst = dst;
  r->operand = operand;
  r->slot = slot;
  r->next = h->ininfo;
  h->ininfo = r;
}

// ACCEPTED needs nothing more, whatever the source. FROM_CHILD is good only if the source is a
// child of the same compartment. RECORDED gets an Iinfo record unless h_check_msgs finds a reason
// to skip it. UNSUPPORTED only warns.
enum Verdict { ACCEPTED, FROM_CHILD, RECORDED, UNSUPPORTED };

// The verdict of one message type into an element compiled to `kind`.
Verdict Judge(int kind, int t) {
  // The opcodes stand here for classes of receiver, so one case may serve several object types.
  // The verdict rests on the type alone; h_check_msgs then corrects it where the source matters.
  switch (kind) {
    case OP_COMPT:
      // The axial messages of a compartment or symcompartment.
      if (t == COMPT_RAXIAL || t == COMPT_AXIAL || t == COMPT_RANDINJECT) return ACCEPTED;
      if (t == COMPT_CHANNEL) return FROM_CHILD;
      if (t == COMPT_INJECT) return RECORDED;
      return UNSUPPORTED;
    case OP_SPIKEGEN:
      if (t == SPIKEGEN_INPUT) return ACCEPTED;
      if (t == SPIKEGEN_THRESH) return RECORDED;
      return UNSUPPORTED;
    case OP_NERNST:
      return t == NERNST_CIN || t == NERNST_COUT ? FROM_CHILD : UNSUPPORTED;
    case OP_GHK:
      if (t == GHK_VOLTAGE) return ACCEPTED;
      return t == GHK_CIN || t == GHK_COUT || t == GHK_PERMEABILITY ? FROM_CHILD : UNSUPPORTED;
    case OP_GBAR:
      // tabchannel and tab2Dchannel.
      if (t == TAB_VOLTAGE) return ACCEPTED;
      return t == TAB_CONCEN || t == TAB_CONCEN2 || t == TAB_DOMAINCONC || t == TAB_EK ? FROM_CHILD : UNSUPPORTED;
    case kCheckTabCurrent:
      if (t == TAB_VOLTAGE) return ACCEPTED;
      return t == TAB_CONCEN || t == TAB_CONCEN2 || t == TAB_DOMAINCONC || t == TAB_ADD_GBAR ? FROM_CHILD
                                                                                            : UNSUPPORTED;
    case OP_SYNAPSE:
      // synchan, channelC2 and channelC3; every spike event counts as SPIKE.
      if (t == SYNCHAN_VOLTAGE || t == SPIKE) return ACCEPTED;
      if (t == SYNCHAN_ACTIVATION) return RECORDED;
      return UNSUPPORTED;
    case OP_MGBLOCK:
      return t == MG_VOLTAGE || t == MG_CHANNEL2 ? ACCEPTED : UNSUPPORTED;
    case OP_MMPUMP:
      return t == MM_CONCEN ? FROM_CHILD : UNSUPPORTED;
    case OP_CACONCEN:
      // Ca_concen: I_Ca and fI_Ca come from channels; BASE is read every
      // step into the base level of the pool's update.
      if (t == CA_I_CA || t == CA_FI_CA) return FROM_CHILD;
      if (t == CA_BASE) return RECORDED;
      return UNSUPPORTED;
    case OP_CONC_NEXT:
      // difshell and concpool: the fluxes of channels (INFLUX, a concpool's
      // CONCEN, from a neutral child is read every step), diffusion, buffers
      // and pumps; the stores' fluxes and EQTAUPUMP are not solved.
      if (t == SHELL_INFLUX) return RECORDED;
      if (t == SHELL_OUTFLUX || t == SHELL_FINFLUX || t == SHELL_FOUTFLUX || t == SHELL_DIFF_DOWN ||
          t == SHELL_DIFF_UP || t == SHELL_BUFFER || t == SHELL_TAUPUMP || t == SHELL_MMPUMP || t == SHELL_HILLPUMP)
        return FROM_CHILD;
      return UNSUPPORTED;
    case OP_TAUPUMP_V:
      return t == TAU_VOLTAGE ? FROM_CHILD : UNSUPPORTED;
    case OP_BUFFER:
      return t == BUF_CONCEN || t == BUF_DIFF_DOWN || t == BUF_DIFF_UP ? FROM_CHILD : UNSUPPORTED;
    default:
      // A kind without a case of its own passes all its messages without a warning, so a newly
      // solved kind needs a case here to be checked.
      return ACCEPTED;
  }
}

}  // namespace

// The solver's child number of `e` among the children of `position`, 0 for none.
int ChildOf(const Hsolve* h, int position, const Element* e) {
  // 0 can mean "none" because child numbers start at 1, which is also the lowest number
  // do_solvechildname takes.
  if (h->nchildren == 0 || !h->childstart) return 0;
  for (int k = h->childstart[position]; k < h->childstart[position + 1]; ++k)
    if (h->children[k] == e) return k;
  return 0;
}

// Judges each incoming message by type, corrects the verdict by its source, then warns or records.
// Warnings do not stop the set-up: the result is 0 whatever was found. `slot` is the element's
// place in the array its record will write to; concentrations take theirs from childmsg instead.
int h_check_msgs(Hsolve* h, Element* e, int kind, int childtype, int position, int op, int slot) {
  bool neutral_flux = false;
  for (Msg* m : MsgsIn(e)) {
    const int t = m->type;
    Element* s = m->src;
    // Spike events of a synaptic channel arrive as event messages.
    const int type = kind == OP_SYNAPSE && t < 0 ? static_cast<int>(SPIKE) : t;
    // The code is looked up among this compartment's children only, so a neutral elsewhere does
    // not count as neutral here.
    const bool neutral = ChildCode(h, position, s) == CH_NEUTRAL;
    Verdict verdict = Judge(kind, type);
    // A concentration's fluxes from a neutral child are values of the
    // script: only an INFLUX of one is read, every step.
    // A pool's CONCEN is the shell concentration its hill pump reads, which
    // a neutral cannot give.
    if (kind == OP_CONC_NEXT && type == SHELL_INFLUX && !neutral) verdict = FROM_CHILD;
    if (kind == OP_CONC_NEXT && type == SHELL_INFLUX && neutral && std::strcmp(BaseName(e), "concpool") == 0)
      verdict = UNSUPPORTED;
    // A voltage-dependent pump reads its own compartment's potential.
    if (kind == OP_TAUPUMP_V && type == TAU_VOLTAGE && s == h->compts[h->elmnum[position]]) verdict = ACCEPTED;
    switch (verdict) {
      case ACCEPTED:
        break;
      case FROM_CHILD:
        // A neutral is in the child table and so passes SolvedSource, but the solver computes no
        // flux for it. For concentrations it therefore has to be refused separately.
        if (!SolvedSource(h, position, s) || (kind == OP_CONC_NEXT && neutral)) W1(h, t, e, s);
        break;
      case RECORDED:
        if (kind == OP_CONC_NEXT) {
          // The first INFLUX from a neutral wins and later ones are warned about and dropped. The
          // break leaves the switch, not the loop, so the remaining messages are still checked.
          if (neutral_flux) {
            SetupWarning(h, "only one INFLUX msg from %s per shell processed.\n", Pathname(s));
            break;
          }
          neutral_flux = true;
          // The record's slot is the child's index into flux, the same childmsg value under which
          // do_findsolvefield reports its flux.
          const int k = ChildOf(h, position, e);
          if (k > 0) h_add_iinfo(h, m, e, IN_INFLUX, childtype, op, h->childmsg[k]);
          break;
        }
        if (kind == OP_COMPT) {
          // An INJECT from a pump that is a child of this compartment is passed over without a
          // warning. Recorded, its value would overwrite the inject chip whenever h_in_msgs runs.
          if (ChildCode(h, position, s) == CH_EMMPUMP) break;
          // Only a warning: the message is still recorded below, so a source outside the solver
          // goes on driving the compartment.
          if (!SolvedSource(h, position, s))
            SetupWarning(h, "src %s of message %d to %s is not hsolved.\n", Pathname(s), t, Pathname(e));
          // inject is the second of the compartment's chips, hence slot + 1; do_findsolvefield
          // uses the same offset.
          h_add_iinfo(h, m, e, IN_INJECT, childtype, op, slot + 1);
        } else if (kind == OP_SPIKEGEN) {
          h_add_iinfo(h, m, e, IN_THRESH, childtype, op, slot);
        } else if (kind == OP_SYNAPSE) {
          // The operand is the number stored in the stream at `op`, not `op` itself, because
          // h_in_msgs uses it as an offset into stablist.
          h_add_iinfo(h, m, e, IN_ACTIVATION, childtype, h->ops[op], slot);
        } else if (kind == OP_CACONCEN) {
          // slot is the pool's first concchip value, its base level.
          h_add_iinfo(h, m, e, IN_BASE, childtype, op, slot);
        }
        break;
      case UNSUPPORTED:
        h_msg_alert(h, t, e);
        break;
    }
  }
  return 0;
}

// One receiver outside the solver is enough for 1. Messages that stay among solved elements do not
// count.
int h_has_output(Element* e) {
  for (Msg* m : MsgsOut(e))
    if (!IsHsolved(m->dst)) return 1;
  return 0;
}

// Below chanmode 3 nothing is recorded, so the output list stays empty and h_out_msgs has nothing
// to write back. Kind 1 is the compartment itself; the others are child type codes.
void h_store_out(Hsolve* h, int kind, int position, int child) {
  if (h->chanmode < 3) return;
  Oinfo* r = static_cast<Oinfo*>(std::calloc(1, sizeof(Oinfo)));
  r->kind = kind;
  r->child = child;
  r->position = position;
  r->next = h->outinfo;
  h->outinfo = r;
}

void h_in_msgs(Hsolve* h) {
  double* chip = h->chip;
  for (const Iinfo* r = h->ininfo; r; r = r->next) {
    // A message deleted since the set-up is no longer in its receiver's
    // chain and is not read.
    Msg* m = r->dst->msgin;
    // Only pointers are compared until the message is found in the receiver's chain, so a deleted
    // message is not dereferenced. nmsgin bounds the walk. When the message is gone or carries no
    // value, the slot keeps what it last held.
    for (unsigned int left = r->dst->nmsgin; left && m && m != r->msg; --left) m = m->next_in;
    if (m != r->msg || !m || m->nslots < 1) continue;
    const double v = SlotValue(m, 0);
    switch (r->kind) {
      case IN_INJECT:
      case IN_THRESH:
        // Replaces the chip rather than adding to it, so the value does not build up from step to
        // step.
        chip[r->slot] = v;
        break;
      case IN_BASE:
        if (h->concchip) h->concchip[r->slot] = v;
        break;
      case IN_INFLUX:
        // Added after the channels' fluxes (h_in_flux).
        break;
      case IN_ACTIVATION:
        // Activations of zero, below zero or up to 1e-10 add nothing. Others are scaled by the
        // fourth entry of the synapse's stablist block, and for a synchan also by dt. With v = 2,
        // an entry of 0.5 and dt = 0.1, a synchan's chip gains 0.1 and a channelC2's gains 1.
        if (v > 1e-10) {
          double add = v * h->stablist[r->operand + 3];
          if (r->ctype == CH_SYNCHAN) add *= h->dt;
          chip[r->slot] += add;
        }
        break;
      default:
        break;
    }
  }
}

// A second pass over the same records, for INFLUX alone. It adds to flux, so it has to follow the
// step that fills in the channels' fluxes, and a second call in one step would count the messages
// twice.
void h_in_flux(Hsolve* h) {
  if (!h->flux) return;
  for (const Iinfo* r = h->ininfo; r; r = r->next) {
    if (r->kind != IN_INFLUX) continue;
    Msg* m = r->dst->msgin;
    for (unsigned int left = r->dst->nmsgin; left && m && m != r->msg; --left) m = m->next_in;
    if (m != r->msg || !m || m->nslots < 1) continue;
    h->flux[r->slot] += SlotValue(m, 0);
  }
}

void h_out_msgs(Hsolve* h) {
  // The clock number is checked against its range before it indexes clock_active. A negative one
  // turns the output off.
  if (h->outclock < 0 || h->outclock >= NCLOCKS || !clock_active[h->outclock]) return;
  for (const Oinfo* r = h->outinfo; r; r = r->next) {
    switch (r->kind) {
      case 1:
        hget_elm(h, r->position, 0);
        break;
      // The bare numbers are child type codes, as in do_findsolvefield: 61 to 63 and 66 to 68 have
      // a Bfree there, 71 to 73 a C. A kind missing from this list is skipped silently, so a new
      // type with output has to be added.
      case CH_TAB: case CH_C2: case CH_C3: case CH_SYNCHAN: case CH_NERNST: case CH_GHK: case CH_CACONCEN:
      case CH_TAUPUMP: case CH_FIXBUF: case 61: case 62: case 63: case 66: case 67: case 68: case 71: case 72:
      case 73:
        hget_elm(h, r->position, r->child);
        break;
      default:
        break;
    }
  }
}

// Each head moves on before its record is freed, and both lists end up null, so a second call does
// nothing. The messages themselves belong to their elements and are left alone.
void h_free_msgs(Hsolve* h) {
  while (Iinfo* r = h->ininfo) {
    h->ininfo = r->next;
    std::free(r);
  }
  while (Oinfo* r = h->outinfo) {
    h->outinfo = r->next;
    std::free(r);
  }
}

// Climbs from `e`, itself included, to the nearest element whose class name contains
// "compartment", and returns 0 with the solver's position and child number, or -1. *position may
// already be set when -1 comes back, so test the result before using either.
int hfind_elm(Hsolve* h, Element* e, int* position, int* child) {
  if (!h->compts || !e) return -1;
  Element* c = e;
  while (c && Strindex(BaseName(c), "compartment") < 0) c = c->parent;
  if (!c) return -1;
  int index = -1;
  // compts keeps its own order: hnum turns an index into it into the solver's position, and elmnum
  // turns a position back into that index.
  for (int k = 0; k < h->ncompts; ++k)
    if (h->compts[k] == c) {
      index = k;
      break;
    }
  if (index < 0) return -1;
  *position = h->hnum[index];
  if (c == e) {
    *child = 0;
    return 0;
  }
  if (!h->children || h->nchildren == 0) return -1;
  for (int k = h->childstart[*position]; k < h->childstart[*position + 1]; ++k)
    if (h->children[k] == e) {
      *child = k;
      return 0;
    }
  return -1;
}

// Changes chip[offset] only if the stream contains `code` and the chip still holds old_value.
// Returns 1 even when nothing matched; the printed count tells the difference.
int h_rchip_change(Hsolve* h, int code, int offset, double old_value, double new_value) {
  int count = 0;
  if (h->chip && offset >= 0 && offset < h->nchips)
    for (int k = 0; k < h->nops; ++k)
      if (h->ops[k] == code && std::fabs(h->chip[offset] - old_value) < 1e-30) {
        h->chip[offset] = new_value;
        ++count;
      }
  if (IsSilent() <= 1) std::printf("changed %d fields\n", count);
  return 1;
}

// ---- commands -----------------------------------------------------------------------------

namespace {

// Made by CopyString like the real results, so a command's result has the same kind of storage on
// every path.
char* Empty() { return CopyString(""); }

// The class name has to be tested before the cast, since static_cast does not check that the
// element really is an hsolve.
Hsolve* SolverArg(const char* name) {
  Element* e = GetElement(name);
  if (!e || std::strcmp(BaseName(e), "hsolve") != 0) {
    ReportError(" %s is not an hsolve\n", name);
    return nullptr;
  }
  return static_cast<Hsolve*>(e);
}

// For example, "vm" and 3 give "vm[3]".
char* ArraySlot(const char* array, int index) {
  const std::string s = std::string(array) + "[" + std::to_string(index) + "]";
  return CopyString(s.c_str());
}

// A field that only chanmodes 4 and 5 keep.
bool Kept(const Hsolve* h) { return h->chanmode > 3 && h->givals; }

char* Unavailable(const Hsolve* h, const char* field, const char* element) {
  ReportError(" unknown or unavailable field %s for %s.\n%s", field, element,
              h->chanmode < 4 ? " Use chanmode 4 to output Gk, Ik, Ek. Im or leak fields.\n" : "");
  return Empty();
}

}  // namespace

// Turns an element's path and field into the name of the solver array slot that holds the value.
// The compartment is found first, then the child below it, and the child's type decides which
// array and offset apply.
char* do_findsolvefield(int argc, char** argv) {
  if (!parse_plain(argc, argv, "hsolve element field")) return Empty();
  Hsolve* h = SolverArg(argv[1]);
  if (!h) return Empty();
  if (h->ncompts == 0) {
    ReportError(" %s has not been SETUP\n", argv[1]);
    return Empty();
  }
  if (h->chanmode < 2) {
    ReportError(" %s chanmode should be 2 or larger to use the findsolvefield command\n", argv[1]);
    return Empty();
  }
  std::string name = argv[2];
  const std::string field = argv[3];
  if (name.size() > 1023) {
    ReportError(" element name too long: %s\n", name.c_str());
    return Empty();
  }
  // Relative to the solver: the longest leading part shared with the
  // solver's path that ends just before a "/" of the name goes.
  const std::string own = Pathname(h);
  // With the solver at /cell/solve and the name /cell/soma/Na, the "/" at 5 follows the shared
  // "/cell", so cut becomes 6 and "soma/Na" is left. The "/" at 10 fails, as "/cell/solv" differs
  // from "/cell/soma".
  size_t cut = 0;
  for (size_t k = 1; k < name.size(); ++k)
    if (name[k] == '/' && own.compare(0, k, name, 0, k) == 0) cut = k + 1;
  name = name.substr(cut);
  while (!name.empty() && name[0] == '/') name.erase(0, 1);
  const size_t slash = name.find('/');
  const std::string compt = name.substr(0, slash);
  std::string cname = compt;
  int cindex = 0;
  const size_t bracket = compt.find('[');
  // "dend[3]" is split into the name dend and index 3; a name without brackets means index 0.
  if (bracket != std::string::npos) {
    cname = compt.substr(0, bracket);
    cindex = std::atoi(compt.c_str() + bracket + 1);
  }
  int p = -1;
  for (int c = 0; c < h->ncompts; ++c) {
    Element* e = h->compts[c];
    if (e->name && cname == e->name && e->index == cindex) {
      // From here on p is the position in solver order, which compchips, compgiv and childstart
      // are indexed by, not the index into compts.
      p = h->hnum[c];
      break;
    }
  }
  if (p < 0) {
    ReportError(" compartment %s not found\n", name.c_str());
    return Empty();
  }
  if (slash == std::string::npos) {
    if (field == "Vm") return ArraySlot("vm", p);
    if (field == "inject") return ArraySlot("chip", h->compchips[p] + 1);
    if (Kept(h) && field == "Im") return ArraySlot("givals", h->compgiv[p]);
    // The leak value lies two past the preceding compartment's Im slot, and at 2 for the first
    // position, which has no predecessor. If compgiv[0] is 5, position 1 has its leak in
    // givals[7].
    if (Kept(h) && field == "leak") return ArraySlot("givals", p == 0 ? 2 : h->compgiv[p - 1] + 2);
    return Unavailable(h, field.c_str(), compt.c_str());
  }
  // Everything after the first "/" is compared as one string with the names kept at SETUP, so a
  // deeper path has to match as a whole.
  const std::string child = name.substr(slash + 1);
  int k = 0;
  if (h->childnames && h->elm_names && h->nchildren > 0)
    for (int m = h->childstart[p]; m < h->childstart[p + 1]; ++m)
      if (h->childnames[m] >= 0 && child == h->elm_names[h->childnames[m]]) {
        k = m;
        break;
      }
  if (k == 0) {
    ReportError(" element %s not found in %s\n", child.c_str(), compt.c_str());
    return Empty();
  }
  const int c = h->childchips[k], s = h->childmsg[k];
  const short t = h->childtypes[k];
  // These types keep Gk, Ik and Ek side by side in givals, in that order. A field other than these
  // three goes on to the switch below.
  const bool gik = t == CH_TAB || t == CH_TAB2D || t == CH_TABCURRENT || t == CH_C2 || t == CH_C3 ||
                   t == CH_SYNCHAN || t == CH_MGBLOCK;
  if (gik && Kept(h)) {
    if (field == "Gk") return ArraySlot("givals", h->childgiv[k]);
    if (field == "Ik") return ArraySlot("givals", h->childgiv[k] + 1);
    if (field == "Ek") return ArraySlot("givals", h->childgiv[k] + 2);
  }
  switch (t) {
    case CH_TAB: case CH_TAB2D: {
      int n = 0;
      // Counts the channel's gates: each gate operation takes three entries of ops, and the first
      // opcode outside the gate range ends the run.
      for (int o = h->childops[k]; o < h->nops && h->ops[o] >= OP_GATE_V && h->ops[o] <= OP_GATE_CC; o += 3) ++n;
      // Gate states are packed from chip c with no gaps for absent gates. Three gates give X, Y
      // and Z as c, c + 1 and c + 2; with two, Y and Z both name c + 1; with one, all three name
      // c. Without gates the field is unavailable.
      if (n >= 1 && field == "X") return ArraySlot("chip", c);
      if (n >= 1 && field == "Y") return ArraySlot("chip", n >= 2 ? c + 1 : c);
      if (n >= 1 && field == "Z") return ArraySlot("chip", c + n - 1);
      break;
    }
    case CH_C2: case CH_C3: case CH_SYNCHAN: {
      // A synapse compiled to OP_SYNAPSE_RANDOM has one more chip ahead of X, which moves both X
      // and Y up by one.
      const int d = c + (h->ops[h->childops[k]] == OP_SYNAPSE_RANDOM ? 1 : 0);
      if (field == "X") return ArraySlot("chip", d);
      if (field == "Y") return ArraySlot("chip", d + 1);
      break;
    }
    case CH_EMMPUMP:
      // This pump keeps Ik as the first of its givals, unlike the channels above, where Gk comes
      // first.
      if (Kept(h) && field == "Ik") return ArraySlot("givals", h->childgiv[k]);
      break;
    case CH_TAUPUMP:
      if (Kept(h) && field == "kP") return ArraySlot("givals", h->childgiv[k]);
      break;
    case CH_CACONCEN:
      // conc and flux share one index per pool, so the same number serves both arrays.
      if (field == "Ca") return ArraySlot("conc", s);
      if (field == "flux") return ArraySlot("flux", s);
      break;
    case CH_POOL: case 71: case 72: case 73:
      if (field == "C") return ArraySlot("conc", s);
      if (field == "flux" && t != CH_POOL) return ArraySlot("flux", s);
      break;
    case CH_POOLBUF: case CH_FIXBUF: case 61: case 62: case 63:
      if (field == "Bfree") return ArraySlot("conc", s);
      break;
    case 66: case 67: case 68:
      if (field == "Bfree") return ArraySlot("conc", s);
      // These buffers hold two values in a row, free then bound; the buffer types above offer only
      // the free one.
      if (field == "Bbound") return ArraySlot("conc", s + 1);
      break;
    // Gk, Ik and Ek were dealt with above, so any other field, or a chanmode that does not keep
    // them, ends in the error with its chanmode hint.
    case CH_TABCURRENT: case CH_MGBLOCK:
      break;
    default:
      ReportError(" no fields available from element %s.\n", child.c_str());
      return Empty();
  }
  return Unavailable(h, field.c_str(), child.c_str());
}

// The index is a position in solver order, as in vm[index], and elmnum leads back to the element.
// Before SETUP ncompts is 0 and every index is refused. The result carries its index even when
// that is 0, as in "soma[0]".
char* do_solvecompname(int argc, char** argv) {
  if (!parse_plain(argc, argv, "hsolve index")) return Empty();
  Hsolve* h = SolverArg(argv[1]);
  if (!h) return Empty();
  const int i = std::atoi(argv[2]);
  if (i < 0 || i >= h->ncompts) {
    ReportError(" %d is not a valid compartment index for %s\n", i, argv[1]);
    return Empty();
  }
  Element* e = h->compts[h->elmnum[i]];
  const std::string s = std::string(e->name ? e->name : "") + "[" + std::to_string(e->index) + "]";
  return CopyString(s.c_str());
}

// Child numbers run from 1 to nchildren inclusive. Text that is no number becomes 0 in atoi and is
// refused here. The result is the full path, not the short form do_solvecompname gives.
char* do_solvechildname(int argc, char** argv) {
  if (!parse_plain(argc, argv, "hsolve index")) return Empty();
  Hsolve* h = SolverArg(argv[1]);
  if (!h) return Empty();
  const int k = std::atoi(argv[2]);
  if (k < 1 || k > h->nchildren) {
    ReportError(" %d is not a valid child index for %s\n", k, argv[1]);
    return Empty();
  }
  return CopyString(Pathname(h->children[k]));
}
