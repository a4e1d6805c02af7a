#!/usr/bin/env python3
"""Writes the small PNG files of the picture decoder's tests into this folder.

    python3 tests/engine/platform/pictures/make_pictures.py

Each kind of PNG the decoder must turn into RGBA (a palette with transparency, grey of four bits, grey
with alpha, sixteen-bit colour, an interlaced picture), and one picture whose fifty text chunks all
have a wrong checksum, which makes libpng warn fifty times. Each is 2 x 2 pixels; the tests hold the
pixels they must decode to.
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def chunk(kind, data, crc=None):
    crc = zlib.crc32(kind + data) if crc is None else crc
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", crc & 0xFFFFFFFF)


def png(color_type, depth, data, extra=b"", interlaced=False):
    """A 2 x 2 picture; data: its rows as stored, each after its filter byte."""
    header = struct.pack(">IIBBBBB", 2, 2, depth, color_type, 0, 0, 1 if interlaced else 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + extra +
            chunk(b"IDAT", zlib.compress(data)) + chunk(b"IEND", b""))


def plain(rows):
    """The stored data of rows of packed bytes, each unfiltered."""
    return b"".join(b"\0" + r for r in rows)


def adam7(pixels):
    """The interlaced data of a picture given as rows of pixels (each pixel its bytes)."""
    passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
    out = b""
    for x0, y0, dx, dy in passes:
        for y in range(y0, len(pixels), dy):
            row = b"".join(pixels[y][x] for x in range(x0, len(pixels[0]), dx))
            if row:
                out += b"\0" + row
    return out


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


# Palette: red, half-transparent green, blue.
write("palette_trns.png", png(3, 8, plain([bytes([0, 1]), bytes([2, 0])]),
                              chunk(b"PLTE", bytes([255, 0, 0, 0, 255, 0, 0, 0, 255])) + chunk(b"tRNS", bytes([255, 128]))))
# Grey, four bits a pixel: 0, 15 / 5, 10 (two pixels a byte).
write("grey4.png", png(0, 4, plain([bytes([0x0F]), bytes([0x5A])])))
# Grey and alpha, eight bits each.
write("grey_alpha.png", png(4, 8, plain([bytes([10, 20, 30, 40]), bytes([50, 60, 70, 80])])))
# Colour, sixteen bits a channel: the high bytes are what an eight-bit picture keeps.
rgb16 = [struct.pack(">6H", 0x1234, 0x5678, 0x9ABC, 0xFFFF, 0x0000, 0x8001),
         struct.pack(">6H", 0x0102, 0x0304, 0x0506, 0xFEDC, 0xBA98, 0x7654)]
write("rgb16.png", png(2, 16, plain(rgb16)))
# RGBA in Adam7 passes: its four pixels come in three of them.
px = [[bytes([200, 0, 0, 255]), bytes([0, 200, 0, 100])], [bytes([0, 0, 200, 50]), bytes([9, 8, 7, 6])]]
write("interlaced.png", png(6, 8, adam7(px), interlaced=True))
# Fifty text chunks with a wrong checksum, each holding a line break: red, green / blue, white.
bad = b"".join(chunk(b"tEXt", b"Comment\0forged %d\nline" % i, crc=0) for i in range(50))
write("warns_per_chunk.png", png(2, 8, plain([bytes([255, 0, 0, 0, 255, 0]), bytes([0, 0, 255, 255, 255, 255])]), bad))
