#!/usr/bin/env python3
"""Compares a benchmark picture of ours (binary PPM, linear 0..255) with the reference tracer's
(PNG, sRGB-encoded): the reference's encoding is undone, then the mean absolute difference per
channel (0..255) and the share of pixels more than 32 apart are printed.

    compare_with_reference.py ours.ppm reference.png"""
import struct, sys, zlib


def read_ppm(path):
    data = open(path, "rb").read()
    magic, size, maxval, pixels = data.split(b"\n", 3)
    if magic != b"P6" or maxval != b"255":
        sys.exit(f"{path}: not an 8-bit binary PPM")
    width, height = map(int, size.split())
    if len(pixels) < width * height * 3:
        sys.exit(f"{path}: short")
    return width, height, pixels


def read_png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG")
    at, idat = 8, b""
    width = height = depth = kind = 0
    while at + 8 <= len(data):
        length, tag = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if tag == b"IHDR":
            width, height, depth, kind = struct.unpack(">IIBB", body[:10])
        elif tag == b"IDAT":
            idat += body
        at += 12 + length
    if depth not in (8, 16) or kind not in (2, 6):
        sys.exit(f"{path}: only 8- or 16-bit RGB(A) PNGs")
    raw = zlib.decompress(idat)
    step = depth // 8
    bpp = (3 if kind == 2 else 4) * step
    stride = width * bpp
    rows, previous, p = [], bytearray(stride), 0
    for _ in range(height):
        kind_of_filter, line = raw[p], bytearray(raw[p + 1:p + 1 + stride])
        p += 1 + stride
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b = previous[x]
            c = previous[x - bpp] if x >= bpp else 0
            if kind_of_filter == 1:
                line[x] = (line[x] + a) & 255
            elif kind_of_filter == 2:
                line[x] = (line[x] + b) & 255
            elif kind_of_filter == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind_of_filter == 4:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        previous = line
        rows.append(bytes(line[k * bpp + j * step] for k in range(width) for j in range(3)))
    return width, height, b"".join(rows)


def linear(v):
    s = v / 255.0
    return 255.0 * (s / 12.92 if s <= 0.04045 else ((s + 0.055) / 1.055) ** 2.4)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    w1, h1, ours = read_ppm(sys.argv[1])
    w2, h2, theirs = read_png(sys.argv[2])
    if (w1, h1) != (w2, h2):
        sys.exit("the pictures differ in size")
    table = [linear(v) for v in range(256)]
    total, far = 0.0, 0
    for i in range(w1 * h1):
        d = [abs(ours[3 * i + k] - table[theirs[3 * i + k]]) for k in range(3)]
        total += sum(d)
        far += max(d) > 32
    print(f"mean difference {total / (3 * w1 * h1):.1f} of 255; pixels more than 32 apart {100.0 * far / (w1 * h1):.1f} %")


if __name__ == "__main__":
    main()
