// Uniform random numbers shared by every stochastic element and command.
//
// Two generators sit behind Q_RNG: ran1, a shuffled combination of three
// linear-congruential generators whose exact sequence scripts rely on when
// they reseed (so it must not change), and an additive lagged-Fibonacci
// generator with two combined registers for long, independent streams.
#include "kernel/random.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

#include "kernel/step_threads.h"

namespace {

int rng_type = 0;  // 0 ran1, 1 lagged Fibonacci

// ---- ran1 ---------------------------------------------------------------

constexpr int64_t M1 = 259200, A1 = 7141, C1 = 54773;
constexpr int64_t M2 = 134456, A2 = 8121, C2 = 28411;
constexpr int64_t M3 = 243000, A3 = 4561, C3 = 51349;

struct Ran1State {
    int64_t ix1 = 0, ix2 = 0, ix3 = 0;
    float table[98] = {};  // entries 1..97 are used
    bool initialised = false;
};
Ran1State r1;

// The shuffle-table entry is formed in double precision and stored as a
// float; the seeded sequences of existing scripts depend on this rounding.
inline float ran1_entry(int64_t ix1, int64_t ix2) {
    return static_cast<float>((static_cast<double>(ix1) + static_cast<double>(ix2) / M2) / M1);
}

void ran1_init(long n) {
    r1.initialised = true;
    // Reduce n first so that no seed can overflow; a negative remainder is
    // folded back so the states (and every table entry) stay non-negative.
    int64_t ix1 = (C1 - static_cast<int64_t>(n % M1)) % M1;
    if (ix1 < 0) ix1 += M1;
    ix1 = (A1 * ix1 + C1) % M1;
    int64_t ix2 = ix1 % M2;
    ix1 = (A1 * ix1 + C1) % M1;
    r1.ix3 = ix1 % M3;
    for (int j = 1; j <= 97; j++) {
        ix1 = (A1 * ix1 + C1) % M1;
        ix2 = (A2 * ix2 + C2) % M2;
        r1.table[j] = ran1_entry(ix1, ix2);
    }
    r1.ix1 = ix1;
    r1.ix2 = ix2;
}

float ran1_draw() {
    r1.ix1 = (A1 * r1.ix1 + C1) % M1;
    r1.ix2 = (A2 * r1.ix2 + C2) % M2;
    r1.ix3 = (A3 * r1.ix3 + C3) % M3;
    int64_t j = 1 + (97 * r1.ix3) / M3;
    if (j < 1 || j > 97) {
        printf("RAN1: This cannot happen.\n");
        j = 1;
    }
    float result = r1.table[j];
    r1.table[j] = ran1_entry(r1.ix1, r1.ix2);
    return result;
}

// ---- lagged-Fibonacci generator: constants and reporting ----------------

constexpr const char* LFG_TAG = "00Additive Lagged Fibonacci Generator";
constexpr const char* LFG_NAME = "Additive Lagged Fibonacci Generator";
constexpr uint32_t GS0 = 0x372f05ac;  // seed mixer and zero-state replacement
constexpr int MAX_STREAMS = 2147483647;
constexpr uint32_t BIT30 = 1u << 30;
constexpr uint32_t LOW30 = BIT30 - 1;

struct LagRow {
    int l, k, nodd, first_odd;
};
constexpr LagRow lag_table[11] = {
    {1279, 861, 1, 233}, {17, 5, 1, 10},    {31, 6, 1, 2},     {55, 24, 1, 11},
    {63, 31, 1, 14},     {127, 97, 1, 21},  {521, 353, 1, 100}, {521, 168, 1, 83},
    {607, 334, 1, 166},  {607, 273, 1, 105}, {1279, 418, 1, 208},
};
constexpr int NPARAMS = 11;

void lfg_report(const char* kind, const char* routine, const char* text) {
    fprintf(stderr, "%s from %s: %s\n", kind, routine, text);
}

}  // namespace

struct LFGenerator {
    const char* gentype = LFG_TAG;
    std::vector<uint32_t> si;  // stream index, l - 1 words of 30-bit digits
    std::vector<uint32_t> r;   // register r, l words
    std::vector<uint32_t> s;   // register s, l words
    int stream_number = 0;
    int hptr = 0;        // next register entry to update
    int seed = 0;        // mixed seed
    int init_seed = 0;   // the caller's seed, 31 bits
    int lval = 0, kval = 0;
    int param = 0;
};

namespace {

LFGenerator* default_gen = nullptr;
int live_generators = 0;
bool globals_set = false;
int global_l = 0, global_k = 0;
uint32_t global_seed = 0;
std::unordered_set<LFGenerator*> registry;  // generators spawned with check

inline int parity(uint32_t x) { return __builtin_parity(x); }

// One step of the 64-bit shift register that scrambles the seed into the
// initial register contents.
void advance_reg(uint32_t reg[2]) {
    static constexpr uint32_t P[4] = {0xb0000000u, 0x60000000u, 0xc0000000u, 0x80000000u};
    static constexpr uint32_t Q[4] = {0x1bu, 0x2du, 0x5au, 0xafu};
    uint32_t new0 = 0, new1 = 0;
    for (int pos = 27; pos >= 0; pos--) {
        uint32_t pattern = 0xd8000000u >> (27 - pos);
        new0 = (new0 << 1) | static_cast<uint32_t>(parity(reg[0] & pattern));
        new1 = (new1 << 1) | static_cast<uint32_t>(parity(reg[1] & pattern));
    }
    for (int i = 28; i < 32; i++) {
        uint32_t a = reg[0] & static_cast<uint32_t>(0x1bull << i);
        uint32_t b = reg[1] & (0x1bu >> (32 - i));
        new0 |= static_cast<uint32_t>(parity(a ^ b)) << i;
        new1 |= static_cast<uint32_t>(parity((reg[0] & P[i - 28]) ^ (reg[1] & Q[i - 28]))) << i;
    }
    reg[0] = new0;
    reg[1] = new1;
}

// Doubles the stream index b into a (both l - 1 words); a and b may alias.
void si_double(std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int l) {
    if (b[l - 2] & BIT30)
        lfg_report("WARNING", "si_double",
                   "generator has branched maximum number of times;\nindependence of generators no longer guaranteed");
    a[l - 2] = (b[l - 2] & LOW30) << 1;
    for (int j = l - 3; j >= 0; j--) {
        if (b[j] & BIT30) a[j + 1]++;
        a[j] = (b[j] & LOW30) << 1;
    }
}

void fill_register(std::vector<uint32_t>& reg, const std::vector<uint32_t>& si, uint32_t mixed_seed,
                   const LagRow& row) {
    int l = row.l;
    uint32_t t = mixed_seed ^ si[0];
    uint32_t sr[2] = {t, t};
    if (t == 0) sr[0] = GS0;
    advance_reg(sr);
    advance_reg(sr);
    reg[0] = si[0] << 1;
    for (int i = 1; i < l - 1; i++) {
        advance_reg(sr);
        reg[i] = (sr[0] ^ si[i]) << 1;
    }
    reg[l - 1] = 0;
    for (int i = 0; i < row.nodd; i++) reg[row.first_odd + i] |= 1u;
}

// One register step; returns the step's output word.
inline uint32_t lfg_step(LFGenerator* g, int& h, int& p) {
    g->r[h] += g->r[p];
    g->s[h] += g->s[p];
    uint32_t w = (g->s[h] & ~1u) ^ (g->r[h] >> 1);
    if (--h < 0) h = g->lval - 1;
    if (--p < 0) p = g->lval - 1;
    return w;
}

inline void lfg_two_steps(LFGenerator* g, uint32_t& w1, uint32_t& w2) {
    int h = g->hptr;
    int p = h + g->kval;
    if (p >= g->lval) p -= g->lval;
    w1 = lfg_step(g, h, p);
    w2 = lfg_step(g, h, p);
    g->hptr = h;
}

// Builds a generator from a ready stream index (its registers, warm-up and
// stream doubling); the index must already hold its l - 1 words.
LFGenerator* make_generator(std::vector<uint32_t> si, int stream, int streams, uint32_t seed31, int param) {
    const LagRow& row = lag_table[param];
    LFGenerator* g = new (std::nothrow) LFGenerator;
    if (!g) {
        fprintf(stderr, "\nmemory allocation failure in file: %s at line number: %d\n", __FILE__, __LINE__);
        return nullptr;
    }
    try {
        g->si = std::move(si);
        g->r.assign(row.l, 0);
        g->s.assign(row.l, 0);
    } catch (const std::bad_alloc&) {
        delete g;
        fprintf(stderr, "\nmemory allocation failure in file: %s at line number: %d\n", __FILE__, __LINE__);
        return nullptr;
    }
    g->lval = row.l;
    g->kval = row.k;
    g->param = param;
    g->init_seed = static_cast<int>(seed31);
    g->seed = static_cast<int>(seed31 ^ GS0);
    g->hptr = row.l - 1;

    uint32_t mixed = seed31 ^ GS0;
    fill_register(g->r, g->si, mixed, row);
    g->si[0]++;
    fill_register(g->s, g->si, mixed, row);

    bool branched = false;
    for (int i = 1; i < row.l - 1; i++)
        if (g->si[i] != 0) branched = true;
    if (branched)
        for (int i = 0; i < 64 * row.l; i++) get_rn_int(g);
    for (int i = 0; i < 4 * row.l; i++) get_rn_int(g);

    g->stream_number = stream;
    while (g->si[0] < static_cast<uint32_t>(streams) && g->si[1] == 0) si_double(g->si, g->si, row.l);
    live_generators++;
    return g;
}

// A generator of the given stream: its index is the stream number doubled.
LFGenerator* make_stream(int stream, int streams, uint32_t seed31, int param) {
    const int l = lag_table[param].l;
    std::vector<uint32_t> nsi, si;
    try {
        nsi.assign(l - 1, 0);
        nsi[0] = static_cast<uint32_t>(stream);
        si = nsi;
    } catch (const std::bad_alloc&) {
        fprintf(stderr, "\nmemory allocation failure in file: %s at line number: %d\n", __FILE__, __LINE__);
        return nullptr;
    }
    si_double(si, nsi, l);
    return make_generator(std::move(si), stream, streams, seed31, param);
}

void put_be32(std::vector<char>& out, uint32_t v) {
    out.push_back(static_cast<char>(v >> 24));
    out.push_back(static_cast<char>(v >> 16));
    out.push_back(static_cast<char>(v >> 8));
    out.push_back(static_cast<char>(v));
}

uint32_t get_be32(const unsigned char* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

}  // namespace

// ---- ran1 / ran3 ---------------------------------------------------------

float ran1(long n) {
    ForbidOnStepThread("ran1");
    if (n < 0 || !r1.initialised) ran1_init(n);
    return ran1_draw();
}

// Reinitialises ran1 from n whatever its sign, then draws once (the draw
// keeps seeded sequences identical to those of ran1 with a negative n).
static float ran1_reseed(long n) {
    ran1_init(n);
    return ran1_draw();
}

float ran3(long n) {
    ForbidOnStepThread("ran3");
    constexpr long MBIG = 1000000000, MSEED = 161803398;
    static int inext = 0, inextp = 0;
    static long ma[56];
    static bool iff = false;
    if (n < 0 || !iff) {
        iff = true;
        long mag = n < 0 ? -(n % MBIG) : n % MBIG;
        long mj = (MSEED - mag) % MBIG;
        if (mj < 0) mj += MBIG;
        ma[55] = mj;
        long mk = 1;
        for (int i = 1; i <= 54; i++) {
            int ii = (21 * i) % 55;
            ma[ii] = mk;
            mk = mj - mk;
            if (mk < 0) mk += MBIG;
            mj = ma[ii];
        }
        for (int k = 1; k <= 4; k++)
            for (int i = 1; i <= 55; i++) {
                ma[i] -= ma[1 + (i + 30) % 55];
                if (ma[i] < 0) ma[i] += MBIG;
            }
        inext = 0;
        inextp = 31;
    }
    if (++inext == 56) inext = 1;
    if (++inextp == 56) inextp = 1;
    long mj = ma[inext] - ma[inextp];
    if (mj < 0) mj += MBIG;
    ma[inext] = mj;
    return static_cast<float>(mj * 1e-9);
}

// ---- the shared routine ---------------------------------------------------

float Q_RNG() {
    ForbidOnStepThread("Q_RNG");
    float u;
    if (rng_type == 0) {
        u = ran1(0);
    } else if (rng_type == 1) {
        double d = get_rn_dbl_simple();
        // A generator that cannot be made yields -1; callers index tables
        // with the result, so draw from ran1 instead of handing that on.
        u = d < 0.0 ? ran1(0) : static_cast<float>(d);
    } else {
        u = 0.0f;
    }
    // Rounding to single precision can reach 1.0 from just below it.
    constexpr float below_one = 0x1.fffffep-1f;
    if (!(u < 1.0f)) u = below_one;
    if (u < 0.0f) u = 0.0f;
    return u;
}

// ---- the solvers' stream --------------------------------------------------
//
// Stream 1 of the lagged-Fibonacci generator (the default generator behind
// `setrand -sprng` is stream 0). It is made afresh from the seed at its
// first draw after a seeding, outside the generators' global checks, so
// that seeding warns and counts exactly as it did before it existed.

namespace {
LFGenerator* solver_gen = nullptr;
uint32_t solver_seed = 0;
bool solver_seeded = true;  // solver_gen is due to be made from solver_seed
}  // namespace

double SolverRNG() {
    if (solver_seeded) {
        solver_seeded = false;
        if (LFGenerator* g = make_stream(1, 2, solver_seed & 0x7fffffffu, 0)) {
            if (solver_gen) free_rng(solver_gen);
            solver_gen = g;
        }
    }
    // Without memory for a generator, the selected one stands in.
    if (!solver_gen) {
        double u = Q_RNG();
        return u > 0.0 ? u : 0x1p-25;
    }
    double u;
    do {
        uint32_t w1, w2;
        lfg_two_steps(solver_gen, w1, w2);
        u = (w1 + w2 * 0x1p-32) * 0x1p-32;
    } while (u <= 0.0);
    return u;
}

void Q_SEEDRNG(long seed) {
    ran1_reseed(seed == LONG_MIN ? LONG_MAX : -seed);
    init_rng_simple(static_cast<int>(seed), 0);
    solver_seed = static_cast<uint32_t>(static_cast<int>(seed));
    solver_seeded = true;
}

int GetRNGType() { return rng_type; }
void SetRNGType(int type) { rng_type = type; }

// ---- lagged Fibonacci: public interface ----------------------------------

LFGenerator* init_rng(int stream, int streams, int seed, int parameter) {
    if (streams <= 0) {
        lfg_report("WARNING", "init_rng", "Total_gen <= 0. Default value of 1 used for total_gen");
        streams = 1;
    }
    if (stream >= MAX_STREAMS)
        fprintf(stderr,
                "WARNING - init_rng: gennum: %d > maximum number of independent streams: %d\n\tIndependence of "
                "streams cannot be guranteed.\n",
                stream, MAX_STREAMS);
    if (stream < 0 || stream >= streams) {
        lfg_report("ERROR", "init_rng", "gennum out of range. ");
        return nullptr;
    }
    if (parameter < 0 || parameter >= NPARAMS) {
        lfg_report("WARNING", "init_rng", "Parameter not valid. Using Default param");
        parameter = 0;
    }
    const LagRow& row = lag_table[parameter];
    uint32_t seed31 = static_cast<uint32_t>(seed) & 0x7fffffffu;
    uint32_t mixed = seed31 ^ GS0;
    if (!globals_set) {
        globals_set = true;
        global_l = row.l;
        global_k = row.k;
        global_seed = mixed;
    } else {
        if (row.l != global_l)
            lfg_report("WARNING", "init_rng", "changing global L value! Independence of streams is not guaranteed");
        if (mixed != global_seed)
            lfg_report("WARNING", "init_rng", "changing global seed value! Independence of streams is not guaranteed");
    }
    return make_stream(stream, streams, seed31, parameter);
}

int get_rn_int(LFGenerator* g) {
    uint32_t w1, w2;
    lfg_two_steps(g, w1, w2);
    return static_cast<int>(w1 >> 1);
}

float get_rn_flt(LFGenerator* g) {
    uint32_t w1, w2;
    lfg_two_steps(g, w1, w2);
    return static_cast<float>(w1 * 0x1p-32);
}

double get_rn_dbl(LFGenerator* g) {
    uint32_t w1, w2;
    lfg_two_steps(g, w1, w2);
    return (w1 + w2 * 0x1p-32) * 0x1p-32;
}

int free_rng(LFGenerator* g) {
    if (!g) return -1;
    registry.erase(g);
    if (g == default_gen) default_gen = nullptr;
    delete g;
    live_generators--;
    return live_generators;
}

int spawn_rng(LFGenerator* g, int n, LFGenerator*** out, int check) {
    if (!g || !out) return 0;
    if (n <= 0) {
        lfg_report("WARNING", "spawn_rng", "Nspawned <= 0. Default value of 1 used for nspawned");
        n = 1;
    }
    LFGenerator** list = new (std::nothrow) LFGenerator*[n];
    if (!list) {
        fprintf(stderr, "\nmemory allocation failure in file: %s at line number: %d\n", __FILE__, __LINE__);
        *out = nullptr;
        return 0;
    }
    int l = g->lval;
    // Each child takes the parent's index doubled and made odd; the parent
    // keeps the doubled (even) index, so no two streams ever coincide.
    int made = 0;
    for (int i = 0; i < n; i++) {
        si_double(g->si, g->si, l);
        std::vector<uint32_t> csi = g->si;
        csi[0]++;
        LFGenerator* c = make_generator(std::move(csi), g->stream_number, 1, static_cast<uint32_t>(g->init_seed),
                                        g->param);
        if (!c) break;
        if (check) registry.insert(c);
        list[made++] = c;
    }
    *out = list;
    return made;
}

int pack_rng(LFGenerator* g, char** buffer) {
    if (!g || !buffer) return 0;
    std::vector<char> out;
    out.insert(out.end(), g->gentype, g->gentype + strlen(g->gentype) + 1);
    put_be32(out, static_cast<uint32_t>(g->lval));
    put_be32(out, static_cast<uint32_t>(g->kval));
    put_be32(out, static_cast<uint32_t>(g->seed));
    put_be32(out, static_cast<uint32_t>(g->init_seed));
    put_be32(out, static_cast<uint32_t>(g->stream_number));
    for (uint32_t w : g->si) put_be32(out, w);
    for (uint32_t w : g->r) put_be32(out, w);
    for (uint32_t w : g->s) put_be32(out, w);
    put_be32(out, static_cast<uint32_t>(g->hptr));
    char* b = new (std::nothrow) char[out.size()];
    if (!b) {
        fprintf(stderr, "\nmemory allocation failure in file: %s at line number: %d\n", __FILE__, __LINE__);
        return 0;
    }
    memcpy(b, out.data(), out.size());
    *buffer = b;
    return static_cast<int>(out.size());
}

LFGenerator* unpack_rng(const char* buffer, int length) {
    if (!buffer || length <= 0) return nullptr;
    size_t taglen = strlen(LFG_TAG) + 1;
    if (static_cast<size_t>(length) < taglen || memcmp(buffer, LFG_TAG, taglen) != 0) {
        fprintf(stderr, "ERROR: Unpacked ' %.24s ' instead of ' %s '\n",
                std::string(buffer, strnlen(buffer, static_cast<size_t>(length))).c_str(), LFG_TAG);
        return nullptr;
    }
    const unsigned char* p = reinterpret_cast<const unsigned char*>(buffer) + taglen;
    const unsigned char* end = reinterpret_cast<const unsigned char*>(buffer) + length;
    if (end - p < 20) {
        fprintf(stderr, "ERROR: Unpacked parameters are not acceptable.\n");
        return nullptr;
    }
    int l = static_cast<int>(get_be32(p)), k = static_cast<int>(get_be32(p + 4));
    int param = -1;
    for (int i = 0; i < NPARAMS; i++)
        if (lag_table[i].l == l && lag_table[i].k == k) param = i;
    // The whole record must be present: header, l - 1 + 2l words, head.
    size_t need = 20 + 4 * (static_cast<size_t>(3 * l - 1) + 1);
    if (param < 0 || static_cast<size_t>(end - p) < need) {
        fprintf(stderr, "ERROR: Unpacked parameters are not acceptable.\n");
        return nullptr;
    }
    LFGenerator* g = new (std::nothrow) LFGenerator;
    if (!g) {
        fprintf(stderr, "\nmemory allocation failure in file: %s at line number: %d\n", __FILE__, __LINE__);
        return nullptr;
    }
    g->lval = l;
    g->kval = k;
    g->param = param;
    g->seed = static_cast<int>(get_be32(p + 8));
    g->init_seed = static_cast<int>(get_be32(p + 12));
    g->stream_number = static_cast<int>(get_be32(p + 16));
    p += 20;
    g->si.resize(l - 1);
    g->r.resize(l);
    g->s.resize(l);
    for (auto& w : g->si) w = get_be32(p), p += 4;
    for (auto& w : g->r) w = get_be32(p), p += 4;
    for (auto& w : g->s) w = get_be32(p), p += 4;
    int h = static_cast<int>(get_be32(p));
    g->hptr = (h >= 0 && h < l) ? h : l - 1;
    if (globals_set && static_cast<uint32_t>(g->seed) != global_seed)
        fprintf(stderr, "different global seed value!\n\t Independence of streams is not guaranteed\n");
    live_generators++;
    return g;
}

int print_rng(LFGenerator* g) {
    if (!g) return 0;
    printf("\n%s\n", LFG_NAME);
    printf("\n \tseed = %d, stream_number = %d\tparameter = %d\n\n", g->init_seed, g->stream_number, g->param);
    return 1;
}

int get_seed_rng(LFGenerator* g) { return g ? g->init_seed : -1; }
int get_llag_rng(LFGenerator* g) { return g ? g->lval : -1; }
int get_klag_rng(LFGenerator* g) { return g ? g->kval : -1; }
int get_hptr_rng(LFGenerator* g) { return g ? g->hptr : -1; }

int make_new_seed() {
    time_t now = time(nullptr);
    struct tm tmv = {};
    localtime_r(&now, &tmv);
    uint32_t t1 = (static_cast<uint32_t>(tmv.tm_sec) << 26) + (static_cast<uint32_t>(tmv.tm_min) << 20) +
                  (static_cast<uint32_t>(tmv.tm_hour) << 15) + (static_cast<uint32_t>(tmv.tm_mday) << 10) +
                  (static_cast<uint32_t>(tmv.tm_mon) << 6);
    uint32_t t2 = (static_cast<uint32_t>(tmv.tm_year) << 13) + (static_cast<uint32_t>(tmv.tm_wday) << 10) +
                  (static_cast<uint32_t>(tmv.tm_yday) << 1) + static_cast<uint32_t>(tmv.tm_isdst);
    static uint32_t g16 = 57569;  // internal 16-bit generator
    g16 = (g16 * 61166u) % 65535u;
    uint32_t a = g16;
    g16 = (g16 * 44782u) % 65535u;
    uint32_t seed = t1 ^ t2 ^ static_cast<uint32_t>(clock()) ^ ((a << 16) | g16);
    return static_cast<int>(seed & 0x7fffffffu);
}

// ---- the default generator -------------------------------------------------

LFGenerator* init_rng_simple(int seed, int parameter) {
    LFGenerator* g = init_rng(0, 1, seed, parameter);
    if (!g) return nullptr;
    if (default_gen) free_rng(default_gen);
    default_gen = g;
    return g;
}

static bool ensure_default() {
    if (!default_gen) init_rng_simple(0, 0);
    return default_gen != nullptr;
}

int get_rn_int_simple() {
    ForbidOnStepThread("get_rn_int_simple");
    return ensure_default() ? get_rn_int(default_gen) : -1;
}
float get_rn_flt_simple() {
    ForbidOnStepThread("get_rn_flt_simple");
    return ensure_default() ? get_rn_flt(default_gen) : -1.0f;
}
double get_rn_dbl_simple() {
    ForbidOnStepThread("get_rn_dbl_simple");
    return ensure_default() ? get_rn_dbl(default_gen) : -1.0;
}

int pack_rng_simple(char** buffer) {
    if (!default_gen) {
        fprintf(stderr, "WARNING: No generator initialized so far\n");
        return 0;
    }
    return pack_rng(default_gen, buffer);
}

int unpack_rng_simple(const char* buffer, int length) {
    LFGenerator* g = unpack_rng(buffer, length);
    if (!g) return 0;
    if (default_gen) free_rng(default_gen);
    default_gen = g;
    return 1;
}

int print_rng_simple() {
    if (!default_gen) {
        fprintf(stderr, "WARNING: No generator initialized so far\n");
        return 0;
    }
    return print_rng(default_gen);
}
