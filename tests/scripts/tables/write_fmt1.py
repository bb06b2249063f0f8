# Writes a small FMT1 file byte by byte, independently of the program:
#   write_fmt1.py FILE N DT FRAMES [CLAIMED_N]
# an 80-byte label starting "FMT1", float32 start time 0 and step DT, int32
# variable count (CLAIMED_N when given) and type 4, N float32 position
# triples (0.1 i), then FRAMES frames of float32 values 10k+1 .. 10k+N.
import struct
import sys

name, n, dt, frames = sys.argv[1], int(sys.argv[2]), float(sys.argv[3]), int(sys.argv[4])
claimed = int(sys.argv[5]) if len(sys.argv) > 5 else n
with open(name, "wb") as f:
    f.write(b"FMT1" + bytes(76))
    f.write(struct.pack("=ffii", 0.0, dt, claimed, 4))
    f.write(struct.pack("=%df" % (3 * n), *[0.1 * i for i in range(3 * n)]))
    for k in range(frames):
        f.write(struct.pack("=%df" % n, *[10 * k + i + 1 for i in range(n)]))
