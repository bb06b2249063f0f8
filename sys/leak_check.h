// The leak check of a sanitizer build, run while the program still holds
// its registries. Left to the end of the process, the check would run after
// the static containers were destroyed and count everything they held as
// lost; run here, it reports only blocks that nothing points to any more.
// It runs once: the check at exit is then skipped. Without the leak
// sanitizer this does nothing.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define KORVALE_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVALE_LEAK_CHECK 1
#endif
#endif

#ifdef KORVALE_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
inline void CheckLeaksNow() { __lsan_do_leak_check(); }
#else
inline void CheckLeaksNow() {}
#endif
