#!/usr/bin/env python3
"""Draws the Kovalin application icon and writes every icon file the program ships.

The artwork is a rounded square filled with a diagonal violet-to-teal gradient, carrying a
bold white "K". Every size is drawn from the same geometry (described in a unit square), so
small icons are rendered for their own pixel grid instead of being shrunk from a large one.
Edges are anti-aliased by supersampling: pixels that a shape's edge may cross are sampled on
an 8x8 grid, all other pixels take their colour from the pixel centre.

Outputs, under resources/icons/ of the repository:
  32x32.png, 128x128.png, 128x128@2x.png (256x256)  8-bit RGBA PNGs
  icon.ico    six PNG-compressed 32-bit images in this order: 32, 16, 24, 48, 64, 256
  icon.icns   PNG entries ic07 (128x128), ic08 (256x256) and ic09 (512x512)
  32x32.rgba  the 32x32 image as raw R,G,B,A bytes, rows top to bottom (4096 bytes); the
              program embeds it as its default window icon, so it is byte for byte the
              pixels of the 32x32 PNG inside icon.ico

Pixels use straight (not premultiplied) alpha; fully transparent pixels are 0,0,0,0.
The script uses only the Python standard library and writes byte-identical files on every
run: the drawing uses no randomness, the PNGs carry no time or text chunks, and compression
settings are fixed. Run with --check to compare the committed files with a fresh drawing
without writing anything.
"""

import argparse
import math
import struct
import sys
import zlib
from pathlib import Path

ICONS_DIR = Path(__file__).resolve().parent.parent / "resources" / "icons"

PNG_FILES = {"32x32.png": 32, "128x128.png": 128, "128x128@2x.png": 256}
ICO_SIZES = (32, 16, 24, 48, 64, 256)
ICNS_ENTRIES = ((b"ic07", 128), (b"ic08", 256), (b"ic09", 512))
RAW_SIZE = 32

SUPERSAMPLE = 8

# Colours of the background gradient, from the top-left corner to the bottom-right corner.
GRADIENT_START = (124, 92, 255)
GRADIENT_END = (18, 181, 203)
LETTER_COLOUR = (255, 255, 255)

# The rounded square, in unit coordinates: a small transparent margin and a generous radius.
TILE_MARGIN = 0.03
TILE_RADIUS = 0.22


def _letter_polygons():
    """The "K" as three convex polygons (stem, upper arm, lower leg), centred in the tile.

    Both diagonals run at 45 degrees; the leg grows out of the arm's lower edge so that the
    three pieces join without seams.
    """
    top, bottom = 0.24, 0.76
    stem_left, stem_right = 0.30, 0.45
    # Upper arm: between the parallel lines x + y = arm_inner and x + y = arm_outer.
    arm_inner, arm_outer = 0.88, 1.06
    # Lower leg: between the parallel lines x - y = leg_inner and x - y = leg_outer.
    leg_inner, leg_outer = -0.13, 0.06
    stem = [(stem_left, top), (stem_right, top), (stem_right, bottom), (stem_left, bottom)]
    arm = [
        (arm_inner - top, top),
        (arm_outer - top, top),
        (stem_right, arm_outer - stem_right),
        (stem_right, arm_inner - stem_right),
    ]
    joint = ((arm_outer + leg_outer) / 2, (arm_outer - leg_outer) / 2)
    leg = [
        (stem_right, stem_right - leg_inner),
        joint,
        (bottom + leg_outer, bottom),
        (bottom + leg_inner, bottom),
    ]
    pieces = [stem, arm, leg]
    xs = [x for piece in pieces for x, _ in piece]
    shift = 0.5 - (min(xs) + max(xs)) / 2
    return [[(x + shift, y) for x, y in piece] for piece in pieces]


def _half_planes(polygon):
    """Each edge of a clockwise (in screen coordinates) convex polygon as (a, b, c), unit
    normal (a, b) pointing outwards, so that a*x + b*y + c is the signed distance to the edge
    line, negative inside."""
    planes = []
    for i, (x0, y0) in enumerate(polygon):
        x1, y1 = polygon[(i + 1) % len(polygon)]
        dx, dy = x1 - x0, y1 - y0
        length = math.hypot(dx, dy)
        a, b = dy / length, -dx / length
        planes.append((a, b, -(a * x0 + b * y0)))
    return planes


LETTER = [_half_planes(p) for p in _letter_polygons()]


def _tile_distance(x, y):
    """Signed distance to the rounded square (exact), negative inside."""
    half = 0.5 - TILE_MARGIN
    qx = abs(x - 0.5) - (half - TILE_RADIUS)
    qy = abs(y - 0.5) - (half - TILE_RADIUS)
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - TILE_RADIUS


def _letter_distance(x, y):
    """Signed distance bound for the letter: exact inside, never more than the true distance
    outside. That is all the edge test needs."""
    return min(max(a * x + b * y + c for a, b, c in planes) for planes in LETTER)


def _background(x, y):
    t = min(max((x + y - 2 * TILE_MARGIN) / (2 - 4 * TILE_MARGIN), 0.0), 1.0)
    return tuple(s + (e - s) * t for s, e in zip(GRADIENT_START, GRADIENT_END))


def _sample(x, y):
    """Colour and coverage (0 or 1) of one point."""
    if _tile_distance(x, y) > 0:
        return (0.0, 0.0, 0.0), 0
    if _letter_distance(x, y) <= 0:
        return LETTER_COLOUR, 1
    return _background(x, y), 1


def _channel(value):
    return min(max(int(math.floor(value + 0.5)), 0), 255)


def render(size):
    """Draws the icon at size x size pixels; returns rows of straight-alpha RGBA bytes."""
    scale = 1.0 / size
    # A pixel whose centre lies further than half its diagonal from every edge is covered
    # uniformly by a single shape.
    edge_band = 0.75 * scale
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            cx, cy = (px + 0.5) * scale, (py + 0.5) * scale
            tile = _tile_distance(cx, cy)
            letter = _letter_distance(cx, cy)
            if tile > edge_band:
                row += b"\0\0\0\0"
                continue
            if tile < -edge_band and abs(letter) > edge_band:
                colour, _ = _sample(cx, cy)
                row += bytes(_channel(c) for c in colour) + b"\xff"
                continue
            total = [0.0, 0.0, 0.0]
            covered = 0
            for sy in range(SUPERSAMPLE):
                y = (py + (sy + 0.5) / SUPERSAMPLE) * scale
                for sx in range(SUPERSAMPLE):
                    x = (px + (sx + 0.5) / SUPERSAMPLE) * scale
                    colour, hit = _sample(x, y)
                    if hit:
                        covered += 1
                        total[0] += colour[0]
                        total[1] += colour[1]
                        total[2] += colour[2]
            if covered == 0:
                row += b"\0\0\0\0"
            else:
                alpha = _channel(255.0 * covered / (SUPERSAMPLE * SUPERSAMPLE))
                row += bytes(_channel(c / covered) for c in total) + bytes([alpha])
        rows.append(bytes(row))
    return rows


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def _filter_rows(rows):
    """PNG scanline filtering: per row, the filter with the smallest sum of absolute
    differences (the usual heuristic), which keeps the gradient small after deflate."""
    bpp = 4
    previous = bytes(len(rows[0]))
    out = bytearray()
    for row in rows:
        candidates = []
        for kind in range(5):
            filtered = bytearray(len(row))
            for i, value in enumerate(row):
                left = row[i - bpp] if i >= bpp else 0
                up = previous[i]
                upper_left = previous[i - bpp] if i >= bpp else 0
                if kind == 0:
                    predicted = 0
                elif kind == 1:
                    predicted = left
                elif kind == 2:
                    predicted = up
                elif kind == 3:
                    predicted = (left + up) // 2
                else:
                    predicted = _paeth(left, up, upper_left)
                filtered[i] = (value - predicted) & 0xFF
            cost = sum(v if v < 128 else 256 - v for v in filtered)
            candidates.append((cost, kind, filtered))
        _, kind, filtered = min(candidates, key=lambda c: (c[0], c[1]))
        out.append(kind)
        out += filtered
        previous = row
    return bytes(out)


def _chunk(kind, data):
    return (
        struct.pack(">I", len(data))
        + kind
        + data
        + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    )


def encode_png(rows):
    """An 8-bit RGBA, non-interlaced PNG with only IHDR, IDAT and IEND."""
    height = len(rows)
    width = len(rows[0]) // 4
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (
        b"\x89PNG\r\n\x1a\n"
        + _chunk(b"IHDR", header)
        + _chunk(b"IDAT", zlib.compress(_filter_rows(rows), 9))
        + _chunk(b"IEND", b"")
    )


def encode_ico(images):
    """An ICO whose images are stored as PNG, in the order given as (size, png bytes)."""
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries = b""
    for size, png in images:
        dimension = 0 if size == 256 else size
        entries += struct.pack("<BBBBHHII", dimension, dimension, 0, 0, 1, 32, len(png), offset)
        offset += len(png)
    return header + entries + b"".join(png for _, png in images)


def encode_icns(entries):
    """An Apple icns holding the given (type, png bytes) entries."""
    body = b"".join(kind + struct.pack(">I", 8 + len(png)) + png for kind, png in entries)
    return b"icns" + struct.pack(">I", 8 + len(body)) + body


def build():
    """Every output file name with its contents."""
    sizes = set(PNG_FILES.values()) | set(ICO_SIZES) | {s for _, s in ICNS_ENTRIES} | {RAW_SIZE}
    pixels = {size: render(size) for size in sorted(sizes)}
    png = {size: encode_png(rows) for size, rows in pixels.items()}
    files = {name: png[size] for name, size in PNG_FILES.items()}
    files["icon.ico"] = encode_ico([(size, png[size]) for size in ICO_SIZES])
    files["icon.icns"] = encode_icns([(kind, png[size]) for kind, size in ICNS_ENTRIES])
    files["32x32.rgba"] = b"".join(pixels[RAW_SIZE])
    return files


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n", 1)[0])
    parser.add_argument("--out", type=Path, default=ICONS_DIR, help="output folder")
    parser.add_argument(
        "--check", action="store_true", help="only report files that differ from a fresh drawing"
    )
    args = parser.parse_args()
    files = build()
    if args.check:
        stale = [
            name
            for name, data in files.items()
            if not (args.out / name).is_file() or (args.out / name).read_bytes() != data
        ]
        for name in stale:
            print(f"out of date: {args.out / name}", file=sys.stderr)
        return 1 if stale else 0
    args.out.mkdir(parents=True, exist_ok=True)
    for name, data in files.items():
        (args.out / name).write_bytes(data)
        print(f"wrote {args.out / name} ({len(data)} bytes)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
