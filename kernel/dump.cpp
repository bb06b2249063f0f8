// simdump and the commands a dump file is made of: initdump, simobjdump,
// simundump, enddump, swapdump and the object and message substitutions.
#include "kernel/dump.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "kernel/fields.h"
#include "kernel/kernel.h"
#include "kernel/msg.h"
#include "kernel/wildcard.h"
#include "shell/errors.h"
#include "shell/interp.h"
#include "shell/script_words.h"
#include "shell/shell.h"
#include "sys/getopt.h"

namespace {

// ---- state ----------------------------------------------------------------------------

// One object type the current dump knows: the fields its simundump lines
// carry. An empty name is a slot for a name the type did not have.
struct DumpEntry {
  object_type* object;
  std::vector<std::string> names;
  bool use_dump_action;
};

struct DumpList {
  bool exists = false;  // false: no dump list (start-up, after enddump)
  std::vector<DumpEntry> entries;
};

DumpList dump_lists[2];
int current_list = 0;
DumpList& Current() { return dump_lists[current_list]; }

int DumpVersion = 3;
int IgnoreOrphans = 0;
int AllowMsgDup = 0;
// Elements that existed before a simundump line named them: messages among
// them are not added again.
std::unordered_set<Element*> MsgDupElist;

struct ObjSubstitution {
  std::string orig;
  std::string replacement;
};
struct MsgSubstitution {
  std::string dest_object;
  std::string orig_type;
  std::string new_type;
  std::vector<std::string> fields;
};
constexpr int kMaxSubstitutions = 100;
std::vector<ObjSubstitution> obj_substitutions;
std::vector<MsgSubstitution> msg_substitutions;

// Dump entries are kept per registered object type: an element whose type
// is a private copy (an added field or message type) is dumped under the
// type its copy was named after.
object_type* DumpKey(object_type* object) {
  if (!object) return nullptr;
  object_type* registered = GetObject(object->name);
  return registered ? registered : object;
}

DumpEntry* FindOnDumpList(object_type* object) {
  object = DumpKey(object);
  for (DumpEntry& e : Current().entries)
    if (e.object == object) return &e;
  return nullptr;
}

// The fields a type's elements are dumped with when no names are given: its
// read-write extended fields and read-write struct fields that hold one
// number, one character, one text or a function.
std::vector<std::string> DefaultNames(object_type* object, bool coords) {
  std::vector<std::string> names;
  for (FieldList* f = object->fieldlist; f; f = f->next) {
    if ((f->flags & FIELD_PROT_MASK) != FIELD_READWRITE) continue;
    if (!coords && (!std::strcmp(f->name, "x") || !std::strcmp(f->name, "y") || !std::strcmp(f->name, "z")))
      continue;
    int kind = f->flags & FIELD_KIND_MASK;
    if (kind == FIELD_EXTENDED) {
      names.emplace_back(f->name);
      continue;
    }
    if (kind != FIELD_STRUCT) continue;
    FieldInfo info{};
    std::string key = std::string(object->type ? object->type : "") + "." + f->name;
    if (!GetInfo(key.c_str(), &info)) continue;
    if (info.dimensions != 0) continue;
    if (info.indirection == 0 || (info.indirection == 1 && info.type && !std::strcmp(info.type, "char")))
      names.emplace_back(f->name);
  }
  return names;
}

void MakeDumpList() {
  DumpList& list = Current();
  if (!list.exists) {
    list.exists = true;
    list.entries.clear();
  }
}

void RebindForUndump() {
  if (!AllowMsgDup) AddFunc("addmsg", do_dump_add_msg, "void");
  AddFunc("call", do_dump_call, "char*");
}

// What initdump, simobjdump and simdump share: the dump list, the emptied
// list of existing elements and the rebound commands.
void DumpSetup() {
  MakeDumpList();
  if (!AllowMsgDup) MsgDupElist.clear();
  RebindForUndump();
}

// 1 entered, 0 for an object type that does not exist (and orphans are not ignored).
int AddObjToDumpList(const char* name, const std::vector<std::string>* names, bool coords, bool use_dump) {
  object_type* object = GetObject(name);
  if (!object) {
    if (IgnoreOrphans) return 1;
    ReportError("Could not find object '%s'\n", name);
    return 0;
  }
  DumpEntry entry{object, {}, use_dump};
  if (names) {
    for (const std::string& n : *names)
      entry.names.push_back(FieldListExists(object, n.c_str()) ? n : std::string());
  } else {
    entry.names = DefaultNames(object, coords);
  }
  if (DumpEntry* old = FindOnDumpList(object)) {
    *old = entry;
    return 1;
  }
  Current().entries.push_back(entry);
  return 1;
}

void FillDumpList(ElementList* list) {
  for (int i = 0; i < list->count; ++i) {
    object_type* object = DumpKey(list->elements[i]->object);
    if (object && !FindOnDumpList(object)) Current().entries.push_back({object, DefaultNames(object, false), true});
  }
}

// ---- words ---------------------------------------------------------------------------------

bool IsPlainNumber(const std::string& s) {
  size_t i = 0, n = s.size();
  if (i < n && (s[i] == '-' || s[i] == '+')) ++i;
  size_t digits = 0;
  while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < n && s[i] == '.') {
    ++i;
    while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < n && (s[i] == '-' || s[i] == '+')) ++i;
    size_t exp = 0;
    while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++exp;
    if (exp == 0) return false;
  }
  return i == n;
}

// Field and type names stand unquoted as long as they hold nothing the
// script reader would take for anything but a word.
std::string NameWord(const std::string& name) {
  bool plain = !name.empty() && name[0] != '-';
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || std::strchr("_.[]*>-/#", c))) plain = false;
  return plain ? name : DumpWord(name);
}

// Numbers as the shortest text that reads back as the same value.
std::string ShortestDouble(double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}
std::string ShortestFloat(float v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// The value of one field for its simundump line. Numbers are written so that
// they read back exactly and texts whole; a field the element cannot give
// is written as 0.
std::string DumpFieldValue(Element* e, const std::string& name) {
  object_type* object = e->object;
  if (GetActionFunc(object, SHOW, nullptr, nullptr)) {
    Action show{const_cast<char*>("SHOW"), SHOW, const_cast<char*>(name.c_str()), 0, nullptr, nullptr};
    if (CallActionFunc(e, &show) > 0 && show.passback) return show.passback;
  }
  FieldInfo info{};
  char* address = CalculateAddress(reinterpret_cast<char*>(e), object->type, name.c_str(), &info);
  if (address) {
    const char* type = info.type ? info.type : "";
    if (!info.function && info.dimensions == 0) {
      if (info.indirection == 0 && !std::strcmp(type, "double")) return ShortestDouble(*reinterpret_cast<double*>(address));
      if (info.indirection == 0 && !std::strcmp(type, "float")) return ShortestFloat(*reinterpret_cast<float*>(address));
      if (info.indirection == 1 && !std::strcmp(type, "char")) {
        const char* text = *reinterpret_cast<char**>(address);
        return text ? text : "nil";
      }
    }
    return GetValue(address, &info);
  }
  if (const char* text = GetExtField(e, name.c_str())) return text;
  return "0";
}

// ---- writing -------------------------------------------------------------------------------

// A dump line under construction: words are added with a blank, or with a
// continuation when the physical line would reach 77 characters.
class DumpLine {
 public:
  explicit DumpLine(std::string start) : text_(std::move(start)), column_(text_.size()) {}
  void Add(const std::string& word) {
    if (column_ + word.size() >= 77) {
      text_ += " \\\n  ";
      column_ = 2;
    } else {
      text_ += ' ';
      ++column_;
    }
    text_ += word;
    column_ += word.size();
  }
  void Write(FILE* f) const { std::fprintf(f, "%s\n", text_.c_str()); }

 private:
  std::string text_;
  size_t column_;
};

void WriteDumpHeaders(FILE* f) {
  std::fprintf(f, "//korvale\n\n");
  std::fprintf(f, "initdump -version %d", 3);
  if (IgnoreOrphans) std::fprintf(f, " -ignoreorphans 1");
  std::fprintf(f, "\n");
}

void WriteDumpList(FILE* f) {
  for (const DumpEntry& entry : Current().entries) {
    DumpLine line("simobjdump " + NameWord(entry.object->name));
    for (const std::string& n : entry.names)
      if (!n.empty()) line.Add(NameWord(n));
    line.Write(f);
  }
}

void WriteDumpTail(FILE* f) { std::fprintf(f, "enddump\n// End of dump\n\n"); }

// Fields and message types an element gained on its own (addfield,
// addmsgdef) are not part of its type's simobjdump line: they are written
// after its simundump line as the commands that give them back.
void DumpElementExtras(FILE* f, Element* e) {
  object_type* base = DumpKey(e->object);
  if (!base || base == e->object) return;
  std::string path = Pathname(e);
  std::string pathword = NameWord(path);
  for (ClassList* c = e->object->classes; c; c = c->next) {
    bool inherited = false;
    for (ClassList* b = base->classes; b && !inherited; b = b->next) inherited = b->id == c->id;
    const char* name = inherited ? nullptr : GetClassName(c->id);
    if (!name) continue;
    std::string cls = NameWord(name);
    std::fprintf(f, "if ({countelementlist %s[CLASS=%s]} == 0)\n", pathword.c_str(), cls.c_str());
    std::fprintf(f, "  addclass %s %s\n", pathword.c_str(), cls.c_str());
    std::fprintf(f, "end\n");
  }
  // Script actions, oldest first so that they stand in the same order.
  std::vector<ActionList*> scripts;
  for (ActionList* a = e->object->valid_actions; a; a = a->next) {
    if (!a->script) continue;
    bool inherited = false;
    for (ActionList* b = base->valid_actions; b && !inherited; b = b->next) inherited = a == b;
    if (!inherited) scripts.push_back(a);
  }
  for (auto it = scripts.rbegin(); it != scripts.rend(); ++it)
    std::fprintf(f, "addaction %s %s %s\n", pathword.c_str(), NameWord((*it)->name).c_str(),
                 NameWord(static_cast<const char*>((*it)->function)).c_str());
  for (MsgList* m = e->object->valid_msgs; m; m = m->next) {
    if (GetMsgListByName(base, m->name)) continue;
    DumpLine line("addmsgdef " + pathword + " " + NameWord(m->name));
    for (int i = 0; i < m->nslots; ++i) line.Add(NameWord(m->slotnames[i] ? m->slotnames[i] : ""));
    line.Add("-type");
    line.Add(std::to_string(m->type));
    line.Write(f);
  }
  for (FieldList* fl = e->object->fieldlist; fl; fl = fl->next) {
    int kind = fl->flags & FIELD_KIND_MASK;
    if (kind != FIELD_EXTENDED && kind != FIELD_INDIRECT) continue;
    if (FieldListExists(base, fl->name)) continue;
    std::string name = NameWord(fl->name);
    std::fprintf(f, "if ({exists %s %s} == 0)\n", pathword.c_str(), name.c_str());
    if (kind == FIELD_INDIRECT) {
      std::fprintf(f, "  addfield %s %s -indirect %s %s\n", pathword.c_str(), name.c_str(),
                   NameWord(fl->info.ind.path ? fl->info.ind.path : "").c_str(),
                   NameWord(fl->info.ind.field ? fl->info.ind.field : "").c_str());
    } else {
      std::fprintf(f, "  addfield %s %s\n", pathword.c_str(), name.c_str());
    }
    std::fprintf(f, "end\n");
    if (kind == FIELD_EXTENDED) {
      int slot = fl->info.slot;
      const char* text = slot >= 0 && slot < e->nextfields ? e->extfields[slot] : nullptr;
      // setfield takes the text as the script reader gives it, without the
      // escapes that simundump undoes: the value goes in the reader's own
      // quoting (quotes escaped, line ends kept inside the quotes, a
      // trailing backslash outside them, a long value in adjacent pieces).
      if (text) {
        std::string word = ScriptLineWord(text, text + std::strlen(text));
        std::fprintf(f, "setfield %s %s %s\n", pathword.c_str(), name.c_str(), word.c_str());
      }
    }
  }
}

void DumpObj(FILE* f, Element* e, const DumpEntry& entry) {
  bool call_dump = entry.use_dump_action && GetActionFunc(e->object, DUMP, nullptr, nullptr);
  static char pre[] = "pre";
  static char post[] = "post";
  char* argv[2] = {pre, nullptr};
  Action dump{const_cast<char*>("DUMP"), DUMP, f, 1, argv, nullptr};
  if (call_dump) {
    std::fflush(f);
    if (CallActionFunc(e, &dump) == 1) return;
  }
  DumpLine line("simundump " + NameWord(entry.object->name) + " " + NameWord(Pathname(e)) + " " +
                std::to_string(e->flags));
  for (const std::string& n : entry.names)
    if (!n.empty()) line.Add(DumpWord(DumpFieldValue(e, n)));
  line.Write(f);
  DumpElementExtras(f, e);
  if (call_dump) {
    std::fflush(f);
    argv[0] = post;
    dump.passback = nullptr;
    CallActionFunc(e, &dump);
  }
}

void DumpElements(FILE* f, ElementList* list) {
  for (int i = 0; i < list->count; ++i) {
    Element* e = list->elements[i];
    if (const DumpEntry* entry = FindOnDumpList(e->object)) DumpObj(f, e, *entry);
  }
}

// The field of `src`'s struct at `offset`: the first field that starts
// there, else an element of an array field that holds it; "" when none.
std::string FieldNameAtOffset(object_type* object, long offset) {
  const char* names = object->type ? FieldHashFind(object->type) : nullptr;
  if (!names) return "";
  std::string all = names;
  std::string inside;
  size_t pos = 0;
  while (pos < all.size()) {
    size_t end = all.find_first_of(" \t\n", pos);
    if (end == std::string::npos) end = all.size();
    std::string name = all.substr(pos, end - pos);
    pos = end + 1;
    if (name.empty()) continue;
    FieldInfo info{};
    if (!GetInfo((std::string(object->type) + "." + name).c_str(), &info)) continue;
    if (info.offset == offset) return name;
    if (!inside.empty() || info.dimensions == 0 || info.indirection != 0 || info.size <= 0) continue;
    long count = 1;
    for (int d = 0; d < info.dimensions; ++d) count *= info.dimension_size[d];
    long rel = offset - info.offset;
    if (rel < 0 || rel >= count * info.size || rel % info.size) continue;
    long index = rel / info.size;
    std::string text;
    for (int d = info.dimensions - 1; d >= 0; --d) {
      long size = info.dimension_size[d];
      text = "[" + std::to_string(index % size) + "]" + text;
      index /= size;
    }
    inside = name + text;
  }
  return inside;
}

}  // namespace

std::string MsgSlotFieldName(Msg* m, int i) {
  if (!m || !m->src || i < 0 || i >= m->nslots) return "";
  Slot* s = MSGSLOT(m) + i;
  Element* src = m->src;
  if (s->func == StringMessageData) return "";
  if (s->func == ExtFieldMessageData || s->func == IndFieldMessageData) {
    if (const char* name = GetExtFieldNameByAdr(src, s->data)) return name;
  }
  char* base = reinterpret_cast<char*>(src);
  char* data = static_cast<char*>(s->data);
  if (src->object && data >= base && data < base + src->object->size) return FieldNameAtOffset(src->object, data - base);
  return "";
}

namespace {

// One slot of an addmsg line: a field of the source by name, a text
// constant as "*text", an extended or indirect field by its name, and any
// other slot (a number constant) as the value it reads.
std::string SlotWord(Msg* m, int i) {
  Slot* s = MSGSLOT(m) + i;
  if (s->func == StringMessageData) return DumpWord(std::string("*") + (s->data ? static_cast<char*>(s->data) : ""));
  std::string name = MsgSlotFieldName(m, i);
  if (!name.empty()) return NameWord(name);
  double v = s->func ? s->func(s) : 0.0;
  float fv = static_cast<float>(v);
  // addmsg reads number constants in single precision.
  return DumpWord(static_cast<double>(fv) == v ? ShortestFloat(fv) : ShortestDouble(v));
}

void DumpMsgIn(FILE* f, Msg* m) {
  if (m->src->componentof && m->src->componentof != ActiveElement) return;
  MsgList* type = GetMsgListByType(m->dst->object, m->type);
  if (!type) return;
  std::string line = "addmsg " + NameWord(Pathname(m->src));
  line += " " + NameWord(Pathname(m->dst)) + " " + NameWord(type->name) + " ";
  for (int i = 0; i < m->nslots; ++i) line += SlotWord(m, i) + " ";
  std::fprintf(f, "%s\n", line.c_str());
}

struct ListOwner {
  ElementList* list = nullptr;
  ~ListOwner() {
    if (list) FreeElementList(list);
  }
};

struct FileOwner {
  FILE* f;
  ~FileOwner() {
    if (f) std::fclose(f);
  }
};

// The typed word vector with the words of a substitution put in.
std::vector<std::string> MessageSubstitute(int argc, char** argv, Element* dst) {
  std::vector<std::string> words(argv, argv + argc);
  if (argc < 4 || !dst || !dst->object) return words;
  const char* dst_object = dst->object->name;
  for (const MsgSubstitution& s : msg_substitutions) {
    if (s.dest_object != dst_object || s.orig_type != argv[3]) continue;
    std::vector<std::string> out(argv, argv + 3);
    out.push_back(s.new_type == "." ? std::string(argv[3]) : s.new_type);
    for (size_t i = 0; i < s.fields.size(); ++i) {
      size_t typed = 4 + i;
      if (s.fields[i] == ".")
        out.push_back(typed < static_cast<size_t>(argc) ? argv[typed] : "");
      else
        out.push_back(s.fields[i]);
    }
    return out;
  }
  return words;
}

int add_msg_wrapper(const std::vector<std::string>& words) {
  std::vector<std::string> copy = words;
  std::vector<char*> argv;
  for (std::string& w : copy) argv.push_back(w.data());
  argv.push_back(nullptr);
  return do_add_msg(static_cast<int>(copy.size()), argv.data());
}

const char* ObjectSubstitute(const char* name) {
  for (const ObjSubstitution& s : obj_substitutions)
    if (s.orig == name) return s.replacement.c_str();
  return nullptr;
}

}  // namespace

// ---- words -------------------------------------------------------------------------------------

std::string DumpWord(const std::string& value) {
  if (IsPlainNumber(value)) return value;
  // The reader refuses a token of more than 8191 characters: a long value
  // goes as adjacent quoted pieces of at most kPiece characters each (twice
  // that written), which the reader joins into one word. A piece that would
  // end in an escaped backslash gets \e, so that its closing quote stays one.
  constexpr size_t kPiece = 4000;
  std::string word = "\"";
  for (size_t i = 0; i < value.size(); ++i) {
    if (i > 0 && i % kPiece == 0) {
      if (value[i - 1] == '\\') word += "\\e";
      word += "\"\"";
    }
    char c = value[i];
    if (c == '\n')
      word += "\\n";
    else if (c == '\\')
      word += "\\\\";
    else if (c == '"')
      word += "\\\"";
    else if (c == '-' && i == 0)
      word += "\\-";
    else
      word += c;
  }
  // The script reader would take a backslash before the closing quote for
  // an escaped quote.
  if (!value.empty() && value.back() == '\\') word += "\\e";
  word += '"';
  return word;
}

std::string UndumpWord(const std::string& word) {
  std::string value;
  for (size_t i = 0; i < word.size(); ++i) {
    char c = word[i];
    if (c != '\\' || i + 1 == word.size()) {
      value += c;
      continue;
    }
    char next = word[i + 1];
    if (next == 'n') {
      value += '\n';
    } else if (next == '\\') {
      value += '\\';
    } else if (next == '-') {
      value += '-';
    } else if (next == 'e') {
    } else {
      value += c;
      continue;
    }
    ++i;
  }
  return value;
}

// ---- commands --------------------------------------------------------------------------------

void do_simdump(int argc, char** argv) {
  ListOwner elements;
  initopt(argc, argv, "file -path path -tree tree -messages -all");
  bool all = false;
  int status;
  while ((status = Q_getopt(argc, argv)) == 1) {
    if (!std::strcmp(Q_optopt, "-tree")) {
      if (!GetElement(optargv[1])) {
        ReportError("Cannot find tree %s\n", optargv[1]);
        return;
      }
    } else if (!std::strcmp(Q_optopt, "-path")) {
      ElementList* found = WildcardGetElement(optargv[1], WILDCARD_WITH_COMPONENTS);
      if (!elements.list) {
        if (found->count == 0) {
          FreeElementList(found);
          ReportError("no elements on path %s\n", optargv[1]);
          return;
        }
        elements.list = found;
      } else {
        for (int i = 0; i < found->count; ++i) AddElementToList(found->elements[i], elements.list);
        FreeElementList(found);
      }
    } else if (!std::strcmp(Q_optopt, "-all")) {
      all = true;
      if (elements.list) FreeElementList(elements.list);
      elements.list = WildcardGetElement("/##[]", WILDCARD_WITH_COMPONENTS);
      if (elements.list->count == 0) {
        ReportError("no elements on path /##[]\n");
        return;
      }
    }
  }
  if (status < 0) {
    printoptusage(argc, argv);
    return;
  }
  const char* filename = optargv[1];
  FILE* f = std::fopen(filename, "a");
  if (!f) {
    ReportError("could not open file %s\n", filename);
    return;
  }
  FileOwner file{f};
  DumpSetup();
  if (elements.list) FillDumpList(elements.list);
  WriteDumpHeaders(f);
  WriteDumpList(f);
  if (elements.list) {
    DumpElements(f, elements.list);
    std::unordered_set<Element*> listed(elements.list->elements, elements.list->elements + elements.list->count);
    for (int i = 0; i < elements.list->count; ++i) {
      for (Msg* m : MsgsIn(elements.list->elements[i]))
        if (all || listed.count(m->src)) DumpMsgIn(f, m);
    }
  }
  WriteDumpTail(f);
}

void do_initdump(int argc, char** argv) {
  initopt(argc, argv, "-version # -ignoreorphans # -allowmsgdup");
  int version = 0;
  int status;
  while ((status = Q_getopt(argc, argv)) == 1) {
    if (!std::strcmp(Q_optopt, "-version"))
      version = std::atoi(optargv[1]);
    else if (!std::strcmp(Q_optopt, "-ignoreorphans"))
      IgnoreOrphans = std::atoi(optargv[1]);
    else if (!std::strcmp(Q_optopt, "-allowmsgdup"))
      AllowMsgDup = 1;
  }
  if (status < 0) {
    Error();
    printoptusage(argc, argv);
    return;
  }
  DumpVersion = version;
  DumpSetup();
}

void do_simobjdump(int argc, char** argv) {
  initopt(argc, argv, "object ... -coords -default -noDUMP");
  bool coords = false, use_default = false, use_dump = true;
  int status;
  while ((status = Q_getopt(argc, argv)) == 1) {
    if (!std::strcmp(Q_optopt, "-coords"))
      coords = true;
    else if (!std::strcmp(Q_optopt, "-default"))
      use_default = true;
    else if (!std::strcmp(Q_optopt, "-noDUMP"))
      use_dump = false;
  }
  if (status < 0) {
    printoptusage(argc, argv);
    return;
  }
  DumpSetup();
  std::vector<std::string> names(optargv + 2, optargv + optargc);
  bool given = !use_default && !names.empty();
  AddObjToDumpList(optargv[1], given ? &names : nullptr, coords, use_dump);
}

void do_simundump(int argc, char** argv) {
  initopt(argc, argv, "object element ... -tree tree x y z");
  int status;
  while ((status = Q_getopt(argc, argv)) == 1) {
    if (!std::strcmp(Q_optopt, "-tree") && !GetElement(optargv[1])) {
      ReportError("Cannot find tree %s\n", optargv[1]);
      return;
    }
  }
  if (status < 0) {
    Error();
    printoptusage(argc, argv);
    return;
  }
  std::vector<std::string> words(optargv, optargv + optargc);
  const std::string objectname = words[1];
  const std::string path = words[2];
  bool substituted = false;
  Element* e = GetElement(path.c_str());
  if (e) {
    if (!e->object || objectname != e->object->name) {
      ReportError("%s: element %s exists but is not of type %s\n", words[0].c_str(), path.c_str(),
                  objectname.c_str());
      return;
    }
    MsgDupElist.insert(e);
  } else {
    if (IgnoreOrphans) {
      std::string parent = GetParentComponent(path.c_str());
      if (!parent.empty() && !GetElement(parent.c_str())) return;
    }
    std::string create_as = objectname;
    if (const char* replacement = ObjectSubstitute(objectname.c_str())) {
      create_as = replacement;
      substituted = true;
    }
    std::string cmd = "create";
    std::string p = path;
    char* create_argv[] = {cmd.data(), create_as.data(), p.data(), nullptr};
    do_create(3, create_argv);
    e = GetElement(path.c_str());
    if (!e) return;
  }
  if (!Current().exists) {
    ReportError("dump not initialized\n");
    return;
  }
  const DumpEntry* entry = FindOnDumpList(e->object);
  if (!entry) {
    ReportError("object '%s' not initialized for undump\n", e->object->name);
    return;
  }
  size_t first_value = DumpVersion >= 3 ? 4 : 3;
  size_t nvalues = words.size() > first_value ? words.size() - first_value : 0;
  if (!substituted && nvalues != entry->names.size()) {
    ReportError("dump fields for object '%s' do not match data list\n", objectname.c_str());
    return;
  }
  if (DumpVersion >= 3 && words.size() > 3) {
    // Only the element's own bits come back: its clock and whether it is
    // blocked. Solver ownership belongs to a solver the dump does not make.
    constexpr int own = ELEMENT_CLOCK_MASK | ELEMENT_BLOCKED;
    int flags = std::atoi(words[3].c_str());
    e->flags = static_cast<short>((e->flags & ~own) | (flags & own));
  }
  if (substituted) return;
  for (size_t i = 0; i < nvalues; ++i) {
    const std::string& name = entry->names[i];
    if (name.empty()) continue;
    std::string value = DumpVersion >= 3 ? UndumpWord(words[first_value + i]) : words[first_value + i];
    SetElement(e, name.c_str(), value.c_str());
  }
}

void do_enddump(int, char**) {
  DumpList& list = Current();
  if (!list.exists) return;
  list.exists = false;
  list.entries.clear();
  if (!AllowMsgDup) {
    MsgDupElist.clear();
    AddFunc("addmsg", do_add_msg, "int");
  }
  AddFunc("call", do_call_element, "char*");
  AllowMsgDup = 0;
}

int do_swap_dumplist(int, char**) {
  current_list = 1 - current_list;
  return current_list;
}

void do_obj_substitute(int argc, char** argv) {
  if (!parse_plain(argc, argv, "orig_obj_name new_obj_name")) return;
  for (const ObjSubstitution& s : obj_substitutions) {
    if (s.orig == optargv[1]) {
      ReportError("Duplicating object substitution for %s, %s\n", optargv[1], optargv[2]);
      return;
    }
  }
  if (static_cast<int>(obj_substitutions.size()) >= kMaxSubstitutions) {
    ReportError("Exceeded max number of object substitutes %d\n", kMaxSubstitutions);
    return;
  }
  obj_substitutions.push_back({optargv[1], optargv[2]});
}

void do_msg_substitute(int argc, char** argv) {
  if (!parse_plain(argc, argv, "destobj orig_msg_type new_msg_type field1 ...")) return;
  for (const MsgSubstitution& s : msg_substitutions) {
    if (s.dest_object == optargv[1] && s.orig_type == optargv[2]) {
      ReportError("Duplicating msg substitution for %s, %s\n", optargv[1], optargv[2]);
      return;
    }
  }
  if (static_cast<int>(msg_substitutions.size()) >= kMaxSubstitutions) {
    ReportError("Exceeded max number of msg substitutes %d\n", kMaxSubstitutions);
    return;
  }
  msg_substitutions.push_back({optargv[1], optargv[2], optargv[3], std::vector<std::string>(optargv + 4, optargv + optargc)});
}

void do_substitute_info(int argc, char** argv) {
  if (!parse_plain(argc, argv, "")) return;
  std::printf("Number of object substitutions: %d\n", static_cast<int>(obj_substitutions.size()));
  for (size_t i = 0; i < obj_substitutions.size(); ++i)
    std::printf("%d\torig=%s\t\tnew=%s\n", static_cast<int>(i), obj_substitutions[i].orig.c_str(),
                obj_substitutions[i].replacement.c_str());
  std::printf("\nNumber of msg substitutions: %d\n", static_cast<int>(msg_substitutions.size()));
  std::printf("No.\tObj type\tOrig msgtype\tNew msg type\tfields\n");
  for (size_t i = 0; i < msg_substitutions.size(); ++i) {
    const MsgSubstitution& s = msg_substitutions[i];
    std::printf("%d\t%s\t\t%s\t\t%s\t", static_cast<int>(i), s.dest_object.c_str(), s.orig_type.c_str(),
                s.new_type.c_str());
    for (const std::string& w : s.fields) std::printf("\t%s", w.c_str());
    std::printf("\n");
  }
}

void do_dump_add_msg(int argc, char** argv) {
  initopt(argc, argv, "source-element dest-delement msg-type [msg-fields]");
  if (Q_getopt(argc, argv) != 0) {
    TraceScript();
    printoptusage(argc, argv);
    return;
  }
  Element* src = GetElement(optargv[1]);
  Element* dst = GetElement(optargv[2]);
  if (!src || !dst) return;
  std::vector<std::string> words = MessageSubstitute(optargc, optargv, dst);
  if (MsgDupElist.count(src) && MsgDupElist.count(dst) &&
      GetMsgListByName(dst->object, words[3].c_str()) &&
      GetMsgNumBySrcDest(src, dst, words[3].c_str()) >= 0)
    return;
  add_msg_wrapper(words);
}

char* do_dump_call(int argc, char** argv) {
  if (argc < 2 || !GetElement(argv[1])) return nullptr;
  return do_call_element(argc, argv);
}
