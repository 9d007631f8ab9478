"""The golden images of the scenario tests: indexed PNGs in the VGA palette."""

import os
import struct
import zlib

GOLDEN_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "golden")


def read_indexed_png(path):
    """(width, height, palette as RGB tuples, rows of colour numbers) of an unfiltered 8-bit
    indexed PNG, as the tests write them."""
    with open(path, "rb") as f:
        data = f.read()
    at, packed, palette = 8, b"", []
    width = height = 0
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height = struct.unpack(">II", body[:8])
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            packed += body
        at += 12 + length
    raw = zlib.decompress(packed)
    stride = width + 1
    rows = [raw[y * stride + 1:(y + 1) * stride] for y in range(height)]
    return width, height, palette, rows


def golden(name):
    return read_indexed_png(os.path.join(GOLDEN_DIR, name + ".png"))
