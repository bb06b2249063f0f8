// Script commands on messages and message types: addmsg, deletemsg, showmsg,
// getmsg, addmsgdef, deletemsgdef, addforwmsg, deleteforwmsg.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kernel/fields.h"
#include "kernel/kernel.h"
#include "kernel/msg.h"
#include "kernel/wildcard.h"
#include "shell/builtins.h"
#include "shell/errors.h"
#include "shell/interp.h"
#include "shell/shell.h"
#include "sys/getopt.h"

namespace {

// Releases wildcard lists through FreeElementList, so do_add_msg can return from any of its error
// branches without freeing them by hand.
struct ListFree {
  void operator()(ElementList* l) const { FreeElementList(l); }
};
using ListPtr = std::unique_ptr<ElementList, ListFree>;

// Reads a whole word as a decimal integer ("%d" rules: leading blanks and a sign).
bool read_int(const char* text, int* out) {
  // Trailing text is ignored, so "12ab" gives 12. A null or non-numeric word returns false and
  // leaves *out as it was.
  return text && std::sscanf(text, "%d", out) == 1;
}

// The name returned belongs to the type's MsgList record, so do_getmsg copies it before handing it
// out. Null when the object type does not define this number.
const char* type_name_of(object_type* object, int type) {
  MsgList* ml = GetMsgListByType(object, type);
  return ml ? ml->name : nullptr;
}

// One slot word of addmsg, parsed once and instantiated for every source.
struct SlotSpec {
  // Decides which member counts: TEXT and FIELD use text, NUMBER uses number.
  enum Kind { TEXT, NUMBER, FIELD } kind;
  std::string text;
  double number;
};

// Prints one message's slots the way showmsg lists them.
void show_slots(Msg* msg, MsgList* ml) {
  // Without the type definition there are no slot names to show, so the message is listed with no
  // slots.
  if (!ml) return;
  Slot* s = MSGSLOT(msg);
  // Both counts bound the loop because the type may have been deleted and defined again with
  // another slot count since the message was made. With 3 slots in the message and 2 in the type,
  // two are shown.
  for (int i = 0; i < msg->nslots && i < ml->nslots; ++i) {
    std::printf("< %s = ", ml->slotnames && ml->slotnames[i] ? ml->slotnames[i] : "");
    SlotFunc f = s[i].func;
    // The read function doubles as the slot's type tag. Integers keep all their digits this way:
    // 1234567 prints whole, where "%g" would give 1.23457e+06. Text is shown as text, not as the
    // number its read function returns. Other functions, such as those of extended fields, are
    // called for their value.
    if (f == DoubleMessageData) std::printf("%g", *static_cast<double*>(s[i].data));
    else if (f == FloatMessageData) std::printf("%g", static_cast<double>(*static_cast<float*>(s[i].data)));
    else if (f == IntMessageData) std::printf("%d", *static_cast<int*>(s[i].data));
    else if (f == ShortMessageData) std::printf("%d", static_cast<int>(*static_cast<short*>(s[i].data)));
    else if (f == StringMessageData) std::printf("%s", static_cast<char*>(s[i].data));
    else std::printf("%g", f ? f(&s[i]) : 0.0);
    std::printf(" > ");
  }
}

// True for a component of some element other than the active one. A null element is not hidden, so
// a message with a null end still gets its line.
bool hidden_component(Element* e) { return e && e->componentof && e->componentof != ActiveElement; }

char* format_g(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g", v);
  return CopyString(buf);
}

}  // namespace

// ---- addmsg ------------------------------------------------------------------------

int do_add_msg(int argc, char** argv) {
  // The slot words are parsed once, then a message is made for each pair of matching source and
  // destination. An error met inside the pair loops ends the command with 0, but messages already
  // added for earlier pairs stay.
  if (!parse_plain(argc, argv, "source-element dest-delement msg-type [msg-fields]")) return 0;
  const char* srcpath = optargv[1];
  const char* dstpath = optargv[2];
  const char* typename_ = optargv[3];
  // Words 0 to 3 are the command, source, destination and type; the rest are slots. Six words in
  // total therefore mean two slots.
  int nwords = optargc - 4;
  char** words = optargv + 4;

  ListPtr srcs(WildcardGetElement(srcpath, 0));
  if (srcs->count == 0) {
    InvalidPath(argv[0], srcpath);
    return 0;
  }
  ListPtr dsts(WildcardGetElement(dstpath, 0));
  if (dsts->count == 0) {
    InvalidPath(argv[0], dstpath);
    return 0;
  }

  std::vector<SlotSpec> specs;
  for (int i = 0; i < nwords; ++i) {
    const char* w = words[i];
    // Keeps nslots within the fixed slots array used below. Each word beyond the limit is reported
    // and dropped and parsing goes on, so 22 words give two reports and 20 slots.
    if (specs.size() >= static_cast<size_t>(MSG_MAX_SLOTS)) {
      ReportError("exceeded the maximum number of data slots\n");
      continue;
    }
    unsigned char c = static_cast<unsigned char>(w[0]);
    // After a star the rest of the word is text as it stands, quotes included.
    if (c == '*') {
      specs.push_back({SlotSpec::TEXT, w + 1, 0.0});
    } else if (c == '\'') {
      // The text ends at the next quote and whatever follows it in the word is dropped. Without a
      // closing quote the whole remainder is the text.
      const char* end = std::strchr(w + 1, '\'');
      specs.push_back({SlotSpec::TEXT, end ? std::string(w + 1, end) : std::string(w + 1), 0.0});
    } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_') {
      // Only the name is kept here, as its address differs from source to source and is looked up
      // in the loop below.
      specs.push_back({SlotSpec::FIELD, w, 0.0});
    } else if ((c >= '0' && c <= '9') || c == '+' || c == '-' || (c == '.' && w[1] >= '0' && w[1] <= '9')) {
      // Number constants keep single precision, as every number the shell reads.
      specs.push_back({SlotSpec::NUMBER, w, static_cast<double>(Atof(w))});
    } else {
      // An empty word lands here too, as does a dot with no digit after it: ".5" is a number, ".x"
      // is not. No message has been made yet, so nothing needs undoing.
      ReportError("%s: '%s' is neither a field, a number nor a text\n", argv[0], w);
      printoptusage(argc, argv);
      return 0;
    }
  }
  const int nslots = static_cast<int>(specs.size());

  // Destinations form the outer loop because the type name is resolved in each destination's own
  // object type, where the same name may carry a different number.
  for (int d = 0; d < dsts->count; ++d) {
    Element* dst = dsts->elements[d];
    if (RefusedInDeletedTree(argv[0], dst)) continue;
    MsgList* ml = GetMsgListByName(dst->object, typename_);
    if (!ml) {
      ReportError("%s is not a valid msg type for '%s'\n", typename_, Pathname(dst));
      return 0;
    }
    // The counts must be equal, not merely sufficient: handlers read slots by index through
    // MSGVALUE, which does no range check.
    if (ml->nslots != nslots) {
      ReportError("msg type '%s' requires %d field%s.\n", typename_, ml->nslots, ml->nslots == 1 ? "" : "s");
      return 0;
    }
    for (int s = 0; s < srcs->count; ++s) {
      Element* src = srcs->elements[s];
      // Refused before any slot record is made for it.
      if (RefusedInDeletedTree(argv[0], src)) continue;
      // Filled anew for every pair. Constants and extended-field records pass to the message that
      // receives them and are freed with it, so two messages must never share one.
      Slot slots[MSG_MAX_SLOTS] = {};
      for (int i = 0; i < nslots; ++i) {
        const SlotSpec& sp = specs[i];
        if (sp.kind == SlotSpec::TEXT) {
          slots[i].data = MsgConstantText(sp.text.c_str());
          slots[i].func = StringMessageData;
          continue;
        }
        if (sp.kind == SlotSpec::NUMBER) {
          slots[i].data = MsgConstantNumber(sp.number);
          slots[i].func = DoubleMessageData;
          continue;
        }
        bool ok = false;
        // A hidden field skips both lookups and ends in the same "could not find" report as a
        // field that does not exist.
        if (GetFieldListProt(src->object, FieldNameProper(sp.text.c_str())) != FIELD_HIDDEN) {
          int code = 0;
          // An ordinary field wins over an extended one: the extended lookup runs only when no
          // address is found. The code set here picks the matching read function.
          if (char* adr = GetSlotFieldAdr(src, sp.text.c_str(), &code)) {
            slots[i].data = adr;
            AssignSlotFunc(&slots[i], code);
            ok = true;
          } else {
            ExtFieldReadFunc func = nullptr;
            if (void* rec = GetExtFieldAdr(src, sp.text.c_str(), &func)) {
              slots[i].data = rec;
              slots[i].func = func;
              ok = true;
            }
          }
        }
        if (!ok) {
          // No message owns the slots filled so far, so each is handed back with its read
          // function, which tells what kind of data it is. If slot 2 fails, slots 0 and 1 are
          // handed back; slot 2 itself received nothing.
          for (int k = 0; k < i; ++k) FreeExtFieldAdr(slots[k].data, slots[k].func);
          ReportError("%s: could not find field '%s' on '%s'\n", argv[0], sp.text.c_str(), Pathname(src));
          return 0;
        }
      }
      AddMsg(src, dst, ml->type, nslots, slots);
    }
  }
  OK();
  return 1;
}

// ---- showmsg -----------------------------------------------------------------------

void do_show_msg(int argc, char** argv) {
  if (!parse_plain(argc, argv, "element")) return;
  Element* elm = GetElement(optargv[1]);
  if (!elm) {
    TraceScript();
    std::printf("%s:  cannot find element '%s'\n", argv[0], optargv[1]);
    return;
  }
  std::printf("\nINCOMING MESSAGES\n");
  int n = 0;
  bool any = false;
  for (Msg* m : MsgsIn(elm)) {
    // The count advances before the hidden test, so a printed number is the message's place in the
    // whole chain. If the second of three is hidden, the list shows 0 and 2.
    int num = n++;
    any = true;
    if (hidden_component(m->src)) continue;
    // Type numbers are local to the destination's object type, which for incoming messages is this
    // element's own.
    MsgList* ml = GetMsgListByType(elm->object, m->type);
    std::printf("MSG %d from '%s' %s type [%d] '%s' ", num, Pathname(m->src),
                (m->flags & MSG_FORWARDED) ? "(forwarded)" : "", m->type, ml ? ml->name : "nil");
    show_slots(m, ml);
    std::printf("\n");
  }
  if (any) std::printf("\n");
  std::printf("\nOUTGOING MESSAGES\n");
  n = 0;
  any = false;
  for (Msg* m : MsgsOut(elm)) {
    int num = n++;
    any = true;
    if (hidden_component(m->dst)) continue;
    // Here the destination is the other end, so its object type gives the name. With a null
    // destination the name prints as "nil" and no slots follow.
    MsgList* ml = m->dst ? GetMsgListByType(m->dst->object, m->type) : nullptr;
    std::printf("MSG %d to '%s' type [%d] '%s' ", num, Pathname(m->dst), m->type, ml ? ml->name : "nil");
    show_slots(m, ml);
    std::printf("\n");
  }
  if (any) std::printf("\n");
}

// ---- getmsg ------------------------------------------------------------------------

char* do_getmsg(int argc, char** argv) {
  // One variable holds the request, so when several query options are given the last one wins.
  enum Query { NONE, COUNT, TYPE, DEST, SOURCE, SLOT, FIND } query = NONE;
  bool incoming = true;
  int msgnum = 0, slotnum = 0;
  std::string findsrc, findtype;
  initopt(argc, argv,
          "element -incoming -outgoing -slot msg-number slot-number -count -type msg-number "
          "-destination msg-number -source msg-number -find srcelem type");
  int status;
  bool bad = false;
  while ((status = Q_getopt(argc, argv)) == 1) {
    // optargv holds the current option's arguments inside this loop and the command's own words
    // after it. Option arguments must therefore be saved before the next Q_getopt call.
    std::string opt = Q_optopt;
    if (opt == "-incoming") incoming = true;
    else if (opt == "-outgoing") incoming = false;
    else if (opt == "-count") query = COUNT;
    else if (opt == "-type" || opt == "-destination" || opt == "-source") {
      query = opt == "-type" ? TYPE : opt == "-destination" ? DEST : SOURCE;
      if (!read_int(optargv[1], &msgnum)) bad = true;
    } else if (opt == "-slot") {
      query = SLOT;
      if (!read_int(optargv[1], &msgnum) || !read_int(optargv[2], &slotnum)) bad = true;
    } else if (opt == "-find") {
      query = FIND;
      findsrc = optargv[1];
      findtype = optargv[2];
    }
  }
  if (status < 0 || bad || query == NONE) {
    printoptusage(argc, argv);
    std::fprintf(stderr, "\t[One of -slot, -count, -type, -destination, -source or -find must be given]\n");
    return nullptr;
  }
  const char* path = optargv[1];
  Element* elm = GetElement(path);
  if (!elm) {
    InvalidPath(argv[0], path);
    return nullptr;
  }
  // Read from the element's counters, so messages that showmsg hides are included.
  if (query == COUNT) return itoa(static_cast<int>(incoming ? elm->nmsgin : elm->nmsgout));
  // The position found is always one in the element's incoming chain, whatever -outgoing says. A
  // negative result, meaning no such message, is returned as text and not reported as an error.
  if (query == FIND) {
    Element* src = GetElement(findsrc.c_str());
    if (!src) {
      InvalidPath(argv[0], findsrc.c_str());
      return nullptr;
    }
    return itoa(GetMsgNumBySrcDest(src, elm, findtype.c_str()));
  }
  Msg* msg = incoming ? GetMsgInByNumber(elm, msgnum) : GetMsgOutByNumber(elm, msgnum);
  if (!msg) {
    ReportError(incoming ? "could not get IN msg #%d from '%s'\n" : "could not get OUT msg #%d from '%s'\n", msgnum,
                Pathname(elm));
    return nullptr;
  }
  switch (query) {
    case TYPE: {
      // The destination's object type names the message in both directions. If that type no longer
      // defines the number, the result is null.
      const char* name = msg->dst ? type_name_of(msg->dst->object, msg->type) : nullptr;
      return name ? CopyString(name) : nullptr;
    }
    case DEST: return CopyString(Pathname(msg->dst));
    case SOURCE: return CopyString(Pathname(msg->src));
    case SLOT: {
      // MSGSLOT indexing has no check of its own. A message with 2 slots accepts 0 and 1.
      if (slotnum < 0 || slotnum >= msg->nslots) {
        ReportError("%s: slot number is out of range\n", argv[0]);
        return nullptr;
      }
      // A text slot is returned as written; calling its read function would turn it into a number.
      if (char* text = GetStringMsgData(msg, slotnum)) return CopyString(text);
      Slot* s = MSGSLOT(msg) + slotnum;
      return format_g(s->func ? s->func(s) : 0.0);
    }
    default: return nullptr;
  }
}

// ---- deletemsg ---------------------------------------------------------------------

void do_delete_msg(int argc, char** argv) {
  bool incoming = true;
  bool find = false;
  std::string findsrc, findtype;
  initopt(argc, argv, "element message-number -incoming -outgoing -find srcelem type");
  int status;
  while ((status = Q_getopt(argc, argv)) == 1) {
    std::string opt = Q_optopt;
    if (opt == "-incoming") incoming = true;
    else if (opt == "-outgoing") {
      // The -find number is a position in the incoming chain; a later
      // -outgoing selects the outgoing chain and so drops it.
      incoming = false;
      find = false;
    } else if (opt == "-find") {
      // Undoes an earlier -outgoing, so of the two options the later one decides: "-outgoing
      // -find" searches incoming messages, while the reverse order uses the message number on the
      // outgoing chain.
      incoming = true;
      find = true;
      findsrc = optargv[1];
      findtype = optargv[2];
    }
  }
  if (status < 0) {
    printoptusage(argc, argv);
    return;
  }
  const char* path = optargv[1];
  Element* elm = GetElement(path);
  if (!elm) {
    ReportError("%s:  cannot find element '%s'\n", argv[0], path);
    return;
  }
  int num = 0;
  // With -find the number word may be absent or unreadable, as num is replaced by the position
  // found below.
  if (!read_int(optargv[2], &num) && !find) {
    printoptusage(argc, argv);
    return;
  }
  if (find) {
    Element* src = GetElement(findsrc.c_str());
    if (!src) {
      InvalidPath(argv[0], findsrc.c_str());
      return;
    }
    num = GetMsgNumBySrcDest(src, elm, findtype.c_str());
    if (num < 0) {
      ReportWarning("Cannot find %s msg from %s to %s\n", findtype.c_str(), Pathname(src), Pathname(elm));
      return;
    }
  }
  Msg* msg = incoming ? GetMsgInByNumber(elm, num) : GetMsgOutByNumber(elm, num);
  if (!msg) {
    ReportError(incoming ? "could not get IN msg #%d from '%s'\n" : "could not get OUT msg #%d from '%s'\n", num,
                Pathname(elm));
    return;
  }
  // Forwarded messages have their own removal path, deleteforwmsg, which goes through
  // DeleteForwMsg instead of DeleteMsg.
  if (msg->flags & MSG_FORWARDED) {
    ReportError("cannot delete forwarded messages using %s\n", argv[0]);
    return;
  }
  DeleteMsg(msg);
  OK();
}

// ---- addmsgdef / deletemsgdef ------------------------------------------------------

int do_add_msglist(int argc, char** argv) {
  // A separate flag is needed because every integer, 0 and negatives included, can be asked for
  // explicitly, leaving no value of type to mean "not given".
  bool have_type = false;
  int type = 0;
  initopt(argc, argv, "element message-name [message-arguments...] -type message-type");
  int status;
  while ((status = Q_getopt(argc, argv)) == 1) {
    if (!std::strcmp(Q_optopt, "-type")) {
      if (!read_int(optargv[1], &type)) {
        printoptusage(argc, argv);
        return 0;
      }
      have_type = true;
    }
  }
  if (status < 0) {
    printoptusage(argc, argv);
    return 0;
  }
  const char* path = optargv[1];
  const char* name = optargv[2];
  // Every word after the message name is a slot name. With only the element and the name given
  // this is 0, and the type has no slots.
  int nslots = optargc - 3;
  char** slotnames = optargv + 3;
  Element* elm = GetElement(path);
  if (!elm) {
    InvalidPath(argv[0], path);
    return 0;
  }
  if (GetMsgListByName(elm->object, name)) {
    std::fprintf(stderr, "%s: Message '%s' already exists on element '%s'\n", argv[0], name, path);
    return 0;
  }
  if (have_type) {
    // Messages record just the number, so two definitions sharing one could not be told apart by
    // GetMsgListByType.
    if (GetMsgListByType(elm->object, type)) {
      std::fprintf(stderr, "%s: Message with type %d already exists on element '%s'\n", argv[0], type, path);
      return 0;
    }
  } else {
    // Takes the number after the highest in use, but at least 1, since negative numbers mark event
    // messages: a highest of 4 gives 5, a highest of -3 gives 1.
    type = MsgListMaxType(elm->object) + 1;
    if (type < 1) type = 1;
  }
  // Messages carry their type as a short: a number outside that range
  // could never be matched by a handler.
  if (type < SHRT_MIN || type > SHRT_MAX) {
    std::fprintf(stderr, "%s: message type %d is outside %d .. %d\n", argv[0], type, SHRT_MIN, SHRT_MAX);
    return 0;
  }
  // The change is made on the object type that ObjectModify returns, and the element is switched
  // over only once it has succeeded. Until then a failure frees the copy and leaves the element's
  // type as it was.
  object_type* copy = ObjectModify(elm->object);
  if (!copy) {
    std::fprintf(stderr, "%s: Cannot modify object; cannot add message '%s' to element '%s'\n", argv[0], name, path);
    return 0;
  }
  if (!MsgListAdd(copy, name, type, slotnames, nslots)) {
    ObjectFree(copy);
    return 0;
  }
  // The element must take the pointer returned here, which need not be the copy passed in; do not
  // use copy after this call.
  elm->object = ObjectCacheCheck(copy);
  OK();
  return 1;
}

int do_delete_msglist(int argc, char** argv) {
  // Only the definition is removed here; messages already linked are not touched. That is why
  // showmsg and the forwarding commands cope with a type number that has no definition.
  if (!parse_plain(argc, argv, "element msg-name")) return 0;
  const char* path = optargv[1];
  const char* name = optargv[2];
  Element* elm = GetElement(path);
  if (!elm) {
    InvalidPath(argv[0], path);
    return 0;
  }
  MsgList* ml = GetMsgListByName(elm->object, name);
  if (!ml) {
    std::fprintf(stderr, "%s: Message '%s' does not exist on element '%s'\n", argv[0], name, path);
    return 0;
  }
  // Checked before ObjectModify, so a refusal leaves no copy to free.
  if (ml->flags & MSGLIST_PERMANENT) {
    std::fprintf(stderr, "%s: cannot delete permanent message '%s' from the message list of element '%s'\n",
                 argv[0], name, path);
    return 0;
  }
  object_type* copy = ObjectModify(elm->object);
  if (!copy) {
    std::fprintf(stderr, "%s: Cannot modify object; cannot delete message '%s' from element '%s'\n", argv[0], name,
                 path);
    return 0;
  }
  if (!MsgListDelete(copy, name)) {
    ObjectFree(copy);
    return 0;
  }
  // As in do_add_msglist, the returned type replaces the element's, and only after the deletion
  // has succeeded.
  elm->object = ObjectCacheCheck(copy);
  OK();
  return 1;
}

// ---- addforwmsg / deleteforwmsg ------------------------------------------------------

namespace {

// All borrowed pointers, good for the running command only; type_name points into the source's
// MsgList record.
struct ForwArgs {
  Element* src;
  Element* dst;
  Msg* msg;       // the source's incoming message at the given number
  MsgList* dml;   // the destination's message type of the same name
  const char* type_name;
};

// The parsing and checks both forwarding commands share; false after a report.
bool forward_args(int argc, char** argv, ForwArgs* out) {
  initopt(argc, argv, "source message-number destination");
  int num = 0;
  // Neither forwarding command takes options, so any result but 0 from the first call is a usage
  // error.
  if (Q_getopt(argc, argv) != 0 || !read_int(optargv[2], &num)) {
    printoptusage(argc, argv);
    return false;
  }
  const char* srcpath = optargv[1];
  const char* dstpath = optargv[3];
  Element* src = GetElement(srcpath);
  if (!src) {
    InvalidPath(argv[0], srcpath);
    return false;
  }
  Element* dst = GetElement(dstpath);
  if (!dst) {
    InvalidPath(argv[0], dstpath);
    return false;
  }
  Msg* msg = GetMsgInByNumber(src, num);
  if (!msg) {
    ReportError("%s: could not find message #%d on element %s\n", argv[0], num, Pathname(src));
    return false;
  }
  MsgList* sml = GetMsgListByType(src->object, msg->type);
  if (!sml) {
    // The source's type no longer defines this message type (deletemsgdef).
    ReportError("%s: message %s not defined on element %s\n", argv[0], "nil", Pathname(src));
    return false;
  }
  // The types are paired by name because numbers are local: a message numbered 3 on the source may
  // be 7 on the destination, and dml supplies the 7.
  MsgList* dml = GetMsgListByName(dst->object, sml->name);
  if (!dml) {
    ReportError("%s: message %s not defined on element %s\n", argv[0], sml->name, Pathname(dst));
    return false;
  }
  // The forwarded message takes over the slots one for one, so the destination's type must expect
  // the same number of them.
  if (sml->nslots != dml->nslots) {
    ReportError("%s: number of slots in the %s message for elements\n  %s and %s do not match\n", argv[0],
                sml->name, Pathname(src), Pathname(dst));
    return false;
  }
  *out = ForwArgs{src, dst, msg, dml, sml->name};
  return true;
}

}  // namespace

// The new message starts at the original message's source, not at the element that forwards it.
// The destination thus reads the original values directly, under its own number for the type.
int do_forw_msg(int argc, char** argv) {
  ForwArgs a{};
  if (!forward_args(argc, argv, &a)) return 0;
  if (!AddForwMsg(a.dst, a.msg->src, a.dml->type, MSGSLOT(a.msg), a.msg->nslots)) {
    ReportError("%s: could not add forwarded message %s to element %s\n", argv[0], a.type_name, Pathname(a.dst));
    return 0;
  }
  OK();
  return 1;
}

int do_del_forw_msg(int argc, char** argv) {
  ForwArgs a{};
  if (!forward_args(argc, argv, &a)) return 0;
  for (Msg* m : MsgsIn(a.dst)) {
    // A forwarded copy is recognised by its type number and by slots that read the same values.
    // The original is skipped because it would match itself when source and destination are the
    // same element.
    if (m == a.msg || m->type != a.dml->type || !MsgSlotsMatch(m, a.msg)) continue;
    // Returning at once matters: the loop would otherwise step on through a deleted message. One
    // call removes one match, so a message forwarded twice needs two calls.
    DeleteForwMsg(a.dst, m);
    OK();
    return 1;
  }
  ReportError("%s: could not find forwarded %s message between elements\n  %s and %s\n", argv[0], a.type_name,
              Pathname(a.src), Pathname(a.dst));
  return 0;
}
