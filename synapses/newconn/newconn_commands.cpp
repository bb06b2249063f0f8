// Synapse queries: getsyncount, getsynindex, getsynsrc and getsyndest read
// the SPIKE connections between spike sources (class spiking) and synaptic
// channels (class synchannel). They only read.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/library.h"
#include "shell/shell.h"
#include "sys/getopt.h"
#include "synapses/newconn/newconn.h"
#include "synapses/newconn/newconn_struct.h"

namespace {

// Decimal integer of a word: sign and leading digits, 0 without digits.
int Number(const char* word) { return static_cast<int>(std::strtol(word, nullptr, 10)); }

// Channels that keep synapse records; the synapse models of the class keep
// none, and nothing outside a channel's records is read.
int RecordCount(Element* e) {
  // The three structs named here begin alike, which is what makes the cast at the end valid. A
  // synchan2 element counts too, as its table row uses Synchan_type. Any other type, such as
  // SynG_type, gives 0, so loops over its records end at once.
  const char* t = e && e->object ? e->object->type : nullptr;
  if (!t) return 0;
  if (std::strcmp(t, "Synchan_type") && std::strcmp(t, "HebbSynchan_type") && std::strcmp(t, "fac_synchan_type"))
    return 0;
  return reinterpret_cast<Synchan_type*>(e)->nsynapses;
}

// Checks no range: i must lie below RecordCount(e). The message may be null, so callers test it
// before they follow it.
inline Msg* RecordMsg(Element* e, int i) { return SynapseAt(reinterpret_cast<Synchan_type*>(e), i)->mi; }

// A slot stays null when the command line names no element of that side; the elements may come in
// either order.
struct Pair {
  Element* pre = nullptr;
  Element* post = nullptr;
};

// Sorts the named elements into source and channel; false after reporting.
bool Classify(const char* command, int argc, char** argv, int first, int count, Pair* pair) {
  // Reads argv[first] up to argv[first + count - 1]. When two elements are asked for and it
  // returns true, both slots are filled, because a second element of the same side is refused.
  int spiking = ClassID("spiking"), synchannel = ClassID("synchannel");
  for (int k = first; k < first + count; ++k) {
    Element* e = GetElement(argv[k]);
    if (!e) {
      InvalidPath(argv[0], argv[k]);
      return false;
    }
    // The channel test comes first, so an element in both classes is taken as postsynaptic.
    bool post = CheckClass(e, synchannel) != 0;
    bool pre = !post && CheckClass(e, spiking) != 0;
    if (!post && !pre) {
      ReportError("%s: '%s' is not a pre- or postsynaptic element.\n", command, Pathname(e));
      printoptusage(argc, argv);
      return false;
    }
    // A reference, so that the null test and the assignment below act on the chosen member of the
    // pair itself.
    Element*& slot = post ? pair->post : pair->pre;
    if (slot) {
      ReportError("%s: Can't have two pre- or postsynaptic elements in the function call.\n", command);
      printoptusage(argc, argv);
      return false;
    }
    slot = e;
  }
  return true;
}

}  // namespace

// With a source, counts its outgoing SPIKE messages, limited to one channel if that is named too.
// With a channel alone, returns its record count without a walk over messages. Errors give -1,
// which no count can equal.
int do_getsyncount(int argc, char** argv) {
  initopt(argc, argv, "[presynaptic-element] [postsynaptic-element]");
  if (argc < 2 || argc > 3) {
    printoptusage(argc, argv);
    return -1;
  }
  Pair p;
  if (!Classify("do_getsyncount", argc, argv, 1, argc - 1, &p)) return -1;
  if (!p.pre) return RecordCount(p.post);
  int count = 0;
  for (int i = 0; i < static_cast<int>(p.pre->nmsgout); ++i) {
    Msg* m = GetMsgOutByNumber(p.pre, i);
    if (!m) {
      ReportError("do_getsyncount: could not get OUT msg #%d from %s\n", i, Pathname(p.pre));
      return -1;
    }
    if (m->type == SPIKE && (!p.post || m->dst == p.post)) ++count;
  }
  return count;
}

// Returns the record index of the n-th synapse, counted from 0, that the source makes on the
// channel; n is 0 without -num. Failure gives -1.
int do_getsynindex(int argc, char** argv) {
  initopt(argc, argv, "presynaptic-element postsynaptic-element -num n");
  int n = 0;
  int status;
  while ((status = Q_getopt(argc, argv)) == OPT_OPTION)
    if (std::strcmp(Q_optopt, "-num") == 0) n = Number(optargv[1]);
  if (status < 0 || argc < 3 || argc > 5) {
    printoptusage(argc, argv);
    return -1;
  }
  if (n < 0) {
    ReportError("do_getsynindex: Argument to -num must be >= 0\n");
    return -1;
  }
  Pair p;
  // The elements are read from optargv, where the option parser leaves the positional words, and
  // not from argv. Success fills both slots, so p.pre and p.post need no null test below.
  if (!Classify("do_getsynindex", argc, optargv, 1, 2, &p)) return -1;
  int seen = 0;
  int records = RecordCount(p.post);
  for (int i = 0; i < records; ++i) {
    Msg* m = RecordMsg(p.post, i);
    // The counter moves only on records of this source, as the tests before it stop the
    // evaluation. If the source owns records 2, 5 and 9, -num 1 skips 2 and returns 5.
    if (m && m->src == p.pre && seen++ == n) return i;
  }
  ReportError("do_getsynindex: Synapse does not exist\n");
  return -1;
}

// Returns a copy of the source's path, or null after a failure.
char* do_getsynsrc(int argc, char** argv) {
  initopt(argc, argv, "postsynaptic-element synapse-index");
  if (argc != 3) {
    printoptusage(argc, argv);
    return nullptr;
  }
  Element* e = GetElement(argv[1]);
  if (!e) {
    InvalidPath(argv[0], argv[1]);
    return nullptr;
  }
  if (!CheckClass(e, ClassID("synchannel"))) {
    ReportError("do_getsynsrc: '%s' is not a postsynaptic element.\n", Pathname(e));
    printoptusage(argc, argv);
    return nullptr;
  }
  int index = Number(argv[2]);
  if (index < 0) {
    ReportError("synapse index must be >= 0\n");
    printoptusage(argc, argv);
    return nullptr;
  }
  // Channel classes also hold models without records; for these the count is 0, so every index is
  // refused here before RecordMsg can read one.
  if (index >= RecordCount(e)) {
    ReportError("synapse index out of range\n");
    printoptusage(argc, argv);
    return nullptr;
  }
  Msg* m = RecordMsg(e, index);
  return m ? CopyString(Pathname(m->src)) : nullptr;
}

// The number counts SPIKE messages from 0 in the source's outgoing order and skips other types.
// The result is the destination's path or, with -index, the record index there.
char* do_getsyndest(int argc, char** argv) {
  initopt(argc, argv, "presynaptic-element spikemsg-number -index");
  bool want_index = false;
  int status;
  while ((status = Q_getopt(argc, argv)) == OPT_OPTION)
    if (std::strcmp(Q_optopt, "-index") == 0) want_index = true;
  if (status < 0 || argc < 3 || argc > 4) {
    printoptusage(argc, argv);
    return nullptr;
  }
  Element* e = GetElement(optargv[1]);
  if (!e) {
    InvalidPath(argv[0], optargv[1]);
    return nullptr;
  }
  if (!CheckClass(e, ClassID("spiking"))) {
    ReportError("do_getsyndest: '%s' is not a presynaptic element.\n", Pathname(e));
    printoptusage(argc, argv);
    return nullptr;
  }
  int n = Number(optargv[2]);
  if (n < 0) {
    ReportError("spike message number must be >= 0\n");
    printoptusage(argc, argv);
    return nullptr;
  }
  Msg* found = nullptr;
  int seen = 0;
  for (int i = 0; i < static_cast<int>(e->nmsgout) && !found; ++i) {
    Msg* m = GetMsgOutByNumber(e, i);
    if (!m) {
      ReportError("do_getsyndest: could not get OUT msg #%d from %s\n", i, Pathname(e));
      return nullptr;
    }
    // For outgoing types SPIKE, other, SPIKE, number 1 picks the third message: the second leaves
    // the counter unchanged.
    if (m->type == SPIKE && seen++ == n) found = m;
  }
  if (!found) {
    ReportError("do_getsyndest: spike message number %d not found\n", n);
    return nullptr;
  }
  if (!want_index) return CopyString(Pathname(found->dst));
  Element* dst = found->dst;
  // Only -index needs a channel, since a path can be given for any destination.
  if (!CheckClass(dst, ClassID("synchannel"))) {
    ReportError("do_getsyndest: '%s' does not implement synapses.\n", Pathname(dst));
    return nullptr;
  }
  int records = RecordCount(dst);
  // Compares the message itself and not its source, so several connections between the same two
  // elements keep distinct indices. The index is returned as text because the command's type is
  // "char*".
  for (int i = 0; i < records; ++i)
    if (RecordMsg(dst, i) == found) return CopyString(std::to_string(i).c_str());
  ReportError("do_getsyndest: '%s': cannot find synapse address.\n", Pathname(dst));
  return nullptr;
}
