"""The artwork scripts' one PNG writer: an RGBA picture painted point by point at @2x.

Standard library only (zlib + struct); deterministic output.
"""
import os
import struct
import zlib

SCALE = 2
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "app", "Resources")


def _pixel(paint, px, py, samples):
    if samples == 1:
        return bytes(paint((px + 0.5) / SCALE, (py + 0.5) / SCALE))
    # Alpha-weighted average of samples × samples points, so edges blend without fringes.
    acc = [0, 0, 0, 0]
    for sy in range(samples):
        for sx in range(samples):
            r, g, b, a = paint((px + (sx + 0.5) / samples) / SCALE,
                               (py + (sy + 0.5) / samples) / SCALE)
            acc[0] += r * a
            acc[1] += g * a
            acc[2] += b * a
            acc[3] += a
    if acc[3] == 0:
        return bytes((0, 0, 0, 0))
    return bytes((round(acc[0] / acc[3]), round(acc[1] / acc[3]), round(acc[2] / acc[3]),
                  round(acc[3] / (samples * samples))))


def write(name, width, height, paint, samples=1):
    """`paint(x, y)` gives the RGBA of the point (x, y) in points; writes <name>@2x.png."""
    w, h = width * SCALE, height * SCALE
    rows = []
    for py in range(h):
        row = bytearray([0])
        for px in range(w):
            row += _pixel(paint, px, py, samples)
        rows.append(bytes(row))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(b"".join(rows), 9))
    png += chunk(b"IEND", b"")
    with open(os.path.join(ROOT, name + "@2x.png"), "wb") as f:
        f.write(png)
