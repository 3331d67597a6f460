#!/usr/bin/env python3
"""Writes the small desktop icons of the hicolor theme from the program's own icon file.

    python3 ico_to_png.py <PalvaneDlg.ico> <output folder> <icon name>

The 16 x 16 and 32 x 32 images of the .ico (the ones the resource script embeds) are written as
they are, each to <output>/<N>x<N>/apps/<icon name>.png; draw_icon.py draws the larger ones.
Only the standard library is used.
"""

import struct
import sys
import zlib
from pathlib import Path

def images(ico):
    """{side: rows of (r, g, b, a)} for each uncompressed DIB image of the icon file."""
    reserved, kind, count = struct.unpack_from("<HHH", ico, 0)
    if reserved != 0 or kind != 1:
        raise SystemExit("not an icon file")
    found = {}
    for i in range(count):
        _, _, _, _, _, _, size, offset = struct.unpack_from("<BBBBHHII", ico, 6 + 16 * i)
        found.update(decode(ico[offset:offset + size]))
    return found


def decode(dib):
    (header_size, width, height2, _, bits, compression, _, _, _, used, _) = struct.unpack_from(
        "<IiiHHIIiiII", dib, 0)
    if compression != 0 or bits not in (1, 4, 8, 24, 32):
        raise SystemExit(f"unsupported icon image: {bits} bits, compression {compression}")
    height = height2 // 2
    colours = (used or 1 << bits) if bits <= 8 else 0
    palette = [struct.unpack_from("<BBBB", dib, header_size + 4 * i)[:3][::-1]
               for i in range(colours)]
    xor_at = header_size + 4 * colours
    xor_stride = (width * bits + 31) // 32 * 4
    and_at = xor_at + xor_stride * height
    and_stride = (width + 31) // 32 * 4
    rows = []
    for y in range(height):  # stored bottom-up
        line = dib[xor_at + (height - 1 - y) * xor_stride:][:xor_stride]
        mask = dib[and_at + (height - 1 - y) * and_stride:][:and_stride]
        row = []
        for x in range(width):
            if bits <= 8:
                bit = x * bits
                index = (line[bit // 8] >> (8 - bits - bit % 8)) & ((1 << bits) - 1)
                r, g, b = palette[index]
                a = 255
            else:
                b, g, r = line[x * bits // 8:x * bits // 8 + 3]
                a = line[x * 4 + 3] if bits == 32 else 255
            if bits != 32 and mask[x // 8] & (0x80 >> (x % 8)):
                a = 0
            row.append((r, g, b, a))
        rows.append(row)
    return {width: rows}


def png(rows):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    height, width = len(rows), len(rows[0])
    raw = b"".join(b"\0" + bytes(c for pixel in row for c in pixel) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    found = images(Path(sys.argv[1]).read_bytes())
    out, name = Path(sys.argv[2]), sys.argv[3]
    for side, rows in sorted(found.items()):
        folder = out / f"{side}x{side}" / "apps"
        folder.mkdir(parents=True, exist_ok=True)
        (folder / f"{name}.png").write_bytes(png(rows))


if __name__ == "__main__":
    main()
