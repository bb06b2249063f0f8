// Membrane compartments: an isopotential patch with capacitance Cm (F), leak
// resistance Rm (ohm) to the resting potential Em (V) and an axial
// resistance Ra (ohm) to its neighbours. Each step the compartment sums the
// conductances and drives its messages deliver and advances
//   Cm dVm/dt = (Em - Vm)/Rm + inject + sum Gk (Ek - Vm) + sum (V' - Vm)/Ra'
// written as dVm/dt = A - B Vm for the kernel's integration routine.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "kernel/library.h"
#include "compartments/segment/segment.h"
#include "compartments/segment/segment_struct.h"
#include "kernel/exp_euler.h"
#include "kernel/msg.h"
#include "kernel/random.h"
#include "kernel/schedule.h"
#include "shell/builtins.h"
#include "shell/errors.h"
#include "shell/shell_commands.h"

namespace {

inline double ClockDt(const Element* e) { return clock_value[e->flags & ELEMENT_CLOCK_MASK]; }

inline bool IsRecord(const Element* e, const char* type) {
  return e && e->object && e->object->type && std::strcmp(e->object->type, type) == 0;
}

// An incoming message of number `type` from `src`.
bool HasMsgInFrom(Element* e, Element* src, int type) {
  for (Msg* m : MsgsIn(e))
    if (m->src == src && m->type == type) return true;
  return false;
}

// Sums that one step gathers from the messages.
struct Drive {
  double G;       // S; total conductance, leak included
  double chan;    // A; channel drive sum Gk Ek
  double axial;   // A; axial drive sum V'/Ra'
  double Im;      // A; axial plus injected current
  double inj;     // A; sum of INJECT messages
  int ninj;

  // A channel's conductance gk (S) and its drive gk ek.
  void Channel(double gk, double ek) {
    chan += gk * ek;
    G += gk;
  }
  void Channel(Msg* m) {
    double gk = SlotValue(m, 0);
    Channel(gk, SlotValue(m, 1));
  }
  // A neighbour at potential v (V) through resistance r (ohm), seen from vm.
  // One division per neighbour: its conductance, which the three sums share.
  void Axial(double v, double r, double vm) {
    const double g = 1.0 / r;
    axial += v * g;
    G += g;
    Im += (v - vm) * g;
  }
  void Inject(double i) {
    Im += i;
    inj += i;
    ++ninj;
  }
};

// Leak, injection and the gathered sums turned into A and B of dVm/dt = A - B Vm;
// gm is 1/Rm (S).
[[gnu::always_inline]] inline void Advance(compartment_type* c, const Drive& d, double gm, double dt) {
  if (d.ninj) c->inject = static_cast<float>(d.inj);
  c->Im = static_cast<float>(d.Im);
  // Em/Rm as Em times the leak conductance already taken: one division less
  // (it may round differently from the quotient in the last bit of a float).
  float leak = static_cast<float>(c->Em * gm) + c->inject;
  const double drive = static_cast<double>(leak) + d.chan + d.axial;  // A
  const int method = c->object->method;
  // G Cm is 0 only when one of them is (or their product underflows, which
  // merely sends the step the general way, where it comes out the same).
  if (method == EEULER_INT && d.G * c->Cm != 0.0) [[likely]] {
    // Exponential Euler written out: A/B = drive/G, in which Cm cancels, and
    // B dt = G (dt/Cm); the steady potential and the decay factor do not
    // wait for each other. A zero G or Cm goes the general way, as before.
    // In a cable the neighbour's potential of this very step comes in
    // through drive, so one compartment's step waits for the last's: 1/G,
    // which does not wait for it, is formed beside the sums and drive times
    // it replaces the quotient (within a unit or so in the last place of
    // it) on that path, where a division takes four times a product.
    const double vinf = drive * (1.0 / d.G);
    c->Vm += (c->Vm - vinf) * ExpMinusOne(-d.G * (dt / c->Cm));
    return;
  }
  c->Vm = IntegrateMethod(method, c, "Vm", c->Vm, drive / c->Cm, d.G / c->Cm, dt);
}

// SET of Em: an initial potential that tracks Em (within a thousandth of it)
// keeps tracking it.
int SetEm(compartment_type* c, Action* action) {
  if (action->argc < 2 || !action->argv || std::strcmp(action->argv[0], "Em") != 0) return 0;
  float v = Atof(action->argv[1]);
  float diff = c->Em - c->initVm;
  if (std::fabs(c->Em) / 1000.0f >= std::fabs(diff)) c->initVm = v;
  c->Em = v;
  return 1;
}

int Save(compartment_type* c, Action* action) {
  double values[2] = {c->Vm, c->previous_state};
  SaveDoubles(action, values, 2);
  return 0;
}

int Restore(compartment_type* c, Action* action, const char* handler) {
  double values[2];
  int r = RestoreDoubles(action, values, 2, handler, c);
  if (r == 0) {
    c->Vm = values[0];
    c->previous_state = values[1];
  }
  return r;
}

void CheckCommon(compartment_type* c, const char* handler) {
  if (c->Rm <= 0) ErrorMessage(handler, "Invalid Rm.", c);
  if (c->Cm <= 0) ErrorMessage(handler, "Invalid Cm.", c);
}

// The axial messages of the two kinds of compartment share their numbers
// and differ in what they carry. A compartment's RAXIAL brings a child's
// potential and Ra, its AXIAL the parent's potential (through the
// compartment's own Ra); a symmetric compartment's RAXIAL, RAXIAL2 and
// CONNECTCROSS each bring a neighbour's potential and Ra, the resistance
// scaled by coeff on the RAXIAL side and by coeff2 on the others.
template <class Record>
constexpr bool kSymmetric = std::is_same_v<Record, symcompartment_type>;

// The resistance (ohm) to a neighbour whose message of number `type`
// carries ra: as it stands, or scaled by the side's coefficient.
template <class Record>
[[gnu::always_inline]] inline double AxialResistance(const Record* c, int type, double ra) {
  if constexpr (kSymmetric<Record>)
    return ra * (type == SYMCOMPT_RAXIAL ? c->coeff : c->coeff2);
  else
    return ra;
}

// A compartment's PROCESS, every message taken, apart from the handler's
// other actions so that they do not weigh on the step.
template <class Record>
[[gnu::noinline]] int FullStep(Record* c) {
  const double dt = ClockDt(c);
  const double vm = c->Vm;
  const double gm = 1.0 / c->Rm;  // S
  Drive d{gm, 0.0, 0.0, 0.0, 0.0, 0};
  Msg* m = c->msgin;
  for (unsigned int n = c->nmsgin; n && m; --n, m = m->next_in) {
    switch (m->type) {
      case COMPT_CHANNEL:
        if (HasSlots(m, 2)) d.Channel(m);
        break;
      case COMPT_RAXIAL:  // SYMCOMPT_RAXIAL
        if (HasSlots(m, 2)) d.Axial(SlotValue(m, 1), AxialResistance(c, m->type, SlotValue(m, 0)), vm);
        break;
      case COMPT_AXIAL:  // SYMCOMPT_RAXIAL2
        if constexpr (kSymmetric<Record>) {
          if (HasSlots(m, 2)) d.Axial(SlotValue(m, 1), AxialResistance(c, m->type, SlotValue(m, 0)), vm);
        } else {
          if (HasSlots(m, 1)) d.Axial(SlotValue(m, 0), c->Ra, vm);
        }
        break;
      case COMPT_INJECT:
        if (HasSlots(m, 1)) d.Inject(SlotValue(m, 0));
        break;
      case COMPT_EREST:
        if (HasSlots(m, 1)) c->Em = static_cast<float>(SlotValue(m, 0));
        break;
      case COMPT_RANDINJECT: {  // COMPT_CONNECTCROSS
        if constexpr (kSymmetric<Record>) {
          if (HasSlots(m, 2)) d.Axial(SlotValue(m, 1), AxialResistance(c, m->type, SlotValue(m, 0)), vm);
          break;
        }
        // Random current events: an amplitude (A) arriving at a rate (1/s).
        if (!HasSlots(m, 2)) break;
        double rate = SlotValue(m, 0);
        double amplitude = SlotValue(m, 1);
        float u = Q_RNG();
        if (static_cast<float>(rate * dt) >= u) {
          d.Im += amplitude;
          d.chan += amplitude;
        }
        break;
      }
      default:
        break;
    }
  }
  Advance(c, d, gm, dt);
  return 0;
}

// A message's number and slot count in one word, so that the step tells a
// message of a kind it reads inline by one comparison. A message whose count
// differs from its kind's (a type redefined by addmsgdef) matches none and
// goes the general way.
constexpr unsigned MsgKind(int type, int nslots) {
  return static_cast<unsigned short>(type) | static_cast<unsigned>(nslots) << 16;
}
inline unsigned MsgKind(const Msg* m) {
  if constexpr (std::endian::native == std::endian::little) {
    // The two fields lie side by side at the head of the record: one load.
    static_assert(offsetof(Msg, type) == 0 && offsetof(Msg, nslots) == 2);
    std::uint32_t head;
    std::memcpy(&head, m, sizeof head);
    return head & 0xFFFFFFu;
  } else {
    return MsgKind(m->type, m->nslots);
  }
}

// Slot s read without a call when it is a plain field: true with the value in
// *v, false when it needs its read function. Float tells which of the two
// plain kinds the slot usually is, to be tried first (the neighbour's Ra and
// a channel's Ek are floats, potentials and conductances doubles); the value
// is the same either way.
struct PlainReaders {
  SlotFunc dbl = DoubleMessageData;
  SlotFunc flt = FloatMessageData;
  // Kept in registers through the loop rather than formed again at every
  // comparison.
  PlainReaders() { asm("" : "+r"(dbl), "+r"(flt)); }
};

template <bool Float>
[[gnu::always_inline]] inline bool PlainSlot(const PlainReaders& r, const Slot* s, double* v) {
  const SlotFunc first = Float ? r.flt : r.dbl;
  const SlotFunc second = Float ? r.dbl : r.flt;
  if (s->func == first) [[likely]] {
    *v = Float ? *static_cast<const float*>(s->data) : *static_cast<const double*>(s->data);
    return true;
  }
  if (s->func == second) {
    *v = Float ? *static_cast<const double*>(s->data) : *static_cast<const float*>(s->data);
    return true;
  }
  return false;
}

// The usual step, whose messages are channels, neighbours and injections
// with plain fields in their slots: read without a call, its sums stay in
// registers. Nothing is written before the last message has been read, so
// at the first other message it starts over as FullStep, which takes every
// message (the sums come out the same either way).
template <class Record>
[[gnu::always_inline]] inline int PlainStep(Record* c) {
  const double dt = ClockDt(c);
  const double vm = c->Vm;
  const double gm = 1.0 / c->Rm;  // S
  Drive d{gm, 0.0, 0.0, 0.0, 0.0, 0};
  const PlainReaders r;
  Msg* m = c->msgin;
  for (unsigned int n = c->nmsgin; n && m; --n, m = m->next_in) {
    const Slot* s = MSGSLOT(m);
    double a, b;
    // Tried in the order of their numbers in an active cable: two or more
    // channels, one neighbour on each side.
    const unsigned kind = MsgKind(m);
    if (kind == MsgKind(COMPT_CHANNEL, 2)) {
      if (!PlainSlot<false>(r, s, &a) || !PlainSlot<true>(r, s + 1, &b)) [[unlikely]]
        return FullStep(c);
      d.Channel(a, b);
    } else if (!kSymmetric<Record> && kind == MsgKind(COMPT_AXIAL, 1)) {
      if (!PlainSlot<false>(r, s, &a)) [[unlikely]]
        return FullStep(c);
      d.Axial(a, c->Ra, vm);
    } else if (kind == MsgKind(COMPT_RAXIAL, 2) ||
               (kSymmetric<Record> && (kind == MsgKind(SYMCOMPT_RAXIAL2, 2) || kind == MsgKind(COMPT_CONNECTCROSS, 2)))) {
      if (!PlainSlot<false>(r, s + 1, &a) || !PlainSlot<true>(r, s, &b)) [[unlikely]]
        return FullStep(c);
      d.Axial(a, AxialResistance(c, m->type, b), vm);
    } else if (kind == MsgKind(COMPT_INJECT, 1)) {
      if (!PlainSlot<false>(r, s, &a)) [[unlikely]]
        return FullStep(c);
      d.Inject(a);
    } else {
      // Em written in the loop, random numbers drawn, a message with other
      // slots than its kind's, or one the step ignores.
      return FullStep(c);
    }
  }
  Advance(c, d, gm, dt);
  return 0;
}

}  // namespace

int DEBUG_Compartment = 0;
int DEBUG_SymCompartment = 0;

namespace {

// Compartments that the last reset found stepped on their own with an axial
// time constant below their step.
int fast_axial_count = 0;
double fast_axial_dt = 0.0;  // s, the step of the last one found

// Exponential Euler steps each compartment with its neighbours' potentials
// of the step before: where the charge exchanged with a neighbour settles
// far within one step (Cm times the axial resistance between them below dt)
// the compartment is held near its old potential and a signal hardly
// spreads. Notes such a compartment at its RESET.
// The resistance to the parent is the compartment's own Ra (the parent's
// AXIAL message); to a child it is the child's Ra (its RAXIAL message); a
// symcompartment's link is the two halves, (Ra + Ra')/2.
void NoteAxialTimeConstant(compartment_type* c, bool symmetric) {
  // A solver resets the compartments it has taken over itself.
  if (c->flags & ELEMENT_HSOLVED) return;
  double r = 0.0;  // ohm, the smallest axial resistance to a neighbour
  for (Msg* m : MsgsIn(c)) {
    double link;
    if (symmetric) {
      if (m->type != SYMCOMPT_RAXIAL && m->type != SYMCOMPT_RAXIAL2 && m->type != COMPT_CONNECTCROSS) continue;
      if (m->nslots < 1) continue;
      link = 0.5 * (c->Ra + MSGVALUE(m, 0));
    } else if (m->type == COMPT_AXIAL) {
      link = c->Ra;
    } else if (m->type == COMPT_RAXIAL && m->nslots >= 1) {
      link = MSGVALUE(m, 0);
    } else {
      continue;
    }
    if (link > 0 && (r == 0.0 || link < r)) r = link;
  }
  if (r == 0.0) return;
  double dt = clock_value[c->flags & ELEMENT_CLOCK_MASK];
  // Ra and Cm are single precision: a time constant typed equal to the step
  // (1e7 ohm times 1e-11 F at 0.1 ms) is not below it.
  if (dt > 0 && r * c->Cm < dt * (1.0 - 1e-6)) {
    ++fast_axial_count;
    fast_axial_dt = dt;
  }
}

void ClearAxialCount() { fast_axial_count = 0; }

void ReportAxialCount() {
  if (fast_axial_count == 0) return;
  ReportWarning(
      "%d compartment%s stepped without a solver %s an axial time constant (Cm Ra) below the step of %g s: "
      "stepped one by one they hardly follow their neighbours and signals do not spread. Step the cell with "
      "the Hines solver (create hsolve, or readcell -hsolve, then call SETUP) or take a smaller step.\n",
      fast_axial_count, fast_axial_count == 1 ? "" : "s", fast_axial_count == 1 ? "has" : "have",
      fast_axial_dt);
  fast_axial_count = 0;
}

[[gnu::noinline]] int CompartmentActions(Element* element, Action* action) {
  compartment_type* c = static_cast<compartment_type*>(element);
  if (debug + DEBUG_Compartment > 1) ActionHeader("Compartment", element, action);

  switch (action->type) {
    case PROCESS:
      return FullStep(c);
    case INIT:
      c->previous_state = c->Vm;
      return 0;
    case RESET:
      c->Vm = c->initVm;
      NoteAxialTimeConstant(c, false);
      return 0;
    case CHECK: {
      CheckCommon(c, "Compartment");
      for (Msg* m : MsgsIn(c)) {
        if (m->type == COMPT_RAXIAL && m->nslots >= 1 && MSGVALUE(m, 0) <= 0)
          ErrorMessage("Compartment", "Incoming Ra invalid.", c);
        if (m->type == COMPT_AXIAL && c->Ra <= 0) ErrorMessage("Compartment", "Invalid Ra.", c);
      }
      for (Msg* m : MsgsOut(c)) {
        if (m->type != COMPT_AXIAL || !IsRecord(m->dst, "compartment_type")) continue;
        if (!HasMsgInFrom(c, m->dst, COMPT_RAXIAL)) ErrorMessage("Compartment", "Missing RAXIAL IN msg.", c);
      }
      return 0;
    }
    case SET:
      return SetEm(c, action);
    case SAVE2:
      return Save(c, action);
    case RESTORE2:
      return Restore(c, action, "Compartment");
    default:
      return 0;
  }
}

}  // namespace

int CompartmentInit(Element* element) {
  compartment_type* c = static_cast<compartment_type*>(element);
  c->previous_state = c->Vm;
  return 0;
}

void CompartmentInitBatch(Element* const* elements, int n) {
  for (int i = 0; i < n; ++i) {
    compartment_type* c = static_cast<compartment_type*>(elements[i]);
    c->previous_state = c->Vm;
  }
}

[[gnu::noinline]] int CompartmentProcess(Element* element) {
  return PlainStep(static_cast<compartment_type*>(element));
}

namespace {

// A compartment's digest of its messages (see StepPlanFunc): the
// count of field addresses and the addresses, then the count of runs and
// one word per run of consecutive inputs of one kind, in the order of the
// incoming chain: the kind, which of its addresses hold floats, and the
// number of inputs in the run. An input takes one address (a neighbour's
// potential, an injection) or two (a channel's Gk and Ek; a neighbour's
// potential and its Ra), in that order. A cell's channels make one run,
// which the step reads in a loop of its own.
enum PlanInput : unsigned long { kPlanChannel, kPlanAxial, kPlanRaxial, kPlanInject };
constexpr unsigned long kPlanFloat0 = 1ul << 8;  // the first address holds a float, not a double
constexpr unsigned long kPlanFloat1 = 1ul << 9;  // the second
constexpr unsigned long kPlanTag = (1ul << 16) - 1;  // kind and float bits: inputs of one run share them
constexpr int kPlanCountShift = 16;                  // the run's number of inputs, above them

// The tag bit of a plain slot, or false for a slot that needs its read
// function.
bool PlainSlotKind(const Slot* s, unsigned long float_bit, unsigned long* tag) {
  if (s->func == DoubleMessageData) return true;
  if (s->func == FloatMessageData) {
    *tag |= float_bit;
    return true;
  }
  return false;
}

inline double PlanValue(unsigned long address, bool is_float) {
  return is_float ? *reinterpret_cast<const float*>(address) : *reinterpret_cast<const double*>(address);
}

}  // namespace

// The messages that FullStep ignores are left out; a message it
// reads in any other way than a plain field (Em written, random numbers
// drawn, a slot with its own read function, a routed slot) leaves the
// compartment without a digest.
int CompartmentPlan(const Element* element, unsigned long* words, int room) {
  const compartment_type* c = static_cast<const compartment_type*>(element);
  // A passive cable's compartment (neighbours, no channels) walks its two
  // or three messages more cheaply than it reads their digest.
  if (!HasMessageIn(c, COMPT_CHANNEL) && (HasMessageIn(c, COMPT_AXIAL) || HasMessageIn(c, COMPT_RAXIAL))) return 0;
  unsigned long addresses[MSG_MAX_SLOTS];  // scratch for one input
  int naddresses = 0, nruns = 0;
  // First pass: count; second: write, when there is room.
  for (int pass = 0; pass < 2; ++pass) {
    const int size = 2 + naddresses + nruns;
    if (pass == 1 && size > room) return size;
    int a = 0, r = 0;
    unsigned long last = ~0ul;  // the tag of the run being made
    const Msg* m = c->msgin;
    for (unsigned int n = c->nmsgin; n && m; --n, m = m->next_in) {
      if (m->flags & MSG_ROUTED) return 0;
      const Slot* sl = MSGSLOT(m);
      unsigned long tag;
      int used = 0;
      switch (m->type) {
        case COMPT_CHANNEL:
          if (!HasSlots(m, 2)) continue;
          tag = kPlanChannel;
          if (!PlainSlotKind(sl, kPlanFloat0, &tag) || !PlainSlotKind(sl + 1, kPlanFloat1, &tag)) return 0;
          addresses[0] = reinterpret_cast<unsigned long>(sl[0].data);
          addresses[1] = reinterpret_cast<unsigned long>(sl[1].data);
          used = 2;
          break;
        case COMPT_RAXIAL:
          if (!HasSlots(m, 2)) continue;
          tag = kPlanRaxial;
          if (!PlainSlotKind(sl + 1, kPlanFloat0, &tag) || !PlainSlotKind(sl, kPlanFloat1, &tag)) return 0;
          addresses[0] = reinterpret_cast<unsigned long>(sl[1].data);
          addresses[1] = reinterpret_cast<unsigned long>(sl[0].data);
          used = 2;
          break;
        case COMPT_AXIAL:
        case COMPT_INJECT:
          if (!HasSlots(m, 1)) continue;
          tag = m->type == COMPT_AXIAL ? kPlanAxial : kPlanInject;
          if (!PlainSlotKind(sl, kPlanFloat0, &tag)) return 0;
          addresses[0] = reinterpret_cast<unsigned long>(sl[0].data);
          used = 1;
          break;
        case COMPT_EREST:
        case COMPT_RANDINJECT:
          return 0;
        default:
          continue;
      }
      if (pass == 1) {
        for (int u = 0; u < used; ++u) words[1 + a + u] = addresses[u];
        unsigned long* run = words + 1 + naddresses + r;
        if (tag == last)
          *run += 1ul << kPlanCountShift;
        else
          run[1] = tag | 1ul << kPlanCountShift;
      }
      if (tag != last) ++r;
      last = tag;
      a += used;
    }
    if (pass == 0) {
      naddresses = a;
      nruns = r;
    } else {
      words[0] = static_cast<unsigned long>(naddresses);
      words[1 + naddresses] = static_cast<unsigned long>(nruns);
    }
  }
  return 2 + naddresses + nruns;
}

// FullStep from the digest: the same sums in the same order.
int CompartmentPlannedStep(Element* element, const unsigned long* plan) {
  compartment_type* c = static_cast<compartment_type*>(element);
  const double dt = ClockDt(c);
  const double vm = c->Vm;
  const double gm = 1.0 / c->Rm;  // S
  Drive d{gm, 0.0, 0.0, 0.0, 0.0, 0};
  const unsigned long* address = plan + 1;
  const unsigned long* run = plan + 1 + plan[0];
  const unsigned long* end = run + 1 + run[0];
  for (++run; run != end; ++run) {
    const unsigned long tag = *run & kPlanTag;
    const bool f0 = tag & kPlanFloat0, f1 = tag & kPlanFloat1;
    unsigned long count = *run >> kPlanCountShift;
    switch (tag & 0xff) {
      case kPlanChannel:
        if (tag == (kPlanChannel | kPlanFloat1)) {  // a double Gk and a float Ek: the usual
          for (; count; --count, address += 2)
            d.Channel(*reinterpret_cast<const double*>(address[0]), *reinterpret_cast<const float*>(address[1]));
        } else {
          for (; count; --count, address += 2) d.Channel(PlanValue(address[0], f0), PlanValue(address[1], f1));
        }
        break;
      case kPlanAxial:
        for (; count; --count, ++address) d.Axial(PlanValue(address[0], f0), c->Ra, vm);
        break;
      case kPlanRaxial:
        for (; count; --count, address += 2) d.Axial(PlanValue(address[0], f0), PlanValue(address[1], f1), vm);
        break;
      default:
        for (; count; --count, ++address) d.Inject(PlanValue(address[0], f0));
        break;
    }
  }
  Advance(c, d, gm, dt);
  return 0;
}

// The step goes straight to its own function, before anything of the other
// actions is set up.
int Compartment(Element* element, Action* action) {
  if (action->type == PROCESS && debug + DEBUG_Compartment <= 1) [[likely]]
    return CompartmentProcess(element);
  return CompartmentActions(element, action);
}

namespace {

[[gnu::noinline]] int SymCompartmentActions(Element* element, Action* action) {
  symcompartment_type* c = static_cast<symcompartment_type*>(element);
  if (debug + DEBUG_SymCompartment > 1) ActionHeader("SymCompartment", element, action);

  switch (action->type) {
    case PROCESS:
      return FullStep(c);
    case INIT:
      c->previous_state = c->Vm;
      return 0;
    case RESET: {
      c->Vm = c->initVm;
      NoteAxialTimeConstant(c, true);
      if (c->nmsgin == 0) {
        c->coeff = c->coeff2 = 0.5f;
        return 0;
      }
      // Each side's half resistance in parallel with the neighbours' halves:
      // one neighbour of equal Ra on a side gives coeff 1 (Ra/2 + Ra/2).
      double s1 = 0.0, s2 = 0.0;
      for (Msg* m : MsgsIn(c)) {
        if (m->type != SYMCOMPT_RAXIAL && m->type != SYMCOMPT_RAXIAL2 && m->type != COMPT_CONNECTCROSS) continue;
        if (m->nslots < 1) continue;
        double ra = MSGVALUE(m, 0);
        if (ra <= 0) ErrorMessage("SymCompartment", "Incoming Ra invalid.", c);
        if (m->type == SYMCOMPT_RAXIAL) s1 += c->Ra / ra;
        else s2 += c->Ra / ra;
      }
      c->coeff = static_cast<float>((1.0 + s1) / 2.0);
      c->coeff2 = static_cast<float>((1.0 + s2) / 2.0);
      return 0;
    }
    case CHECK: {
      CheckCommon(c, "SymCompartment");
      if (c->Ra <= 0) ErrorMessage("SymCompartment", "Invalid Ra.", c);
      for (Msg* m : MsgsIn(c)) {
        if (m->type != SYMCOMPT_RAXIAL && m->type != SYMCOMPT_RAXIAL2 && m->type != COMPT_CONNECTCROSS) continue;
        if (m->nslots >= 1 && MSGVALUE(m, 0) <= 0) ErrorMessage("SymCompartment", "Incoming Ra invalid.", c);
        if (c->Ra <= 0) ErrorMessage("SymCompartment", "Invalid Ra.", c);
      }
      for (Msg* m : MsgsOut(c)) {
        if (!IsRecord(m->dst, "symcompartment_type")) continue;
        if (m->type == SYMCOMPT_CONNECTHEAD && !HasMsgInFrom(c, m->dst, SYMCOMPT_CONNECTTAIL))
          ErrorMessage("SymCompartment", "Missing CONNECTTAIL IN msg.", c);
        if (m->type == COMPT_CONNECTCROSS && !HasMsgInFrom(c, m->dst, COMPT_CONNECTCROSS))
          ErrorMessage("SymCompartment", "Missing CONNECTCROSS IN msg.", c);
      }
      return 0;
    }
    case SET:
      return SetEm(c, action);
    case SAVE2:
      return Save(c, action);
    case RESTORE2:
      return Restore(c, action, "SymCompartment");
    default:
      return 0;
  }
}

}  // namespace

[[gnu::noinline]] int SymCompartmentProcess(Element* element) {
  return PlainStep(static_cast<symcompartment_type*>(element));
}

int SymCompartment(Element* element, Action* action) {
  if (action->type == PROCESS && debug + DEBUG_SymCompartment <= 1) [[likely]]
    return SymCompartmentProcess(element);
  return SymCompartmentActions(element, action);
}

void RegisterCompartmentResetChecks() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  AddResetHook(ClearAxialCount);
  AddPostResetHook(ReportAxialCount);
}
