"""Writes a recovery copy for FILE holding PAYLOAD, as a user who may create files
beside it would forge one: head (naming FILE's name, identity and length), copy and
checked trailer. Usage: forge_recovery_copy.py FILE PAYLOAD DIRECTION (1 scrambling,
2 unscrambling). Prints the copy's path."""
import os
import struct
import sys

MASK = (1 << 64) - 1


def mixed(state, word):
    value = state ^ ((word * 0x9E3779B97F4A7C15) & MASK)
    value = ((value << 29) | (value >> 35)) & MASK
    return (value * 0xBF58476D1CE4E5B9) & MASK


def check(data):
    state = 0x6A09E667F3BCC908
    whole = len(data) // 8 * 8
    for at in range(0, whole, 8):
        state = mixed(state, int.from_bytes(data[at:at + 8], "little"))
    last = data[whole:] + bytes(8 - (len(data) - whole))
    h = mixed(state, int.from_bytes(last, "little")) ^ len(data)
    h ^= h >> 33
    h = (h * 0xFF51AFD7ED558CCD) & MASK
    h ^= h >> 33
    h = (h * 0xC4CEB9FE1A85EC53) & MASK
    return h ^ (h >> 33)


def copy_name(name):
    h = 0xCBF29CE484222325
    for byte in name:
        h = ((h ^ byte) * 0x100000001B3) & MASK
    return ".crds-recovery-%016x" % h


target, payload, direction = sys.argv[1], sys.argv[2].encode(), int(sys.argv[3])
st = os.stat(target)
name = os.fsencode(os.path.basename(target))
head = bytearray(b"crdsCOPY" + struct.pack("<IIQQQI", 1, direction, st.st_dev, st.st_ino,
                                           st.st_size, len(name)) + bytes(4) + name)
head[44:48] = struct.pack("<I", check(bytes(head)) & 0xFFFFFFFF)
body = bytes(head) + payload
path = os.path.join(os.path.dirname(target), copy_name(name))
with open(path, "xb") as out:
    out.write(body + b"crdsDONE" + struct.pack("<QQ", len(payload), check(body)))
print(path)
