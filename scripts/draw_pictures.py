#!/usr/bin/env python3
"""Draws the icons and toolbar buttons of Verbatim and Annex.

Each plug-in has a 32 x 32 icon (the info block's, resource 101) and a
16 x 16 toolbar bitmap (resource 102), both in the 16 standard colours.
The pictures are drawn here from a few shapes, so that they can be changed
and written again:

    scripts/draw_pictures.py        # writes verbatim/verbatim.{ico,bmp}, annex/annex.{ico,bmp}
"""
import struct
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent

# The 16 standard colours, by the index the pictures use.
PALETTE = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
           (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
           (255, 0, 255), (0, 255, 255), (255, 255, 255)]
BLACK, MAROON, GREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER, GRAY, RED, LIME, YELLOW, BLUE, FUCHSIA, AQUA, WHITE = range(16)
CLEAR = None  # transparent (icon only; the bitmap's background is silver, the button face)


class Picture:
    def __init__(self, size, background):
        self.size = size
        self.pixels = [[background] * size for _ in range(size)]

    def put(self, x, y, colour):
        if 0 <= x < self.size and 0 <= y < self.size:
            self.pixels[y][x] = colour

    def rect(self, x0, y0, x1, y1, fill=None, border=None):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                edge = x in (x0, x1) or y in (y0, y1)
                if edge and border is not None:
                    self.put(x, y, border)
                elif fill is not None:
                    self.put(x, y, fill)

    def line(self, x0, y0, x1, y1, colour):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(steps + 1):
            self.put(round(x0 + (x1 - x0) * i / steps), round(y0 + (y1 - y0) * i / steps), colour)


def verbatim(size):
    """A sheet of code: a page with a folded corner and coloured lines of text."""
    p = Picture(size, CLEAR if size == 32 else SILVER)
    s = size / 32
    x0, y0, x1, y1 = round(5 * s), round(2 * s), round(26 * s), round(29 * s)
    fold = round(7 * s)
    p.rect(x0, y0, x1, y1, fill=WHITE, border=BLACK)
    for i in range(fold + 1):  # the folded corner, top right
        for j in range(fold + 1 - i):
            p.put(x1 - j, y0 + i, CLEAR if size == 32 else SILVER)
    p.line(x1 - fold, y0, x1 - fold, y0 + fold, BLACK)
    p.line(x1 - fold, y0 + fold, x1, y0 + fold, BLACK)
    p.line(x1 - fold, y0, x1, y0 + fold, BLACK)
    colours = [BLUE, RED, GREEN, BLUE, NAVY, RED, GREEN, BLUE]
    rows = range(y0 + round(4 * s) + (fold if size == 16 else 0) // 2, y1 - 1, max(2, round(3 * s)))
    for n, y in enumerate(rows):
        indent = round((2 + 3 * (n % 3 == 1)) * s)
        length = [14, 9, 12, 7, 13, 10, 8, 11][n % 8]
        end = min(x0 + indent + round(length * s), x1 - 2 if y > y0 + fold else x1 - fold - 2)
        p.line(x0 + 2 + indent, y, end, y, colours[n % len(colours)])
    return p


def annex(size):
    """A box, shaded on top and at the side, with the include sign # on its front."""
    p = Picture(size, CLEAR if size == 32 else SILVER)
    s = size / 32
    d = round(7 * s)  # depth offset of the back face
    fx0, fy0, fx1, fy1 = round(3 * s), round(10 * s), round(21 * s), round(28 * s)
    p.rect(fx0 + 1, fy0 + 1, fx1 - 1, fy1 - 1, fill=YELLOW)
    for i in range(1, d):  # top and side faces, shaded
        p.line(fx0 + i, fy0 - i, fx1 + i, fy0 - i, OLIVE)
        p.line(fx1 + i, fy0 - i, fx1 + i, fy1 - i, OLIVE)
    p.rect(fx0, fy0, fx1, fy1, border=NAVY)
    p.line(fx0 + d, fy0 - d, fx1 + d, fy0 - d, NAVY)
    p.line(fx1 + d, fy0 - d, fx1 + d, fy1 - d, NAVY)
    for x, y in ((fx0, fy0), (fx1, fy0), (fx1, fy1)):
        p.line(x, y, x + d, y - d, NAVY)
    # "#" on the front face: the include directive.
    cx, cy, a = (fx0 + fx1) // 2, (fy0 + fy1) // 2, max(2, round(5 * s))
    for off in (-a // 2, a // 2):
        p.line(cx + off, cy - a, cx + off, cy + a, RED)
        p.line(cx - a, cy + off, cx + a, cy + off, RED)
    return p


def bmp_rows(p, width_bytes, bits):
    """Rows bottom-up, packed at bits per pixel, padded to width_bytes."""
    rows = []
    for row in reversed(p.pixels):
        value, nbits, out = 0, 0, bytearray()
        for c in row:
            value = (value << bits) | (c if isinstance(c, int) else 0)
            nbits += bits
            if nbits == 8:
                out.append(value)
                value, nbits = 0, 0
        rows.append(bytes(out).ljust(width_bytes, b"\0"))
    return b"".join(rows)


def palette_bytes():
    return b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE)


def info_header(width, height, bits, image_size):
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, image_size, 0, 0, 16, 0)


def write_bmp(p, path):
    pixels = bmp_rows(p, ((p.size * 4 + 31) // 32) * 4, 4)
    header_size = 14 + 40 + 64
    data = info_header(p.size, p.size, 4, len(pixels)) + palette_bytes() + pixels
    path.write_bytes(struct.pack("<2sIHHI", b"BM", header_size + len(pixels), 0, 0, header_size) + data)


def write_ico(p, path):
    colour = bmp_rows(p, ((p.size * 4 + 31) // 32) * 4, 4)
    mask_picture = Picture(p.size, 0)
    mask_picture.pixels = [[1 if c is None else 0 for c in row] for row in p.pixels]
    mask = bmp_rows(mask_picture, ((p.size + 31) // 32) * 4, 1)
    image = info_header(p.size, 2 * p.size, 4, len(colour) + len(mask)) + palette_bytes() + colour + mask
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", p.size, p.size, 16, 0, 1, 4, len(image), 22)
    path.write_bytes(directory + image)


def main():
    for name, draw in (("verbatim", verbatim), ("annex", annex)):
        write_ico(draw(32), ROOT / name / f"{name}.ico")
        write_bmp(draw(16), ROOT / name / f"{name}.bmp")


if __name__ == "__main__":
    main()
