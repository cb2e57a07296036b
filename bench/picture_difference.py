#!/usr/bin/env python3
"""How far two pictures of one scene lie apart: ours (the PPM bench_RenderBench writes) and the
reference tracer's (a PPM it wrote with File_Gamma=1.0, so that both hold linear colour).

    bench/picture_difference.py OURS.ppm THEIRS.ppm

Prints the mean absolute difference of all channels (of 255), pixel by pixel, and the same of the
two pictures' channels each sorted: the first asks whether the same colours lie in the same places,
the second only whether the pictures hold the same colours (two unrelated noises of one look differ
pixel by pixel, not sorted).
"""
import sys


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    if not data.startswith(b"P6"):
        sys.exit(f"{path}: not a binary PPM")
    fields, at = [], 0
    while len(fields) < 4:
        while at < len(data) and data[at : at + 1].isspace():
            at += 1
        if data[at : at + 1] == b"#":
            at = data.find(b"\n", at) + 1 or len(data)
            continue
        end = at
        while end < len(data) and not data[end : end + 1].isspace():
            end += 1
        if end == at:
            sys.exit(f"{path}: its header ends early")
        fields.append(data[at:end])
        at = end
    at += 1  # the one whitespace after the maximum
    try:
        width, height, top = (int(v) for v in fields[1:])
    except ValueError:
        sys.exit(f"{path}: its header holds no size")
    if width <= 0 or height <= 0 or not 0 < top < 65536:
        sys.exit(f"{path}: its size or maximum is out of range")
    size = 2 if top > 255 else 1
    count = width * height * 3
    if len(data) - at < count * size:
        sys.exit(f"{path}: shorter than its {width} x {height} pixels")
    if size == 1:
        values = [v * 255.0 / top for v in data[at : at + count]]
    else:
        values = [
            int.from_bytes(data[at + 2 * i : at + 2 * i + 2], "big") * 255.0 / top for i in range(count)
        ]
    return width, height, values


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    w1, h1, ours = read_ppm(sys.argv[1])
    w2, h2, theirs = read_ppm(sys.argv[2])
    if (w1, h1) != (w2, h2):
        sys.exit(f"the sizes differ: {w1} x {h1} and {w2} x {h2}")
    n = len(ours)
    pixelwise = sum(abs(a - b) for a, b in zip(ours, theirs)) / n
    sorted_apart = 0.0
    for channel in range(3):
        a, b = sorted(ours[channel::3]), sorted(theirs[channel::3])
        sorted_apart += sum(abs(x - y) for x, y in zip(a, b))
    print(f"mean absolute difference {pixelwise:.1f} of 255; sorted colours {sorted_apart / n:.1f} of 255")


if __name__ == "__main__":
    main()
