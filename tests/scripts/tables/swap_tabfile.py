# Rewrites a version-4 channel-table file of 1-D gates in the other byte
# order, as a machine of that order would have written it: every int32
# and double after the version byte is reversed. Also writes, with the
# third argument "v1", the same tables as a version-1 file (no probe, no
# tables-per-gate field, xdivs pairs per gate).
import struct, sys

src, dst = sys.argv[1], sys.argv[2]
v1 = len(sys.argv) > 3 and sys.argv[3] == "v1"
data = open(src, "rb").read()
pos = 0
def take(fmt):
    global pos
    n = struct.calcsize(fmt)
    v = struct.unpack("<" + fmt, data[pos:pos + n])[0]
    pos += n
    return v
version = data[0]; pos = 1
probe = take("d"); kind = take("i"); count = take("i")
gates = []
for g in range(count):
    dim = take("i"); per = take("i"); xdivs = take("i")
    xmin = take("d"); xmax = take("d"); dx = take("d")
    pairs = [(take("d"), take("d")) for i in range(xdivs + 1)]
    gates.append((dim, per, xdivs, xmin, xmax, dx, pairs))
order = "<" if v1 else ">"
out = bytearray([1 if v1 else version])
if not v1:
    out += struct.pack(">d", probe)
out += struct.pack(order + "ii", kind, count)
for dim, per, xdivs, xmin, xmax, dx, pairs in gates:
    out += struct.pack(order + "i", dim)
    if not v1:
        out += struct.pack(order + "i", per)
    out += struct.pack(order + "iddd", xdivs, xmin, xmax, dx)
    for a, b in (pairs[:xdivs] if v1 else pairs):
        out += struct.pack(order + "dd", a, b)
open(dst, "wb").write(bytes(out))
