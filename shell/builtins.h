// The shell's value-returning script functions and the small conversions
// every subsystem uses to turn words into numbers and numbers into text.
//
// Every do_ function is a command: (argc, argv) with argv[0] the command
// word. The comment after each gives its registered result type. Strings
// and lists returned are fresh heap copies (CopyString / a null-ended
// vector of CopyString words) that the interpreter frees.
#pragma once

// ---- conversions (program-wide) ----------------------------------------

// Single-precision number from the start of the text ("%f" rules:
// blanks, sign, digits, point, exponent, hex/inf/nan); 0 for a null
// pointer or text that does not begin with a number.
float Atof(const char* s);
// The same in double precision ("%lf").
double Atod(const char* s);
// Fresh decimal text of n ("%d"); the caller frees it with FreeString.
char* itoa(int n);
// Fresh text of x rounded to float: "%e" when |x| < 1e-5 (zero included),
// else "%f". The caller frees it with FreeString.
char* ftoa(double x);

// One normal deviate (polar Box-Muller on Q_RNG); the second of each pair
// is kept for the next call with the same mean and variance.
float rangauss(float mean, float variance);

// ---- character classes (1 or 0) ---------------------------------------
int IsWhiteSpace(int c);        // tab, newline, blank
int IsStringDelimiter(int c);   // double or single quote
int IsStringEnd(int c);         // the terminating zero
int is_num(int c);              // digit, '+', '-'
int is_alpha(int c);            // ASCII letter or '_'
int is_alphanum(int c);         // ASCII letter, digit or '_'
int is_data_char(int c);        // digit, '+', '-', '.'
int is_var_char(int c);         // ASCII letter, '_', ','
int is_space_char(int c);       // tab, newline, blank, zero
int is_eol_char(int c);         // newline or ';'
int is_index_delimiter(int c);  // '['
int is_str_delimiter(int c);    // double quote
int is_str_var_delimiter(int c);// '*'

// ---- script functions, in registration order ---------------------------
char*  do_INPUT(int argc, char** argv);            // input      "char*"
float  do_Random(int argc, char** argv);           // rand       "float"
float  do_Gaussian(int argc, char** argv);         // gaussian   "float"
float  do_min(int argc, char** argv);              // min        "float"
float  do_max(int argc, char** argv);              // max        "float"
int    do_trunc(int argc, char** argv);            // trunc      "int"
int    do_round(int argc, char** argv);            // round      "int"
float  do_tan(int argc, char** argv);              // tan        "float"
float  do_sin(int argc, char** argv);              // sin        "float"
float  do_cos(int argc, char** argv);              // cos        "float"
float  do_asin(int argc, char** argv);             // asin       "float"
float  do_acos(int argc, char** argv);             // acos       "float"
float  do_atan(int argc, char** argv);             // atan       "float"
float  do_pow(int argc, char** argv);              // pow        "float"
float  do_sqrt(int argc, char** argv);             // sqrt       "float"
float  do_fabs(int argc, char** argv);             // abs        "float"
float  do_log(int argc, char** argv);              // log        "float"
float  do_exp(int argc, char** argv);              // exp        "float"
int    do_argc(int argc, char** argv);             // argc       "int"
char** do_argv(int argc, char** argv);             // argv       "char**"
char*  do_getarg(int argc, char** argv);           // getarg     "char*"
char*  do_cat(int argc, char** argv);              // strcat     "char*"
int    do_strcmp(int argc, char** argv);           // strcmp     "int"
int    do_strncmp(int argc, char** argv);          // strncmp    "int"
int    do_strlen(int argc, char** argv);           // strlen     "int"
char*  do_replacesubstr(int argc, char** argv);    // strsub     "char*"
int    do_findchar(int argc, char** argv);         // findchar   "int"
int    do_countchar(int argc, char** argv);        // countchar  "int"
char*  do_substring(int argc, char** argv);        // substring  "char*"
char** do_arglist(int argc, char** argv);          // arglist    "char**"
char*  do_chr(int argc, char** argv);              // chr        "char*"
void   do_set_float_format(int argc, char** argv); // floatformat "void"

// The longest float format text the evaluator and the field layer hold
// (characters, without the terminator); floatformat refuses longer ones.
constexpr int FLOAT_FORMAT_MAX = 9;

// 1 when fmt is a printf format safe for one double: "%", flags
// ("-+ #0"), optional width digits, optional "." and precision digits,
// then "f" or "g"; nothing else, and at most FLOAT_FORMAT_MAX characters.
int ValidFloatFormat(const char* fmt);
