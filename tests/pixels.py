#!/usr/bin/env python3
"""Compares two renderings of a picture pixel by pixel.

    pixels.py A.png B.png R

Prints "W H DIFFER FAR": the size, the number of pixels whose colour
differs, and how many of those find no pixel of their own colour in the
other picture within R pixels (across, upwards or diagonally).  Exits with
1 when FAR is not 0: the pictures then differ by more than R pixels
somewhere.  Reads the PNGs that rsvg-convert writes (8 bits per channel,
not interlaced) with Python's standard library alone.
"""
import struct
import sys
import zlib


def add_bytes(x, y, low, high):
    """x + y byte by byte, modulo 256, on whole rows at once."""
    a = int.from_bytes(x, "little")
    b = int.from_bytes(y, "little")
    return (((a & low) + (b & low)) ^ ((a ^ b) & high)).to_bytes(len(x), "little")


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG")
    pos, idat, head = 8, [], None
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            head = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        pos += 12 + n
    width, height, depth, colour, _, _, interlace = head
    ch = {0: 1, 2: 3, 4: 2, 6: 4}.get(colour)
    if depth != 8 or ch is None or interlace != 0:
        sys.exit(f"{path}: a PNG of a kind not read here")
    raw = zlib.decompress(b"".join(idat))
    stride = width * ch
    high = int.from_bytes(b"\x80" * stride, "little")
    low = int.from_bytes(b"\x7f" * stride, "little")
    rows, prev = [], bytes(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind = raw[start]
        line = raw[start + 1:start + 1 + stride]
        if kind == 2:
            line = add_bytes(line, prev, low, high)
        elif kind != 0:
            line = bytearray(line)
            for i in range(stride):
                a = line[i - ch] if i >= ch else 0
                b = prev[i]
                if kind == 1:
                    line[i] = (line[i] + a) & 255
                elif kind == 3:
                    line[i] = (line[i] + (a + b) // 2) & 255
                else:
                    c = prev[i - ch] if i >= ch else 0
                    p = a + b - c
                    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                    line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
            line = bytes(line)
        rows.append(line)
        prev = line
    return width, height, ch, rows


def main():
    wa, ha, ch, a = read_png(sys.argv[1])
    wb, hb, cb, b = read_png(sys.argv[2])
    r = int(sys.argv[3])
    if (wa, ha, ch) != (wb, hb, cb):
        print(f"sizes {wa}x{ha} and {wb}x{hb} differ")
        return 1

    def near(img, x, y, colour):
        for yy in range(max(0, y - r), min(ha, y + r + 1)):
            row = img[yy]
            for xx in range(max(0, x - r), min(wa, x + r + 1)):
                if row[xx * ch:xx * ch + ch] == colour:
                    return True
        return False

    differ, far = 0, 0
    for y in range(ha):
        if a[y] == b[y]:
            continue
        for x in range(wa):
            pa, pb = a[y][x * ch:x * ch + ch], b[y][x * ch:x * ch + ch]
            if pa != pb:
                differ += 1
                far += not (near(b, x, y, pa) and near(a, x, y, pb))
    print(f"{wa} {ha} {differ} {far}")
    return 1 if far else 0


if __name__ == "__main__":
    sys.exit(main())
