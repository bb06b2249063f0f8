// print_out: prints a list of values to standard output, and the list
// operations that build that list.
#include <cstdlib>
#include <cstring>

#include "kernel/library.h"
#include "output/output.h"
#include "shell/shell.h"
#include "sys/getopt.h"

// Prints and maintains a linked list of value records that hangs from an output_type.
// AssignOutputData allocates a record and passes it to AddOutputData, which appends it, so values
// print in the order they were added. A record holds an address, not a copy, so PROCESS prints
// what is there at that moment and the memory must outlive the record. The delete functions free
// the records but not the values they point to.
int PrintOutput(Element* element, Action* action) {
  output_type* output = static_cast<output_type*>(element);
  if (action->type != PROCESS) {
    std::printf("'%s' cannot handle action '%s'.\n", Pathname(element), action->name ? action->name : "");
    return 1;
  }
  std::printf("output '%s'\n", Pathname(element));
  for (output_data_type* d = output->data; d; d = d->next) {
    std::printf("element '%s' : value ", Pathname(d->element));
    const void* p = d->data_func ? static_cast<const void*>(d->data_func(d)) : static_cast<const void*>(d->dataptr);
    if (!p) {
      std::printf("unknown type\n");
      continue;
    }
    switch (d->datatype) {
      case 1: std::printf("%d\n", *static_cast<const signed char*>(p)); break;
      case 2: std::printf("%d\n", *static_cast<const short*>(p)); break;
      case 3: std::printf("%d\n", *static_cast<const int*>(p)); break;
      case 4: std::printf("%f\n", *static_cast<const float*>(p)); break;
      // Narrowed to float first, so 123456789.0 prints as 123456792.000000.
      case 5: std::printf("%f\n", static_cast<float>(*static_cast<const double*>(p))); break;
      default: std::printf("unknown type\n"); break;
    }
  }
  return 1;
}

// The zeroed record starts with no data_func and no successor. The list owns it, so the caller may
// change the returned record but must not free it.
output_data_type* AssignOutputData(output_type* output, Element* element, char* address, int datatype,
                                   int datasize) {
  if (!output) return nullptr;
  output_data_type* d = static_cast<output_data_type*>(std::calloc(1, sizeof(output_data_type)));
  if (!d) return nullptr;
  d->element = element;
  if (element) {
    d->x = element->x;
    d->y = element->y;
    d->z = element->z;
  }
  d->dataptr = reinterpret_cast<float*>(address);
  d->datatype = static_cast<short>(datatype);
  d->datasize = static_cast<short>(datasize);
  AddOutputData(output, d);
  return d;
}

// Takes ownership, so the record must come from malloc or calloc, and it must not be in the list
// already, or the list would loop.
int AddOutputData(output_type* output, output_data_type* record) {
  if (!output || !record) return 0;
  output_data_type** tail = &output->data;
  while (*tail) tail = &(*tail)->next;
  *tail = record;
  return 1;
}

int CountOutputData(output_data_type* record) {
  int n = 0;
  for (; record; record = record->next) ++n;
  return n;
}

int DeleteOutputData(output_type* output) {
  if (!output) return 0;
  for (output_data_type* d = output->data; d;) {
    // Read before the free, since the record is gone afterwards.
    output_data_type* next = d->next;
    std::free(d);
    d = next;
  }
  // Leaves a valid empty list, so printing, adding or deleting again still works.
  output->data = nullptr;
  return 1;
}

// Frees the output itself too, unlike do_delete_output_data, which empties the list and keeps the
// element.
int DeleteOutput(output_type* output) {
  if (!output) return 0;
  DeleteOutputData(output);
  std::free(output);
  return 1;
}

void do_delete_output_data(int argc, char** argv) {
  if (!parse_plain(argc, argv, "output-element")) return;
  Element* e = GetElement(optargv[1]);
  // Only a print_out record has a list to free.
  if (!e || !e->object || !e->object->type || std::strcmp(e->object->type, "output_type") != 0) {
    std::printf("cant find output '%s'\n", optargv[1]);
    return;
  }
  DeleteOutputData(static_cast<output_type*>(e));
  OK();
}
