// The message arrows of an xtree: definitions of which nodes may be sources
// and destinations of which message type, drawn as coloured arrows between
// the nodes, and the commands a drag of one node onto another runs (to add
// or drop such a message by hand).
#include <X11/Intrinsic.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gui/draw/draw.h"
#include "gui/draw/draw_struct.h"
#include "gui/za.h"
#include "kernel/dump.h"
#include "kernel/kernel.h"
#include "kernel/msg.h"
#include "kernel/wildcard.h"
#include "shell/errors.h"
#include "shell/shell.h"
#include "sys/getopt.h"
#include "widgets/colorscale.h"
#include "widgets/tree.h"

namespace {

// The cast is unchecked, so callers must pass an element whose record really is an xtree_type.
xtree_type* Tree(Element* e) { return static_cast<xtree_type*>(e); }
// A null text equals no word, so an unset field falls through every keyword test.
bool Is(const char* text, const char* word) { return text && std::strcmp(text, word) == 0; }
bool Empty(const char* text) { return !text || !text[0]; }
const char* OrEmpty(const char* text) { return text ? text : ""; }

void FreeArrow(xtree_msgarrow_type& a) {
  // The loop works on copies of the pointers, so the fields of the entry still hold the freed
  // addresses until the assignment below clears them. That reset is what lets an entry be freed
  // again or filled anew.
  for (char* text : {a.msgtype, a.msgdesttype, a.msgsrc, a.msgdest, a.msgfgstr, a.script, a.script_add, a.script_drop})
    FreeString(text);
  a = xtree_msgarrow_type{};
}

// An empty script is stored as null, and XTreeDropScripts passes over a definition whose three
// scripts are all null.
char* CopyOrNull(const char* text) { return Empty(text) ? nullptr : CopyString(text); }

// An element-to-node map of a subset of the nodes.
struct NodeSet {
  std::vector<int> index_of;  // node index -> itself when in the set, else -1
  explicit NodeSet(int n) : index_of(static_cast<size_t>(n), -1) {}
  void Add(int i) {
    // An index outside the node list is ignored, so the -1 that NodeOf gives for an unknown
    // element does no harm here.
    if (i >= 0 && i < static_cast<int>(index_of.size())) index_of[static_cast<size_t>(i)] = i;
  }
  bool Has(int i) const { return i >= 0 && i < static_cast<int>(index_of.size()) && index_of[static_cast<size_t>(i)] >= 0; }
  bool Any() const {
    for (int i : index_of)
      if (i >= 0) return true;
    return false;
  }
};

// Looks the element up by its address in the tree's hash, whose entry value is the node index.
// Gives -1 for a null element, a tree without a hash, or an element that is not a node.
int NodeOf(xtree_type* t, Element* e) {
  if (!e || !t->coord_hash) return -1;
  ZaHashEntry* slot = za_hash_find(reinterpret_cast<intptr_t>(e), t->coord_hash);
  return slot ? static_cast<int>(slot->value) : -1;
}

bool Visible(const xtree_type* t, int i) { return !(t->ptlist[i].shapeflags & ZaTREE_HIDDEN); }

// The nodes a wildcard text names, visible ones only.
void AddMatches(xtree_type* t, const char* text, NodeSet* set) {
  ElementList* list = WildcardGetElement(text, 0);
  for (int k = 0; list && k < list->count; k++) {
    int i = NodeOf(t, list->elements[k]);
    // A wildcard can name elements that this tree does not show, and those are dropped here.
    if (i >= 0 && Visible(t, i)) set->Add(i);
  }
  FreeElementList(list);
}

void AddMarked(xtree_type* t, NodeSet* set) {
  for (int i = 0; i < t->ncoords; i++)
    if (XTreeNodeMarked(t, i)) set->Add(i);
}

// The type number of the named message type of an element's object type;
// -1 for "all", -2 when the object type has no such type.
int MsgTypeOf(Element* e, const char* msgtype) {
  if (Is(msgtype, "all")) return -1;
  MsgList* m = e && e->object ? GetMsgListByName(e->object, msgtype) : nullptr;
  return m ? m->type : -2;
}

// The wildcard is expanded anew on each call, so the answer follows the elements that exist now.
// Unlike AddMatches it does not ask whether the element is visible.
bool InMatches(Element* e, const char* text) {
  ElementList* list = WildcardGetElement(text, 0);
  bool found = false;
  for (int k = 0; list && k < list->count && !found; k++) found = list->elements[k] == e;
  FreeElementList(list);
  return found;
}

// Whether node n lies on a definition's source (or destination) side.
bool OnSide(xtree_type* t, const xtree_msgarrow_type& a, int n, bool destination) {
  if (n < 0 || n >= t->ncoords) return false;
  Element* e = static_cast<Element*>(t->ptlist[n].elm);
  const char* text = destination ? a.msgdest : a.msgsrc;
  if (destination) {
    if (!a.msgdest) return false;
    // The element type restricts destinations only; a source is judged by msgsrc alone.
    if (!Is(a.msgdesttype, "all") && !ElementIsA(e, OrEmpty(a.msgdesttype))) return false;
  }
  if (!text) return false;
  if (Is(text, "all")) return true;
  // "select" follows the marks at the time of the call, so the same definition may match a node at
  // one drop and not at the next.
  if (Is(text, "select")) return XTreeNodeMarked(t, n);
  return InMatches(e, text);
}

// A drop script's commands belong to the drop: one that names no action of
// its own (no suffix on its first word) is given the drop's.
std::string DropScript(const char* script) {
  std::string out;
  std::string s = script;
  size_t start = 0;
  // The test is <= so that the empty command after a final semicolon is handled too. With "a;" the
  // second pass starts at 2, the size of the text, and the result is "a.p;".
  while (start <= s.size()) {
    size_t end = s.find(';', start);
    std::string command = s.substr(start, end == std::string::npos ? std::string::npos : end - start);
    size_t w = command.find_first_not_of(" \t");
    if (w != std::string::npos) {
      size_t we = command.find_first_of(" \t", w);
      std::string first = command.substr(w, we == std::string::npos ? std::string::npos : we - w);
      // Only the first word is tested and changed: "add x" becomes "add.p x", while "add.q x"
      // stays as it is. A dot in a later word has no effect.
      if (first.find('.') == std::string::npos) command.insert(we == std::string::npos ? command.size() : we, ".p");
    }
    // The test on start keeps the semicolon after an empty first command, when out is still empty:
    // ";a" becomes ";a.p".
    if (!out.empty() || start > 0) out += ';';
    out += command;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

void RunDropScript(Element* element, Action* action, const char* script, const char* value) {
  if (Empty(script)) return;
  std::string s = DropScript(script);
  zaExecuteFunction(element, action, s.c_str(), value);
}

// Right-aligned in a field of the given width, quoted when it is not a
// plain word.
std::string Column(const char* text, int width) {
  std::string t = OrEmpty(text);
  // An empty text or one with a leading '-' is quoted as well, so a column is never blank.
  bool plain = !t.empty() && t[0] != '-';
  for (char c : t)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || std::strchr("_.[]/#*>,", c))) plain = false;
  std::string word = plain ? t : XTreeDumpQuoted(t.c_str());
  // Padding only widens: "blue" in width 7 gets three spaces in front, and a longer word is kept
  // whole. The quotes count towards the width.
  if (static_cast<int>(word.size()) < width) word.insert(0, static_cast<size_t>(width) - word.size(), ' ');
  return word;
}

}  // namespace

// Sets the definition at index, replacing what is there, or appends when index equals nmsgtypes.
// The old entry is freed before the new texts are copied, so the arguments must not point into it.
void AddMsgArrow(Element* element, const char* msgsrc, const char* msgdest, const char* msgtype,
                 const char* msgdesttype, const char* fg, int index, const char* fliparrow, const char* script,
                 const char* script_add, const char* script_drop) {
  xtree_type* t = Tree(element);
  // A larger index would leave a gap of unset definitions below it, so only the next free place is
  // allowed beyond the existing ones.
  if (index < 0 || index > t->nmsgtypes) {
    std::printf("error: in AddMsgArrow %s: index %d > nmsgtypes %d\n", OrEmpty(element->name), index, t->nmsgtypes);
    return;
  }
  // Growth leaves room to spare: index 0 in an empty table allocates 10 entries, and index 10 then
  // enlarges it to 20.
  if (index >= t->max_nmsgtypes) {
    int capacity = index + 10;
    auto* grown = static_cast<xtree_msgarrow_type*>(
        std::realloc(t->msgarrows, static_cast<size_t>(capacity) * sizeof(xtree_msgarrow_type)));
    // After a failed realloc the old array is still valid and still owned by the tree, which is
    // why msgarrows is assigned only after this test.
    if (!grown) {
      ReportError("out of memory\n");
      return;
    }
    // realloc leaves the added entries uninitialised. They must be cleared because FreeArrow frees
    // the pointers it finds in them.
    for (int i = t->max_nmsgtypes; i < capacity; i++) grown[i] = xtree_msgarrow_type{};
    t->msgarrows = grown;
    t->max_nmsgtypes = capacity;
  }
  if (index == t->nmsgtypes) t->nmsgtypes = index + 1;
  xtree_msgarrow_type& a = t->msgarrows[index];
  FreeArrow(a);
  a.msgsrc = CopyString(Empty(msgsrc) ? "select" : msgsrc);
  a.msgdest = CopyString(Empty(msgdest) ? "all" : msgdest);
  a.msgtype = CopyString(Empty(msgtype) ? "all" : msgtype);
  a.msgdesttype = CopyString(Empty(msgdesttype) ? "all" : msgdesttype);
  a.msgfgstr = CopyString(Empty(fg) ? "blue" : fg);
  a.fliparrow = Empty(fliparrow) ? 0 : std::atoi(fliparrow);
  Widget g = reinterpret_cast<Widget>(t->widget);
  // "none" is not a colour, so blue stands in for the pixel value. The text itself stays "none",
  // and FindMsgArrows tests that text to leave the definition undrawn.
  a.msgfg = g ? static_cast<int>(ZaGetPixelFromString(g, Is(a.msgfgstr, "none") ? "blue" : a.msgfgstr)) : 0;
  a.script = CopyOrNull(script);
  a.script_add = CopyOrNull(script_add);
  a.script_drop = CopyOrNull(script_drop);
}

void XTreeAddMsgArrowAction(Element* element, Action* action) {
  xtree_type* t = Tree(element);
  std::vector<char*> argv;
  // The option parser expects a C style argument vector: the command name first and a null at the
  // end that argc does not count.
  argv.push_back(action->name);
  for (int i = 0; i < action->argc; i++) argv.push_back(action->argv[i]);
  argv.push_back(nullptr);
  int argc = static_cast<int>(argv.size()) - 1;
  initopt(argc, argv.data(),
          "msgsrc msgdest msgtype msgdesttype fg index fliparrow script script_add script_drop");
  if (Q_getopt(argc, argv.data()) != 0) {
    printoptusage(argc, argv.data());
    return;
  }
  // Slot 0 is passed over, and the ten options follow in the order of the list given to initopt.
  // The words are copied into strings, so w[5] is the index and w[7] to w[9] are the scripts.
  std::vector<std::string> w(optargv + 1, optargv + 11);
  int index = std::atoi(w[5].c_str());
  // An index of 0 or more names a place in the table, -1 to -999 asks for an append, and -1000 or
  // below marks a line written by XTreeDumpMsgArrows.
  if (index <= -1000) {
    // A line of a dump: its words carry the dump's escapes, and a definition
    // it holds already is not added again.
    for (std::string& word : w) word = UndumpWord(word);
    // Only source, destination, message type and destination type decide whether a definition is
    // already held. One that differs just in colour or scripts counts as the same, and the
    // existing one stays.
    for (int k = 0; k < t->nmsgtypes; k++) {
      const xtree_msgarrow_type& a = t->msgarrows[k];
      if (Is(a.msgsrc, w[0].c_str()) && Is(a.msgdest, w[1].c_str()) && Is(a.msgtype, w[2].c_str()) &&
          Is(a.msgdesttype, w[3].c_str()))
        return;
    }
    // The number in a dump line is only a marker; the definition goes to the end of the table
    // whatever its place was when dumped.
    index = t->nmsgtypes;
  } else if (index < 0) {
    index = t->nmsgtypes;
  }
  AddMsgArrow(element, w[0].c_str(), w[1].c_str(), w[2].c_str(), w[3].c_str(), w[4].c_str(), index, w[6].c_str(),
              w[7].c_str(), w[8].c_str(), w[9].c_str());
}

// Prints the table to standard output for reading; the form that can be run again comes from
// XTreeDumpMsgArrows.
void XTreeShowMsgArrows(Element* element) {
  xtree_type* t = Tree(element);
  std::printf("nmsgtypes = %d, max_nmsgtypes = %d\n", t->nmsgtypes, t->max_nmsgtypes);
  std::printf("%7s%20s%20s%10s%10s%8s f\n", "msgno", "msgsrc", "msgdest", "msgtype", "desttype", "color");
  for (int k = 0; k < t->nmsgtypes; k++) {
    const xtree_msgarrow_type& a = t->msgarrows[k];
    std::printf("%7d %19s %19s %9s %9s %7s %1d\n\tscript='%s'\n\tadd='%s'\ndrop='%s'\n", k, OrEmpty(a.msgsrc),
                OrEmpty(a.msgdest), OrEmpty(a.msgtype), OrEmpty(a.msgdesttype), OrEmpty(a.msgfgstr), a.fliparrow,
                OrEmpty(a.script), OrEmpty(a.script_add), OrEmpty(a.script_drop));
  }
}

// For each definition, collects the source nodes as a set and the destinations as a list, then
// walks the incoming messages of each destination and adds a connection for those whose type and
// source fit.
void FindMsgArrows(Element* element) {
  xtree_type* t = Tree(element);
  if (!t->ptlist || t->ncoords <= 0 || t->nmsgtypes <= 0) return;
  int n = t->ncoords;
  for (int k = 0; k < t->nmsgtypes; k++) {
    const xtree_msgarrow_type& a = t->msgarrows[k];
    if (Is(a.msgfgstr, "none")) continue;
    NodeSet sources(n);
    if (Is(a.msgsrc, "all")) {
      for (int i = 0; i < n; i++)
        if (Visible(t, i)) sources.Add(i);
    } else if (Is(a.msgsrc, "select")) {
      AddMarked(t, &sources);
    } else {
      AddMatches(t, OrEmpty(a.msgsrc), &sources);
    }
    if (!sources.Any()) continue;
    std::vector<int> dests;
    if (Is(a.msgdest, "all")) {
      // Hidden nodes get into this list, but the loop over the destinations skips them.
      for (int i = 0; i < n; i++) dests.push_back(i);
    } else {
      NodeSet d(n);
      if (Is(a.msgdest, "select"))
        AddMarked(t, &d);
      else
        AddMatches(t, OrEmpty(a.msgdest), &d);
      for (int i = 0; i < n; i++)
        if (d.Has(i)) dests.push_back(i);
    }
    if (!Is(a.msgdesttype, "all")) {
      std::vector<int> kept;
      for (int i : dests)
        if (Visible(t, i) && ElementIsA(static_cast<Element*>(t->ptlist[i].elm), OrEmpty(a.msgdesttype)))
          kept.push_back(i);
      dests.swap(kept);
    }
    if (dests.empty()) continue;
    object_type* last_object = nullptr;
    int m = -1;
    // The type number is kept while successive destinations share an object type. This flag forces
    // the first lookup, since a null object would otherwise equal the initial last_object.
    bool looked_up = false;
    for (int di : dests) {
      if (!Visible(t, di)) continue;
      Element* d = static_cast<Element*>(t->ptlist[di].elm);
      if (!looked_up || d->object != last_object) {
        m = MsgTypeOf(d, a.msgtype);
        // An object type without the named message falls back to matching messages of every type,
        // whereas XTreeDropScripts skips the definition in that case.
        if (m == -2) m = -1;
        last_object = d->object;
        looked_up = true;
      }
      for (Msg* msg = d->msgin; msg; msg = msg->next_in) {
        if (m != -1 && msg->type != m) continue;
        // A message may come from an element that has no node in this tree; there is then no place
        // to start an arrow from.
        int si = NodeOf(t, msg->src);
        if (si < 0 || !sources.Has(si)) continue;
        // Flipping swaps only the two ends of the drawn arrow, not the roles in the search. The
        // pixel value and the arrow flag travel together in one number.
        if (a.fliparrow)
          XTreeAddConnection(t, di, si, a.msgfg + ZaTREE_ARROW);
        else
          XTreeAddConnection(t, si, di, a.msgfg + ZaTREE_ARROW);
      }
    }
  }
}

// Node a is the dragged source and b the target. For each definition that fits both, the general
// script runs first, then the add or the drop script depending on whether such a message from a to
// b exists.
void XTreeDropScripts(Element* element, Action* action, int a, int b) {
  xtree_type* t = Tree(element);
  if (a < 0 || b < 0 || a >= t->ncoords || b >= t->ncoords) return;
  // Running a script can change the tree's value, so its text is copied here and written back
  // after each run. The write is limited to 199 characters and the terminator.
  std::string kept = t->value ? t->value : "";
  Element* ea = static_cast<Element*>(t->ptlist[a].elm);
  Element* eb = static_cast<Element*>(t->ptlist[b].elm);
  auto restore = [&] {
    if (t->value) std::snprintf(t->value, 200, "%s", kept.c_str());
  };
  bool found = false;
  // Scripts may add definitions: walk by index, reading each afresh.
  for (int k = 0; k < t->nmsgtypes; k++) {
    const xtree_msgarrow_type& def = t->msgarrows[k];
    if (!def.script && !def.script_add && !def.script_drop) continue;
    if (!OnSide(t, def, a, false) || !OnSide(t, def, b, true)) continue;
    // The texts are copied before anything runs, because a script that adds a definition may move
    // the array and leave def dangling.
    std::string script = OrEmpty(def.script), add = OrEmpty(def.script_add), drop = OrEmpty(def.script_drop);
    std::string msgtype = OrEmpty(def.msgtype);
    bool have_type = def.msgtype != nullptr;
    RunDropScript(element, action, script.c_str(), t->value);
    restore();
    if (!have_type) continue;
    // The message is looked for only after the general script has run, so one which that script
    // adds or removes is taken into account.
    int m = MsgTypeOf(eb, msgtype.c_str());
    if (m == -2) continue;
    bool exists = false;
    for (Msg* msg = eb->msgin; msg && !exists; msg = msg->next_in)
      exists = msg->src == ea && (m == -1 || msg->type == m);
    if (exists) {
      found = true;
      RunDropScript(element, action, drop.c_str(), t->value);
    } else {
      // Once one definition has found its message, later ones run their drop script even if their
      // own message is absent. If the first finds its message and the second does not, both drop;
      // in the reverse order the first adds and the second drops.
      RunDropScript(element, action, found ? drop.c_str() : add.c_str(), t->value);
    }
    // The drop's report to its source (this tree) sets the value to the
    // source node: every script sees the target.
    restore();
    // The commands may have rebuilt the node list.
    if (a >= t->ncoords || b >= t->ncoords) break;
    // The same indices may now stand for other elements, so both pointers are read again before
    // the next definition.
    ea = static_cast<Element*>(t->ptlist[a].elm);
    eb = static_cast<Element*>(t->ptlist[b].elm);
  }
}

// Writes each definition as an ADDMSGARROW call that XTreeAddMsgArrowAction can read back. The
// words must keep the order of its option list: four texts, colour, index, flip, then the three
// scripts.
void XTreeDumpMsgArrows(Element* element, FILE* f) {
  xtree_type* t = Tree(element);
  std::string self = Pathname(element);
  bool plain = !self.empty();
  for (char c : self)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || std::strchr("_.[]/#*>", c))) plain = false;
  std::string word = plain ? self : XTreeDumpQuoted(self.c_str());
  for (int k = 0; k < t->nmsgtypes; k++) {
    const xtree_msgarrow_type& a = t->msgarrows[k];
    std::fprintf(f, "call %s ADDMSGARROW \\\n", word.c_str());
    // Definition 0 is written with index -1000 and definition 2 with -1002, all within the range
    // the reader takes for a dump line.
    std::fprintf(f, "%s %s %s %s %s %d %d \\\n", Column(a.msgsrc, 19).c_str(), Column(a.msgdest, 19).c_str(),
                 Column(a.msgtype, 9).c_str(), Column(a.msgdesttype, 9).c_str(), Column(a.msgfgstr, 7).c_str(),
                 -1000 - k, a.fliparrow);
    std::fprintf(f, "  %s %s %s\n", XTreeDumpQuoted(OrEmpty(a.script)).c_str(),
                 XTreeDumpQuoted(OrEmpty(a.script_add)).c_str(), XTreeDumpQuoted(OrEmpty(a.script_drop)).c_str());
  }
}

void XTreeFreeMsgArrows(xtree_type* t) {
  // Runs over the whole capacity, which is harmless for the spare entries because they are kept
  // cleared.
  for (int k = 0; k < t->max_nmsgtypes && t->msgarrows; k++) FreeArrow(t->msgarrows[k]);
  std::free(t->msgarrows);
  t->msgarrows = nullptr;
  t->nmsgtypes = t->max_nmsgtypes = 0;
}

void XTreeCopyMsgArrows(const xtree_type* from, xtree_type* to) {
  // The old pointer in the target is dropped without being freed, so the target must not be the
  // sole owner of a table at this point.
  to->msgarrows = nullptr;
  to->nmsgtypes = to->max_nmsgtypes = 0;
  if (from->max_nmsgtypes <= 0 || !from->msgarrows) return;
  // calloc clears the spare entries too, as AddMsgArrow and XTreeFreeMsgArrows need. If it fails,
  // the copy is left with an empty but consistent table.
  to->msgarrows = static_cast<xtree_msgarrow_type*>(
      std::calloc(static_cast<size_t>(from->max_nmsgtypes), sizeof(xtree_msgarrow_type)));
  if (!to->msgarrows) return;
  to->max_nmsgtypes = from->max_nmsgtypes;
  to->nmsgtypes = from->nmsgtypes;
  for (int k = 0; k < from->nmsgtypes; k++) {
    const xtree_msgarrow_type& a = from->msgarrows[k];
    xtree_msgarrow_type& c = to->msgarrows[k];
    // Each text is duplicated because either tree frees its own definitions; shared pointers would
    // be freed twice.
    c.msgtype = CopyString(a.msgtype);
    c.msgdesttype = CopyString(a.msgdesttype);
    c.msgsrc = CopyString(a.msgsrc);
    c.msgdest = CopyString(a.msgdest);
    c.msgfgstr = CopyString(a.msgfgstr);
    c.msgfg = a.msgfg;
    c.fliparrow = a.fliparrow;
    c.script = CopyString(a.script);
    c.script_add = CopyString(a.script_add);
    c.script_drop = CopyString(a.script_drop);
  }
}
