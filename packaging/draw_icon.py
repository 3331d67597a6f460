#!/usr/bin/env python3
"""Draws the larger desktop icons in the design of the program's own 16- and 32-pixel images:
rows of bits (grey 0, cyan 1, one row white and yellow) over a bar, on a dark-blue tile with a
teal edge.

    python3 draw_icon.py <output folder> <icon name>

Each PNG size is laid out in whole pixels of its own (bits, gaps and bar never fall between
pixels) on a tile with rounded, anti-aliased corners and a transparent surround; the SVG is the
same design for any size. They land in <output>/<N>x<N>/apps/ and <output>/scalable/apps/.
Only the standard library is used.
"""

import struct
import sys
import zlib
from pathlib import Path

SIZES = [48, 64, 128, 256]
NAVY, TEAL = (0x00, 0x00, 0x80), (0x00, 0x80, 0x80)
COLOURS = {"0": (0x80, 0x80, 0x80), "1": (0x00, 0xFF, 0xFF),
           "w": (0xFF, 0xFF, 0xFF), "y": (0xFF, 0xFF, 0x00)}
# The bits of the 32-pixel image, row by row.
BITS = ["00111100", "10100101", "wywyywyw", "11000011", "10000001", "01111110"]


def layout(size, unit=1.0):
    """Tile and content geometry for a square of size pixels (or SVG units)."""
    snap = (lambda v: v) if unit != 1.0 else round
    margin = snap(size / 32)
    border = max(1, snap(size / 32))
    radius = size * 0.11
    pitch = size * 22 / 256 if unit != 1.0 else size * 22 // 256
    bit = pitch * 14 / 22 if unit != 1.0 else max(2, round(pitch * 14 / 22))
    bar = max(1, snap(bit / 2))
    width = 8 * pitch - (pitch - bit)
    height = 6 * pitch - (pitch - bit) + pitch + bar
    left = snap((size - width) / 2)
    top = snap((size - height) / 2)
    rects = []
    for row, line in enumerate(BITS):
        for column, value in enumerate(line):
            rects.append((left + column * pitch, top + row * pitch, bit, bit, COLOURS[value]))
    rects.append((left, top + 6 * pitch, width, bar, TEAL))
    return margin, border, radius, rects


def coverage(x, y, size, inset, radius):
    """How much of pixel (x, y) lies inside the rounded square inset from the edges, 4 x 4
    samples."""
    inside = 0
    lo, hi = inset, size - inset
    for sy in range(4):
        for sx in range(4):
            px, py = x + (sx + 0.5) / 4, y + (sy + 0.5) / 4
            if not (lo <= px <= hi and lo <= py <= hi):
                continue
            cx = min(max(px, lo + radius), hi - radius)
            cy = min(max(py, lo + radius), hi - radius)
            inside += (px - cx) ** 2 + (py - cy) ** 2 <= radius ** 2
    return inside / 16


def draw(size):
    margin, border, radius, rects = layout(size)
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            outer = coverage(x, y, size, margin, radius)
            inner = coverage(x, y, size, margin + border, max(radius - border, 0))
            colour = NAVY
            if inner < 1:  # the edge: teal, blended into the navy inside it
                colour = tuple(round(t * (1 - inner) + n * inner) for t, n in zip(TEAL, NAVY))
            row.append([*colour, round(255 * outer)])
        rows.append(row)
    for left, top, width, height, colour in rects:
        for y in range(top, top + height):
            for x in range(left, left + width):
                rows[y][x] = [*colour, 255]
    return rows


def png(rows):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    height, width = len(rows), len(rows[0])
    raw = b"".join(b"\0" + bytes(c for pixel in row for c in pixel) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def svg():
    size = 256
    margin, border, radius, rects = layout(size, unit=size / 256)
    hex_of = lambda c: "#%02x%02x%02x" % c  # noqa: E731
    half = border / 2
    lines = ['<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" '
             'viewBox="0 0 256 256">',
             f'  <rect x="{margin + half:g}" y="{margin + half:g}" '
             f'width="{size - 2 * margin - border:g}" height="{size - 2 * margin - border:g}" '
             f'rx="{radius - half:g}" fill="{hex_of(NAVY)}" stroke="{hex_of(TEAL)}" '
             f'stroke-width="{border:g}"/>']
    for left, top, width, height, colour in rects:
        lines.append(f'  <rect x="{left:g}" y="{top:g}" width="{width:g}" height="{height:g}" '
                     f'fill="{hex_of(colour)}"/>')
    lines.append("</svg>")
    return "\n".join(lines) + "\n"


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    out, name = Path(sys.argv[1]), sys.argv[2]
    for size in SIZES:
        folder = out / f"{size}x{size}" / "apps"
        folder.mkdir(parents=True, exist_ok=True)
        (folder / f"{name}.png").write_bytes(png(draw(size)))
    folder = out / "scalable" / "apps"
    folder.mkdir(parents=True, exist_ok=True)
    (folder / f"{name}.svg").write_text(svg())


if __name__ == "__main__":
    main()
