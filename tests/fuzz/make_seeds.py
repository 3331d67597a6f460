#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets from the program's compiled resources.

    python3 make_seeds.py <build>/dialog/PalvaneDlg.res [corpus folder, default ./corpus]

The valid seeds are the program's own resources, cut out of the .res image by type; the
malformed ones are the same resources cut short, with a length or count made too large, or
with a field out of its range, so each target starts on both sides of its checks. The files are
committed; run this again only when the resources change. The edit sequences get fixed
pseudo-random inputs, the same on every run. Inputs that once found a fault are
kept beside them as regress-*, and this script leaves them alone.
"""

import random
import struct
import sys
from pathlib import Path

RT_ICON, RT_DIALOG, RT_GROUP_ICON, RT_VERSION, RT_DLGINIT = 3, 5, 14, 16, 240


def read_name(image, offset):
    """A type or name field: 0xFFFF and an ordinal, or a zero-terminated UTF-16 string."""
    (first,) = struct.unpack_from("<H", image, offset)
    if first == 0xFFFF:
        (ordinal,) = struct.unpack_from("<H", image, offset + 2)
        return ordinal, offset + 4
    end = offset
    while struct.unpack_from("<H", image, end)[0] != 0:
        end += 2
    return image[offset:end].decode("utf-16-le"), end + 2


def entries(image):
    """(type, name, data) of each entry of a .res image, the leading empty entry left out."""
    offset = 0
    while offset + 8 <= len(image):
        data_size, header_size = struct.unpack_from("<II", image, offset)
        kind, after = read_name(image, offset + 8)
        name, _ = read_name(image, after)
        data = image[offset + header_size:offset + header_size + data_size]
        if data_size or kind != 0:
            yield kind, name, data
        offset += (header_size + data_size + 3) & ~3


def persisted_state(dlginit):
    """The grid's stream inside the first creation item: after id, message, length and key."""
    _, _, length = struct.unpack_from("<HHI", dlginit, 0)
    item = dlginit[8:8 + length]
    (key_length,) = struct.unpack_from("<I", item, 0)
    return item[4 + key_length:]


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    image = Path(sys.argv[1]).read_bytes()
    corpus = Path(sys.argv[2]) if len(sys.argv) > 2 else Path(__file__).parent / "corpus"
    found = {}
    for kind, name, data in entries(image):
        found.setdefault(kind, []).append(data)

    dialog = found[RT_DIALOG][0]
    dlginit = found[RT_DLGINIT][0]
    group = found[RT_GROUP_ICON][0]
    version = found[RT_VERSION][0]
    state = persisted_state(dlginit)

    def patched(data, offset, fmt, value):
        data = bytearray(data)
        struct.pack_into(fmt, data, offset, value)
        return bytes(data)

    seeds = {
        "resource_table": {
            "valid": image,
            "cut-in-an-entry": image[: len(image) // 2 + 3],
            "data-size-too-large": patched(image, 32, "<I", 0x7FFFFFF0),
            "header-size-too-small": patched(image, 36, "<I", 4),
        },
        "dialog_template": {
            "valid": dialog,
            "cut-in-the-items": dialog[: len(dialog) - 40],
            "no-items-left": dialog[:30],
            "item-count-too-large": patched(dialog, 16, "<H", 0xFFFF),
        },
        "dialog_init": {
            "valid": dlginit,
            "no-terminator": dlginit[:-2],
            "length-too-large": patched(dlginit, 4, "<I", 0xFFFFFFFF),
            "empty": b"",
        },
        "icon_group": {
            "valid": group,
            "count-too-large": patched(group, 4, "<H", 200),
            "wrong-type": patched(group, 2, "<H", 2),
            "header-only": group[:6],
        },
        "icon_image": {
            "valid-4bit-32": found[RT_ICON][0],
            "valid-4bit-16": found[RT_ICON][1],
            "cut-in-the-mask": found[RT_ICON][1][:-10],
            "height-not-doubled": patched(found[RT_ICON][1], 8, "<i", 17),
            "width-negative": patched(found[RT_ICON][1], 4, "<i", -16),
        },
        "version_info": {
            "valid": version,
            "length-beyond-the-data": patched(version, 0, "<H", len(version) + 100),
            "cut-in-the-strings": version[: len(version) * 2 // 3],
            "bad-signature": patched(version, 40, "<I", 0x12345678),
        },
        "persisted_state": {
            "valid": state,
            "one-byte-short": state[:-1],
            "version-2": patched(state, 2, "<H", 2),
            "columns-101": patched(state, 32, "<H", 101),
            "data-digits-3": patched(state, 28, "<H", 3),
        },
        # Edit sequences have no structure to cut out: fixed pseudo-random inputs of a few
        # lengths, from a few operations to some hundreds, give the fuzzer a start.
        "document_edits": {
            f"random-{length}": random.Random(length).randbytes(length) for length in (64, 512, 4096)
        },
    }
    for target, files in seeds.items():
        folder = corpus / target
        folder.mkdir(parents=True, exist_ok=True)
        for name, data in files.items():
            (folder / name).write_bytes(data)
    print(f"wrote {sum(len(f) for f in seeds.values())} seeds for {len(seeds)} targets to {corpus}")


if __name__ == "__main__":
    main()
