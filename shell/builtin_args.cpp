// Script functions about the running script's words, typed input and the
// float print format.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/fields.h"
#include "shell/builtins.h"
#include "shell/interp.h"
#include "shell/shell.h"
#include "shell/shell_commands.h"
#include "shell/terminal.h"
#include "sys/getopt.h"

namespace {

// Room for one typed line of input: 999 characters, newline cut off.
constexpr int INPUT_LINE = 1000;

}  // namespace

int do_argc(int argc, char** argv) {
    if (!parse_plain(argc, argv, "")) return 0;
    return PTArgc();
}

// Without a number the request passed on is -1, and an explicit -1 means the same. More than one
// word is a usage error.
char** do_argv(int argc, char** argv) {
    if (!parse_plain(argc, argv, "[arg-number]")) return NULLArgv();
    if (optargc > 2) {
        printoptusage(argc, argv);
        return NULLArgv();
    }
    if (optargc < 2) return PTArgv(-1);
    long n = strtol(optargv[1], nullptr, 10);
    // Any n below -1 is an argument that cannot exist: the empty word.
    return PTArgv(n < -2 ? -2 : (n > 2147483647L ? 2147483647 : static_cast<int>(n)));
}

// The options only record what is wanted, and the answer is worked out after parsing. If both are
// given, the later one decides.
char* do_getarg(int argc, char** argv) {
    enum { NONE, COUNT, ARG } mode = NONE;
    long wanted = 0;
    initopt(argc, argv, "[arguments] -count -arg #");
    int status;
    while ((status = Q_getopt(argc, argv)) == OPT_OPTION) {
        if (strcmp(Q_optopt, "-count") == 0) {
            mode = COUNT;
        } else if (strcmp(Q_optopt, "-arg") == 0) {
            mode = ARG;
            wanted = strtol(optargv[1], nullptr, 10);
        }
    }
    if (status < 0 || mode == NONE) {
        printoptusage(argc, argv);
        printf("\tOne of -count or -arg must be given\n");
        return nullptr;
    }
    // optargc includes the command word, hence the subtraction. Valid numbers run from 1 to
    // nwords, so 0 is refused.
    int nwords = optargc - 1;
    if (mode == COUNT) return itoa(nwords);
    if (wanted < 1 || wanted > nwords) {
        printf("invalid argument number '%d'\n", static_cast<int>(wanted));
        return nullptr;
    }
    return CopyString(argv[wanted]);
}

// Returns a copy of the typed line, or of the default when the line is empty or the read fails;
// without a default that is an empty string. nullptr is returned only for wrong usage.
char* do_INPUT(int argc, char** argv) {
    if (!parse_plain(argc, argv, "[prompt [default-reponse]]")) return nullptr;
    if (optargc > 3) {
        printoptusage(argc, argv);
        return nullptr;
    }
    const char* prompt_word = optargc > 1 ? optargv[1] : "?";
    const char* deflt = optargc > 2 ? optargv[2] : nullptr;
    std::string prompt;
    // With the words Size and 5 the prompt reads "(def = 5) Size ".
    if (deflt) prompt += std::string("(def = ") + deflt + ") ";
    prompt += prompt_word;
    prompt += ' ';
    AlternatePrompt(prompt.c_str());
    fflush(stdout);
    std::vector<char> line(INPUT_LINE, '\0');
    char* got = nbgets(line.data(), INPUT_LINE, stdin);
    // Withdrawn before any return, while the prompt string still exists.
    AlternatePrompt(nullptr);
    if (got) {
        char* nl = strchr(line.data(), '\n');
        if (nl) *nl = '\0';
        if (line[0] != '\0') return CopyString(line.data());
    }
    return CopyString(deflt ? deflt : "");
}

// Accepts one percent sign, flags, width, optional precision and a closing f or g, with nothing
// after it. So %0.5g passes, while %5.2lf stops at the l and "%f " fails on the trailing blank.
int ValidFloatFormat(const char* fmt) {
    if (!fmt || fmt[0] != '%') return 0;
    if (strlen(fmt) > static_cast<size_t>(FLOAT_FORMAT_MAX)) return 0;
    // The flag loop tests *p first because strchr also finds the terminating zero, which would
    // carry p past the end of the string.
    const char* p = fmt + 1;
    while (*p && strchr("-+ #0", *p)) p++;
    while (*p >= '0' && *p <= '9') p++;
    if (*p == '.') {
        p++;
        while (*p >= '0' && *p <= '9') p++;
    }
    if (*p != 'f' && *p != 'g') return 0;
    return p[1] == '\0';
}

void do_set_float_format(int argc, char** argv) {
    bool parsed = parse_plain(argc, argv, "format");
    // optargv[1] is looked at only when parsing succeeded.
    if (!parsed || !ValidFloatFormat(optargv[1])) {
        // Wrong words have had their usage line from the parser already.
        if (parsed) printoptusage(argc, argv);
        printf("\texample : %s %%0.5g\n", argv[0]);
        printf("\tonly f and g formats are allowed\n");
        return;
    }
    // Both settings receive the same checked format, so they stay in step.
    set_float_format(optargv[1]);
    sim_set_float_format(optargv[1]);
}
