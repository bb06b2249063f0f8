// The release of the program, shown by `version` and by the editor's Ctrl-V.
#pragma once

inline constexpr const char* kKorvaleRelease = "1.0";
