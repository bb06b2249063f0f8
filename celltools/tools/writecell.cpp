// writecell writes a built cell back as a cell parameter file, and
// pastechannel copies one channel prototype into one compartment the way the
// reader adds a channel.
//
// The model keeps absolute values only (total Rm in ohm, Gbar in S,
// positions in m), so the writer recovers the file's quantities: lengths
// from the geometry, membrane areas from Rm and the specific RM (ohm m^2),
// channel densities (S/m^2) as conductance over that area. Coordinates and
// diameters are written in microns.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "celltools/tools/records.h"
#include "celltools/tools/tools.h"
#include "kernel/fields.h"
#include "kernel/kernel.h"
#include "kernel/msg.h"
#include "shell/builtins.h"
#include "shell/errors.h"
#include "shell/shell.h"
#include "shell/symtab.h"
#include "sys/getopt.h"

namespace {

constexpr double kPi = 3.1415926536;

const char* OwnTypeName(Element* e) { return e && e->object && e->object->name ? e->object->name : ""; }

bool IsSphere(Element* compt) {
  const char* shape = GetExtField(compt, "Shape");
  return shape && std::strncmp(shape, "sphere", 6) == 0;
}

// A compartment the reader must build as a sphere: marked so, or of no
// length (what the reader makes of a line in spherical mode).
bool WrittenAsSphere(Element* compt) {
  return IsSphere(compt) || static_cast<compartment_type*>(compt)->len == 0.0f;
}

std::string NameOf(Element* e) {
  std::string s = e->name ? e->name : "";
  if (e->index != 0) s.append("[").append(std::to_string(e->index)).append("]");
  return s;
}

// (x, y, z) in microns to r (microns), theta and phi (degrees).
void ToPolar(float x, float y, float z, float* r, float* theta, float* phi) {
  const float rho = std::sqrt(x * x + y * y);
  float t;
  if (rho > x) {
    t = std::acos(x / rho);
    if (y < 0.0f) t = static_cast<float>(6.2831853072 - t);
  } else {
    t = y < 0.0f ? 6.2831853072f : 0.0f;
  }
  *theta = static_cast<float>(t * 57.29577951289617);
  *r = std::sqrt(x * x + y * y + z * z);
  *phi = *r > z ? static_cast<float>(std::acos(z / *r) * 180.0 / kPi) : 0.0f;
}

// The file goes to a temporary file beside the target, renamed over it only
// once it is complete: a failed or interrupted write leaves an existing
// file as it was.
struct TempFile {
  std::string target, path;
  FILE* fp = nullptr;

  bool Open(const std::string& name) {
    target = name;
    path = name + ".writecell-XXXXXX";
    std::vector<char> buf(path.begin(), path.end());
    buf.push_back('\0');
    const int fd = mkstemp(buf.data());
    if (fd < 0) return false;
    path = buf.data();
    // mkstemp makes the file private; give it the mode a new file would get.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    fp = fdopen(fd, "w");
    if (!fp) {
      close(fd);
      unlink(path.c_str());
      return false;
    }
    return true;
  }
  bool Commit() {
    const bool ok = !std::ferror(fp);
    const bool closed = std::fclose(fp) == 0;
    fp = nullptr;
    if (ok && closed && std::rename(path.c_str(), target.c_str()) == 0) return true;
    unlink(path.c_str());
    return false;
  }
  ~TempFile() {
    if (fp) {
      std::fclose(fp);
      unlink(path.c_str());
    }
  }
};

void WritePairs(FILE* fp, Element* compt, int syndens, float RM, float RA) {
  for (Element* c = compt->child; c; c = c->next) {
    const float v = calc_cond(compt, c, syndens, RM, RA);
    if (v > 0.0f) std::fprintf(fp, "\t%s\t%g", c->name ? c->name : "", v);
  }
}

}  // namespace

float calc_len(Element* compt, double RM, double RA) {
  const float rm_spec = static_cast<float>(RM), ra_spec = static_cast<float>(RA);
  compartment_type* c = static_cast<compartment_type*>(compt);
  if (IsSphere(compt)) return 0.0f;
  if (Element* parent = find_parent_dend(compt)) {
    const float dx = compt->x - parent->x, dy = compt->y - parent->y, dz = compt->z - parent->z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
  }
  // Rm = RM/(pi d l) solved for l.
  if (c->dia > 0.0f) return static_cast<float>(rm_spec / (static_cast<double>(c->dia * c->Rm) * kPi));
  // Rm = RM/(pi d l) and Ra = 4 RA l/(pi d^2) solved for l without d.
  const float x = static_cast<float>(rm_spec * rm_spec * c->Ra / (ra_spec * 12.5663706144 * c->Rm * c->Rm));
  return static_cast<float>(std::exp(std::log(x) / 3.0));
}

float calc_dia(Element* compt, double RM, double RA) {
  compartment_type* c = static_cast<compartment_type*>(compt);
  if (c->dia > 0.0f) return c->dia;
  const float l = calc_len(compt, RM, RA);
  return static_cast<float>(static_cast<float>(RM) / (static_cast<double>(l * c->Rm) * kPi));
}

float calc_cond(Element* compt, Element* channel, int syndens, double RM, double RA) {
  compartment_type* c = static_cast<compartment_type*>(compt);
  const float l = calc_len(compt, RM, RA);
  const float d = static_cast<float>(static_cast<float>(RM) / (static_cast<double>(c->Rm * l) * kPi));
  const float A = static_cast<float>(static_cast<double>(d * l) * kPi);  // m^2
  const char* type = OwnTypeName(channel);
  if (!std::strcmp(type, "hh_channel")) return static_cast<hh_channel_type*>(channel)->Gbar / A;
  if (!std::strcmp(type, "vdep_channel")) return static_cast<vdep_channel_type*>(channel)->gbar / A;
  float gmax = 0.0f;
  if (!std::strcmp(type, "channelC2"))
    gmax = static_cast<channelC2_type*>(channel)->gmax;
  else if (!std::strcmp(type, "channelC"))
    gmax = static_cast<channelC_type*>(channel)->gmax;
  else if (!std::strcmp(type, "receptor2"))
    gmax = static_cast<olf_receptor2_type*>(channel)->gmax;
  else
    return -1.0f;
  return syndens ? gmax / A : gmax;
}

void do_write_cell(int argc, char** argv) {
  bool polar = false, relative = true;
  int syndens = 1;
  std::string author;
  bool have_author = false;
  initopt(argc, argv, "file-name cell-name -cartesian -polar -relative -absolute -syndens -syncond -author author");
  int status;
  while ((status = Q_getopt(argc, argv)) == 1) {
    if (!std::strcmp(Q_optopt, "-cartesian"))
      polar = false;
    else if (!std::strcmp(Q_optopt, "-polar"))
      polar = true;
    else if (!std::strcmp(Q_optopt, "-relative"))
      relative = true;
    else if (!std::strcmp(Q_optopt, "-absolute"))
      relative = false;
    else if (!std::strcmp(Q_optopt, "-syndens"))
      syndens = 1;
    else if (!std::strcmp(Q_optopt, "-syncond"))
      syndens = 0;
    else if (!std::strcmp(Q_optopt, "-author")) {
      author = optargv[1];
      have_author = true;
    }
  }
  if (status < 0) {
    printoptusage(argc, argv);
    std::printf("\tDefault options are -cartesian -relative -syndens\n");
    return;
  }
  const std::string file = optargv[1];
  const std::string cellname = optargv[2];

  // The cell and its compartments are found before the file is touched, so
  // that a mistyped cell name leaves an existing file alone.
  Element* cell = GetElement(cellname.c_str());
  if (!cell) {
    std::fprintf(stderr, "Can't find cell '%s' for writing\n", cellname.c_str());
    return;
  }
  ElementList* list = CreateElementList(100);
  find_all_dends(cell, 0, list);
  std::vector<Element*> compts(list->elements, list->elements + list->count);
  FreeElementList(list);
  if (compts.empty()) {
    std::fprintf(stderr, "Incorrect neuron specification\n");
    return;
  }
  for (size_t i = 1; i < compts.size(); ++i)
    if (!find_parent_dend(compts[i])) {
      std::fprintf(stderr, "writecell: '%s' is a second soma; only one compartment tree can be written\n",
                   Pathname(compts[i]));
      return;
    }

  TempFile out;
  if (!out.Open(file)) {
    std::fprintf(stderr, "can't open file '%s' for writing\n", file.c_str());
    return;
  }
  FILE* fp = out.fp;
  if (IsSilent() <= 1) std::fprintf(stderr, "writing '%s'.... \n", file.c_str());

  std::fprintf(fp, "//\tPARAMETER FILE FOR NEURON '%s'\n", cell->name ? cell->name : "");
  if (have_author) std::fprintf(fp, "//\tAuthor : %s \n", author.c_str());
  char date[64];
  const std::time_t now = std::time(nullptr);
  std::tm tm_now{};
  localtime_r(&now, &tm_now);
  std::strftime(date, sizeof date, "%a %b %e %H:%M:%S %Y\n", &tm_now);
  std::fprintf(fp, "//\t%s\n", date);
  std::fprintf(fp, "\n//\tFormat of file :\n");
  std::fprintf(fp, "// x,y,z,dia are in microns, all other units are SI (Meter Kilogram Second Amp)\n");
  std::fprintf(fp, "// In polar mode 'r' is in microns, theta and phi in degrees \n");
  std::fprintf(fp, "// Control line options start with a '*'\n");
  std::fprintf(fp, "// The format for each compartment parameter line is :\n");
  std::fprintf(fp, "//name\tparent\tr\ttheta\tphi\td\tch\tdens ...\n");
  std::fprintf(fp, "//in polar mode, and in cartesian mode :\n");
  std::fprintf(fp, "//name\tparent\tx\ty\tz\td\tch\tdens ...\n\n\n");
  std::fprintf(fp, "//\t\tCoordinate mode\n");
  std::fprintf(fp, polar ? "*polar\n" : "*cartesian\n");
  std::fprintf(fp, relative ? "*relative\n" : "*absolute\n");
  std::fprintf(fp, "\n//\t\tSpecifying constants\n");

  CellReaderState& st = ReaderState();
  st.CM = static_cast<float>(GetScriptDouble("CM"));
  st.RM = static_cast<float>(GetScriptDouble("RM"));
  st.RA = static_cast<float>(GetScriptDouble("RA"));
  std::fprintf(fp, "*set_global\tRM\t%g\n", st.RM);
  std::fprintf(fp, "*set_global\tRA\t%g\n", st.RA);
  std::fprintf(fp, "*set_global\tCM\t%g\n\n", st.CM);

  // A sphere is written inside "*spherical" ... "*cylindrical", so that the
  // reader builds it with a sphere's surface again; the reader takes a
  // sphere's coordinates as written, so those are its own position.
  Element* root = compts[0];
  compartment_type* rc = static_cast<compartment_type*>(root);
  const bool root_sphere = WrittenAsSphere(root);
  if (root_sphere) std::fprintf(fp, "*spherical\n");
  std::fprintf(fp, "%s\tnone\t%g\t0\t0\t%g", root->name ? root->name : "", rc->len * 1e6f, rc->dia * 1e6f);
  WritePairs(fp, root, syndens, st.RM, st.RA);
  std::fprintf(fp, "\n\n");
  if (root_sphere) std::fprintf(fp, "*cylindrical\n");

  Element* previous = nullptr;
  for (size_t i = 1; i < compts.size(); ++i) {
    Element* e = compts[i];
    compartment_type* c = static_cast<compartment_type*>(e);
    Element* parent = find_parent_dend(e);
    const bool sphere = WrittenAsSphere(e);
    if (sphere) std::fprintf(fp, "*spherical\n");
    std::fprintf(fp, "%s\t", NameOf(e).c_str());
    if (parent == previous)
      std::fprintf(fp, ".\t");
    else
      std::fprintf(fp, "%s\t", NameOf(parent).c_str());
    float x = e->x, y = e->y, z = e->z;
    if (relative && !sphere) x -= parent->x, y -= parent->y, z -= parent->z;
    x *= 1e6f, y *= 1e6f, z *= 1e6f;
    if (polar) {
      float r, theta, phi;
      ToPolar(x, y, z, &r, &theta, &phi);
      x = r, y = theta, z = phi;
    }
    std::fprintf(fp, "%g\t%g\t%g\t", x, y, z);
    std::fprintf(fp, "%g", c->dia * 1e6f);
    WritePairs(fp, e, syndens, st.RM, st.RA);
    std::fprintf(fp, "\n");
    if (sphere) std::fprintf(fp, "*cylindrical\n");
    if (i % 5 == 0) std::fprintf(fp, "\n");
    previous = e;
  }

  if (!out.Commit()) {
    std::fprintf(stderr, "writecell: could not write '%s'; it is left as it was\n", file.c_str());
    return;
  }
  if (IsSilent() <= 1) std::fprintf(stderr, "Writing done\n");
}

// ---- pastechannel --------------------------------------------------------------------------

void do_paste_channel(int argc, char** argv) {
  if (!parse_plain(argc, argv, "source-channel dest-compartment")) return;
  const std::string source = optargv[1];
  const std::string dest = optargv[2];
  if (!GetElement(source.c_str())) {
    std::printf("Could not find channel '%s'\n", source.c_str());
    return;
  }
  Element* compt = GetElement(dest.c_str());
  if (!compt) {
    std::printf("Could not find compartment '%s'\n", dest.c_str());
    return;
  }
  if (!IsCompartmentType(compt)) {
    std::printf("Element '%s' is not a (sym)compartment.\n", dest.c_str());
    return;
  }
  ForgetCellIndex();
  bool existed = false;
  Element* chan = add_channel(source, Pathname(compt), &existed);
  ForgetCellIndex();
  if (!chan) {
    std::printf("Could not add channel '%s'\n", source.c_str());
    return;
  }
  if (existed) {
    std::printf("Element '%s' already exists; channel '%s' not pasted.\n", Pathname(chan), source.c_str());
    return;
  }
  // The declared paths are relative to the channel: they are taken from the
  // copy's own path, whichever way the two arguments were typed.
  const std::string base = Pathname(chan);
  for (int n = 1;; ++n) {
    const std::string a = "addmsg" + std::to_string(n), s = "sendmsg" + std::to_string(n);
    const char* text = GetExtField(chan, a.c_str());
    if (!text) text = GetExtField(chan, s.c_str());
    if (!text) break;
    std::vector<std::string> words = fill_arglist(text);
    for (size_t k = 0; k < 2 && k < words.size(); ++k) words[k] = base + "/" + words[k];
    words.insert(words.begin(), "c_do_add_msg");
    std::vector<char*> av;
    for (std::string& w : words) av.push_back(w.data());
    av.push_back(nullptr);
    do_add_msg(static_cast<int>(words.size()), av.data());
  }
}
