// Messages: typed links that carry values from a source element to a
// destination element on every step.
//
// A message holds up to MSG_MAX_SLOTS slots stored in the same allocation
// right after the Msg record; each slot is a data pointer plus a read
// function returning a double. Handlers read their incoming messages
// directly:
//
//     for (Msg* m : MsgsIn(elm)) {
//       switch (m->type) {
//         case VOLTAGE: vm = MSGVALUE(m, 0); break;
//       }
//     }
//
// Reading a slot is one indirect call and never a lookup.
//
// Element deletion removes every message of an element with DeleteAllMsgs().
// Object-type comparison (the private-copy cache) uses MsgListEqual().
#pragma once

#include <cstddef>
#include <string>
#include <unordered_set>

#include "kernel/basic_struct.h"

struct element_type;
struct object_type;
struct Slot;
struct ValueRoute;

// A slot's read function: returns the slot's value as a double.
typedef double (*SlotFunc)(Slot*);

struct Slot {
  void* data;     // a field inside the source, a constant, or an extended-field record
  SlotFunc func;  // reads the value at data
};

// Slot type codes; the same codes GetFieldAdr() returns for a field.
enum {
  MSG_SLOT_NONE = 1,    // char fields and unknown types read as 0
  MSG_SLOT_SHORT = 2,
  MSG_SLOT_INT = 3,
  MSG_SLOT_FLOAT = 4,
  MSG_SLOT_DOUBLE = 5,
  MSG_SLOT_STRING = 8,  // text read as a single-precision number
};

constexpr int MSG_MAX_SLOTS = 20;   // most slots addmsg will make
constexpr int MSG_FORWARDED = 0x2;  // Msg::flags bit: a forwarded message
constexpr int MSG_POOLED = 0x4;     // Msg::flags bit: the record came from the message pool
constexpr int MSG_ROUTED = 0x8;     // Msg::flags bit: a slot reads a value outside its source's record (MsgSlotRoute)
constexpr int MSGLIST_PERMANENT = 0x1;

struct Msg {
  short type;             // message type number of the destination's object type; < 0: event message
  unsigned char nslots;
  unsigned char flags;    // MSG_FORWARDED, MSG_POOLED
  // Free for the destination's own use (a synapse channel keeps the index of
  // the message's synapse record here); 0 when the message is made. A
  // destination checks it before trusting it.
  int dst_index;
  element_type* src;
  element_type* dst;
  Msg* next_in;           // next in dst's incoming chain
  Msg* next_out;          // next in src's outgoing chain
  // nslots Slot records follow in the same allocation (MSGSLOT).
};
typedef Msg MsgIn;

static_assert(sizeof(Msg) % alignof(Slot) == 0, "slots must follow Msg aligned");

// Counts every change of a message chain or of where a linked message's
// slots read (a message linked or unlinked, slots remapped): a reader that
// keeps a digest of messages knows it is still true while the count is the
// one it was made at. A pass whose lists change (an element's entry taken
// anew, deleted elements dropped) moves it too, so that a loop over a pass
// knows its lists and their digests stand by this one count.
extern unsigned long message_changes;

// The slot array of a message.
inline Slot* MSGSLOT(Msg* msg) { return reinterpret_cast<Slot*>(msg + 1); }
inline const Slot* MSGSLOT(const Msg* msg) { return reinterpret_cast<const Slot*>(msg + 1); }
// The value of slot i (no range check: the handler knows its message type's slot count).
inline double MSGVALUE(Msg* msg, int i) {
  Slot* s = MSGSLOT(msg) + i;
  return s->func(s);
}
// Pointer-typed reads of a slot's data, for handlers that take a slot's address.
inline void* MSGPTR(Msg* msg, int i) { return MSGSLOT(msg)[i].data; }

// One message type an object type accepts as a destination.
struct MsgList {
  char* name;         // private copy
  int type;           // number, local to the object type
  int flags;          // MSGLIST_PERMANENT
  int nslots;
  char** slotnames;   // nslots private copies; null when nslots is 0
  MsgList* next;
};

// ---- Walking the chains ----------------------------------------------------
// Iterates at most the element's count of messages and stops at a null link,
// so a chain damaged by a handler cannot loop forever. Deleting the message
// being visited is not safe inside the loop; collect first.
struct MsgChainIter {
  Msg* cur;
  unsigned int left;
  bool in;
  Msg* operator*() const { return cur; }
  MsgChainIter& operator++() {
    cur = (--left == 0 || !cur) ? nullptr : (in ? cur->next_in : cur->next_out);
    return *this;
  }
  bool operator!=(const MsgChainIter& o) const { return cur != o.cur; }
};
struct MsgChain {
  Msg* first;
  unsigned int count;
  bool in;
  MsgChainIter begin() const { return MsgChainIter{count ? first : nullptr, count, in}; }
  MsgChainIter end() const { return MsgChainIter{nullptr, 0, in}; }
};
// The incoming and the outgoing chain, in creation order: inline, as
// handlers ask for them at every step.
inline MsgChain MsgsIn(element_type* elm) {
  if (!elm) return MsgChain{nullptr, 0, true};
  return MsgChain{elm->msgin, elm->nmsgin, true};
}
inline MsgChain MsgsOut(element_type* elm) {
  if (!elm) return MsgChain{nullptr, 0, false};
  return MsgChain{elm->msgout, elm->nmsgout, false};
}

// ---- Messages ---------------------------------------------------------------
Msg* AllocMsg(element_type* dst, element_type* src, int type, const Slot* slots, int nslots);
// Constants for message slots (read by DoubleMessageData and
// StringMessageData): the message they are given to frees them.
void* MsgConstantNumber(double value);
char* MsgConstantText(const char* text);
int LinkMsgIn(Msg* msg);
int LinkMsgOut(Msg* msg);
int UnlinkMsgIn(Msg* msg);   // also frees extended-field slot records
int UnlinkMsgOut(Msg* msg);
// Makes, links and announces (ADDMSGIN, ADDMSGOUT) a message; null on failure.
Msg* AddMsg(element_type* src, element_type* dst, int type, int nslots, const Slot* slots);
int DeleteMsg(Msg* msg);
Msg* AddForwMsg(element_type* dst, element_type* src, int type, const Slot* slots, int nslots);
int DeleteForwMsg(element_type* dst, Msg* msg);
// Copies the messages internal to the tree `orig` onto its copy `copy`.
int CopyMsgs(element_type* orig, element_type* copy);
void DeleteAllMsgs(element_type* elm);
// Removes every message of elm (incoming, outgoing and forwarded copies that
// read it) without announcing any of them to elm itself or to an element in
// `silent`; the other ends hear of it as usual. For records whose handler
// must not see them go, as it would act on data they do not own.
void DropAllMsgs(element_type* elm, const std::unordered_set<element_type*>& silent);
int DeleteAllMsgsByType(element_type* elm, int type);
void DeleteMsgReferringToData(element_type* elm, const void* base, size_t length);
void RemapMsgData(element_type* elm, const void* oldbase, size_t length, void* newbase);
void FreeMsg(Msg* msg);
// A value slot of a message added by AddMsg or AddForwMsg holds the address
// its field text had then. Where that lies outside the source's record, in
// an array the source keeps behind a pointer field (a table's entries), the
// source may make the array anew at any time and the address goes stale;
// the route from the source's record to the value, found when the message
// was added, finds it as it is now (FollowValueRoute). Null for every other
// slot; only messages with MSG_ROUTED have any.
const ValueRoute* MsgSlotRoute(const Msg* msg, int slot);
// The name of the source's field that a slot reads ("Vm", "X[2]", an
// extended field's name), or "" for a constant.
std::string MsgSlotFieldName(Msg* msg, int slot);
// Slot i's value where it lies now: false when the source no longer holds
// it (a table made smaller); the plain read for a slot without a route.
bool FollowedSlotValue(Msg* msg, int slot, double* value);
// Bytes of the message pool's chunks, and bytes of pooled messages now in use
// (for memory reports: the rest of the chunks is free for later messages).
void MsgPoolBytes(size_t* chunk_bytes, size_t* live_bytes);
int GetMsgInNumber(element_type* elm, Msg* msg);
int GetMsgOutNumber(element_type* elm, Msg* msg);
Msg* GetMsgInByNumber(element_type* elm, int n);
Msg* GetMsgOutByNumber(element_type* elm, int n);
int GetMsgNumBySrcDest(element_type* src, element_type* dst, const char* type_name);
int MsgInMemReq(element_type* elm);
// 1 when two messages' slots read the same values the same way (same data and
// read function, or extended-field records naming the same field).
bool MsgSlotsMatch(const Msg* a, const Msg* b);

// ---- Slots -----------------------------------------------------------------
void AssignSlotFunc(Slot* slot, int code);
int GetSlotType(const Slot* slots, int index);
char* GetStringMsgData(Msg* msg, int slot);
double VoidMessageData(Slot* slot);
double ShortMessageData(Slot* slot);
double IntMessageData(Slot* slot);
double FloatMessageData(Slot* slot);
double DoubleMessageData(Slot* slot);
double StringMessageData(Slot* slot);

// ---- Message types -----------------------------------------------------------
int MsgListAdd(object_type* object, const char* name, int number, const char* const* slotnames, int nslots);
int MsgListDelete(object_type* object, const char* name);
void MsgListMakePermanent(object_type* object);
int MsgListEqual(MsgList* a, MsgList* b);
MsgList* GetMsgListByName(object_type* object, const char* name);
MsgList* GetMsgListByType(object_type* object, int number);
int MsgListMaxType(object_type* object);

// ---- Commands ------------------------------------------------------------------
int do_add_msg(int argc, char** argv);        // addmsg
void do_delete_msg(int argc, char** argv);    // deletemsg
void do_show_msg(int argc, char** argv);      // showmsg
char* do_getmsg(int argc, char** argv);       // getmsg
int do_add_msglist(int argc, char** argv);    // addmsgdef
int do_delete_msglist(int argc, char** argv); // deletemsgdef
int do_forw_msg(int argc, char** argv);       // addforwmsg
int do_del_forw_msg(int argc, char** argv);   // deleteforwmsg
