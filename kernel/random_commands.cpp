// The kernel's commands over the shared random numbers.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "kernel/random.h"
#include "shell/errors.h"
#include "sys/getopt.h"

// Returns the seed actually used, so a clock-chosen seed can be noted and passed back to repeat a
// run; 0 also stands for a refused command.
int do_srandom(int argc, char** argv) {
    if (!parse_plain(argc, argv, "[seed]")) return 0;
    // "[seed]" takes any number of words: more than one is refused here.
    if (optargc > 2) {
        fprintf(stderr, "%s: Too many command arguments\n", argv[0]);
        printoptusage(argc, argv);
        return 0;
    }
    long seed;
    // Without a seed word the clock counts whole seconds, so two calls within one second start the
    // same sequence.
    if (optargc > 1)
        seed = static_cast<int>(strtol(optargv[1], nullptr, 10));  // kept to 32 bits
    else
        seed = static_cast<int>(time(nullptr));
    Q_SEEDRNG(seed);
    return static_cast<int>(seed);
}

void do_setRNG(int argc, char** argv) {
    initopt(argc, argv, "-nr -sprng");
    int status;
    // Starting from the current type lets a call without options just report the selection; with
    // both options the last wins.
    int type = GetRNGType();
    while ((status = Q_getopt(argc, argv)) == OPT_OPTION) {
        if (strcmp(Q_optopt, "-nr") == 0)
            type = 0;
        else if (strcmp(Q_optopt, "-sprng") == 0)
            type = 1;
    }
    // The type is set only after parsing succeeds, so a bad option leaves the selection unchanged.
    if (status < 0) {
        printoptusage(argc, argv);
        return;
    }
    SetRNGType(type);
    if (IsSilent() > 0) return;
    if (type == 0)
        printf("Using Numerical Recipes random number generator\n");
    else
        printf("Using SPRNG random number generator\n");
}
