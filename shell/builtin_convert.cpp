// Conversions between command words and numbers used throughout the system,
// and the character classes of the shell's text scanning.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "shell/builtins.h"
#include "shell/shell.h"

// strtof/strtod accept exactly the forms of the formatted-input "%f"
// conversion (sign, digits, point, exponent, hex, inf, nan) and stop at the
// first character that does not fit; no number gives 0.
float Atof(const char* s) {
    if (!s) return 0.0f;
    return strtof(s, nullptr);
}

double Atod(const char* s) {
    if (!s) return 0.0;
    return strtod(s, nullptr);
}

char* itoa(int n) { return CopyString(std::to_string(n).c_str()); }

char* ftoa(double x) {
    float f = static_cast<float>(x);
    // The threshold is compared in double: 0.00001 rounds to a float just
    // below 1e-5 and so is written with "%e".
    const char* fmt = std::fabs(static_cast<double>(f)) < 1e-5 ? "%e" : "%f";
    int n = snprintf(nullptr, 0, fmt, static_cast<double>(f));
    if (n < 0) return CopyString("");
    std::string out(static_cast<size_t>(n) + 1, '\0');
    snprintf(out.data(), out.size(), fmt, static_cast<double>(f));
    out.resize(static_cast<size_t>(n));
    return CopyString(out.c_str());
}

static inline bool ascii_letter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
static inline bool ascii_digit(int c) { return c >= '0' && c <= '9'; }

int IsWhiteSpace(int c) { return c == '\t' || c == '\n' || c == ' '; }
int IsStringDelimiter(int c) { return c == '"' || c == '\''; }
int IsStringEnd(int c) { return c == '\0'; }
int is_num(int c) { return ascii_digit(c) || c == '+' || c == '-'; }
int is_alpha(int c) { return ascii_letter(c) || c == '_'; }
int is_alphanum(int c) { return ascii_letter(c) || ascii_digit(c) || c == '_'; }
int is_data_char(int c) { return ascii_digit(c) || c == '+' || c == '-' || c == '.'; }
int is_var_char(int c) { return ascii_letter(c) || c == '_' || c == ','; }
int is_space_char(int c) { return c == '\t' || c == '\n' || c == ' ' || c == '\0'; }
int is_eol_char(int c) { return c == '\n' || c == ';'; }
int is_index_delimiter(int c) { return c == '['; }
int is_str_delimiter(int c) { return c == '"'; }
int is_str_var_delimiter(int c) { return c == '*'; }
