// A check of a classic netCDF header before the library reads it: every
// count, length and name the header claims must fit in the file, so that
// nothing the library then allocates or fetches can exceed what the file
// holds, and no name is longer than the NC_MAX_NAME characters the name
// buffers have room for. Files in the HDF5-based format are left to the
// library.
#include <netcdf.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "diskio/interface/netcdf/netcdf.h"

namespace {

constexpr uint32_t kDimensionTag = 10, kVariableTag = 11, kAttributeTag = 12;

struct Reader {
  FILE* f;
  long long size;
  long long pos = 0;
  int version = 1;
  std::string why;

  bool fail(const std::string& text) {
    if (why.empty()) why = text;
    return false;
  }
  long long left() const { return size - pos; }
  bool u32(uint32_t* v) {
    unsigned char b[4];
    if (left() < 4 || std::fread(b, 1, 4, f) != 4) return fail("the header is cut short");
    pos += 4;
    *v = (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
    return true;
  }
  bool u64(uint64_t* v) {
    uint32_t hi = 0, lo = 0;
    if (!u32(&hi) || !u32(&lo)) return false;
    *v = (uint64_t{hi} << 32) | lo;
    return true;
  }
  // A count or length: 8 bytes in the 64-bit-data format, else 4.
  bool count(uint64_t* v) {
    if (version == 5) return u64(v);
    uint32_t x = 0;
    if (!u32(&x)) return false;
    *v = x;
    return true;
  }
  bool skip(uint64_t n) {
    if (n > static_cast<uint64_t>(left())) return fail("the header claims more bytes than the file holds");
    if (fseeko(f, static_cast<off_t>(n), SEEK_CUR) != 0) return fail("the header cannot be read");
    pos += static_cast<long long>(n);
    return true;
  }
  bool name() {
    uint64_t n = 0;
    if (!count(&n)) return false;
    if (n > NC_MAX_NAME) return fail("a name is longer than " + std::to_string(NC_MAX_NAME) + " characters");
    return skip((n + 3) / 4 * 4);
  }
};

// Bytes of one value of a netCDF type; 0 for a code the format lacks.
uint64_t TypeBytes(uint32_t type, int version) {
  switch (type) {
    case NC_BYTE: case NC_CHAR: return 1;
    case NC_SHORT: return 2;
    case NC_INT: case NC_FLOAT: return 4;
    case NC_DOUBLE: return 8;
    default: break;
  }
  if (version != 5) return 0;
  switch (type) {
    case NC_UBYTE: return 1;
    case NC_USHORT: return 2;
    case NC_UINT: return 4;
    case NC_INT64: case NC_UINT64: return 8;
    default: return 0;
  }
}

// A list's tag and element count; each element takes at least `least`
// bytes, so a count that could not fit is refused before anything is read.
bool ListHead(Reader& r, uint32_t tag, uint64_t least, uint64_t* n) {
  uint32_t t = 0;
  if (!r.u32(&t) || !r.count(n)) return false;
  if (t == 0 && *n == 0) return true;
  if (t != tag) return r.fail("a list of the header has an unknown tag");
  if (*n > static_cast<uint64_t>(r.left()) / least) return r.fail("the header claims more entries than the file holds");
  return true;
}

bool Attributes(Reader& r) {
  uint64_t n = 0;
  if (!ListHead(r, kAttributeTag, 12, &n)) return false;
  for (uint64_t i = 0; i < n; ++i) {
    uint32_t type = 0;
    uint64_t values = 0;
    if (!r.name() || !r.u32(&type) || !r.count(&values)) return false;
    uint64_t bytes = TypeBytes(type, r.version);
    if (bytes == 0) return r.fail("an attribute has an unknown type");
    if (values > static_cast<uint64_t>(r.left()) / bytes)
      return r.fail("an attribute claims more values than the file holds");
    if (!r.skip((values * bytes + 3) / 4 * 4)) return false;
  }
  return true;
}

bool Check(Reader& r) {
  unsigned char magic[4];
  if (r.size < 4 || std::fread(magic, 1, 4, r.f) != 4) return true;  // not for this check to judge
  r.pos = 4;
  if (magic[0] != 'C' || magic[1] != 'D' || magic[2] != 'F') return true;
  r.version = magic[3];
  if (r.version != 1 && r.version != 2 && r.version != 5) return r.fail("its format version is unknown");
  uint64_t numrecs = 0;
  if (!r.count(&numrecs)) return false;
  const bool streaming = r.version != 5 && numrecs == 0xFFFFFFFFu;

  uint64_t ndims = 0;
  if (!ListHead(r, kDimensionTag, 8, &ndims)) return false;
  std::vector<uint64_t> dims(ndims);
  for (uint64_t i = 0; i < ndims; ++i)
    if (!r.name() || !r.count(&dims[i])) return false;
  if (!Attributes(r)) return false;

  uint64_t nvars = 0;
  if (!ListHead(r, kVariableTag, 24, &nvars)) return false;
  const uint64_t file_bytes = static_cast<uint64_t>(r.size);
  uint64_t record_bytes = 0;
  for (uint64_t v = 0; v < nvars; ++v) {
    uint64_t nd = 0;
    if (!r.name() || !r.count(&nd)) return false;
    if (nd > static_cast<uint64_t>(r.left()) / 4) return r.fail("a variable claims more dimensions than the file holds");
    bool record = false;
    uint64_t values = 1;
    for (uint64_t k = 0; k < nd; ++k) {
      uint64_t id = 0;
      if (!r.count(&id)) return false;
      if (id >= ndims) return r.fail("a variable names a dimension the file does not have");
      if (k == 0 && dims[id] == 0) {
        record = true;
        continue;
      }
      if (dims[id] != 0 && values > file_bytes / dims[id])
        return r.fail("a variable claims more values than the file holds");
      values *= dims[id];
    }
    if (!Attributes(r)) return false;
    uint32_t type = 0;
    uint64_t vsize = 0, begin = 0;
    if (!r.u32(&type) || !r.count(&vsize)) return false;
    if (r.version == 1) {
      uint32_t b = 0;
      if (!r.u32(&b)) return false;
      begin = b;
    } else if (!r.u64(&begin)) {
      return false;
    }
    uint64_t bytes = TypeBytes(type, r.version);
    if (bytes == 0) return r.fail("a variable has an unknown type");
    if (values > file_bytes / bytes) return r.fail("a variable claims more values than the file holds");
    if (record)
      record_bytes += values * bytes;
    else if (begin > file_bytes || values * bytes > file_bytes - begin)
      return r.fail("a variable's data lies past the end of the file");
    if (record_bytes > file_bytes) return r.fail("a record is longer than the file");
  }
  if (!streaming && record_bytes > 0 && numrecs > file_bytes / record_bytes)
    return r.fail("it claims " + std::to_string(numrecs) + " records, more than the file holds");
  return true;
}

}  // namespace

int Netcdf_HeaderFits(const char* path) {
  FILE* f = path ? std::fopen(path, "rb") : nullptr;
  if (!f) return 1;  // the open that follows reports it
  Reader r{f, 0, 0, 1, {}};
  if (fseeko(f, 0, SEEK_END) == 0) r.size = static_cast<long long>(ftello(f));
  std::rewind(f);
  bool ok = Check(r);
  std::fclose(f);
  if (ok) return 1;
  std::fprintf(stderr, "File '%s' is a damaged netcdf file: %s\n", path, r.why.c_str());
  Absff_NoteRefusal();
  return 0;
}
