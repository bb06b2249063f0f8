#include "kernel/element_watch.h"

void ElementListWatch::Watch(const ElementList* list) {
  Clear();
  int n = list ? list->count : 0;
  elements_.reserve(static_cast<size_t>(n));
  objects_.reserve(static_cast<size_t>(n));
  paths_.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; i++) {
    Element* e = list->elements[i];
    elements_.push_back(e);
    objects_.push_back(e ? e->object : nullptr);
    paths_.emplace_back(e ? Pathname(e) : "");
  }
}

void ElementListWatch::Clear() {
  stamp_ = ElementDeletions();
  lost_ = false;
  elements_.clear();
  objects_.clear();
  paths_.clear();
}

bool ElementListWatch::Recheck() {
  stamp_ = ElementDeletions();
  if (lost_) return false;
  // The path, not the pointer, is what is looked at: the memory of a deleted
  // element may hold a new element by now, even one of the same type.
  for (size_t i = 0; i < elements_.size(); i++) {
    if (!elements_[i]) continue;
    Element* now = GetElement(paths_[i].c_str());
    if (now != elements_[i] || now->object != objects_[i]) {
      lost_ = true;
      break;
    }
  }
  return !lost_;
}
