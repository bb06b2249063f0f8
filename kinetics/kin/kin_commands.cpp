// Utility commands of the kinetics library: cloning messages onto copies of
// elements, directory listings, file tests and the second random seed.
#include <dirent.h>
#include <sys/time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kernel/fields.h"
#include "kernel/random.h"
#include "kernel/wildcard.h"
#include "kinetics/kin/kin.h"
#include "shell/shell.h"
#include "sys/getopt.h"

namespace {

// Parses a command's words against its usage; false (after printing the
// usage line) when they do not fit.
bool Words(int argc, char** argv, const char* usage) {
  initopt(argc, argv, usage);
  if (Q_getopt(argc, argv) != OPT_DONE) {
    printoptusage(argc, argv);
    return false;
  }
  return true;
}

int ByName(const struct dirent** a, const struct dirent** b) { return std::strcmp((*a)->d_name, (*b)->d_name); }

// The directory's entry names, sorted byte by byte; empty when it cannot be read.
std::vector<std::string> SortedEntries(const char* dir) {
  std::vector<std::string> names;
  struct dirent** list = nullptr;
  int n = scandir(dir, &list, nullptr, ByName);
  if (n < 0) return names;
  for (int i = 0; i < n; ++i) {
    names.emplace_back(list[i]->d_name);
    std::free(list[i]);
  }
  std::free(list);
  return names;
}

bool InList(ElementList* l, Element* e) {
  for (int i = 0; i < l->count; ++i)
    if (l->elements[i] == e) return true;
  return false;
}

// Points the slots of a new message, made from an old one, at the element
// the new message belongs to: data inside the old element's struct moves to
// the same place in the new one; an extended field gets the new element's
// field of the same name; anything else (a constant, a third element's
// field) is shared as it is.
void MsgConvert(Msg* old_msg, Msg* new_msg, Element* old_elm, Element* new_elm) {
  const char* base = reinterpret_cast<const char*>(old_elm);
  const size_t size = old_elm->object ? static_cast<size_t>(old_elm->object->size) : 0;
  for (int i = 0; i < new_msg->nslots; ++i) {
    Slot& s = MSGSLOT(new_msg)[i];
    const char* d = static_cast<const char*>(MSGSLOT(old_msg)[i].data);
    if (d >= base && d < base + size) {
      s.data = reinterpret_cast<char*>(new_elm) + (d - base);
    } else if (char* name = GetExtFieldNameByAdr(old_elm, MSGSLOT(old_msg)[i].data)) {
      ExtFieldReadFunc func = nullptr;
      void* data = GetExtFieldAdr(new_elm, name, &func);
      if (data) s.data = data;
    }
  }
}

// Makes one message of old's type from src to dst with old's slots converted.
Msg* CloneOne(Msg* old_msg, Element* src, Element* dst, Element* old_elm, Element* new_elm) {
  Msg* m = AllocMsg(dst, src, old_msg->type, MSGSLOT(old_msg), old_msg->nslots);
  if (!m) return nullptr;
  MsgConvert(old_msg, m, old_elm, new_elm);
  LinkMsgIn(m);
  LinkMsgOut(m);
  return m;
}

}  // namespace

void do_clone_msgs(int argc, char** argv) {
  if (!Words(argc, argv, "orig-path copy-path domain-path")) return;
  ElementList* orig = WildcardGetElement(optargv[1], 0);
  ElementList* copy = WildcardGetElement(optargv[2], 0);
  ElementList* domain = WildcardGetElement(optargv[3], 0);
  int count = 0;
  bool pairs = orig->count == copy->count;
  for (int i = 0; pairs && i < orig->count; ++i) {
    Element* a = orig->elements[i];
    Element* b = copy->elements[i];
    pairs = a->object == b->object && a->index == b->index && a->name && b->name && std::strcmp(a->name, b->name) == 0;
  }
  if (pairs) {
    int kept = 0;
    for (int i = 0; i < domain->count; ++i)
      if (!InList(orig, domain->elements[i])) domain->elements[kept++] = domain->elements[i];
    domain->count = kept;
    int out = 0, in = 0;
    bool failed = false;
    for (int i = 0; i < orig->count && !failed; ++i) {
      Element* o = orig->elements[i];
      Element* c = copy->elements[i];
      std::vector<Msg*> outgoing;
      for (Msg* m : MsgsOut(o)) outgoing.push_back(m);
      for (Msg* m : outgoing) {
        if (!InList(domain, m->dst)) continue;
        if (!CloneOne(m, c, m->dst, o, c)) {
          ReportError("could not add message to '%s'\n", Pathname(m->dst));
          out = 0;
          failed = true;
          break;
        }
        ++out;
      }
    }
    failed = false;
    for (int i = 0; i < orig->count && !failed; ++i) {
      Element* o = orig->elements[i];
      Element* c = copy->elements[i];
      std::vector<Msg*> incoming;
      for (Msg* m : MsgsIn(o)) incoming.push_back(m);
      for (Msg* m : incoming) {
        if (!InList(domain, m->src)) continue;
        if (!CloneOne(m, m->src, c, m->src, m->src)) {
          ReportError("could not add message to '%s'\n", Pathname(m->src));
          in = 0;
          failed = true;
          break;
        }
        ++in;
      }
    }
    count = out + in;
  }
  std::printf("%d messages cloned\n", count);
  FreeElementList(orig);
  FreeElementList(copy);
  FreeElementList(domain);
}

char** do_dir_list(int argc, char** argv) {
  if (!Words(argc, argv, "directory_path")) return NULLArgv();
  std::vector<std::string> names = SortedEntries(optargv[1]);
  if (names.empty()) return NULLArgv();
  char** list = static_cast<char**>(std::calloc(names.size() + 1, sizeof(char*)));
  if (!list) return NULLArgv();
  for (size_t i = 0; i < names.size(); ++i) list[i] = CopyString(names[i].c_str());
  return list;
}

int do_file_exists(int argc, char** argv) {
  if (!Words(argc, argv, "filename")) return 0;
  FILE* f = std::fopen(optargv[1], "r");
  if (!f) return 0;
  std::fclose(f);
  return 1;
}

int do_max_file_version(int argc, char** argv) {
  if (!Words(argc, argv, "directory_path file_basename")) return 0;
  const char* base = optargv[2];
  const size_t n = std::strlen(base);
  long best = 0;
  for (const std::string& name : SortedEntries(optargv[1])) {
    if (name.compare(0, n, base) != 0) continue;
    long v = std::strtol(name.c_str() + n, nullptr, 10);
    if (v > best) best = v;
  }
  return static_cast<int>(best > 0 ? best : 0);
}

int do_srandom2(int argc, char** argv) {
  if (!Words(argc, argv, "[seed]")) return 0;
  if (optargc > 2) {
    std::fprintf(stderr, "%s: Too many command arguments\n", argv[0]);
    printoptusage(argc, argv);
    return 0;
  }
  int seed;
  if (optargc > 1) {
    seed = static_cast<int>(std::strtol(optargv[1], nullptr, 10));
  } else {
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    // The host name's terms are summed without overflow (modulo 2^32).
    uint32_t sum = static_cast<uint32_t>(tv.tv_usec);
    if (const char* host = std::getenv("HOST")) {
      for (uint32_t i = 0; host[i]; ++i) {
        int32_t c = static_cast<signed char>(host[i]);
        sum += 16u * static_cast<uint32_t>(c) * i * i;
      }
    }
    seed = static_cast<int>(sum);
  }
  Q_SEEDRNG(seed);
  return seed;
}
