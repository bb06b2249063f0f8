// Tokenizer and struct-declaration parser of the field-table generator.
#include "fieldgen_parse.h"

#include <cctype>
#include <fstream>
#include <sstream>

namespace fieldgen {

// The cast matters in both helpers: the ctype functions are undefined for negative values, which a
// plain char can hold for bytes above 127.
static bool ident_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
static bool ident_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Makes one pass over the text, dropping blanks, comments and preprocessor lines, and stamps each
// token with its line so that errors and unit comments can be matched to it later. Either output
// pointer may be null, and that information is then discarded.
std::vector<Token> Tokenize(const std::string& s, std::vector<std::string>* includes,
                            std::map<int, std::string>* comments) {
  std::vector<Token> out;
  size_t i = 0, n = s.size();
  int line = 1;
  bool line_start = true;
  while (i < n) {
    char c = s[i];
    if (c == '\n') { ++line; ++i; line_start = true; continue; }
    if (std::isspace(static_cast<unsigned char>(c))) { ++i; continue; }
    if (c == '/' && i + 1 < n && s[i + 1] == '/') {
      size_t b = i + 2;
      while (i < n && s[i] != '\n') ++i;
      // Only // comments are kept, keyed by their line and without the slashes; parse_member later
      // looks up units here. Block comments are skipped, though their newlines still count.
      if (comments) (*comments)[line] = s.substr(b, i - b);
      continue;
    }
    if (c == '/' && i + 1 < n && s[i + 1] == '*') {
      i += 2;
      while (i + 1 < n && !(s[i] == '*' && s[i + 1] == '/')) { if (s[i] == '\n') ++line; ++i; }
      i = i + 2 <= n ? i + 2 : n;
      continue;
    }
    if (c == '#' && line_start) {
      // A preprocessor line, with its continuations.
      std::string text;
      // Stops at the newline without consuming it, so the main loop counts it and sets line_start
      // again. A backslash before a newline joins the lines but still advances the line count.
      while (i < n && s[i] != '\n') {
        if (s[i] == '\\' && i + 1 < n && s[i + 1] == '\n') { i += 2; ++line; continue; }
        text += s[i++];
      }
      size_t p = text.find_first_not_of(" \t", 1);
      if (includes && p != std::string::npos && text.compare(p, 7, "include") == 0) {
        // Only quoted names are collected. An include in angle brackets has no opening quote, so
        // q1 and q2 are both npos and nothing is added.
        size_t q1 = text.find('"', p + 7);
        size_t q2 = q1 == std::string::npos ? q1 : text.find('"', q1 + 1);
        if (q2 != std::string::npos) includes->push_back(text.substr(q1 + 1, q2 - q1 - 1));
      }
      continue;
    }
    line_start = false;
    Token t;
    t.line = line;
    if (ident_start(c)) {
      size_t b = i;
      while (i < n && ident_char(s[i])) ++i;
      t.text = s.substr(b, i - b);
      t.ident = true;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      size_t b = i;
      while (i < n && (ident_char(s[i]) || s[i] == '.' || s[i] == '\'')) ++i;
      t.text = s.substr(b, i - b);
    } else if (c == '"' || c == '\'') {
      size_t b = i++;
      // A backslash also skips the character after it, so an escaped quote does not end the
      // literal. The closing quote is consumed only if the text has not run out.
      while (i < n && s[i] != c) { if (s[i] == '\\') ++i; if (i < n && s[i] == '\n') ++line; ++i; }
      if (i < n) ++i;
      t.text = s.substr(b, i - b);
    } else if (c == ':' && i + 1 < n && s[i + 1] == ':') {
      // Joined into one token so that a lone ":" can only mean a base list, an access label or a
      // bit width to the parser.
      t.text = "::"; i += 2;
    } else if (c == '-' && i + 1 < n && s[i + 1] == '>') {
      t.text = "->"; i += 2;
    } else {
      // Other operators are split into single characters. The ">>" that ends nested template
      // arguments therefore arrives as two ">" tokens, as the depth counters below need.
      t.text = std::string(1, c); ++i;
    }
    out.push_back(t);
  }
  return out;
}

// Index of the bracket that closes the one at i (t[i] is "{", "(" or "["),
// or t.size() when it is not closed.
static size_t match(const std::vector<Token>& t, size_t i) {
  const std::string open = t[i].text;
  const std::string close = open == "{" ? "}" : open == "(" ? ")" : "]";
  int depth = 0;
  for (size_t j = i; j < t.size(); ++j) {
    // Only brackets of the same kind as the opening one are counted; other kinds are passed over
    // as ordinary tokens.
    if (t[j].text == open) ++depth;
    else if (t[j].text == close && --depth == 0) return j;
  }
  return t.size();
}

// Returns the unit at the start of a comment, or "" when the text there is not purely a unit. "
// S/m^2, density" is cut at the comma and trimmed, its pieces "S" and "m^2" both pass, and "S/m^2"
// is returned. "decay rate" fails at "decay".
std::string UnitOfComment(const std::string& comment) {
  static const std::set<std::string> words = {"V",  "mV", "A",   "nA", "pA", "uA", "S",  "nS", "uS", "mS",
                                              "F",  "uF", "ohm", "m",  "um", "mm", "cm", "s",  "ms", "mol",
                                              "mM", "uM", "M",   "Hz", "K",  "C",  "J",  "W",  "1"};
  size_t end = comment.find_first_of(";,");
  std::string text = comment.substr(0, end);
  size_t b = text.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  size_t e = text.find_last_not_of(" \t");
  text = text.substr(b, e - b + 1);
  // Pieces between blanks, "/" and "*", each a unit word with an optional
  // power ("m^2", "m^-3").
  size_t i = 0;
  // Counts real pieces, because a text made only of separators, such as "/", passes every test yet
  // is no unit.
  int pieces = 0;
  while (i < text.size()) {
    size_t j = text.find_first_of(" /*", i);
    if (j == std::string::npos) j = text.size();
    std::string piece = text.substr(i, j - i);
    if (!piece.empty()) {
      size_t caret = piece.find('^');
      std::string word = piece.substr(0, caret);
      if (!words.count(word)) return "";
      if (caret != std::string::npos) {
        std::string power = piece.substr(caret + 1);
        // One leading minus is allowed, so "-3" becomes "3"; what remains must be digits only and
        // not empty.
        if (!power.empty() && power[0] == '-') power.erase(0, 1);
        if (power.empty() || power.find_first_not_of("0123456789") != std::string::npos) return "";
      }
      ++pieces;
    }
    i = j + 1;
  }
  return pieces > 0 ? text : "";
}

// Always returns false so that callers can report and leave in one statement. The functions that
// return an index use it with a comma and 0, their own failure value.
bool Parser::fail(const std::string& file, int line, const std::string& what) {
  error_ = file + ":" + std::to_string(line) + ": " + what;
  return false;
}

// Reads each path at most once, comparing paths as spelled. A repeated request succeeds without
// parsing again, but can still turn structs first read through an include into own ones.
bool Parser::read_file(const std::string& path, bool own) {
  if (read_.count(path)) {
    // A header listed by the library after another one included it: its
    // structs are still the library's own.
    if (own)
      for (auto& s : structs_)
        if (s->file == path) s->own = true;
    return true;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error_ = "cannot open " + path;
    return false;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  return read_text(ss.str(), path, own);
}

bool Parser::read_text(const std::string& text, const std::string& file, bool own) {
  // Marked as read before its includes are followed, so headers that include each other do not
  // recurse forever.
  read_.insert(file);
  std::vector<std::string> includes;
  std::vector<Token> toks = Tokenize(text, &includes, &comments_[file]);
  // Included headers first: they hold the bases and typedefs this one uses.
  std::string dir;
  size_t slash = file.rfind('/');
  if (slash != std::string::npos) dir = file.substr(0, slash + 1);
  for (const auto& inc : includes) {
    for (const std::string& cand : {inc, dir + inc}) {
      // Each include is tried as written and then beside the including file: "y.h" in "a/b/x.h"
      // gives "y.h", then "a/b/y.h". The first candidate already read or openable settles it, and
      // a header found in neither place is skipped without an error.
      if (read_.count(cand)) break;
      std::ifstream probe(cand);
      if (!probe) continue;
      if (!read_file(cand, false)) return false;
      break;
    }
  }
  return parse(toks, file, own);
}

// Follows typedef names until a complete struct turns up; null means none was found. The limit of
// 16 steps ends the search if aliases form a circle. Incomplete structs are treated as unknown.
const StructDecl* Parser::find_struct(const std::string& name) const {
  std::string n = name;
  for (int guard = 0; guard < 16; ++guard) {
    auto it = by_name_.find(n);
    if (it != by_name_.end() && it->second->complete) return it->second;
    auto a = aliases_.find(n);
    if (a == aliases_.end()) break;
    n = a->second;
  }
  // "ns::name" finds a struct declared as name.
  size_t colon = name.rfind("::");
  // Each call drops everything up to the last "::", so the shortened name has no qualifier left
  // and the recursion ends.
  if (colon != std::string::npos) return find_struct(name.substr(colon + 2));
  return nullptr;
}

// The pointers refer to objects the parser owns, so they must not outlive it. Structs from
// included headers come before those of the header that includes them, because includes are parsed
// first.
std::vector<const StructDecl*> Parser::own_structs() const {
  std::vector<const StructDecl*> v;
  for (const auto& s : structs_)
    if (s->own && s->complete) v.push_back(s.get());
  return v;
}

bool Parser::is_function_type(const std::string& name) const {
  if (function_types_.count(name)) return true;
  // The function-pointer typedefs PFI, PFF, PFD ... may come from a header
  // the generator does not read; the names are reserved for them.
  if (name.size() >= 3 && name.compare(0, 2, "PF") == 0) {
    // Everything after "PF" must be upper case: "PFI" passes, while "PFx" and "PF2" do not.
    for (size_t i = 2; i < name.size(); ++i)
      if (!std::isupper(static_cast<unsigned char>(name[i]))) return false;
    return true;
  }
  return false;
}

// Scans flat for declarations and steps over any other token. Braces of a namespace are thus
// ignored, and a struct inside is recorded under its bare name. A forward declaration such as
// "struct foo;" does not match, as no "{" or ":" follows the name.
bool Parser::parse(const std::vector<Token>& t, const std::string& file, bool own) {
  size_t i = 0;
  while (i < t.size()) {
    const std::string& w = t[i].text;
    if (w == "template") {
      // Templates carry no field tables; step over the whole declaration.
      size_t j = i + 1;
      if (j < t.size() && t[j].text == "<") {
        int depth = 0;
        for (; j < t.size(); ++j) {
          if (t[j].text == "<") ++depth;
          else if (t[j].text == ">" && --depth == 0) { ++j; break; }
        }
      }
      while (j < t.size() && t[j].text != ";" && t[j].text != "{") ++j;
      // For an unclosed body match gives t.size(), so j ends one past that; the bounds tests that
      // follow simply end the loop.
      if (j < t.size() && t[j].text == "{") j = match(t, j) + 1;
      if (j < t.size() && t[j].text == ";") ++j;
      i = j;
    } else if (w == "typedef") {
      i = parse_typedef(t, i, file, own);
      // 0 can serve as the failure value because a successful parse always returns an index beyond
      // where it started.
      if (i == 0) return false;
    } else if (w == "struct" && i + 2 < t.size() && t[i + 1].ident &&
               (t[i + 2].text == "{" || t[i + 2].text == ":")) {
      std::string name;
      i = parse_struct(t, i + 1, file, own, &name);
      if (i == 0) return false;
    } else {
      ++i;
    }
  }
  return true;
}

// t[i] is the struct's name, or "{" / ":" for an unnamed struct. Returns the
// index after the closing brace, 0 on a fatal error.
size_t Parser::parse_struct(const std::vector<Token>& t, size_t i, const std::string& file, bool own,
                            std::string* name_out) {
  auto s = std::make_unique<StructDecl>();
  s->file = file;
  s->own = own;
  if (t[i].ident) s->name = t[i++].text;
  int line = t[i < t.size() ? i : t.size() - 1].line;
  if (i < t.size() && t[i].text == ":") {
    ++i;
    while (i < t.size() && (t[i].text == "public" || t[i].text == "private" ||
                            t[i].text == "protected" || t[i].text == "virtual"))
      ++i;
    while (i < t.size() && (t[i].ident || t[i].text == "::")) s->base += t[i++].text;
    if (i < t.size() && t[i].text == ",") {
      // Several bases are fatal only in the library's own structs. In an included header the
      // struct is merely marked incomplete, which hides it from find_struct, and parsing goes on.
      if (own) return fail(file, line, "struct '" + s->name + "': only one base struct is supported"), 0;
      s->complete = false;
    }
    while (i < t.size() && t[i].text != "{") ++i;
  }
  if (i >= t.size() || t[i].text != "{") return own ? (fail(file, line, "struct body expected"), 0) : t.size();
  size_t end = match(t, i);
  // For a header that is not the library's own, returning t.size() abandons the rest of that file
  // without an error.
  if (end >= t.size()) return own ? (fail(file, line, "struct '" + s->name + "' is not closed"), 0) : t.size();
  if (s->complete && !parse_members(t, i + 1, end, *s)) {
    if (own) return 0;
    s->complete = false;  // not ours to describe; only a derived struct could need it
    // parse_members has already stored a message through fail; it must be cleared, since this
    // failure is tolerated.
    error_.clear();
  }
  *name_out = s->name;
  // The raw pointer stays valid after the move below, because moving a unique_ptr does not move
  // the object it owns. A later struct of the same name replaces this entry, while both remain in
  // structs_.
  if (!s->name.empty()) by_name_[s->name] = s.get();
  structs_.push_back(std::move(s));
  return end + 1;
}

size_t Parser::parse_typedef(const std::vector<Token>& t, size_t i, const std::string& file, bool own) {
  size_t j = i + 1;
  std::string tag;
  StructDecl* defined = nullptr;
  if (j + 1 < t.size() && (t[j].text == "struct") &&
      (t[j + 1].text == "{" || t[j + 1].text == ":" ||
       (t[j + 1].ident && j + 2 < t.size() && (t[j + 2].text == "{" || t[j + 2].text == ":")))) {
    size_t before = structs_.size();
    j = parse_struct(t, j + 1, file, own, &tag);
    if (j == 0) return 0;
    // parse_struct can return without adding anything, when it gives up on a header that is not
    // own. Comparing sizes avoids taking an unrelated earlier struct for the one just defined.
    if (structs_.size() > before) defined = structs_.back().get();
  }
  // The declared names: the identifier before each "," or ";" at depth 0,
  // or the one inside "(*name)" for a function pointer.
  int depth = 0;
  std::string last;
  bool funcptr = false;
  std::vector<std::string> specs;
  for (; j < t.size(); ++j) {
    const std::string& w = t[j].text;
    if (w == "(" || w == "[") {
      // In "typedef int (*PFI)();" this takes PFI as the name and jumps past its parentheses. The
      // argument list then only changes depth, and the ";" files PFI as a function type.
      if (w == "(" && depth == 0 && j + 2 < t.size() && t[j + 1].text == "*" && t[j + 2].ident) {
        last = t[j + 2].text;
        funcptr = true;
        j = match(t, j);
        continue;
      }
      if (w == "(" && depth == 0 && !last.empty()) funcptr = true;  // typedef int F(args);
      ++depth;
    } else if (w == ")" || w == "]") {
      --depth;
    } else if (depth == 0 && (w == "," || w == ";")) {
      if (!last.empty()) {
        if (funcptr) function_types_.insert(last);
        else if (defined && defined->name.empty()) {
          defined->name = last;
          by_name_[last] = defined;
        } else {
          std::string target = !tag.empty() ? tag : (specs.empty() ? "" : specs.back());
          // For "typedef struct foo bar;" the last specifier before the name is "foo", so bar
          // becomes an alias of foo. The test against last keeps "typedef struct foo foo;" from
          // creating an alias that points to itself.
          if (!target.empty() && target != last) aliases_[last] = target;
        }
      }
      last.clear();
      funcptr = false;
      if (w == ";") return j + 1;
    } else if (depth == 0 && t[j].ident && !funcptr) {
      // Each new identifier pushes the previous one into the specifiers, so when "," or ";" comes,
      // last holds the declared name and specs the words before it.
      if (!last.empty()) specs.push_back(last);
      last = w;
    }
  }
  return t.size();
}

// Cuts the body between begin and end into one statement per member and passes the data members to
// parse_member. False means a member could not be described, with the message already in error_.
bool Parser::parse_members(const std::vector<Token>& t, size_t begin, size_t end, StructDecl& s) {
  size_t i = begin;
  while (i < end) {
    const std::string& w = t[i].text;
    if ((w == "public" || w == "private" || w == "protected") && i + 1 < end && t[i + 1].text == ":") {
      i += 2;
      continue;
    }
    if (w == ";") { ++i; continue; }
    // The first word alone decides, but the statement is still collected so that the scan resumes
    // after its real end.
    bool skip = w == "static" || w == "using" || w == "friend" || w == "typedef" || w == "enum" ||
                w == "template" || w == "static_assert" || w == "constexpr" || w == "virtual" ||
                w == "explicit" || w == "inline" || w == "operator" || w == "~";
    // Collect one member declaration up to ";" at depth 0; braces of a
    // nested struct or an initializer are stepped over; a function body ends
    // the declaration.
    std::vector<Token> stmt;
    bool saw_paren = false, function = false;
    size_t j = i;
    for (; j < end; ++j) {
      const std::string& x = t[j].text;
      if (x == ";") break;
      if (x == "{") {
        size_t close = match(t, j);
        // A brace after a parameter list is a function body, which needs no ";" after it, so the
        // member ends at the closing brace.
        if (saw_paren) { function = true; j = close; break; }
        if (!stmt.empty() && (stmt[0].text == "struct" || stmt[0].text == "union") &&
            (stmt.size() == 1 || (stmt.size() == 2 && stmt[1].ident))) {
          // Nested struct or union: the declarators follow the body.
          if (stmt.size() == 1) stmt.push_back(Token{"anonymous_" + stmt[0].text, t[j].line, true});
        }
        j = close;
        continue;
      }
      if (x == "(" || x == "[") {
        size_t close = match(t, j);
        if (x == "(") {
          bool fp = j + 2 < end && t[j + 1].text == "*" && t[j + 2].ident;
          if (!fp) saw_paren = true;
        }
        // The bracketed group is copied whole and jumped over, so a "{" or ";" inside it cannot
        // end the member early.
        for (size_t k = j; k <= close && k < end; ++k) stmt.push_back(t[k]);
        j = close;
        continue;
      }
      stmt.push_back(t[j]);
    }
    i = j + 1;
    if (skip || function || stmt.empty()) continue;
    if (saw_paren) {
      // A member function declaration, or a constructor: no field. A data
      // member initialised with parentheses is not a form struct headers use.
      bool fp = false;
      // "int (*cb)(int);" sets saw_paren through its argument list, like a method does; the "(*"
      // is what tells it apart and keeps it as a field.
      for (size_t k = 0; k + 1 < stmt.size(); ++k)
        if (stmt[k].text == "(" && stmt[k + 1].text == "*") fp = true;
      if (!fp) continue;
    }
    if (!parse_member(stmt, s)) return false;
  }
  return true;
}

// Normalises the type words of a declaration to the field tables' names.
static std::string type_name(const std::vector<std::string>& words) {
  static const std::set<std::string> basic = {"unsigned", "signed", "short", "long", "int", "char"};
  bool all_basic = !words.empty();
  for (const auto& w : words)
    if (!basic.count(w)) all_basic = false;
  // Spellings of one integer type fall together: "unsigned long int" gives "unsigned long", a lone
  // "unsigned" gives "unsigned int", and "signed" is dropped. "long double" is not all basic
  // words, so it goes to the plain join below.
  if (all_basic) {
    int longs = 0;
    bool uns = false, shrt = false, chr = false;
    for (const auto& w : words) {
      if (w == "unsigned") uns = true;
      if (w == "short") shrt = true;
      if (w == "char") chr = true;
      if (w == "long") ++longs;
    }
    std::string base = chr ? "char" : shrt ? "short" : longs >= 2 ? "long long" : longs ? "long" : "int";
    return uns ? "unsigned " + base : base;
  }
  std::string r;
  for (const auto& w : words) {
    if (!r.empty() && std::isalnum(static_cast<unsigned char>(r.back())) && ident_start(w[0])) r += ' ';
    r += w;
  }
  return r;
}

// Reads the type once, then adds one field for each declarator. In "unsigned int a[3], *b" the
// words "unsigned" and "int" form the type, and "a" ends it because "[" follows; b gets the same
// type with an indirection of 1.
bool Parser::parse_member(const std::vector<Token>& stmt, StructDecl& s) {
  static const std::set<std::string> dropped = {"const", "volatile", "mutable", "struct", "union",
                                                "class", "typename", "register", "extern"};
  // Specifier words run until the first declarator: a "*", "&", "(", or the
  // identifier that is followed by "[", ",", "=", ":" or the end.
  size_t k = 0;
  std::vector<std::string> spec;
  for (; k < stmt.size(); ++k) {
    const std::string& w = stmt[k].text;
    if (w == "*" || w == "&" || w == "(") break;
    // The first word kept is never taken for the member's name, hence the test that spec already
    // holds something.
    if (stmt[k].ident && spec.size() > 0 && !dropped.count(w) &&
        (k + 1 == stmt.size() || stmt[k + 1].text == "[" || stmt[k + 1].text == "," ||
         stmt[k + 1].text == "=" || stmt[k + 1].text == ":"))
      break;
    if (w == "<") {
      // Template arguments belong to the type name.
      int depth = 0;
      std::string targ;
      for (; k < stmt.size(); ++k) {
        targ += stmt[k].text;
        if (stmt[k].text == "<") ++depth;
        else if (stmt[k].text == ">" && --depth == 0) break;
      }
      // The arguments are glued to the type word, so the comma in "std::map<int, float> m" cannot
      // be mistaken for one between declarators.
      if (!spec.empty()) spec.back() += targ;
      continue;
    }
    if (w == "::" && !spec.empty() && k + 1 < stmt.size()) {
      spec.back() += "::" + stmt[++k].text;
      continue;
    }
    if (!dropped.count(w)) spec.push_back(w);
  }
  int line = stmt.empty() ? 0 : stmt[0].line;
  if (spec.empty()) return fail(s.file, line, "struct '" + s.name + "': member without a type");
  std::string type = type_name(spec);
  bool type_is_function = is_function_type(type);

  // Declarators, separated by "," at depth 0.
  while (k < stmt.size()) {
    FieldDecl f;
    f.type = type;
    f.function = type_is_function;
    bool reference = false, bitfield = false;
    while (k < stmt.size() && (stmt[k].text == "*" || stmt[k].text == "&" || stmt[k].text == "const")) {
      if (stmt[k].text == "*") ++f.indirection;
      if (stmt[k].text == "&") reference = true;
      ++k;
    }
    if (k < stmt.size() && stmt[k].text == "(") {
      // RET (*name[dims])(args): a function pointer written out.
      ++k;
      while (k < stmt.size() && stmt[k].text == "*") ++k;
      if (k < stmt.size() && stmt[k].ident) f.name = stmt[k++].text;
      while (k < stmt.size() && stmt[k].text == "[") {
        std::string e;
        for (++k; k < stmt.size() && stmt[k].text != "]"; ++k) e += stmt[k].text + " ";
        ++k;
        f.dims.push_back(e);
      }
      // The closing ")" and the parameter list, whose commas are not ours.
      int depth = 1;
      // Depth starts at 1 for the "(" already consumed. The ")" after the name brings it to 0, the
      // parameter list raises it again, and only a comma at depth 0 starts the next declarator.
      while (k < stmt.size() && !(depth == 0 && stmt[k].text == ",")) {
        if (stmt[k].text == "(") ++depth;
        if (stmt[k].text == ")") --depth;
        ++k;
      }
      f.function = true;
      f.indirection = 0;
      f.type = type == "int" ? "PFI" : type == "float" ? "PFF" : type == "double" ? "PFD"
                                                                                   : type + "(*)()";
    } else {
      if (k >= stmt.size() || !stmt[k].ident)
        return fail(s.file, line, "struct '" + s.name + "': cannot read the member declaration");
      f.name = stmt[k++].text;
      while (k < stmt.size() && stmt[k].text == "[") {
        std::string e;
        int depth = 0;
        for (++k; k < stmt.size(); ++k) {
          if (stmt[k].text == "[") ++depth;
          // The decrement happens only on a "]", and the one met at depth 0 closes the dimension,
          // so an index inside the size expression is kept. Sizes stay as text: "[N + 1]" is
          // stored as "N + 1".
          if (stmt[k].text == "]" && depth-- == 0) break;
          e += stmt[k].text + " ";
        }
        ++k;
        if (e.empty())
          return fail(s.file, line, "struct '" + s.name + "': array '" + f.name + "' has no size");
        f.dims.push_back(e);
      }
      if (k < stmt.size() && stmt[k].text == ":") bitfield = true;
      // Skip a default value or a bit width.
      int depth = 0;
      // Commas inside brackets belong to the value: in "int a = f(1, 2), b" only the second comma
      // ends the declarator. Brace initializers never get here, since parse_members leaves them
      // out.
      while (k < stmt.size() && !(depth == 0 && stmt[k].text == ",")) {
        const std::string& w = stmt[k].text;
        if (w == "(" || w == "[" || w == "<") ++depth;
        if (w == ")" || w == "]" || w == ">") --depth;
        ++k;
      }
    }
    if (k < stmt.size() && stmt[k].text == ",") ++k;
    if (f.dims.size() > 4)
      return fail(s.file, line, "struct '" + s.name + "': field '" + f.name + "' has more than 4 dimensions");
    if (reference)
      return fail(s.file, line, "struct '" + s.name + "': reference member '" + f.name + "' has no offset");
    if (bitfield)
      return fail(s.file, line, "struct '" + s.name + "': bit field '" + f.name + "' has no offset");
    // Trim the blank left after each dimension's last token.
    for (auto& d : f.dims)
      while (!d.empty() && d.back() == ' ') d.pop_back();
    // The comment on the line where the declaration ends.
    auto file_comments = comments_.find(s.file);
    if (file_comments != comments_.end() && !stmt.empty()) {
      // The last token's line counts, so a declaration spread over several lines takes its unit
      // from the final one. Every declarator in the statement gets that unit: "float x, y; // m"
      // gives "m" to both.
      auto c = file_comments->second.find(stmt.back().line);
      if (c != file_comments->second.end()) f.unit = UnitOfComment(c->second);
    }
    s.fields.push_back(f);
  }
  return true;
}

}  // namespace fieldgen
