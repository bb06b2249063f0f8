// Copying element subtrees (the copy command, prototype instantiation by
// Create) and moving a subtree to another place in the tree (move).
#pragma once

#include <cstddef>
#include <memory>
#include <unordered_set>

#include "kernel/basic_struct.h"

// Memory held back while a command builds elements and given back when an
// allocation fails, so that undoing the partial work has room: the delete
// path queues each element it deletes, and the report needs a little more.
// It is sized to the elements the command is to make, so a command making
// one element holds back kilobytes, not megabytes. Empty when even this
// much is not there.
class MemoryCushion {
 public:
  static constexpr std::size_t kBaseBytes = 16u << 10;
  static constexpr std::size_t kBytesPerElement = 64;
  static constexpr std::size_t kMaxBytes = 64u << 20;
  static constexpr std::size_t BytesFor(std::size_t elements) {
    return elements >= (kMaxBytes - kBaseBytes) / kBytesPerElement ? kMaxBytes
                                                                      : kBaseBytes + elements * kBytesPerElement;
  }
  explicit MemoryCushion(std::size_t elements) : block_(new (std::nothrow) char[BytesFor(elements)]) {}
  void Release() { block_.reset(); }

 private:
  std::unique_ptr<char[]> block_;
};

// A detached copy of one element: its whole record, fresh name and extended
// fields, no messages and no tree links. Null on no memory.
Element* CopyElement(Element* element);
// A detached, unhashed copy of an element with all its descendants; no
// messages and no action has run. Null when any part of it could not be
// made (nothing half-made is returned).
Element* CopyElementTree(Element* element);
// Runs the COPY chain over a copied subtree, source and copy in step, in
// pre-order (components and blocked elements included). 1 when every
// handler succeeded, 0 at the first failure.
int CopyAction(Element* source, Element* copy);
// Deletes a copy (attached or not) whose COPY actions did not all succeed:
// the elements in `owners`, whose COPY made them private data, go down the
// full delete path; every other element of the copy still shares its
// source's data, so its handler hears nothing (no message or DELETE action)
// and it is freed as a kernel record only, by the reaper.
void AbandonCopy(Element* copy, const std::unordered_set<Element*>& owners);
// CopyAction that abandons the copy (AbandonCopy) when a handler refuses:
// 1 when every handler succeeded, else 0 with the copy gone.
int CopyActionOrAbandon(Element* source, Element* copy);
// A fresh copy of an event buffer's event array (capacity x event size
// bytes, malloc'd), null when the element is null or has no array.
void* CopyEvents(Element* buffer);
// 0 when `element` is `other` or one of its ancestors, else 1.
int ValidHierarchy(Element* element, Element* other);

// A check that a library installs for move: given the subtree's root and
// the parent it is to go under, 0 (after the library's own error report)
// keeps the subtree where it is, 1 lets the move go ahead. Every check
// installed must agree.
using MoveCheck = int (*)(Element* source, Element* newparent);
void AddMoveCheck(MoveCheck check);

// Commands (void results). do_copy is also called directly with a word list
// by other subsystems, exactly as if the command had been typed.
void do_copy(int argc, char** argv);  // copy "void"
void do_move(int argc, char** argv);  // move "void"
