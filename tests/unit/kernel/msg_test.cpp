// Messages: making, reading, listing, counting, deleting, forwarding and
// copying, driven through the real commands on a test-only object type.
//
// The type "msgtest" has the fields Vm (float), Im (double), n (int),
// s (short) and a hidden field secret (float), and accepts VOLTAGE (type 0,
// one slot "Vm"), CHANNEL (type 1, slots "Gk" "Ek") and BIG (type 6, twenty
// slots). Its handler logs every message action it receives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/fields.h"
#include "kernel/kernel.h"
#include "kernel/msg.h"
#include "shell/errors.h"
#include "shell/shell.h"
#include "basic_info.h"
#include "tests/unit/kernel/kernel_fixture.h"

namespace {

// The kernel's start-up plus the element header's field tables, which
// messages from neutral elements need.
void StartKernelWithTables() {
  // EnsureKernel has a guard of its own; this one keeps the field tables from being loaded twice.
  static bool done = false;
  EnsureKernel();
  if (done) return;
  done = true;
  DATA_basic();
}

// The added fields have different C types, so that slots reading them exercise the different slot
// readers.
struct msgtest_type : element_type {
  float Vm;
  double Im;
  int n;
  short s;
  float secret;
};

struct LogEntry {
  std::string path;
  int action;
};
// Shared by all tests in this program and never emptied by itself; a test clears it just before
// the command whose actions it checks.
std::vector<LogEntry> action_log;

// Stores the path as text at the time of the call, so an entry stays readable after its element
// has been deleted. Returning 1 lets the action go through.
int MsgTest(Element* e, Action* a) {
  action_log.push_back({Pathname(e), a->type});
  return 1;
}

void register_type() {
  msgtest_type probe{};
  const char* base = reinterpret_cast<const char*>(&probe);
  // Measures offsets on a real object, which also works for a struct with a base class, where
  // offsetof is only conditionally supported.
  auto off = [&](const void* field) { return static_cast<int>(static_cast<const char*>(field) - base); };
  const int nodims[4] = {0, 0, 0, 0};
  InfoStructBegin("msgtest_type", sizeof(msgtest_type));
  InfoAddField("msgtest_type", "x", "float", off(&probe.x), sizeof(float), 0, 0, 0, nodims);
  InfoAddField("msgtest_type", "Vm", "float", off(&probe.Vm), sizeof(float), 0, 0, 0, nodims);
  InfoAddField("msgtest_type", "Im", "double", off(&probe.Im), sizeof(double), 0, 0, 0, nodims);
  InfoAddField("msgtest_type", "n", "int", off(&probe.n), sizeof(int), 0, 0, 0, nodims);
  InfoAddField("msgtest_type", "s", "short", off(&probe.s), sizeof(short), 0, 0, 0, nodims);
  InfoAddField("msgtest_type", "secret", "float", off(&probe.secret), sizeof(float), 0, 0, 0, nodims);
  InfoStructEnd("msgtest_type");

  object_type rec{};
  rec.name = CopyString("msgtest");
  rec.type = CopyString("msgtest_type");
  rec.size = sizeof(msgtest_type);
  rec.function = ToPFI(MsgTest);
  ObjectAddClass(&rec, ClassID("element"), 1);
  AddDefaultFieldList(&rec);
  // A zeroed element large enough for the derived struct, not just for the element header.
  rec.defaults = static_cast<Element*>(std::calloc(1, sizeof(msgtest_type)));
  // ASSERT_TRUE returns from this function on failure, which is why the function must be void; the
  // set-up below is then skipped.
  ASSERT_TRUE(AddObject(&rec));
  object_type* obj = GetObject("msgtest");
  // From here on the work is done on the record the registry hands out, not on the local rec. Its
  // defaults element must point back to that record.
  obj->defaults->object = obj;
  obj->defaults->name = CopyString("msgtest");
  for (const char* act : {"ADDMSGIN", "ADDMSGOUT", "DELETEMSGIN", "DELETEMSGOUT", "MSGINDELETED", "MSGOUTDELETED"})
    AddActionToObject(obj, act, reinterpret_cast<void*>(MsgTest), 0);
  const char* v[] = {"Vm"};
  const char* ch[] = {"Gk", "Ek"};
  const char* big[20];
  static char names[20][4];
  for (int i = 0; i < 20; ++i) {
    // The longest name is "s19", which with its terminating null fills the four bytes exactly.
    std::snprintf(names[i], sizeof names[i], "s%d", i);
    big[i] = names[i];
  }
  MsgListAdd(obj, "VOLTAGE", 0, v, 1);
  MsgListAdd(obj, "CHANNEL", 1, ch, 2);
  MsgListAdd(obj, "BIG", 6, big, 20);
  // Makes "secret" unusable as a slot: addmsg then answers as if the field did not exist, which
  // RefusedMessages checks.
  SetFieldListProt(obj, "secret", FIELD_HIDDEN);
  // Protects the types added above from deletemsgdef; AddAndDeleteMessageTypes checks this with
  // VOLTAGE.
  MsgListMakePermanent(obj);
}

// googletest runs this set-up before the first test, so the type is registered whichever test is
// selected to run.
class Env : public ::testing::Environment {
 public:
  void SetUp() override {
    StartKernelWithTables();
    register_type();
  }
};
::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(new Env);

using Result = CommandResult;
// Errors are reset before each command, so the many refusals provoked here do not add up to an
// abort.
Result run(const std::string& line) { return RunCommandLine(line); }

// The cast is unchecked: use it only for paths of msgtest elements. A neutral element is smaller,
// and its extra fields would lie past its end.
msgtest_type* elm(const std::string& path) { return static_cast<msgtest_type*>(GetElement(path.c_str())); }

// The search goes on one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

// A fresh tree /<root> with msgtest children named in `kids`.
void make(const std::string& root, std::initializer_list<const char*> kids) {
  // Nothing clears the tree between these tests, so each test must choose a top-level name of its
  // own.
  run("create neutral /" + root);
  for (const char* k : kids) run("create msgtest /" + root + "/" + k);
}

TEST(Msg, AddReadsTheSourceFieldDirectly) {
  make("add", {"a", "b"});
  action_log.clear();
  Result r = run("addmsg /add/a /add/b VOLTAGE Vm");
  EXPECT_EQ(r.num(), 1);
  ASSERT_EQ(elm("/add/b")->nmsgin, 1u);
  ASSERT_EQ(elm("/add/a")->nmsgout, 1u);
  Msg* m = elm("/add/b")->msgin;
  EXPECT_EQ(m->src, elm("/add/a"));
  EXPECT_EQ(m->type, 0);
  // Set after the message was made: the slot points at the field, so the new value shows without
  // any update of the message.
  elm("/add/a")->Vm = -0.065f;
  // The expected value is widened from float because the field is a float; the double -0.065 is a
  // slightly different number.
  EXPECT_DOUBLE_EQ(MSGVALUE(m, 0), static_cast<double>(-0.065f));
  // Destination first, then source.
  ASSERT_EQ(action_log.size(), 2u);
  EXPECT_EQ(action_log[0].path, "/add/b");
  EXPECT_EQ(action_log[0].action, ADDMSGIN);
  EXPECT_EQ(action_log[1].path, "/add/a");
  EXPECT_EQ(action_log[1].action, ADDMSGOUT);
}

TEST(Msg, SlotKindsAndTheirValues) {
  make("kinds", {"a", "b"});
  msgtest_type* a = elm("/kinds/a");
  a->Im = 2.5e-9;
  a->n = -7;
  a->s = 300;
  // Each row: slot words for CHANNEL, then what getmsg -slot gives for slots 0 and 1.
  struct Row {
    const char* words;
    const char* slot0;
    const char* slot1;
  } rows[] = {
      {"Im n", "2.5e-09", "-7"},
      {"s 0.1", "300", "0.1"},
      {"*hello 'quoted'", "hello", "quoted"},
      {"'cut'off -3", "cut", "-3"},
      {".5 +2", "0.5", "2"},
  };
  int k = 0;
  // A bare word names a source field, a leading * or quotes make a string, and a number makes a
  // constant. Text after the closing quote is dropped, so 'cut'off gives cut.
  for (const Row& row : rows) {
    Result r = run(std::string("addmsg /kinds/a /kinds/b CHANNEL ") + row.words);
    EXPECT_EQ(r.num(), 1) << row.words;
    // Each row appends one message to b, so the row's number is also the message's number.
    std::string n = std::to_string(k++);
    EXPECT_EQ(run("getmsg /kinds/b -slot " + n + " 0").str(), row.slot0) << row.words;
    EXPECT_EQ(run("getmsg /kinds/b -slot " + n + " 1").str(), row.slot1) << row.words;
  }
  // A number constant keeps single precision.
  Msg* m = GetMsgInByNumber(elm("/kinds/b"), 1);
  ASSERT_NE(m, nullptr);
  // The constant passed through a float: 0.1f widened is about 0.1000000015, not the double 0.1.
  EXPECT_EQ(MSGVALUE(m, 1), static_cast<double>(0.1f));
  EXPECT_NE(MSGVALUE(m, 1), 0.1);
  EXPECT_EQ(GetSlotType(MSGSLOT(m), 0), MSG_SLOT_SHORT);
  // The slot type of a number constant is double even though its value has only float precision;
  // slot 0 keeps the short type of its field.
  EXPECT_EQ(GetSlotType(MSGSLOT(m), 1), MSG_SLOT_DOUBLE);
  // CHANNEL has slots 0 and 1, so 2 is the first number out of range.
  Result bad = run("getmsg /kinds/b -slot 0 2");
  EXPECT_NE(bad.out.find("getmsg: slot number is out of range"), std::string::npos) << bad.out;
}

TEST(Msg, RefusedMessages) {
  make("refuse", {"a", "b"});
  // One row for each reason to refuse: too many words, too few, an unknown type, a hidden field,
  // an unknown field, a missing source and a missing destination. The hidden field gets the same
  // answer as the unknown one.
  struct Row {
    const char* line;
    const char* text;
  } rows[] = {
      {"addmsg /refuse/a /refuse/b VOLTAGE Vm Im", "msg type 'VOLTAGE' requires 1 field.\n"},
      {"addmsg /refuse/a /refuse/b CHANNEL Vm", "msg type 'CHANNEL' requires 2 fields.\n"},
      {"addmsg /refuse/a /refuse/b NOSUCH Vm", "NOSUCH is not a valid msg type for '/refuse/b'\n"},
      {"addmsg /refuse/a /refuse/b VOLTAGE secret", "addmsg: could not find field 'secret' on '/refuse/a'\n"},
      {"addmsg /refuse/a /refuse/b VOLTAGE nosuch", "addmsg: could not find field 'nosuch' on '/refuse/a'\n"},
      {"addmsg /refuse/none /refuse/b VOLTAGE Vm", "addmsg : cannot find element '/refuse/none'\n"},
      {"addmsg /refuse/a /refuse/none VOLTAGE Vm", "addmsg : cannot find element '/refuse/none'\n"},
  };
  for (const Row& row : rows) {
    Result r = run(row.line);
    EXPECT_EQ(r.num(), 0) << row.line;
    EXPECT_NE(r.out.find(row.text), std::string::npos) << row.line << "\n" << r.out;
  }
  // A refusal must leave nothing behind, neither on the receiving end nor, below, on the sending
  // end.
  EXPECT_EQ(elm("/refuse/b")->nmsgin, 0u);
  EXPECT_EQ(elm("/refuse/a")->nmsgout, 0u);
}

TEST(Msg, TwentyOneSlotWords) {
  make("big", {"a", "b"});
  std::string line = "addmsg /big/a /big/b BIG";
  // The words are the numbers 1 to 21, one more than the twenty slots of BIG, and each value tells
  // which word it came from.
  for (int i = 1; i <= 21; ++i) line += " " + std::to_string(i);
  Result r = run(line);
  EXPECT_EQ(count_of(r.out, "exceeded the maximum number of data slots"), 1) << r.out;
  // The message is still made; the word that does not fit is dropped after a single report.
  EXPECT_EQ(r.num(), 1);
  Msg* m = elm("/big/b")->msgin;
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->nslots, 20);
  // Slot 19 holds the twentieth word, so the words before the dropped one have kept their places.
  EXPECT_EQ(MSGVALUE(m, 19), 20.0);
}

TEST(Msg, WildcardSourcesAndDestinationsInOrder) {
  make("wc", {"s1", "s2", "s3", "d1", "d2"});
  // The value is 1 for success, not a count: three sources times two destinations make six
  // messages.
  ASSERT_EQ(run("addmsg /wc/s# /wc/d# VOLTAGE Vm").num(), 1);
  // Three to d1 in source order, then three to d2.
  for (const char* d : {"/wc/d1", "/wc/d2"}) {
    Element* e = GetElement(d);
    ASSERT_EQ(e->nmsgin, 3u);
    int i = 1;
    for (Msg* m : MsgsIn(e)) EXPECT_STREQ(Pathname(m->src), ("/wc/s" + std::to_string(i++)).c_str());
  }
  Element* s1 = GetElement("/wc/s1");
  // Destinations form the outer loop, so s1 is linked to d1 before d2, and its outgoing numbers
  // follow that order.
  EXPECT_EQ(GetMsgOutByNumber(s1, 0)->dst, GetElement("/wc/d1"));
  EXPECT_EQ(GetMsgOutByNumber(s1, 1)->dst, GetElement("/wc/d2"));
}

TEST(Msg, ShowmsgLines) {
  make("show", {"a", "b"});
  elm("/show/a")->Vm = 0.25f;
  elm("/show/a")->Im = 3;
  run("addmsg /show/a /show/b VOLTAGE Vm");
  // Reading Im into the first slot shows that showmsg labels a slot by the type's slot name (Gk),
  // not by the source field.
  run("addmsg /show/a /show/b CHANNEL Im *text");
  Result b = run("showmsg /show/b");
  // The text is compared whole. The empty closing line follows a list only if it has messages, so
  // for b nothing comes after the outgoing heading.
  EXPECT_EQ(b.out,
            "\nINCOMING MESSAGES\n"
            "MSG 0 from '/show/a'  type [0] 'VOLTAGE' < Vm = 0.25 > \n"
            "MSG 1 from '/show/a'  type [1] 'CHANNEL' < Gk = 3 > < Ek = text > \n"
            "\n"
            "\nOUTGOING MESSAGES\n");
  Result a = run("showmsg /show/a");
  EXPECT_EQ(a.out,
            "\nINCOMING MESSAGES\n"
            "\nOUTGOING MESSAGES\n"
            "MSG 0 to '/show/b' type [0] 'VOLTAGE' < Vm = 0.25 > \n"
            "MSG 1 to '/show/b' type [1] 'CHANNEL' < Gk = 3 > < Ek = text > \n"
            "\n");
  EXPECT_NE(run("showmsg /show/none").out.find("showmsg:  cannot find element '/show/none'\n"), std::string::npos);
}

TEST(Msg, GetmsgQueries) {
  make("get", {"a", "b", "c"});
  run("addmsg /get/a /get/b VOLTAGE Vm");
  run("addmsg /get/c /get/b CHANNEL Vm Im");
  // The number after -type and -source is a message number, so -type 1 asks for the type of
  // message #1. With -find the answer is the message's number or -1, and "all" accepts whichever
  // type comes from that source. When both directions are given, the last one counts.
  struct Row {
    const char* line;
    const char* result;
  } rows[] = {
      {"getmsg /get/b -count", "2"},
      {"getmsg /get/b -outgoing -count", "0"},
      {"getmsg /get/a -outgoing -count", "1"},
      {"getmsg /get/b -type 1", "CHANNEL"},
      {"getmsg /get/b -source 1", "/get/c"},
      {"getmsg /get/a -outgoing -destination 0", "/get/b"},
      {"getmsg /get/b -find /get/c CHANNEL", "1"},
      {"getmsg /get/b -find /get/c all", "1"},
      {"getmsg /get/b -find /get/a CHANNEL", "-1"},
      {"getmsg /get/b -outgoing -incoming -count", "2"},
  };
  for (const Row& row : rows) EXPECT_EQ(run(row.line).str(), row.result) << row.line;
  Result r = run("getmsg /get/b -type 5");
  // No text may come back for a message that does not exist; a string value with a null pointer
  // would also pass.
  EXPECT_EQ(r.value.type == ScriptValue::STR && r.value.value.r_str, false);
  EXPECT_NE(r.out.find("could not get IN msg #5 from '/get/b'\n"), std::string::npos) << r.out;
  Result none = run("getmsg /get/b");
  // The usage text goes to stderr, while the messages about a missing message or type go to
  // stdout.
  EXPECT_NE(none.err.find("[One of -slot, -count, -type, -destination, -source or -find must be given]"),
            std::string::npos)
      << none.err;
  Result bad = run("getmsg /get/b -find /get/c NOSUCH");
  EXPECT_NE(bad.out.find("'NOSUCH' not a valid msgtype for /get/b\n"), std::string::npos) << bad.out;
}

TEST(Msg, DeleteByNumberFindAndType) {
  make("del", {"a", "b", "c"});
  run("addmsg /del/a /del/c VOLTAGE Vm");  // in #0
  run("addmsg /del/b /del/c VOLTAGE Vm");  // in #1
  run("addmsg /del/a /del/c CHANNEL Vm Im");  // in #2
  run("addmsg /del/b /del/c CHANNEL Vm Im");  // in #3
  action_log.clear();
  run("deletemsg /del/c 1");
  // The ends see the message before it goes, then hear that it went.
  ASSERT_EQ(action_log.size(), 4u);
  // The receiving end is told first, then the sending end, as when a message is added.
  EXPECT_EQ(action_log[0].path, "/del/c");
  EXPECT_EQ(action_log[0].action, DELETEMSGIN);
  EXPECT_EQ(action_log[1].path, "/del/b");
  EXPECT_EQ(action_log[1].action, DELETEMSGOUT);
  // The two closing notices are checked by action and order only, not by path.
  EXPECT_EQ(action_log[2].action, MSGINDELETED);
  EXPECT_EQ(action_log[3].action, MSGOUTDELETED);
  Element* c = GetElement("/del/c");
  ASSERT_EQ(c->nmsgin, 3u);
  // Renumbered: a VOLTAGE, a CHANNEL, b CHANNEL.
  EXPECT_EQ(GetMsgInByNumber(c, 1)->type, 1);
  EXPECT_EQ(GetMsgInByNumber(c, 2)->src, GetElement("/del/b"));
  // With -find the number 0 is ignored: message #0 comes from a, but it is the CHANNEL from b that
  // goes. As b's VOLTAGE went earlier, b has nothing left to send.
  run("deletemsg /del/c 0 -find /del/b CHANNEL");
  EXPECT_EQ(c->nmsgin, 2u);
  EXPECT_EQ(GetElement("/del/b")->nmsgout, 0u);
  // A search without a match deletes nothing; it does not fall back on the number 0, which does
  // exist.
  Result w = run("deletemsg /del/c 0 -find /del/b VOLTAGE");
  EXPECT_NE(w.out.find("Cannot find VOLTAGE msg from /del/b to /del/c\n"), std::string::npos) << w.out;
  EXPECT_EQ(c->nmsgin, 2u);
  Result range = run("deletemsg /del/c 7");
  EXPECT_NE(range.out.find("could not get IN msg #7 from '/del/c'\n"), std::string::npos);
  Result outr = run("deletemsg /del/a 5 -outgoing");
  EXPECT_NE(outr.out.find("could not get OUT msg #5 from '/del/a'\n"), std::string::npos);
  Result nf = run("deletemsg /del/none 0");
  EXPECT_NE(nf.out.find("deletemsg:  cannot find element '/del/none'\n"), std::string::npos);
  // Numbers now refer to a's outgoing list, where VOLTAGE is #0 and CHANNEL #1, so the CHANNEL is
  // what remains on c.
  run("deletemsg /del/a 0 -outgoing");
  EXPECT_EQ(c->nmsgin, 1u);
  EXPECT_EQ(GetMsgInByNumber(c, 0)->type, 1);
  // By type, through the kernel call.
  run("addmsg /del/b /del/c VOLTAGE Vm");
  run("addmsg /del/a /del/c CHANNEL Vm Im");
  // c now holds CHANNEL, VOLTAGE, CHANNEL, so the first and the last message both go. The 1 means
  // success, not the number deleted.
  EXPECT_EQ(DeleteAllMsgsByType(c, 1), 1);
  ASSERT_EQ(c->nmsgin, 1u);
  EXPECT_EQ(c->msgin->type, 0);
  // With the old tail deleted, the tail pointer must move back to the single survivor, or the next
  // message would be linked behind a freed one.
  EXPECT_EQ(c->msgintail, c->msgin);
  EXPECT_EQ(GetElement("/del/a")->nmsgout, 0u);
}

TEST(Msg, Forwarding) {
  make("fw", {"a", "b", "c"});
  run("addmsg /fw/a /fw/b CHANNEL Vm Im");
  // Copies message #0 of b onto c, so that c reads the same fields of a without a message of its
  // own from a.
  ASSERT_EQ(run("addforwmsg /fw/b 0 /fw/c").num(), 1);
  Element* c = GetElement("/fw/c");
  ASSERT_EQ(c->nmsgin, 1u);
  Msg* f = c->msgin;
  EXPECT_EQ(f->src, GetElement("/fw/a"));
  EXPECT_TRUE(f->flags & MSG_FORWARDED);
  EXPECT_EQ(GetElement("/fw/a")->nmsgout, 1u);  // the source never sees it
  elm("/fw/a")->Im = 4.0;
  // Slot 1 was made from Im, so the copy follows the source field live, just as the original does.
  EXPECT_EQ(MSGVALUE(f, 1), 4.0);
  EXPECT_NE(run("showmsg /fw/c").out.find("MSG 0 from '/fw/a' (forwarded) type [1] 'CHANNEL' "), std::string::npos);
  Result refuse = run("deletemsg /fw/c 0");
  EXPECT_NE(refuse.out.find("cannot delete forwarded messages using deletemsg\n"), std::string::npos);
  // The refusal must leave the copy linked; only deleteforwmsg, used next, takes it away.
  EXPECT_EQ(c->nmsgin, 1u);
  EXPECT_EQ(run("deleteforwmsg /fw/b 0 /fw/c").num(), 1);
  EXPECT_EQ(c->nmsgin, 0u);
  // The first call removed the only copy, so the same command now finds none, although the
  // original on b is still there.
  Result none = run("deleteforwmsg /fw/b 0 /fw/c");
  EXPECT_NE(none.out.find("deleteforwmsg: could not find forwarded CHANNEL message between elements\n"
                          "  /fw/b and /fw/c\n"),
            std::string::npos)
      << none.out;
  Result nomsg = run("addforwmsg /fw/b 3 /fw/c");
  EXPECT_NE(nomsg.out.find("addforwmsg: could not find message #3 on element /fw/b\n"), std::string::npos);
  // A neutral element has no CHANNEL in its list, so it cannot receive the copy.
  run("create neutral /fw/n");
  Result nodef = run("addforwmsg /fw/b 0 /fw/n");
  EXPECT_NE(nodef.out.find("addforwmsg: message CHANNEL not defined on element /fw/n\n"), std::string::npos);
}

// A slot that reads an extended field goes through a record that its message
// frees; the forwarded copy keeps its own record, so it still reads the field
// after the original message is gone (the sanitizer build checks the memory).
TEST(Msg, ExtendedFieldSlotsSurviveTheOriginalMessage) {
  make("ext", {"a", "b", "c"});
  run("addfield /ext/a note");
  run("setfield /ext/a note 2.5");
  ASSERT_EQ(run("addmsg /ext/a /ext/b VOLTAGE note").num(), 1);
  Msg* orig = elm("/ext/b")->msgin;
  ASSERT_NE(orig, nullptr);
  EXPECT_EQ(MSGVALUE(orig, 0), 2.5);
  ASSERT_EQ(run("addforwmsg /ext/b 0 /ext/c").num(), 1);
  Msg* fwd = elm("/ext/c")->msgin;
  // The two slots hold different addresses because each message has its own record, while
  // MsgSlotsMatch below still finds them equal by the field they read.
  EXPECT_NE(MSGSLOT(fwd)[0].data, MSGSLOT(orig)[0].data);
  EXPECT_TRUE(MsgSlotsMatch(fwd, orig));
  run("setfield /ext/a note 4");
  EXPECT_EQ(MSGVALUE(fwd, 0), 4.0);
  // deleteforwmsg still recognises the copy by the field it reads.
  EXPECT_EQ(run("deleteforwmsg /ext/b 0 /ext/c").num(), 1);
  EXPECT_EQ(elm("/ext/c")->nmsgin, 0u);
  // The copy is made again so that the next command can delete the original while the copy lives
  // on.
  run("addforwmsg /ext/b 0 /ext/c");
  run("deletemsg /ext/b 0");
  EXPECT_EQ(elm("/ext/b")->nmsgin, 0u);
  ASSERT_EQ(elm("/ext/c")->nmsgin, 1u);
  EXPECT_EQ(MSGVALUE(elm("/ext/c")->msgin, 0), 4.0);
}

TEST(Msg, DeletingTheSourceRemovesForwardedCopies) {
  make("fwdel", {"a", "b", "c"});
  run("addmsg /fwdel/a /fwdel/b VOLTAGE Vm");
  run("addforwmsg /fwdel/b 0 /fwdel/c");
  ASSERT_EQ(GetElement("/fwdel/c")->nmsgin, 1u);
  // The source's outgoing list does not contain forwarded copies, as Forwarding shows, so this
  // call has to reach the copy on c by another way than that list.
  DeleteAllMsgs(GetElement("/fwdel/a"));
  // Else /fwdel/c would keep reading the deleted source.
  EXPECT_EQ(GetElement("/fwdel/c")->nmsgin, 0u);
  EXPECT_EQ(GetElement("/fwdel/b")->nmsgin, 0u);
}

TEST(Msg, ElementDeletionRemovesBothDirections) {
  make("edel", {"a", "b", "c"});
  run("addmsg /edel/a /edel/b VOLTAGE Vm");
  run("addmsg /edel/b /edel/c VOLTAGE Vm");
  action_log.clear();
  // b is the middle of a chain, with a message coming in from a and one going out to c, so a
  // single delete has to unlink both directions.
  run("delete /edel/b");
  EXPECT_EQ(GetElement("/edel/a")->nmsgout, 0u);
  EXPECT_EQ(GetElement("/edel/c")->nmsgin, 0u);
  // Looks for an entry anywhere in the log, so the order of the notices is left open here.
  auto saw = [](const char* path, int act) {
    for (auto& e : action_log)
      if (e.path == path && e.action == act) return true;
    return false;
  };
  EXPECT_TRUE(saw("/edel/a", DELETEMSGOUT));
  EXPECT_TRUE(saw("/edel/a", MSGOUTDELETED));
  EXPECT_TRUE(saw("/edel/c", DELETEMSGIN));
  EXPECT_TRUE(saw("/edel/c", MSGINDELETED));
}

TEST(Msg, AddAndDeleteMessageTypes) {
  run("create neutral /def");
  run("create neutral /def/other");
  // Numbering: one above the highest, 1 on an empty list, -type when free.
  EXPECT_EQ(run("addmsgdef /def FIRST").num(), 1);
  // The first type on an empty list gets number 1. SIXTH then asks for 6, so NEXT becomes 6 + 1 =
  // 7.
  EXPECT_EQ(GetMsgListByName(GetElement("/def")->object, "FIRST")->type, 1);
  EXPECT_EQ(run("addmsgdef /def SIXTH a b -type 6").num(), 1);
  EXPECT_EQ(run("addmsgdef /def NEXT").num(), 1);
  // Fetched after the changes because addmsgdef moves the element to a type record of its own; a
  // pointer taken before the first one would still be the shared neutral type.
  object_type* o = GetElement("/def")->object;
  EXPECT_EQ(GetMsgListByName(o, "NEXT")->type, 7);
  MsgList* six = GetMsgListByName(o, "SIXTH");
  ASSERT_EQ(six->nslots, 2);
  EXPECT_STREQ(six->slotnames[1], "b");
  // Only /def changed.
  EXPECT_EQ(GetMsgListByName(GetElement("/def/other")->object, "FIRST"), nullptr);
  // The built-in type must stay without messages, or all neutral elements would accept the new
  // ones.
  EXPECT_EQ(GetObject("neutral")->valid_msgs, nullptr);
  Result dup = run("addmsgdef /def FIRST");
  EXPECT_EQ(dup.err, "addmsgdef: Message 'FIRST' already exists on element '/def'\n");
  Result dupn = run("addmsgdef /def OTHER -type 6");
  EXPECT_EQ(dupn.err, "addmsgdef: Message with type 6 already exists on element '/def'\n");
  // A neutral element can now receive such a message.
  EXPECT_EQ(run("addmsg /def/other /def SIXTH x 2").num(), 1);
  EXPECT_EQ(run("deletemsgdef /def SIXTH").num(), 1);
  // Read again for the same reason: deleting a type may also give the element another type record.
  o = GetElement("/def")->object;
  EXPECT_EQ(GetMsgListByName(o, "SIXTH"), nullptr);
  EXPECT_NE(GetMsgListByName(o, "FIRST"), nullptr);
  EXPECT_NE(GetMsgListByName(o, "NEXT"), nullptr);
  EXPECT_EQ(GetElement("/def")->nmsgin, 1u);  // messages already made stay
  Result gone = run("deletemsgdef /def SIXTH");
  EXPECT_EQ(gone.err, "deletemsgdef: Message 'SIXTH' does not exist on element '/def'\n");
  make("defperm", {"a"});
  Result perm = run("deletemsgdef /defperm/a VOLTAGE");
  EXPECT_EQ(perm.err,
            "deletemsgdef: cannot delete permanent message 'VOLTAGE' from the message list of element "
            "'/defperm/a'\n");
}

TEST(Msg, DeleteFromASharedListLeavesOtherTypesAlone) {
  run("create neutral /share1");
  run("create neutral /share2");
  run("addmsgdef /share1 A");
  run("addmsgdef /share1 B");
  // Both elements end up sharing the private copy and its list nodes.
  run("addmsgdef /share2 A");
  run("addmsgdef /share2 B");
  // After A alone share2 differs from share1. Once B is added the two lists are equal, and both
  // elements use one type record.
  ASSERT_EQ(GetElement("/share1")->object, GetElement("/share2")->object);
  // Because the list is shared, the deletion has to work on a separate copy; unlinking A in place
  // would take it from share1 too.
  run("deletemsgdef /share2 A");
  EXPECT_NE(GetMsgListByName(GetElement("/share1")->object, "A"), nullptr);
  EXPECT_NE(GetMsgListByName(GetElement("/share1")->object, "B"), nullptr);
  EXPECT_EQ(GetMsgListByName(GetElement("/share2")->object, "A"), nullptr);
  EXPECT_NE(GetMsgListByName(GetElement("/share2")->object, "B"), nullptr);
}

TEST(Msg, CopyKeepsOnlyInternalMessages) {
  // /cp/a with child x; x sends to /cp/a and to /cp/out. The copy /cp/a2
  // (same shape) gets only x2 -> a2, reading x2's own field.
  make("cp", {"a", "out", "a2"});
  run("create msgtest /cp/a/x");
  run("create msgtest /cp/a2/x");
  run("addmsg /cp/a/x /cp/a VOLTAGE Vm");
  run("addmsg /cp/a/x /cp/out VOLTAGE Vm");
  run("addmsg /cp/a /cp/a/x CHANNEL Im 1.5");
  // The source tree comes first, the target second. Both must already have the same shape, since
  // only the messages are made here.
  ASSERT_EQ(CopyMsgs(GetElement("/cp/a"), GetElement("/cp/a2")), 1);
  Element* a2 = GetElement("/cp/a2");
  Element* x2 = GetElement("/cp/a2/x");
  ASSERT_EQ(a2->nmsgin, 1u);
  EXPECT_EQ(a2->msgin->src, x2);
  // One and not two: the message from x to /cp/out leaves the copied tree and so has no
  // counterpart on x2.
  EXPECT_EQ(x2->nmsgout, 1u);
  // The outside element keeps the original message and gains none from the copy.
  EXPECT_EQ(GetElement("/cp/out")->nmsgin, 1u);
  // Different values in the original and the copy show whose field is read: 7 can only come from
  // x2.
  elm("/cp/a2/x")->Vm = 7.0f;
  elm("/cp/a/x")->Vm = 1.0f;
  EXPECT_EQ(MSGVALUE(a2->msgin, 0), 7.0);
  ASSERT_EQ(x2->nmsgin, 1u);
  elm("/cp/a2")->Im = 9.0;
  EXPECT_EQ(MSGVALUE(x2->msgin, 0), 9.0);
  EXPECT_EQ(MSGVALUE(x2->msgin, 1), 1.5);  // the constant is shared
}

TEST(Msg, DataReferencesAndRemapping) {
  make("ref", {"a", "b"});
  run("addmsg /ref/a /ref/b VOLTAGE Vm");
  run("addmsg /ref/a /ref/b VOLTAGE n");
  msgtest_type* a = elm("/ref/a");
  double other = 5.0;
  RemapMsgData(a, &a->Im, sizeof(double), &other);  // no slot reads Im: nothing moves
  float moved = 3.0f;
  // Every slot reading Vm is pointed at the local variable, so message #0 gives 3 whatever the
  // field itself holds.
  RemapMsgData(a, &a->Vm, sizeof(float), &moved);
  EXPECT_EQ(MSGVALUE(GetMsgInByNumber(elm("/ref/b"), 0), 0), 3.0);
  // Removes the message that reads the local variable. Without this it would still point at the
  // variable after the test has returned.
  DeleteMsgReferringToData(a, &moved, sizeof moved);
  ASSERT_EQ(elm("/ref/b")->nmsgin, 1u);
  a->n = 11;
  EXPECT_EQ(MSGVALUE(elm("/ref/b")->msgin, 0), 11.0);
  // The VOLTAGE that read Vm was #0; with it gone the one reading n has moved up to that number.
  EXPECT_EQ(GetMsgNumBySrcDest(a, elm("/ref/b"), "VOLTAGE"), 0);
  // One message with one slot is left, so the size is one message header plus one slot.
  EXPECT_EQ(MsgInMemReq(elm("/ref/b")), static_cast<int>(sizeof(Msg) + sizeof(Slot)));
}

TEST(Msg, SlotFunctionsAndLists) {
  Slot s{};
  testing::internal::CaptureStderr();
  // An unknown type is reported but still leaves a callable function in the slot, so a later read
  // does not jump through a null pointer.
  AssignSlotFunc(&s, 7);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Unknown data type 7 in a message argument\n");
  EXPECT_EQ(s.func, VoidMessageData);
  char text[] = "2.5abc";
  s.data = text;
  AssignSlotFunc(&s, MSG_SLOT_STRING);
  // A string slot gives the number its text starts with and ignores the rest: "2.5abc" reads as
  // 2.5.
  EXPECT_EQ(s.func(&s), 2.5);
  object_type a{}, b{};
  const char* one[] = {"v"};
  MsgListAdd(&a, "X", 1, one, 1);
  MsgListAdd(&a, "Y", 2, nullptr, 0);
  MsgListAdd(&b, "Y", 2, nullptr, 0);
  // Unequal because the second list still lacks X.
  EXPECT_FALSE(MsgListEqual(a.valid_msgs, b.valid_msgs));
  MsgListAdd(&b, "X", 1, nullptr, 0);
  // Equal although the order differs (X, Y against Y, X) and only the first X has a slot, so
  // neither order nor slots count in the comparison.
  EXPECT_TRUE(MsgListEqual(a.valid_msgs, b.valid_msgs));
  EXPECT_EQ(MsgListMaxType(&a), 2);
  EXPECT_EQ(GetMsgListByType(&a, 1)->slotnames[0], std::string("v"));
  EXPECT_EQ(MsgListDelete(&a, "Q"), 0);
  // A count of 300 slots is refused with a null result instead of a shortened record.
  EXPECT_EQ(AllocMsg(nullptr, nullptr, 0, nullptr, 300), nullptr);
  EXPECT_EQ(LinkMsgIn(nullptr), 0);
  EXPECT_EQ(DeleteMsg(nullptr), 0);
  // These two types are local and never registered, so the test must free their lists itself: the
  // slot names, their array, the type name and then the node.
  for (object_type* o : {&a, &b})
    while (MsgList* m = o->valid_msgs) {
      // The head moves on before the node is freed, because the next pointer is stored in that
      // node.
      o->valid_msgs = m->next;
      for (int i = 0; i < m->nslots; ++i) std::free(m->slotnames[i]);
      std::free(m->slotnames);
      std::free(m->name);
      std::free(m);
    }
}

}  // namespace

namespace {

// Message records of every slot count, made, freed and made again in turn:
// each live record has its own bytes (no two overlap), comes back cleared
// but for what it was made with, and reads its own slots.
TEST(MsgRecords, RecordsMadeAgainAfterFreeingKeepTheirOwnSlots) {
  double values[8];
  Slot slots[8];
  for (int i = 0; i < 8; ++i) {
    values[i] = i + 0.5;
    slots[i].data = &values[i];
    slots[i].func = DoubleMessageData;
  }
  // Plain local elements are enough: AllocMsg only records the ends and links nothing, as the null
  // next pointers below confirm, so records can be freed without unlinking.
  element_type src{}, dst{};
  std::vector<Msg*> live;
  // A record and its slots lie in one block, so its length depends on the slot count.
  auto size_of = [](const Msg* m) { return sizeof(Msg) + sizeof(Slot) * m->nslots; };
  for (int round = 0; round < 4; ++round) {
    for (int n = 0; n <= 7; ++n) {
      // The slot count also serves as the message type, which lets the check at the end compare
      // the two.
      Msg* m = AllocMsg(&dst, &src, n, slots, n);
      ASSERT_NE(m, nullptr);
      live.push_back(m);
    }
    // Free every other one, the older ones first, so that the next round
    // takes freed records back.
    std::vector<Msg*> kept;
    for (size_t i = 0; i < live.size(); ++i) {
      // Of 8, 12, 14 and 15 live records in the four rounds, those at even positions go, leaving
      // 4, 6, 7 and 7. The survivors are therefore of mixed ages and sizes.
      if (i % 2 == 0) FreeMsg(live[i]);
      else kept.push_back(live[i]);
    }
    live = kept;
  }
  for (Msg* m : live) {
    EXPECT_EQ(m->type, m->nslots);
    EXPECT_EQ(m->src, &src);
    EXPECT_EQ(m->dst, &dst);
    // A record taken back after freeing must not bring along old links or a forwarded mark, or it
    // would look like part of a list it was never put in.
    EXPECT_EQ(m->next_in, nullptr);
    EXPECT_EQ(m->next_out, nullptr);
    EXPECT_EQ(m->flags & MSG_FORWARDED, 0);
    // Slot i was pointed at values[i], so each record must give 0.5, 1.5 and so on, up to its own
    // slot count.
    for (int i = 0; i < m->nslots; ++i) EXPECT_EQ(MSGVALUE(m, i), i + 0.5);
  }
  for (size_t i = 0; i < live.size(); ++i)
    for (size_t j = i + 1; j < live.size(); ++j) {
      const char* a = reinterpret_cast<const char*>(live[i]);
      const char* b = reinterpret_cast<const char*>(live[j]);
      // Two blocks are apart when one ends at or before the start of the other; blocks that merely
      // touch are accepted.
      EXPECT_TRUE(a + size_of(live[i]) <= b || b + size_of(live[j]) <= a) << i << " overlaps " << j;
    }
  for (Msg* m : live) FreeMsg(m);
}

}  // namespace
