// Messages: records, chains, slots and the per-object message types.
#include "kernel/msg.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "kernel/fields.h"
#include "kernel/kernel.h"
#include "shell/builtins.h"
#include "shell/shell.h"
#include "shell/errors.h"
#include "kernel/step_threads.h"

namespace {

char* dup_text(const char* s) {
  if (!s) return nullptr;
  size_t n = std::strlen(s) + 1;
  char* d = static_cast<char*>(std::malloc(n));
  if (d) std::memcpy(d, s, n);
  return d;
}

// Forwarded messages live only in their destination's incoming chain, so
// their source cannot find them when it is deleted. They are kept here so
// that deleting the source also removes them (else they would keep reading
// a freed element). There are few of them and the list is never touched on
// a simulation step.
std::vector<Msg*>& forwarded_messages() {
  static std::vector<Msg*> list;
  return list;
}

void forget_forwarded(Msg* msg) {
  auto& v = forwarded_messages();
  v.erase(std::remove(v.begin(), v.end(), msg), v.end());
}

void send_action(Element* elm, const char* name, int type, void* data) {
  if (!elm) return;
  Action action{};
  action.name = const_cast<char*>(name);
  action.type = type;
  action.data = data;
  CallActionFunc(elm, &action);
}

// A fresh extended-field record for `slot` of a message from `src`, when
// the slot reads an extended or indirect field of src; the slot is left as
// it is otherwise. Used where a second message must not share a record that
// the first one frees.
void own_extfield_record(Element* src, Slot* slot) {
  if (slot->func != ExtFieldMessageData && slot->func != IndFieldMessageData) return;
  char* name = GetExtFieldNameByAdr(src, slot->data);
  if (!name) return;
  ExtFieldReadFunc func = nullptr;
  void* rec = GetExtFieldAdr(src, name, &func);
  if (rec) {
    slot->data = rec;
    slot->func = func;
  } else {
    slot->func = VoidMessageData;
  }
}

// The constants that addmsg gives slots (numbers and texts) belong to the
// message that carries them; a copy of the message gets copies of its own.
std::unordered_set<void*>& constant_data() {
  static std::unordered_set<void*> data;
  return data;
}

void own_constant(Slot* slot) {
  auto& set = constant_data();
  if (!slot->data || !set.count(slot->data)) return;
  if (slot->func == StringMessageData)
    slot->data = MsgConstantText(static_cast<const char*>(slot->data));
  else
    slot->data = MsgConstantNumber(*static_cast<const double*>(slot->data));
}

void free_constant(Slot* slot) {
  auto& set = constant_data();
  auto it = slot->data ? set.find(slot->data) : set.end();
  if (it == set.end()) return;
  set.erase(it);
  if (slot->func == StringMessageData)
    FreeString(static_cast<char*>(slot->data));
  else
    delete static_cast<double*>(slot->data);
  slot->data = nullptr;
  slot->func = VoidMessageData;
}

// Slots compare equal when they read the same value the same way: the same
// data and read function, or two extended-field records naming the same field.
bool same_slot(const Slot& a, const Slot& b) {
  if (a.func != b.func) return false;
  if (a.data == b.data) return true;
  if (a.func != ExtFieldMessageData && a.func != IndFieldMessageData) return false;
  if (!a.data || !b.data) return false;
  auto* x = static_cast<const ExtFieldSlotData*>(a.data);
  auto* y = static_cast<const ExtFieldSlotData*>(b.data);
  if (x->element != y->element) return false;
  if (a.func == ExtFieldMessageData) return x->slot == y->slot;
  auto eq = [](const char* p, const char* q) { return p == q || (p && q && !std::strcmp(p, q)); };
  return eq(x->path, y->path) && eq(x->field, y->field);
}

}  // namespace

bool MsgSlotsMatch(const Msg* a, const Msg* b) {
  if (a->nslots != b->nslots) return false;
  for (int i = 0; i < a->nslots; ++i)
    if (!same_slot(MSGSLOT(a)[i], MSGSLOT(b)[i])) return false;
  return true;
}

// ---- Chains -------------------------------------------------------------------

namespace {

// Messages of up to kPooledSlots slots (nearly all of them) are cut from
// large chunks, with a free list per slot count, so that each takes its exact
// size (40 bytes and 16 a slot) instead of the allocator's block with its
// header and rounding (8 to 16 bytes more), and the messages made together
// lie together. Chunks are kept for the life of the program. Under the
// address sanitizer every message is its own allocation, so that a read of
// a freed message is still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kPooledSlots = -1;
#else
constexpr int kPooledSlots = 4;
#endif
constexpr size_t kMsgChunkBytes = 64 * 1024;

struct FreeMsgBlock {
  FreeMsgBlock* next;
};
FreeMsgBlock* free_msgs[kPooledSlots + 2] = {};  // by slot count
char* chunk_next = nullptr;
size_t chunk_left = 0;
size_t pool_chunk_bytes = 0;  // all chunks taken
size_t pool_live_bytes = 0;   // pooled messages not freed

void* PoolAlloc(int nslots, size_t bytes) {
  if (FreeMsgBlock* b = free_msgs[nslots]) {
    free_msgs[nslots] = b->next;
    pool_live_bytes += bytes;
    std::memset(b, 0, bytes);
    return b;
  }
  if (chunk_left < bytes) {
    char* chunk = static_cast<char*>(std::malloc(kMsgChunkBytes));
    if (!chunk) return nullptr;
    chunk_next = chunk;
    chunk_left = kMsgChunkBytes;
    pool_chunk_bytes += kMsgChunkBytes;
  }
  pool_live_bytes += bytes;
  void* block = chunk_next;
  chunk_next += bytes;
  chunk_left -= bytes;
  std::memset(block, 0, bytes);
  return block;
}

}  // namespace

Msg* AllocMsg(element_type* dst, element_type* src, int type, const Slot* slots, int nslots) {
  if (nslots < 0 || nslots > 255) return nullptr;
  const size_t bytes = sizeof(Msg) + sizeof(Slot) * nslots;
  unsigned char flags = 0;
  Msg* msg = nullptr;
  if (nslots <= kPooledSlots) {
    msg = static_cast<Msg*>(PoolAlloc(nslots, bytes));
    if (msg) flags = MSG_POOLED;
  }
  // Past the pool, or when no chunk can be had, an allocation of its own.
  if (!msg) msg = static_cast<Msg*>(std::calloc(1, bytes));
  if (!msg) return nullptr;
  msg->type = static_cast<short>(type);
  msg->nslots = static_cast<unsigned char>(nslots);
  msg->flags = flags;
  msg->src = src;
  msg->dst = dst;
  Slot* s = MSGSLOT(msg);
  for (int i = 0; i < nslots; ++i) s[i].func = VoidMessageData;
  if (slots && nslots > 0) std::memcpy(s, slots, sizeof(Slot) * nslots);
  return msg;
}

namespace {

struct RoutedSlot {
  int slot;
  ValueRoute route;
};

std::unordered_map<const Msg*, std::vector<RoutedSlot>>& slot_routes() {
  static std::unordered_map<const Msg*, std::vector<RoutedSlot>> routes;
  return routes;
}

int value_size(SlotFunc f) {
  if (f == DoubleMessageData) return static_cast<int>(sizeof(double));
  if (f == FloatMessageData) return static_cast<int>(sizeof(float));
  if (f == IntMessageData) return static_cast<int>(sizeof(int));
  if (f == ShortMessageData) return static_cast<int>(sizeof(short));
  return 0;
}

// The routes of the value slots of a new message that lie outside the
// source's record, behind one of its pointers.
void find_slot_routes(Msg* msg) {
  Element* src = msg->src;
  if (!src || !src->object) return;
  const char* base = reinterpret_cast<const char*>(src);
  std::vector<RoutedSlot> found;
  const Slot* s = MSGSLOT(msg);
  for (int i = 0; i < msg->nslots; ++i) {
    const int size = value_size(s[i].func);
    const char* at = static_cast<const char*>(s[i].data);
    if (!size || !at || (at >= base && at < base + src->object->size)) continue;
    ValueRoute route;
    if (FindValueRoute(src, at, size, &route) && (route.kind == VALUE_ROUTE_POINTER || route.hop >= 0))
      found.push_back({i, route});
  }
  if (found.empty()) return;
  slot_routes()[msg] = std::move(found);
  msg->flags |= MSG_ROUTED;
}

}  // namespace

const ValueRoute* MsgSlotRoute(const Msg* msg, int slot) {
  if (!msg || !(msg->flags & MSG_ROUTED)) return nullptr;
  auto it = slot_routes().find(msg);
  if (it == slot_routes().end()) return nullptr;
  for (const RoutedSlot& r : it->second)
    if (r.slot == slot) return &r.route;
  return nullptr;
}

bool FollowedSlotValue(Msg* msg, int slot, double* value) {
  Slot* s = MSGSLOT(msg) + slot;
  if (const ValueRoute* route = MsgSlotRoute(msg, slot)) {
    long readable = 0;
    const void* at = FollowValueRoute(msg->src, *route, &readable);
    if (!at || readable < 1) return false;
    Slot now{const_cast<void*>(at), s->func};
    *value = now.func(&now);
    return true;
  }
  *value = s->func ? s->func(s) : 0.0;
  return true;
}

void FreeMsg(Msg* msg) {
  if (!msg) return;
  if (msg->flags & MSG_ROUTED) {
    slot_routes().erase(msg);
    msg->flags &= static_cast<unsigned char>(~MSG_ROUTED);
  }
  if (!(msg->flags & MSG_POOLED)) {
    std::free(msg);
    return;
  }
  auto* b = reinterpret_cast<FreeMsgBlock*>(msg);
  const int nslots = msg->nslots;
  pool_live_bytes -= sizeof(Msg) + sizeof(Slot) * static_cast<size_t>(nslots);
  b->next = free_msgs[nslots];
  free_msgs[nslots] = b;
}

void MsgPoolBytes(size_t* chunk_bytes, size_t* live_bytes) {
  if (chunk_bytes) *chunk_bytes = pool_chunk_bytes;
  if (live_bytes) *live_bytes = pool_live_bytes;
}

unsigned long message_changes = 0;

int LinkMsgIn(Msg* msg) {
  if (!msg || !msg->dst) return 0;
  ++message_changes;
  Element* d = msg->dst;
  msg->next_in = nullptr;
  if (!d->msgin || d->nmsgin == 0) {
    d->msgin = msg;
    d->nmsgin = 0;
  } else {
    d->msgintail->next_in = msg;
  }
  d->msgintail = msg;
  d->nmsgin++;
  return 1;
}

int LinkMsgOut(Msg* msg) {
  if (!msg || !msg->src) return 0;
  Element* s = msg->src;
  msg->next_out = nullptr;
  if (!s->msgout || s->nmsgout == 0) {
    s->msgout = msg;
    s->nmsgout = 0;
  } else {
    s->msgouttail->next_out = msg;
  }
  s->msgouttail = msg;
  s->nmsgout++;
  return 1;
}

int UnlinkMsgIn(Msg* msg) {
  if (!msg) return 0;
  ++message_changes;
  Element* d = msg->dst;
  if (!d) return 1;
  Msg* prev = nullptr;
  Msg* m = d->msgin;
  for (unsigned int i = 0; m && i < d->nmsgin; ++i, prev = m, m = m->next_in) {
    if (m != msg) continue;
    if (prev) prev->next_in = m->next_in;
    else d->msgin = m->next_in;
    if (d->msgintail == m) d->msgintail = prev;
    d->nmsgin--;
    if (d->nmsgin == 0) d->msgin = d->msgintail = nullptr;
    Slot* s = MSGSLOT(msg);
    for (int k = 0; k < msg->nslots; ++k) {
      free_constant(&s[k]);
      FreeExtFieldAdr(s[k].data, s[k].func);
      if (s[k].func == ExtFieldMessageData || s[k].func == IndFieldMessageData) {
        s[k].data = nullptr;
        s[k].func = VoidMessageData;
      }
    }
    return 1;
  }
  return 1;
}

int UnlinkMsgOut(Msg* msg) {
  if (!msg) return 0;
  Element* s = msg->src;
  if (!s) return 1;
  Msg* prev = nullptr;
  Msg* m = s->msgout;
  for (unsigned int i = 0; m && i < s->nmsgout; ++i, prev = m, m = m->next_out) {
    if (m != msg) continue;
    if (prev) prev->next_out = m->next_out;
    else s->msgout = m->next_out;
    if (s->msgouttail == m) s->msgouttail = prev;
    s->nmsgout--;
    if (s->nmsgout == 0) s->msgout = s->msgouttail = nullptr;
    return 1;
  }
  return 1;
}

// Each change of a message below runs to its end, the handlers told,
// before a report past its limit returns to the top level (ReturnHold).

Msg* AddMsg(element_type* src, element_type* dst, int type, int nslots, const Slot* slots) {
  ForbidOnStepThread("AddMsg");
  // A deleted subtree is freed whole: a message into it would outlive it.
  if (RefusedInDeletedTree("addmsg", src) || RefusedInDeletedTree("addmsg", dst)) return nullptr;
  ReturnHold hold;
  Msg* msg = AllocMsg(dst, src, type, slots, nslots);
  if (!msg) {
    ReportError("could not add message to '%s'\n", Pathname(dst));
    return nullptr;
  }
  find_slot_routes(msg);
  LinkMsgIn(msg);
  LinkMsgOut(msg);
  send_action(dst, "ADDMSGIN", ADDMSGIN, msg);
  send_action(src, "ADDMSGOUT", ADDMSGOUT, msg);
  HsolvedChangeNotice(dst, msg, nullptr);
  if (src != dst) HsolvedChangeNotice(src, msg, nullptr);
  return msg;
}

namespace {
// Unlinks and frees a message, announcing it to each end that is not silent.
void delete_msg_announced(Msg* msg, bool tell_dst, bool tell_src) {
  Element* dst = tell_dst ? msg->dst : nullptr;
  Element* src = tell_src ? msg->src : nullptr;
  // A solver holding the message lets go of it first.
  HsolvedMsgDeleteNotice(msg);
  send_action(dst, "DELETEMSGIN", DELETEMSGIN, msg);
  send_action(src, "DELETEMSGOUT", DELETEMSGOUT, msg);
  UnlinkMsgOut(msg);
  UnlinkMsgIn(msg);
  if (msg->flags & MSG_FORWARDED) forget_forwarded(msg);
  FreeMsg(msg);
  send_action(dst, "MSGINDELETED", MSGINDELETED, nullptr);
  send_action(src, "MSGOUTDELETED", MSGOUTDELETED, nullptr);
}

// A forwarded message has no place in its source's outgoing chain.
void delete_forw_msg_announced(Msg* msg, bool tell_dst) {
  Element* dst = tell_dst ? msg->dst : nullptr;
  send_action(dst, "DELETEMSGIN", DELETEMSGIN, msg);
  UnlinkMsgIn(msg);
  forget_forwarded(msg);
  FreeMsg(msg);
  send_action(dst, "MSGINDELETED", MSGINDELETED, nullptr);
}
}  // namespace

int DeleteMsg(Msg* msg) {
  ForbidOnStepThread("DeleteMsg");
  if (!msg) return 0;
  ReturnHold hold;
  delete_msg_announced(msg, true, true);
  return 1;
}

Msg* AddForwMsg(element_type* dst, element_type* src, int type, const Slot* slots, int nslots) {
  if (RefusedInDeletedTree("addforwmsg", src) || RefusedInDeletedTree("addforwmsg", dst)) return nullptr;
  ReturnHold hold;
  Msg* msg = AllocMsg(dst, src, type, slots, nslots);
  if (!msg) return nullptr;
  msg->flags |= MSG_FORWARDED;
  // The original message frees its own extended-field records; this one
  // must not read them after that, so it gets records of its own.
  Slot* s = MSGSLOT(msg);
  for (int i = 0; i < nslots; ++i) {
    own_extfield_record(src, &s[i]);
    own_constant(&s[i]);
  }
  forwarded_messages().push_back(msg);
  find_slot_routes(msg);
  LinkMsgIn(msg);
  send_action(dst, "ADDMSGIN", ADDMSGIN, msg);
  return msg;
}

int DeleteForwMsg(element_type* dst, Msg* msg) {
  if (!msg || !(msg->flags & MSG_FORWARDED)) return 0;
  ReturnHold hold;
  send_action(dst, "DELETEMSGIN", DELETEMSGIN, msg);
  UnlinkMsgIn(msg);
  forget_forwarded(msg);
  FreeMsg(msg);
  send_action(dst, "MSGINDELETED", MSGINDELETED, nullptr);
  return 1;
}

void DropAllMsgs(element_type* elm, const std::unordered_set<element_type*>& silent) {
  if (!elm) return;
  ReturnHold hold;
  auto tell = [&](Element* e) { return e != elm && !silent.count(e); };
  std::vector<Msg*> in, out, fwd;
  for (Msg* m : MsgsIn(elm)) in.push_back(m);
  // A message to itself is in both chains; it goes once, with the incoming.
  for (Msg* m : MsgsOut(elm))
    if (m->dst != elm) out.push_back(m);
  for (Msg* m : forwarded_messages())
    if (m->src == elm && m->dst != elm) fwd.push_back(m);
  for (Msg* m : in) {
    if (m->flags & MSG_FORWARDED)
      delete_forw_msg_announced(m, false);
    else
      delete_msg_announced(m, false, tell(m->src));
  }
  for (Msg* m : out) delete_msg_announced(m, tell(m->dst), false);
  for (Msg* m : fwd) delete_forw_msg_announced(m, tell(m->dst));
}

void DeleteAllMsgs(element_type* elm) {
  if (!elm) return;
  ReturnHold hold;
  // Each deletion unlinks the head; stop if a chain refuses to shrink.
  while (elm->nmsgin > 0 && elm->msgin) {
    Msg* m = elm->msgin;
    unsigned int before = elm->nmsgin;
    if (m->flags & MSG_FORWARDED) DeleteForwMsg(elm, m);
    else DeleteMsg(m);
    if (elm->nmsgin >= before) break;
  }
  while (elm->nmsgout > 0 && elm->msgout) {
    unsigned int before = elm->nmsgout;
    DeleteMsg(elm->msgout);
    if (elm->nmsgout >= before) break;
  }
  // Forwarded messages reading this element from other destinations.
  std::vector<Msg*> fwd;
  for (Msg* m : forwarded_messages())
    if (m->src == elm) fwd.push_back(m);
  for (Msg* m : fwd) DeleteForwMsg(m->dst, m);
}

int DeleteAllMsgsByType(element_type* elm, int type) {
  if (!elm) return 1;
  std::vector<Msg*> doomed;
  for (Msg* m : MsgsIn(elm))
    if (m->type == type) doomed.push_back(m);
  for (Msg* m : doomed) {
    if (m->flags & MSG_FORWARDED) DeleteForwMsg(elm, m);
    else DeleteMsg(m);
  }
  return 1;
}

void DeleteMsgReferringToData(element_type* elm, const void* base, size_t length) {
  if (!elm) return;
  const char* lo = static_cast<const char*>(base);
  const char* hi = lo + length;
  auto inside = [&](const void* p) {
    const char* c = static_cast<const char*>(p);
    return c >= lo && c < hi;
  };
  std::vector<Msg*> doomed;
  for (Msg* m : MsgsOut(elm)) {
    for (int i = 0; i < m->nslots; ++i)
      if (inside(MSGSLOT(m)[i].data)) {
        doomed.push_back(m);
        break;
      }
  }
  // Forwarded copies read the same data and would be left pointing at it.
  for (Msg* m : forwarded_messages()) {
    if (m->src != elm) continue;
    for (int i = 0; i < m->nslots; ++i)
      if (inside(MSGSLOT(m)[i].data)) {
        doomed.push_back(m);
        break;
      }
  }
  for (Msg* m : doomed) {
    if (m->flags & MSG_FORWARDED) DeleteForwMsg(m->dst, m);
    else DeleteMsg(m);
  }
}

void RemapMsgData(element_type* elm, const void* oldbase, size_t length, void* newbase) {
  if (!elm) return;
  ++message_changes;
  const char* lo = static_cast<const char*>(oldbase);
  const char* hi = lo + length;
  auto remap = [&](Msg* m) {
    Slot* s = MSGSLOT(m);
    for (int i = 0; i < m->nslots; ++i) {
      const char* c = static_cast<const char*>(s[i].data);
      if (c >= lo && c < hi) s[i].data = static_cast<char*>(newbase) + (c - lo);
    }
  };
  for (Msg* m : MsgsOut(elm)) remap(m);
  for (Msg* m : forwarded_messages())
    if (m->src == elm) remap(m);
}

int CopyMsgs(element_type* orig, element_type* copy) {
  if (!orig || !copy) return 0;
  ReturnHold hold;
  // Pair the two trees element by element, in the same pre-order.
  std::vector<std::pair<Element*, Element*>> pairs;
  std::unordered_map<Element*, Element*> copy_of;
  pairs.emplace_back(orig, copy);
  copy_of[orig] = copy;
  ElementStack* a = NewPutElementStack(orig);
  ElementStack* b = NewPutElementStack(copy);
  if (a && b) {
    for (;;) {
      Element* x = NewFastNextElement(TRAVERSE_COMPONENTS, a);
      Element* y = NewFastNextElement(TRAVERSE_COMPONENTS, b);
      if (!x || !y) break;
      pairs.emplace_back(x, y);
      copy_of[x] = y;
    }
  }
  if (a) NewFreeElementStack(a);
  if (b) NewFreeElementStack(b);

  for (auto& [e, c] : pairs) {
    const char* base = reinterpret_cast<const char*>(e);
    size_t size = (e->object && e->object->size > 0) ? static_cast<size_t>(e->object->size) : sizeof(element_type);
    std::vector<Msg*> out;
    for (Msg* m : MsgsOut(e)) out.push_back(m);
    for (Msg* m : out) {
      auto it = copy_of.find(m->dst);
      if (it == copy_of.end()) continue;
      Msg* n = AllocMsg(it->second, c, m->type, MSGSLOT(m), m->nslots);
      if (!n) {
        ReportError("could not add message to '%s'\n", Pathname(it->second));
        return 0;
      }
      Slot* s = MSGSLOT(n);
      for (int i = 0; i < n->nslots; ++i) {
        const char* d = static_cast<const char*>(s[i].data);
        if (d >= base && d < base + size) {
          s[i].data = reinterpret_cast<char*>(c) + (d - base);
        } else if (s[i].func == ExtFieldMessageData || s[i].func == IndFieldMessageData) {
          char* name = GetExtFieldNameByAdr(e, s[i].data);
          if (name) {
            ExtFieldReadFunc func = nullptr;
            void* rec = GetExtFieldAdr(c, name, &func);
            s[i].data = rec;
            s[i].func = rec ? func : VoidMessageData;
          } else {
            // A record of another element: the copy needs its own.
            own_extfield_record(m->src, &s[i]);
          }
        } else {
          own_constant(&s[i]);
        }
      }
      find_slot_routes(n);
      LinkMsgIn(n);
      LinkMsgOut(n);
    }
  }
  return 1;
}

void* MsgConstantNumber(double value) {
  double* d = new double(value);
  constant_data().insert(d);
  return d;
}

char* MsgConstantText(const char* text) {
  char* t = CopyString(text);
  if (t) constant_data().insert(t);
  return t;
}

int GetMsgInNumber(element_type* elm, Msg* msg) {
  int n = 0;
  for (Msg* m : MsgsIn(elm)) {
    if (m == msg) return n;
    ++n;
  }
  return -1;
}

int GetMsgOutNumber(element_type* elm, Msg* msg) {
  int n = 0;
  for (Msg* m : MsgsOut(elm)) {
    if (m == msg) return n;
    ++n;
  }
  return -1;
}

Msg* GetMsgInByNumber(element_type* elm, int n) {
  if (!elm || n < 0 || static_cast<unsigned int>(n) >= elm->nmsgin) return nullptr;
  for (Msg* m : MsgsIn(elm))
    if (n-- == 0) return m;
  return nullptr;
}

Msg* GetMsgOutByNumber(element_type* elm, int n) {
  if (!elm || n < 0 || static_cast<unsigned int>(n) >= elm->nmsgout) return nullptr;
  for (Msg* m : MsgsOut(elm))
    if (n-- == 0) return m;
  return nullptr;
}

int GetMsgNumBySrcDest(element_type* src, element_type* dst, const char* type_name) {
  if (!src || !dst || !type_name) return -1;
  bool all = std::strcmp(type_name, "all") == 0;
  int type = 0;
  if (!all) {
    MsgList* ml = GetMsgListByName(dst->object, type_name);
    if (!ml) {
      ReportError("'%s' not a valid msgtype for %s\n", type_name, Pathname(dst));
      return -1;
    }
    type = ml->type;
  }
  int n = 0;
  for (Msg* m : MsgsIn(dst)) {
    if (m->src == src && (all || m->type == type)) return n;
    ++n;
  }
  return -1;
}

int MsgInMemReq(element_type* elm) {
  int total = 0;
  for (Msg* m : MsgsIn(elm)) total += static_cast<int>(sizeof(Msg) + sizeof(Slot) * m->nslots);
  return total;
}

// ---- Slots ----------------------------------------------------------------------

double VoidMessageData(Slot*) { return 0.0; }
double ShortMessageData(Slot* slot) { return *static_cast<short*>(slot->data); }
double IntMessageData(Slot* slot) { return *static_cast<int*>(slot->data); }
double FloatMessageData(Slot* slot) { return *static_cast<float*>(slot->data); }
double DoubleMessageData(Slot* slot) { return *static_cast<double*>(slot->data); }
double StringMessageData(Slot* slot) { return Atof(static_cast<const char*>(slot->data)); }

void AssignSlotFunc(Slot* slot, int code) {
  switch (code) {
    case MSG_SLOT_NONE: slot->func = VoidMessageData; break;
    case MSG_SLOT_SHORT: slot->func = ShortMessageData; break;
    case MSG_SLOT_INT: slot->func = IntMessageData; break;
    case MSG_SLOT_FLOAT: slot->func = FloatMessageData; break;
    case MSG_SLOT_DOUBLE: slot->func = DoubleMessageData; break;
    case MSG_SLOT_STRING: slot->func = StringMessageData; break;
    default:
      std::fprintf(stderr, "Unknown data type %d in a message argument\n", code);
      slot->func = VoidMessageData;
      break;
  }
}

int GetSlotType(const Slot* slots, int index) {
  if (!slots || index < 0) return 0;
  SlotFunc f = slots[index].func;
  if (f == DoubleMessageData) return MSG_SLOT_DOUBLE;
  if (f == FloatMessageData) return MSG_SLOT_FLOAT;
  if (f == IntMessageData) return MSG_SLOT_INT;
  if (f == ShortMessageData) return MSG_SLOT_SHORT;
  return 0;
}

char* GetStringMsgData(Msg* msg, int slot) {
  if (!msg || slot < 0 || slot >= msg->nslots) return nullptr;
  Slot* s = MSGSLOT(msg) + slot;
  if (s->func != StringMessageData) return nullptr;
  return static_cast<char*>(s->data);
}

// ---- Message types -------------------------------------------------------------------

namespace {

MsgList* new_msglist(const char* name, int number, int flags, int nslots, char* const* names) {
  MsgList* ml = static_cast<MsgList*>(std::calloc(1, sizeof(MsgList)));
  if (!ml) return nullptr;
  ml->name = dup_text(name);
  ml->type = number;
  ml->flags = flags;
  ml->nslots = nslots > 0 ? nslots : 0;
  if (!ml->name) {
    std::free(ml);
    return nullptr;
  }
  if (ml->nslots > 0) {
    ml->slotnames = static_cast<char**>(std::calloc(ml->nslots, sizeof(char*)));
    bool ok = ml->slotnames != nullptr;
    for (int i = 0; ok && i < ml->nslots; ++i) {
      ml->slotnames[i] = dup_text(names && names[i] ? names[i] : "");
      ok = ml->slotnames[i] != nullptr;
    }
    if (!ok) {
      if (ml->slotnames)
        for (int i = 0; i < ml->nslots; ++i) std::free(ml->slotnames[i]);
      std::free(ml->slotnames);
      std::free(ml->name);
      std::free(ml);
      return nullptr;
    }
  }
  return ml;
}

}  // namespace

int MsgListAdd(object_type* object, const char* name, int number, const char* const* slotnames, int nslots) {
  if (!object || !name) return 0;
  MsgList* ml = new_msglist(name, number, 0, nslots, const_cast<char* const*>(slotnames));
  if (!ml) {
    std::perror("MsgListAdd");
    return 0;
  }
  ml->next = object->valid_msgs;
  object->valid_msgs = ml;
  return 1;
}

int MsgListDelete(object_type* object, const char* name) {
  if (!object || !name) return 0;
  MsgList* target = object->valid_msgs;
  while (target && std::strcmp(target->name, name) != 0) target = target->next;
  if (!target) return 0;
  // The entries in front of the removed one may be shared with other object
  // types: replace them by fresh copies rather than relinking shared nodes.
  MsgList* first = nullptr;
  MsgList* last = nullptr;
  for (MsgList* p = object->valid_msgs; p != target; p = p->next) {
    MsgList* c = new_msglist(p->name, p->type, p->flags, p->nslots, p->slotnames);
    if (!c) {
      std::perror("MsgListDelete");
      while (first) {
        MsgList* nx = first->next;
        for (int i = 0; i < first->nslots; ++i) std::free(first->slotnames[i]);
        std::free(first->slotnames);
        std::free(first->name);
        std::free(first);
        first = nx;
      }
      return 0;
    }
    if (last) last->next = c;
    else first = c;
    last = c;
  }
  MsgList* head = target->next;
  if (last) {
    last->next = target->next;
    head = first;
  }
  object->valid_msgs = head;
  return 1;
}

void MsgListMakePermanent(object_type* object) {
  if (!object) return;
  for (MsgList* p = object->valid_msgs; p && !(p->flags & MSGLIST_PERMANENT); p = p->next)
    p->flags |= MSGLIST_PERMANENT;
}

int MsgListEqual(MsgList* a, MsgList* b) {
  int na = 0, nb = 0;
  for (MsgList* p = a; p; p = p->next) ++na;
  for (MsgList* p = b; p; p = p->next) ++nb;
  if (na != nb) return 0;
  for (MsgList* p = a; p; p = p->next) {
    bool found = false;
    for (MsgList* q = b; q && !found; q = q->next)
      found = p->type == q->type && !std::strcmp(p->name, q->name);
    if (!found) return 0;
  }
  return 1;
}

MsgList* GetMsgListByName(object_type* object, const char* name) {
  if (!object || !name) return nullptr;
  for (MsgList* p = object->valid_msgs; p; p = p->next)
    if (!std::strcmp(p->name, name)) return p;
  return nullptr;
}

MsgList* GetMsgListByType(object_type* object, int number) {
  if (!object) return nullptr;
  for (MsgList* p = object->valid_msgs; p; p = p->next)
    if (p->type == number) return p;
  return nullptr;
}

int MsgListMaxType(object_type* object) {
  if (!object || !object->valid_msgs) return 0;
  int best = object->valid_msgs->type;
  for (MsgList* p = object->valid_msgs; p; p = p->next) best = std::max(best, p->type);
  return best;
}
