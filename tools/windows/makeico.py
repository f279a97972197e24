#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Packs PNG pictures into one Windows icon (.ico), each size stored as its PNG,
# which Windows Vista and later read. The same pictures give the same bytes.
# Usage: makeico.py out.ico 16.png 24.png ... 256.png
import struct
import sys


def size(png):
    if png[:8] != b"\x89PNG\r\n\x1a\n" or png[12:16] != b"IHDR":
        raise SystemExit("makeico: not a PNG picture")
    return struct.unpack(">II", png[16:24])


def main(out, files):
    pictures = [open(f, "rb").read() for f in files]
    pictures.sort(key=lambda p: size(p)[0])
    head = struct.pack("<HHH", 0, 1, len(pictures))
    offset = len(head) + 16 * len(pictures)
    entries, data = b"", b""
    for p in pictures:
        w, h = size(p)
        if w > 256 or h > 256:
            raise SystemExit("makeico: a picture larger than 256 px")
        entries += struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 32, len(p), offset + len(data))
        data += p
    with open(out, "wb") as f:
        f.write(head + entries + data)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2:])
