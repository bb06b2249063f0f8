// Reading struct declarations for the field-table generator: a small
// tokenizer and a parser that understands the subset of C++ that struct
// headers use (plain data members, typedefs, pointers, arrays, function
// pointers, single inheritance) and steps over everything else.
#ifndef KORVALE_SYS_FIELDGEN_PARSE_H
#define KORVALE_SYS_FIELDGEN_PARSE_H

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace fieldgen {

struct FieldDecl {
  std::string name;
  std::string type;               // type name as the field tables give it ("float", "Element", "PFI")
  int indirection = 0;            // pointer levels
  bool function = false;          // holds a function pointer
  std::vector<std::string> dims;  // array sizes as declared (C++ expressions)
  std::string unit;               // the unit its comment begins with ("V" of "// V; ..."), or ""
};

struct StructDecl {
  std::string name;
  std::string base;  // empty: derives from nothing
  std::string file;
  bool own = false;  // defined in one of the headers the library lists
  bool complete = true;
  std::vector<FieldDecl> fields;
};

struct Token {
  std::string text;
  int line = 0;
  bool ident = false;
};

// `comments`, when given, receives the text of each "//" comment by its line.
std::vector<Token> Tokenize(const std::string& text, std::vector<std::string>* includes,
                            std::map<int, std::string>* comments = nullptr);

// The unit a member's comment begins with: the text before the first ";"
// or "," when it is made of unit words (V, A, S, F, ohm, m, s, mol, ...),
// powers and "/" ("S/m^2", "ohm m", "1/s"); else "".
std::string UnitOfComment(const std::string& comment);

class Parser {
 public:
  // Reads one header (path relative to the working directory) and, once
  // each, the quoted headers it includes that exist. `own` marks the structs
  // of this header as ones to generate routines for.
  bool read_file(const std::string& path, bool own);
  // Parses text directly (tests); `file` names it in messages.
  bool read_text(const std::string& text, const std::string& file, bool own);
  const std::string& error() const { return error_; }
  const StructDecl* find_struct(const std::string& name) const;
  std::vector<const StructDecl*> own_structs() const;

 private:
  bool parse(const std::vector<Token>& t, const std::string& file, bool own);
  size_t parse_struct(const std::vector<Token>& t, size_t i, const std::string& file, bool own,
                      std::string* name_out);
  size_t parse_typedef(const std::vector<Token>& t, size_t i, const std::string& file, bool own);
  bool parse_members(const std::vector<Token>& t, size_t begin, size_t end, StructDecl& s);
  bool parse_member(const std::vector<Token>& stmt, StructDecl& s);
  bool fail(const std::string& file, int line, const std::string& what);
  bool is_function_type(const std::string& name) const;

  std::vector<std::unique_ptr<StructDecl>> structs_;
  std::map<std::string, StructDecl*> by_name_;
  std::map<std::string, std::string> aliases_;  // typedef name -> struct name
  std::map<std::string, std::map<int, std::string>> comments_;  // file -> line -> "//" comment
  std::set<std::string> function_types_;        // typedef names of function pointers
  std::set<std::string> read_;
  std::string error_;
};

}  // namespace fieldgen

#endif
