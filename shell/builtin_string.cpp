// String script functions. Each result is a fresh string (CopyString) or a
// fresh word list that the interpreter frees.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "shell/builtins.h"
#include "shell/errors.h"
#include "shell/shell.h"
#include "sys/getopt.h"

namespace {

// Whole-number argument read like strtol in base 10, kept in range of long.
long whole(const char* s) { return s ? strtol(s, nullptr, 10) : 0; }

}  // namespace

char* do_cat(int argc, char** argv) {
    if (!parse_plain(argc, argv, "string string")) return nullptr;
    // The local string takes care of the length; the result must still be copied, since this
    // buffer is gone when the function returns.
    std::string joined = std::string(optargv[1]) + optargv[2];
    return CopyString(joined.c_str());
}

int do_strcmp(int argc, char** argv) {
    if (!parse_plain(argc, argv, "string string")) return 0;
    // Only the sign or zero carries meaning: negative, zero or positive as the first string sorts
    // before, equal to or after the second.
    return strcmp(optargv[1], optargv[2]);
}

int do_strncmp(int argc, char** argv) {
    if (!parse_plain(argc, argv, "string string number")) return 0;
    long n = whole(optargv[3]);
    // Stops a negative count before the cast to size_t, which would turn it into a huge limit and
    // compare the whole strings. A count word that is not a number reads as 0 and also ends here.
    if (n <= 0) return 0;
    return strncmp(optargv[1], optargv[2], static_cast<size_t>(n));
}

int do_strlen(int argc, char** argv) {
    if (!parse_plain(argc, argv, "string")) return 0;
    return static_cast<int>(strlen(optargv[1]));
}

char* do_replacesubstr(int argc, char** argv) {
    bool all = false;
    initopt(argc, argv, "string old-substring new-substring -all");
    int status;
    // The options must be consumed to the end before the words in optargv are read; a negative
    // final status means bad usage.
    while ((status = Q_getopt(argc, argv)) == OPT_OPTION)
        if (strcmp(Q_optopt, "-all") == 0) all = true;
    if (status < 0) {
        printoptusage(argc, argv);
        return nullptr;
    }
    // Running out of memory while the text grows is reported here and gives a null result, instead
    // of reaching the dispatcher's own handler, which abandons the command.
    try {
        std::string text = optargv[1];
        std::string old_sub = optargv[2];
        std::string new_sub = optargv[3];
        size_t from = 0;
        size_t at;
        // With -all, replacing "a" by "aa" in "a-a" first gives "aa-a" with from at 2, then finds
        // the "a" at 3 and ends with "aa-aa". Without -all the loop stops at "aa-a".
        while ((at = text.find(old_sub, from)) != std::string::npos) {
            text.replace(at, old_sub.size(), new_sub);
            // Searching resumes after the inserted text, so it is never
            // searched again; an empty old-substring is replaced once only,
            // at the front, since it would match everywhere without end.
            from = at + new_sub.size();
            if (!all || old_sub.empty()) break;
        }
        return CopyString(text.c_str());
    } catch (const std::bad_alloc&) {
        ReportError("%s: %s\n", argv[0], strerror(ENOMEM));
        return nullptr;
    }
}

int do_findchar(int argc, char** argv) {
    if (!parse_plain(argc, argv, "string character")) return 0;
    char c = optargv[2][0];
    // strchr also matches the terminator, so an empty character word would otherwise report the
    // string's length as a position.
    if (c == '\0') return -1;
    const char* p = strchr(optargv[1], c);
    // Positions count from 0: the first "l" in "hello" gives 2, and no match gives -1.
    return p ? static_cast<int>(p - optargv[1]) : -1;
}

int do_countchar(int argc, char** argv) {
    if (!parse_plain(argc, argv, "string character")) return 0;
    char c = optargv[2][0];
    if (c == '\0') return 0;
    int n = 0;
    for (const char* p = optargv[1]; *p; p++)
        if (*p == c) n++;
    return n;
}

char* do_substring(int argc, char** argv) {
    if (!parse_plain(argc, argv, "string startindex [endindex]")) return nullptr;
    // optargc includes the command word, so 4 already means string, start and end.
    if (optargc > 4) {
        printoptusage(argc, argv);
        return nullptr;
    }
    const char* text = optargv[1];
    long n = static_cast<long>(strlen(text));
    long s = whole(optargv[2]);
    long e = optargc > 3 ? whole(optargv[3]) : n - 1;
    // Both indexes are inclusive and count from 0: "hello" with 1 and 3 gives "ell". An end just
    // before the start is allowed and gives an empty string, as with 2 and 1. An empty text has no
    // valid start, so it gives null.
    if (s < 0 || s >= n || e < -1 || e >= n || e < s - 1) return nullptr;
    return CopyString(std::string(text + s, static_cast<size_t>(e - s + 1)).c_str());
}

char** do_arglist(int argc, char** argv) {
    if (!parse_plain(argc, argv, "string")) return NULLArgv();
    int count = 0;
    char** words = nullptr;
    StringToArgList(optargv[1], &count, &words);
    // A null list is replaced as in the usage failure above, so the caller gets the result of
    // NULLArgv in both cases.
    return words ? words : NULLArgv();
}
