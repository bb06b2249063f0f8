// Point sets and the placement of cells: egg and plane write coordinate
// files of points on an ellipsoid or in a plane, cellsheet copies a cell to
// every point of such a file, relposition, randcoord and rotcoord move,
// perturb and turn cells, randcomp picks a compartment at random and
// setrandfield sets a field of many elements to random values.
//
// Positions are the element header's x, y, z in metres; the point files are
// in whatever units the user gives. Angles are radians unless a command
// says degrees.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "celltools/tools/records.h"
#include "celltools/tools/tools.h"
#include "kernel/copy.h"
#include "kernel/fields.h"
#include "kernel/kernel.h"
#include "kernel/msg.h"
#include "kernel/random.h"
#include "kernel/wildcard.h"
#include "shell/builtins.h"
#include "shell/errors.h"
#include "shell/shell.h"
#include "sys/getopt.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kPi = 3.141592653589793;

struct ListFree {
  void operator()(ElementList* l) const { FreeElementList(l); }
};
using ListPtr = std::unique_ptr<ElementList, ListFree>;

ListPtr NewList() { return ListPtr(CreateElementList(100)); }

void Lines(std::initializer_list<const char*> lines) {
  for (const char* l : lines) std::printf("%s\n", l);
}

// A number that can bound a loop: above 0 and finite.
bool Positive(double v) { return v > 0.0 && std::isfinite(v); }

// The names are compared whole, so a type whose name only begins with compartment does not count.
bool IsOwnCompt(Element* e) {
  const char* n = e && e->object && e->object->name ? e->object->name : "";
  return !std::strcmp(n, "compartment") || !std::strcmp(n, "symcompartment");
}

// k must have length 1, which RotateAboutAxis sees to; otherwise the offset would be scaled as
// well as turned. With p at the origin, k = (0,0,1) and a quarter turn (c = 0, s = 1), an element
// at (1,0,0) has kv = 0 and kxv = (0,1,0), so it goes to (0,1,0).
void Turn(Element* e, const float p[3], const double k[3], double c, double s) {
  // Rodrigues' rotation of the offset from p about the unit axis k.
  const double v[3] = {e->x - p[0], e->y - p[1], e->z - p[2]};
  const double kv = k[0] * v[0] + k[1] * v[1] + k[2] * v[2];
  const double kxv[3] = {k[1] * v[2] - k[2] * v[1], k[2] * v[0] - k[0] * v[2], k[0] * v[1] - k[1] * v[0]};
  e->x = static_cast<float>(p[0] + v[0] * c + kxv[0] * s + k[0] * kv * (1.0 - c));
  e->y = static_cast<float>(p[1] + v[1] * c + kxv[1] * s + k[1] * kv * (1.0 - c));
  e->z = static_cast<float>(p[2] + v[2] * c + kxv[2] * s + k[2] * kv * (1.0 - c));
}

float Dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The cosine of the angle between a and b, and their cross product.
float CosAndAxis(const float a[3], const float b[3], float axis[3]) {
  cross_prd(&axis[0], &axis[1], &axis[2], a[0], a[1], a[2], b[0], b[1], b[2]);
  const float la = std::sqrt(Dot(a, a)), lb = std::sqrt(Dot(b, b));
  // When a or b is zero this is 0/0, a NaN. The callers therefore test !(c <= 0.9999f), which is
  // true for a NaN, and leave the elements alone.
  return Dot(a, b) / (la * lb);
}

// A direction perpendicular to a, for turning a onto its opposite.
void Perpendicular(const float a[3], float axis[3]) {
  // A nonzero a cannot be parallel to both the x and the y axis, so the longer of the two products
  // is never zero. For a = (1,0,0) the product with x vanishes and the one with y, (0,0,1), is
  // taken.
  const float ex[3] = {1, 0, 0}, ey[3] = {0, 1, 0};
  float c1[3], c2[3];
  cross_prd(&c1[0], &c1[1], &c1[2], a[0], a[1], a[2], ex[0], ex[1], ex[2]);
  cross_prd(&c2[0], &c2[1], &c2[2], a[0], a[1], a[2], ey[0], ey[1], ey[2]);
  const float* c = Dot(c1, c1) >= Dot(c2, c2) ? c1 : c2;
  axis[0] = c[0], axis[1] = c[1], axis[2] = c[2];
}

// With normal a point takes six columns, position then normal, which is the record do_cell_sheet
// reads.
void WritePoint(FILE* fp, bool normal, float x, float y, float z, float nx, float ny, float nz) {
  if (normal)
    std::fprintf(fp, "%-10.6e\t%-10.6e\t%-10.6e\t%-10.6e\t%-10.6e\t%-10.6e\n", x, y, z, nx, ny, nz);
  else
    std::fprintf(fp, "%-20.6e\t%-20.6e\t%-20.6e\n", x, y, z);
}

}  // namespace

// ---- geometric operations ------------------------------------------------------------------

void cross_prd(float* x, float* y, float* z, double ax, double ay, double az, double bx, double by, double bz) {
  const float a[3] = {static_cast<float>(ax), static_cast<float>(ay), static_cast<float>(az)};
  const float b[3] = {static_cast<float>(bx), static_cast<float>(by), static_cast<float>(bz)};
  *x = a[1] * b[2] - a[2] * b[1];
  *y = a[2] * b[0] - a[0] * b[2];
  *z = a[0] * b[1] - a[1] * b[0];
}

// Turns each list entry about the line through p along (ax, ay, az), by angle radians. An element
// listed twice would turn twice, so a caller that merges lists must keep duplicates out.
void RotateAboutAxis(ElementList* list, double px, double py, double pz, double ax, double ay, double az,
                     double angle) {
  const double len = std::sqrt(ax * ax + ay * ay + az * az);
  // A zero axis has no direction, and dividing by its length would give NaN coordinates; the
  // negated test also stops a NaN length.
  if (!(len > 0.0)) return;
  const double k[3] = {ax / len, ay / len, az / len};
  const float p[3] = {static_cast<float>(px), static_cast<float>(py), static_cast<float>(pz)};
  const double c = std::cos(angle), s = std::sin(angle);
  for (int i = 0; i < list->count; ++i) Turn(list->elements[i], p, k, c, s);
}

// Turns the list about o so that the direction o to A comes to lie along o to B. With o at the
// origin, A = (0,0,1) and B = (1,0,0) the axis is (0,1,0) and the cosine 0, so z swings by a
// quarter turn onto x.
void rotate3d(ElementList* list, double ox, double oy, double oz, double Ax, double Ay, double Az, double Bx,
              double By, double Bz) {
  const float a[3] = {static_cast<float>(Ax - ox), static_cast<float>(Ay - oy), static_cast<float>(Az - oz)};
  const float b[3] = {static_cast<float>(Bx - ox), static_cast<float>(By - oy), static_cast<float>(Bz - oz)};
  float axis[3];
  const float c = CosAndAxis(a, b, axis);
  // 0.9999 is the cosine of about 0.8 degrees; turns smaller than that are left out.
  if (!(c <= 0.9999f)) return;  // the same direction, or no direction at all
  // Exactly opposite directions have a zero cross product although half a turn is needed, so a
  // perpendicular axis is put in; with a zero axis RotateAboutAxis would do nothing.
  if (Dot(axis, axis) == 0.0f) Perpendicular(a, axis);
  // Rounding can push the cosine slightly below -1, where acos gives NaN; the upper end needs no
  // clamp after the test above.
  RotateAboutAxis(list, ox, oy, oz, axis[0], axis[1], axis[2], std::acos(c < -1.0f ? -1.0f : c));
}

// A and B only fix the plane of the turn; the angle is the caller's. A positive angle turns A
// towards B, a negative one away from it. Opposite directions define no plane: the axis is zero
// and RotateAboutAxis changes nothing.
void RotateInPlane(ElementList* list, double ox, double oy, double oz, double Ax, double Ay, double Az, double Bx,
                   double By, double Bz, double angle) {
  const float a[3] = {static_cast<float>(Ax - ox), static_cast<float>(Ay - oy), static_cast<float>(Az - oz)};
  const float b[3] = {static_cast<float>(Bx - ox), static_cast<float>(By - oy), static_cast<float>(Bz - oz)};
  float axis[3];
  const float c = CosAndAxis(a, b, axis);
  if (!(c <= 0.9999f)) return;
  RotateAboutAxis(list, ox, oy, oz, axis[0], axis[1], axis[2], angle);
}

namespace {
// Adds up the offsets of the compartments reached through incoming messages of type 1, each
// measured from the compartment it was reached from. Along a chain at x = 0, 1 and 3 the offsets
// are 1 and 2, together 3; a side branch from the first one to x = -1 brings the sum to 2.
void SumVectors(Element* compt, float* x, float* y, float* z, std::unordered_set<Element*>& seen) {
  seen.insert(compt);
  for (Msg* m : MsgsIn(compt)) {
    // seen keeps a compartment from being counted twice and ends the recursion when the messages
    // form a loop.
    if (m->type != 1 || !m->src || !IsOwnCompt(m->src) || seen.count(m->src)) continue;
    Element* c = m->src;
    *x += c->x - compt->x, *y += c->y - compt->y, *z += c->z - compt->z;
    SumVectors(c, x, y, z, seen);
  }
}
}  // namespace

// Adds to *x, *y and *z rather than setting them, so the caller must start them at 0, as constrain
// does.
void sum_vectors(Element* compt, float* x, float* y, float* z) {
  std::unordered_set<Element*> seen;
  SumVectors(compt, x, y, z, seen);
}

// The two points are opposite corners of the box around the ellipsoid. Dividing by the half-widths
// turns the test into one against the unit sphere, whose surface counts as inside. For corners
// (0,0,0) and (4,2,2) the half-widths are 2, 1 and 1, and (3,1,1) gives 0.5 squared = 0.25,
// inside.
int IsInEgg(Element* e, double x1, double y1, double z1, double x2, double y2, double z2) {
  const float cx = static_cast<float>((x1 + x2) / 2), cy = static_cast<float>((y1 + y2) / 2),
              cz = static_cast<float>((z1 + z2) / 2);
  const float a = static_cast<float>(std::fabs(x2 - x1) / 2), b = static_cast<float>(std::fabs(y2 - y1) / 2),
              c = static_cast<float>(std::fabs(z2 - z1) / 2);
  if (a < 1e-60 || b < 1e-60 || c < 1e-60) {
    std::fprintf(stderr, "Ellipsoid is too narrow\n");
    return 0;
  }
  const float dx = (e->x - cx) / a, dy = (e->y - cy) / b, dz = (e->z - cz) / c;
  return dx * dx + dy * dy + dz * dz <= 1.0f;
}

// The corners may come in any order on each axis. The comparisons are strict, so a point on a face
// is outside.
int IsInBox(Element* e, double x1, double y1, double z1, double x2, double y2, double z2) {
  auto between = [](float v, double a, double b) { return (v > a && v < b) || (v > b && v < a); };
  return between(e->x, x1, x2) && between(e->y, y1, y2) && between(e->z, z1, z2);
}

void constrain(const char* path, const char* start, int mode, double x, double y, double z, double /*length*/,
               double /*width*/, double /*height*/) {
  if (mode != 1) return;
  Element* s = GetElement(start);
  if (!s) return;
  float sx = 0, sy = 0, sz = 0;
  sum_vectors(s, &sx, &sy, &sz);
  ListPtr list(WildcardGetElement(path, 0));
  rotate3d(list.get(), s->x, s->y, s->z, sx, sy, sz, x, y, z);
}

void do_egg_constrain(int argc, char** argv) {
  if (!parse_plain(argc, argv, "path start x y z length width height")) return;
  constrain(optargv[1], optargv[2], 1, Atof(optargv[3]), Atof(optargv[4]), Atof(optargv[5]), Atof(optargv[6]),
            Atof(optargv[7]), Atof(optargv[8]));
}

// Squared distances order the same as distances and need no root. On a tie the earlier record
// wins. With no records *out stays as it was, so the caller must have set it.
void find_nearest_pt(const CoordRecord* records, int count, CoordRecord* out, double x, double y, double z) {
  if (count <= 0) return;
  int best = 0;
  float bestd = 0;
  for (int i = 0; i < count; ++i) {
    const float dx = records[i].x - static_cast<float>(x), dy = records[i].y - static_cast<float>(y),
                dz = records[i].z - static_cast<float>(z);
    const float d = dx * dx + dy * dy + dz * dz;
    if (i == 0 || d < bestd) best = i, bestd = d;
  }
  *out = records[best];
}

// Moves (u, v) along the ellipse with half-axes A and B by a step of about d and returns the angle
// gained, which the caller sums. Dividing by A and B gives a unit circle, where the step is a
// plain rotation. The angle is d over the distance from the centre, averaged between the start and
// a trial point. On a unit circle with d = 0.1 a full round takes 63 points.
float newpt(float* u, float* v, double A, double B, double d) {
  // A step longer than half way round returns 2 pi with the point unmoved, which ends either loop
  // of do_egg at once. This also catches A = B = 0 at a pole, where r0 would be 0.
  if (d > kPi * A || d > kPi * B) return static_cast<float>(kTwoPi);
  const float fA = static_cast<float>(A), fB = static_cast<float>(B), fd = static_cast<float>(d);
  const float r0 = std::sqrt(*u * *u + *v * *v);
  const float t1 = fd / r0;
  const float nu = *u / fA, nv = *v / fB;
  const float tu = (nu * std::cos(t1) - nv * std::sin(t1)) * fA, tv = (nu * std::sin(t1) + nv * std::cos(t1)) * fB;
  const float r1 = std::sqrt(tu * tu + tv * tv);
  const float t2 = fd / r1;
  const float t = (t1 + t2) * 0.5f;
  *u = (nu * std::cos(t) - nv * std::sin(t)) * fA;
  *v = (nu * std::sin(t) + nv * std::cos(t)) * fB;
  return t;
}

// ---- egg and plane -------------------------------------------------------------------------

void do_egg(int argc, char** argv) {
  bool normal = false;
  initopt(argc, argv, "file-name x y z d -normal");
  int status;
  // Inside the loop optargv holds the arguments of the option just found; after the loop it holds
  // the command's own.
  while ((status = Q_getopt(argc, argv)) == 1)
    if (!std::strcmp(Q_optopt, "-normal")) normal = true;
  if (status < 0) {
    printoptusage(argc, argv);
    std::printf("\n");
    Lines({"This routine generates coords for an egg with specified dimensions x,y,z", "d specifies the spacing.",
           "the -normal option decides if a normal should also be calculated"});
    return;
  }
  const float a = Atof(optargv[2]) / 2, b = Atof(optargv[3]) / 2, c = Atof(optargv[4]) / 2;
  const float d = Atof(optargv[5]);
  // The rings are stepped by d: a spacing that is not above 0 never ends them.
  if (!Positive(d)) {
    ReportError("egg: the spacing d must be above 0; '%s' is not written\n", optargv[1]);
    return;
  }
  // With this mean radius one meridian, of half-axes c and R, serves for every ring. For a = 4 and
  // b = 1, R is 2: at rho = 2 the ring has A = 4 and B = 1, at rho = 1 it has 2 and 0.5.
  const float R = std::sqrt(a * b);
  FILE* fp = std::fopen(optargv[1], "w");
  if (!fp) {
    std::perror(optargv[1]);
    return;
  }
  int count = 0;
  // The walk starts at the top pole, where rho and so A and B are 0. newpt then returns 2 pi and
  // the ring is a single point, which is why the loops test after writing.
  float z = c, rho = 0;
  double meridian = 0;
  do {
    const float A = rho * a / R, B = rho * b / R;
    float x = A, y = 0;
    double ring = 0;
    do {
      float nx = 0, ny = 0, nz = 0;
      if (normal) {
        // The gradient of (x/a)^2 + (y/b)^2 + (z/c)^2 points straight out of the surface; its
        // common factor 2 is dropped, as the division by n removes it.
        const float gx = x / (a * a), gy = y / (b * b), gz = z / (c * c);
        const float n = std::sqrt(gx * gx + gy * gy + gz * gz);
        nx = gx / n, ny = gy / n, nz = gz / n;
      }
      WritePoint(fp, normal, x, y, z, nx, ny, nz);
      ++count;
      ring += newpt(&x, &y, A, B, d);
    } while (ring < kTwoPi);
    // Half a turn takes the meridian from the top pole to the bottom one, hence pi here against 2
    // pi for a ring.
    meridian += newpt(&z, &rho, c, R, d);
  } while (meridian < kPi);
  std::printf("%d coordinates were found\n", count);
  std::fclose(fp);
}

void do_plane(int argc, char** argv) {
  bool normal = false, ellipse = false, center = false, jitter = false;
  float cx = 0, cy = 0, jx = 0, jy = 0;
  initopt(argc, argv, "file-name x y dx dy -center cx cy -jitter jx jy -normal -ellipse -hexagonal");
  int status;
  while ((status = Q_getopt(argc, argv)) == 1) {
    if (!std::strcmp(Q_optopt, "-center")) {
      center = true;
      cx = Atof(optargv[1]), cy = Atof(optargv[2]);
    } else if (!std::strcmp(Q_optopt, "-jitter")) {
      jitter = true;
      jx = Atof(optargv[1]), jy = Atof(optargv[2]);
    } else if (!std::strcmp(Q_optopt, "-normal")) {
      normal = true;
    } else if (!std::strcmp(Q_optopt, "-ellipse")) {
      ellipse = true;
    } else if (!std::strcmp(Q_optopt, "-hexagonal")) {
      std::printf("Hexagonal mode not yet implemented\n");
    }
  }
  if (status < 0) {
    printoptusage(argc, argv);
    std::printf("\n");
    Lines({"This routine generates coords for a plane with specified dimensions x,y", "dx,dy specify the spacing.",
           "cx,cy specify the center of the plane : default is (0,0).",
           "jx,jy specify the jitter as a fraction of the spacing.",
           "the -normal option decides if a normal should also be calculated",
           "the -ellipse option puts the cells in an ellipse rather than a rectangle",
           "the -hexagonal option puts the cells in a hex array"});
    return;
  }
  const float X = Atof(optargv[2]) / 2, Y = Atof(optargv[3]) / 2;
  const float dx = Atof(optargv[4]), dy = Atof(optargv[5]);
  if (!Positive(dx) || !Positive(dy)) {
    ReportError("plane: the spacings dx and dy must be above 0; '%s' is not written\n", optargv[1]);
    return;
  }
  if (!center) cx = cy = 0;
  FILE* fp = std::fopen(optargv[1], "w");
  if (!fp) {
    std::perror(optargv[1]);
    return;
  }
  int count = 0;
  // The grid starts at -X and stops short of X. For x = 10 and dx = 2 the values are -5, -3, -1, 1
  // and 3.
  for (float px = -X; px < X; px += dx) {
    for (float py = -Y; py < Y; py += dy) {
      // Tested on the bare grid point, so the ellipse is centred on (cx, cy) whatever the centre
      // is, and jitter may carry a point over its edge.
      if (ellipse && px * px / (X * X) + py * py / (Y * Y) > 1.0f) continue;
      ++count;
      float x = px + cx, y = py + cy;
      if (jitter) {
        // 2r - 1 spreads a draw between 0 and 1 over -1 to 1. With jx = 0.1, dx = 2 and r1 = 0.25
        // the shift is 0.1 * 2 * -0.5 = -0.1.
        const float r1 = Q_RNG();
        const float r2 = Q_RNG();
        x += jx * dx * (2 * r1 - 1);
        y += jy * dy * (2 * r2 - 1);
      }
      WritePoint(fp, normal, x, y, 0, 0, 0, 1);
    }
  }
  std::fclose(fp);
  std::printf("%d coordinates were found\n", count);
}

// ---- cellsheet -----------------------------------------------------------------------------

namespace {

// Walks outward from K, whose sheet point is rec, and bends each branch by the angle between the
// normals at K and at the child. The normals must have length 1 for c to be a cosine. The child is
// then the K of the next level with its own point q, so bends are measured from one compartment to
// the next.
void CurveArbor(Element* K, const CoordRecord& rec, const std::vector<CoordRecord>& records,
                std::unordered_set<Element*>& seen) {
  seen.insert(K);
  std::vector<Element*> kids;
  for (Msg* m : MsgsIn(K))
    if (m->type == 1 && m->src && IsOwnCompt(m->src) && !seen.count(m->src)) kids.push_back(m->src);
  for (Element* H : kids) {
    // A child listed twice, or reached through an earlier child's branch, has been done since kids
    // was filled.
    if (seen.count(H)) continue;
    CoordRecord q{};
    find_nearest_pt(records.data(), static_cast<int>(records.size()), &q, H->x, H->y, H->z);
    const float c = q.nx * rec.nx + q.ny * rec.ny + q.nz * rec.nz;
    // Equal normals need no bend, and rounding can lift c above 1, where acos gives NaN.
    if (c < 1.0f) {
      const float alpha = std::acos(c);
      // Only bends from 10 to 60 degrees are made.
      if (alpha >= 0.1745329252f && alpha <= 1.0471975512f) {
        ListPtr list = NewList();
        // The elements found from H turn together about K, in the plane of the branch and K's
        // normal. The minus sign turns the branch away from that normal.
        find_all_dends(H, 1, list.get());
        RotateInPlane(list.get(), K->x, K->y, K->z, H->x, H->y, H->z, K->x + rec.nx, K->y + rec.ny, K->z + rec.nz,
                      -alpha);
      }
    }
    CurveArbor(H, q, records, seen);
  }
}

// Nearest points are searched in sheet coordinates, so the cell must already stand at its place in
// the sheet.
void CurveSomas(Element* cell, const CoordRecord& rec, const std::vector<CoordRecord>& records) {
  ListPtr somas = NewList();
  find_somas(cell, somas.get());
  for (int i = 0; i < somas->count; ++i) {
    std::unordered_set<Element*> seen;
    CurveArbor(somas->elements[i], rec, records, seen);
  }
}

Element* LastChild(Element* parent) {
  Element* last = parent->child;
  while (last && last->next) last = last->next;
  return last;
}

}  // namespace

void do_cell_sheet(int argc, char** argv) {
  bool orient = false, curve = false, randomize = false, twirl = false, useproto = false;
  float rx = 0, ry = 0, rz = 0, theta = 0;
  initopt(argc, argv, "prototype destination file-name -orient -curve -randomize x y z -twirl theta -useprototype");
  int status;
  while ((status = Q_getopt(argc, argv)) == 1) {
    if (!std::strcmp(Q_optopt, "-orient")) {
      orient = true;
    } else if (!std::strcmp(Q_optopt, "-curve")) {
      curve = true;
    } else if (!std::strcmp(Q_optopt, "-randomize")) {
      randomize = true;
      rx = Atof(optargv[1]), ry = Atof(optargv[2]), rz = Atof(optargv[3]);
    } else if (!std::strcmp(Q_optopt, "-twirl")) {
      twirl = true;
      theta = Atof(optargv[1]) * 0.01745329252f;
    } else if (!std::strcmp(Q_optopt, "-useprototype")) {
      useproto = true;
    }
  }
  if (status < 0) {
    printoptusage(argc, argv);
    std::printf("\n");
    Lines({"The 'prototype' cell is copied to the 'destination' element to",
           "form a sheet of cells at positions specified in three-d",
           "by the file. The -orient option reorients the cell to",
           "be normal to the local region of the sheet, The normals are also in the file",
           "The -curve option positions the children elements", "of the cell to follow the curvature of the sheet",
           "The -randomize option randomizes the coordinates by the",
           "specified factors in x,y,z before orienting/positioning",
           "The -twirl option rotates each cell about the normal by", "a random angle from 0 to theta (in degrees)",
           "The -useprototype option uses the prototype for the", "last cell on the list of coords, to economize on space"});
    return;
  }
  const char* proto_path = optargv[1];
  const std::string dest_path = optargv[2];
  const char* file = optargv[3];

  FILE* fp = std::fopen(file, "r");
  if (!fp) {
    std::fprintf(stderr, "could not open coordinate file '%s'\n", file);
    return;
  }
  if (IsSilent() <= 1) std::printf("Reading in cell coordinates from file %s\n", file);
  Element* proto = GetElement(proto_path);
  if (!proto) {
    InvalidPath(argv[0], proto_path);
    std::fclose(fp);
    return;
  }
  Element* dest = GetElement(dest_path.c_str());
  if (!dest) {
    std::string parent_part, last = dest_path;
    const size_t slash = dest_path.rfind('/');
    // The path is cut after its last slash: "/a/b[2]" gives "/a/" and "b[2]". The slash is dropped
    // again for the lookup, except for a lone "/". A path without a slash goes under the working
    // element.
    if (slash != std::string::npos) parent_part = dest_path.substr(0, slash + 1), last = dest_path.substr(slash + 1);
    Element* parent = parent_part.empty() ? WorkingElement()
                                          : GetElement(parent_part.size() > 1 ? parent_part.substr(0, slash).c_str()
                                                                              : "/");
    if (!parent) {
      std::printf("could not create element %s\n", parent_part.c_str());
      std::fclose(fp);
      return;
    }
    int ok = 1;
    const int index = GetTreeCount(last.c_str(), &ok);
    const std::string name = last.substr(0, last.find('['));
    if (!ok || name.empty()) {
      ReportError("missing or bad element index in cellsheet destination path '%s'\n", last.c_str());
      std::fclose(fp);
      return;
    }
    dest = Create("neutral", name.c_str(), parent, nullptr, index);
    if (dest) ElementHashPut(dest);
    if (!dest) {
      std::printf("could not create element %s\n", dest_path.c_str());
      std::fclose(fp);
      return;
    }
  }

  // A record is six numbers in a row, so the file needs normals even without -orient. Reading ends
  // at the first incomplete record. All records are loaded before a cell is placed, because -curve
  // searches the whole sheet.
  std::vector<CoordRecord> records;
  CoordRecord r{};
  while (std::fscanf(fp, "%f%f%f%f%f%f", &r.x, &r.y, &r.z, &r.nx, &r.ny, &r.nz) == 6) records.push_back(r);
  std::fclose(fp);
  // With -useprototype the prototype itself moves under dest; if dest were the prototype or lay
  // below it, the tree would be linked into itself.
  if (useproto && !records.empty() && (proto == dest || [&] {
        for (Element* e = dest; e; e = e->parent)
          if (e == proto) return true;
        return false;
      }())) {
    std::printf("Could not use prototype element %s\n", proto->name ? proto->name : "");
    return;
  }

  Element* last = LastChild(dest);
  // Numbering goes on from the last child dest already has. If that child has index 4, three
  // records give 5, 6 and 7.
  int index = last ? last->index + 1 : 0;
  for (size_t i = 0; i < records.size(); ++i) {
    const CoordRecord& rec = records[i];
    Element* cell = nullptr;
    // Each cell is placed whole (linked, in the path table, its messages
    // copied and COPY run) before a report past its limit returns to the
    // top level.
    ReturnHold hold;
    // Only the last record may use up the prototype, as the earlier ones are copied from it.
    if (useproto && i + 1 == records.size()) {
      // The table entries must go while the old path still holds; if the detach fails they are put
      // back. The new index is set before the tree is entered again, since it is part of the path.
      ElementHashRemoveTree(proto);
      if (!DetachElement(proto)) {
        ElementHashPutTree(proto);
        std::printf("Could not use prototype element %s\n", proto->name ? proto->name : "");
        return;
      }
      proto->index = index;
      Attach(dest, proto);
      ElementHashPutTree(proto);
      cell = proto;
    } else {
      Element* copy = CopyElementTree(proto);
      if (!copy) {
        std::printf("copy from prototype element %s failed\n", Pathname(proto));
        return;
      }
      copy->index = index;
      Attach(dest, copy);
      ElementHashPutTree(copy);
      CopyMsgs(proto, copy);
      if (!CopyActionOrAbandon(proto, copy)) {
        ForgetCellIndex();
        return;
      }
      cell = copy;
    }
    ForgetCellIndex();
    ++index;

    // The order of these steps matters: perturbing and twirling act in the prototype's own frame,
    // then the cell is moved, turned to its normal and last of all curved.
    if (randomize) rancoord(cell, 1, 1, rx, ry, rz);
    // The twirl is about z through each soma. As -orient later swings z onto the normal, the cell
    // ends up turned about the normal.
    if (twirl) {
      ListPtr somas = NewList();
      find_somas(cell, somas.get());
      for (int s = 0; s < somas->count; ++s) {
        Element* soma = somas->elements[s];
        ListPtr tree = NewList();
        find_all_dends(soma, 1, tree.get());
        const float u = Q_RNG();
        // u from 0 to 1 gives angles from theta to -theta: for 30 degrees, u = 0.25 gives 15 and u
        // = 0.75 gives -15.
        RotateAboutAxis(tree.get(), soma->x, soma->y, soma->z, 0, 0, 1, theta * (1 - 2 * u));
      }
    }
    // The record is used as a displacement, so it is the prototype's origin that lands on the
    // point; -orient then turns about this same point.
    rel_position(cell, rec.x, rec.y, rec.z);
    if (orient) {
      ListPtr all = NewList();
      find_all_kids(cell, all.get());
      rotate3d(all.get(), rec.x, rec.y, rec.z, rec.x, rec.y, rec.z + 1, rec.x + rec.nx, rec.y + rec.ny,
               rec.z + rec.nz);
    }
    if (curve) CurveSomas(cell, rec, records);
  }
  if (IsSilent() <= 1) std::printf("coordinate file %s read\n", file);
}

// ---- relposition, randcoord, rotcoord ---------------------------------------------------------

void do_rel_position(int argc, char** argv) {
  if (!parse_plain(argc, argv, "element dx dy dz")) return;
  Element* e = GetElement(optargv[1]);
  if (!e) {
    std::fprintf(stderr, "Element %s not found\n", optargv[1]);
    return;
  }
  rel_position_dends(e, Atof(optargv[2]), Atof(optargv[3]), Atof(optargv[4]));
}

void do_rancoord(int argc, char** argv) {
  int electrical = 0, channel = 0;
  initopt(argc, argv, "element fraction -electrical -channel");
  int status;
  while ((status = Q_getopt(argc, argv)) == 1) {
    if (!std::strcmp(Q_optopt, "-electrical")) electrical = 1;
    if (!std::strcmp(Q_optopt, "-channel")) channel = 1;
  }
  if (status < 0) {
    printoptusage(argc, argv);
    return;
  }
  Element* e = GetElement(optargv[1]);
  if (!e) {
    std::fprintf(stderr, "Element %s not found\n", optargv[1]);
    return;
  }
  const float f = Atof(optargv[2]);
  rancoord(e, electrical, channel, f, f, f);
}

void do_rotate(int argc, char** argv) {
  // The axis options overwrite one another, so the last one given counts. The axis need not have
  // length 1, as RotateAboutAxis normalizes it.
  float axis[3] = {0, 0, 1}, center[3] = {0, 0, 0};
  bool fixkids = false, translatekids = false;
  initopt(argc, argv, "path angle -x -y -z -axis x y z -center x y z -translatekids -fixkids");
  int status;
  while ((status = Q_getopt(argc, argv)) == 1) {
    if (!std::strcmp(Q_optopt, "-x")) {
      axis[0] = 1, axis[1] = 0, axis[2] = 0;
    } else if (!std::strcmp(Q_optopt, "-y")) {
      axis[0] = 0, axis[1] = 1, axis[2] = 0;
    } else if (!std::strcmp(Q_optopt, "-z")) {
      axis[0] = 0, axis[1] = 0, axis[2] = 1;
    } else if (!std::strcmp(Q_optopt, "-axis")) {
      axis[0] = Atof(optargv[1]), axis[1] = Atof(optargv[2]), axis[2] = Atof(optargv[3]);
    } else if (!std::strcmp(Q_optopt, "-center")) {
      center[0] = Atof(optargv[1]), center[1] = Atof(optargv[2]), center[2] = Atof(optargv[3]);
    } else if (!std::strcmp(Q_optopt, "-translatekids")) {
      translatekids = true;
    } else if (!std::strcmp(Q_optopt, "-fixkids")) {
      fixkids = true;
    }
  }
  if (status < 0) {
    printoptusage(argc, argv);
    Lines({"  The -x, -y, -z and -axis options select the axis of rotation. -x, -y and -z select ",
           "a coordinate axis. The -axis option sets a vector for the rotation. ", "Default is z axis",
           "-center sets the center of the rotation. Default is the origin",
           "By default, the transform applies to all children of theselected element",
           "-translatekids causes the children to be translated parallel to the parent,",
           "rather than rotated.  -fixkids prevents the children from being moved"});
    return;
  }
  // In radians, unlike cellsheet's -twirl: it reaches cos and sin unchanged.
  const float angle = Atof(optargv[2]);
  ListPtr matched(WildcardGetElement(optargv[1], 0));
  if (matched->count == 0) {
    std::printf("No elements found on path '%s'\n", optargv[1]);
    return;
  }
  auto turn = [&](ElementList* l) {
    RotateAboutAxis(l, center[0], center[1], center[2], axis[0], axis[1], axis[2], angle);
  };
  // This test comes first, so -fixkids wins when -translatekids is given as well.
  if (fixkids) {
    turn(matched.get());
    return;
  }
  // Matched elements whose trees overlap (a cell and one of its
  // compartments, or a compartment and a distal one) share one list, so that
  // each element turns once.
  ListPtr tree = NewList();
  std::unordered_set<Element*> listed;
  for (int i = 0; i < matched->count; ++i) {
    Element* e = matched->elements[i];
    if (translatekids) {
      // The element turns; everything below it keeps its orientation and
      // moves with it.
      const float ox = e->x, oy = e->y, oz = e->z;
      ElementList one{1, 1, &e};
      turn(&one);
      // The children take the displacement of e, not its rotation. If e goes from (1,0,0) to
      // (0,1,0), each child moves by (-1,1,0).
      const double dx = e->x - ox, dy = e->y - oy, dz = e->z - oz;
      for (Element* c = e->child; c; c = c->next) rel_position(c, dx, dy, dz);
      continue;
    }
    append_all_dends(e, 1, tree.get(), listed);
  }
  // With -translatekids nothing was added to tree, so this turns nothing.
  turn(tree.get());
}

// ---- randcomp and setrandfield ---------------------------------------------------------------

char* do_rand_comp(int argc, char** argv) {
  float p = 0.01f;
  initopt(argc, argv, "root-element [path] -probability p");
  int status;
  while ((status = Q_getopt(argc, argv)) == 1)
    if (!std::strcmp(Q_optopt, "-probability")) p = Atof(optargv[1]);
  if (status < 0 || optargc > 3) {
    printoptusage(argc, argv);
    std::printf("\n");
    Lines({"returns pseudo-randomly selected compartment from tree root",
           "on repeated calls path should be the result from the preceeding call"});
    return nullptr;
  }
  Element* root = GetElement(optargv[1]);
  if (!root) {
    std::fprintf(stderr, "could not find (sym)compartment '%s'\n", optargv[1]);
    return nullptr;
  }
  Element* start = root;
  if (optargc > 2) {
    Element* from = GetElement(optargv[2]);
    if (!from) {
      std::fprintf(stderr, "could not find (sym)compartment '%s'\n", optargv[2]);
      return nullptr;
    }
    // Starting after the last result lets repeated calls walk on through the siblings; after the
    // last sibling the walk begins again at the root.
    start = from->next ? from->next : root;
  }
  // The walk cycles through the root and its following siblings: without a
  // compartment among them, or with no chance of taking one, it would never end.
  bool any = false;
  for (Element* e = root; e && !any; e = e->next) any = IsOwnCompt(e);
  if (!any || !Positive(p)) {
    ReportError("randcomp: %s\n", !any ? "no (sym)compartment follows the root element among its siblings"
                                       : "the probability must be above 0");
    return nullptr;
  }
  // Each compartment passed is taken with chance p, so with the default 0.01 a call looks at about
  // 100 of them on average, going round as often as needed.
  for (Element* e = start;; e = e->next ? e->next : root) {
    if (!IsOwnCompt(e)) continue;
    if (p > Q_RNG()) {
      // The result is name and index without the parent path, and it is copied because s ends with
      // this function.
      const std::string s = std::string(e->name ? e->name : "") + "[" + std::to_string(e->index) + "]";
      return CopyString(s.c_str());
    }
  }
}

void do_random_field(int argc, char** argv) {
  enum { NONE, UNIFORM, GAUSSIAN, EXPONENTIAL } mode = NONE;
  float a = 0, b = 0;
  initopt(argc, argv, "path field -uniform low high -gaussian mean sd -exponential mid max");
  int status;
  while ((status = Q_getopt(argc, argv)) == 1) {
    if (!std::strcmp(Q_optopt, "-uniform"))
      mode = UNIFORM;
    else if (!std::strcmp(Q_optopt, "-gaussian"))
      mode = GAUSSIAN;
    else if (!std::strcmp(Q_optopt, "-exponential"))
      mode = EXPONENTIAL;
    a = Atof(optargv[1]), b = Atof(optargv[2]);
  }
  if (status < 0 || mode == NONE) {
    printoptusage(argc, argv);
    std::printf("\n");
    Lines({"One of the command options must be given."});
    return;
  }
  // Values above max are drawn again: with no room below max, forever.
  if (mode == EXPONENTIAL && !(Positive(a) && Positive(b))) {
    ReportError("setrandfield: -exponential needs mid and max above 0\n");
    return;
  }
  const char* path = optargv[1];
  const char* field = optargv[2];
  ListPtr list(WildcardGetElement(path, WILDCARD_SKIP_BLOCKED));
  if (list->count == 0) {
    InvalidPath(argv[0], path);
    return;
  }
  for (int i = 0; i < list->count; ++i) {
    float v = 0;
    if (mode == UNIFORM) {
      v = a + Q_RNG() * (b - a);
    } else if (mode == GAUSSIAN) {
      // rangauss is given the standard deviation squared: an sd of 3 is passed as 9.
      v = rangauss(a, b * b);
    } else {
      // For r even between 0 and 1, -log(r) * a is exponentially distributed with mean a; r = 0
      // would give infinity. Values above b are redrawn, not cut down to b, so they do not pile up
      // there: with a = 2 and b = 4, r = 0.5 gives 1.39 and is kept, r = 0.1 gives 4.6 and is not.
      do {
        float r;
        do r = Q_RNG();
        while (r == 0.0f);
        v = static_cast<float>(-std::log(r) * a);
      } while (v > b);
    }
    char text[64];
    std::snprintf(text, sizeof text, "%e", v);
    SetElement(list->elements[i], field, text);
  }
  OK();
}
