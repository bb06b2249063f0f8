// ElementListWatch: for an element that keeps a list of other elements
// (found from a path at RESET, say) and reads through it, or through
// addresses inside its elements, on every step. Deleting an element removes
// its messages but cannot reach such lists; the watch tells the holder
// whether its list still stands.
//
//     watch.Watch(list);              // when the list is built
//     ...
//     if (!watch.Holds()) stop;       // per step: one compare while nothing
//                                     // was deleted anywhere
//
// After a deletion somewhere in the program, Holds() looks each recorded
// element up once by the full path it had when the list was built: the list
// stands when every one is still there, the same element of the same object
// type. Once it has failed it stays failed (no further lookups) until the
// list is watched again.
#pragma once

#include <string>
#include <vector>

#include "kernel/kernel.h"

class ElementListWatch {
 public:
  // Records the list's elements (none for a null list); the list stands.
  void Watch(const ElementList* list);
  // Forgets the recorded elements; an empty watch always holds.
  void Clear();
  bool Holds() { return stamp_ == ElementDeletions() ? !lost_ : Recheck(); }
  bool Lost() const { return lost_; }

 private:
  bool Recheck();

  unsigned long stamp_ = 0;
  bool lost_ = false;
  std::vector<Element*> elements_;
  std::vector<const object_type*> objects_;
  std::vector<std::string> paths_;
};
