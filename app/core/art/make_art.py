#!/usr/bin/env python3
"""Draws the main program's pictures (our own art) as 32-bit TGA files.

Every picture is computed from a few shapes, so the output is the same on
every machine. With --cpp FILE the pictures are written as a C++ source that
the program links (the resource table of orvane_app_core); with --tga FOLDER
as .tga files to look at.

Pictures, by resource number:
  128  32x32    the program's icon: an orbit with three moons
  149  477x300  the start-up picture
  154  192x32   the buttons of the status window and the toolbar (messages,
                files, people, watch released, watch pressed, lock), normal
  155  192x32   the same, highlighted
  156  192x32   the same; the toolbar's disabled buttons
  121  32x14    the wizard's folder tree: a closed and an open folder
  157  465x260  the setup wizard's picture
  158  328x628  the setup wizard's side picture, drawn at twice its 164x314
  186  64x16    the wizard's task rows by task state: waiting, running,
                completed, failed
  Pictures of list icons also come at twice their size, under their
  number plus 20000, for screens of twice the pixel density.
  1017 81x27    the signal bar's pictures (messages, files, people), normal
  1018 81x27    the same, highlighted
"""

import argparse
import math
import os
import struct

NAVY = (24, 42, 84)
TEAL = (22, 120, 140)
MESSAGE = (214, 72, 60)   # red moon: messages
FILE = (70, 160, 80)      # green moon: files
PEOPLE = (232, 170, 40)   # amber moon: people
WHITE = (255, 255, 255)
GREY = (120, 124, 132)
BLUE = (40, 90, 200)


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


class Canvas:
    """Straight (not premultiplied) RGBA floats, row 0 at the top."""

    def __init__(self, width, height, background=None):
        self.width = width
        self.height = height
        self.px = [[(0.0, 0.0, 0.0, 0.0)] * width for _ in range(height)]
        if background:
            for y in range(height):
                for x in range(width):
                    self.px[y][x] = background(x, y) + (1.0,)

    def blend(self, x, y, colour, alpha):
        if alpha <= 0 or not (0 <= x < self.width and 0 <= y < self.height):
            return
        r, g, b, a = self.px[y][x]
        out_a = alpha + a * (1 - alpha)
        if out_a == 0:
            return
        c = [(colour[i] * alpha + (r, g, b)[i] * a * (1 - alpha)) / out_a for i in range(3)]
        self.px[y][x] = (c[0], c[1], c[2], out_a)

    def shape(self, inside, colour, box, samples=4):
        """Covers the pixels of box (x0, y0, x1, y1) with colour where
        inside(x, y) holds, anti-aliased by samples x samples points."""
        x0, y0, x1, y1 = (int(math.floor(v)) for v in box)
        step = 1.0 / samples
        for y in range(max(0, y0), min(self.height, y1 + 1)):
            for x in range(max(0, x0), min(self.width, x1 + 1)):
                hits = 0
                for sy in range(samples):
                    for sx in range(samples):
                        if inside(x + (sx + 0.5) * step, y + (sy + 0.5) * step):
                            hits += 1
                if hits:
                    self.blend(x, y, colour, hits / (samples * samples))

    def disc(self, cx, cy, r, colour):
        self.shape(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, colour,
                   (cx - r - 1, cy - r - 1, cx + r + 1, cy + r + 1))

    def ring(self, cx, cy, rx, ry, width, colour):
        def inside(x, y):
            d = math.hypot((x - cx) / rx, (y - cy) / ry)
            return abs(d - 1) * min(rx, ry) <= width / 2
        self.shape(inside, colour, (cx - rx - width, cy - ry - width, cx + rx + width, cy + ry + width))

    def rect(self, x0, y0, x1, y1, colour):
        self.shape(lambda x, y: x0 <= x <= x1 and y0 <= y <= y1, colour, (x0, y0, x1, y1), 2)

    def tga(self):
        header = struct.pack('<BBBHHBHHHHBB', 0, 0, 2, 0, 0, 0, 0, 0,
                             self.width, self.height, 32, 8)
        body = bytearray()
        for y in range(self.height - 1, -1, -1):
            for r, g, b, a in self.px[y]:
                body += bytes((round(b), round(g), round(r), round(a * 255)))
        return header + bytes(body)


def orbit(c, cx, cy, scale):
    """The Orvane mark: a tilted orbit and its three moons."""
    c.ring(cx, cy, 14 * scale, 9 * scale, 2.6 * scale, WHITE)
    c.disc(cx, cy, 4.5 * scale, WHITE)
    for angle, colour in ((200, MESSAGE), (320, FILE), (80, PEOPLE)):
        a = math.radians(angle)
        c.disc(cx + 14 * scale * math.cos(a), cy + 9 * scale * math.sin(a), 3.4 * scale, colour)


def icon():
    c = Canvas(32, 32)
    c.disc(16, 16, 15.5, NAVY)
    orbit(c, 16, 16, 0.95)
    return c


def backdrop(width, height):
    def colour(x, y):
        t = (y / height) * 0.7 + (x / width) * 0.3
        return mix(NAVY, TEAL, t)
    return Canvas(width, height, colour)


def splash():
    c = backdrop(477, 300)
    orbit(c, 150, 140, 7.0)
    c.rect(0, 262, 476, 299, mix(NAVY, WHITE, 0.15))
    for i, colour in enumerate((MESSAGE, FILE, PEOPLE)):
        c.rect(300 + i * 44, 274, 334 + i * 44, 286, colour)
    return c


def wizard():
    c = backdrop(465, 260)
    orbit(c, 232, 120, 6.0)
    return c


def side():
    """The wizard's side picture at twice its size: the backdrop with the
    mark in the upper half, so the picture can be cut at any height."""
    c = backdrop(328, 628)
    orbit(c, 164, 220, 5.6)
    return c


MANILA = (236, 196, 90)


def folders(scale=1):
    """Two 16x14 cells: a closed folder and an open one."""
    s = scale
    c = Canvas(32 * s, 14 * s)
    edge = mix(MANILA, NAVY, 0.45)
    for cell in range(2):
        x = cell * 16 * s
        c.rect(x + 1 * s, 1 * s, x + 6 * s, 3 * s, edge)
        c.rect(x + 1 * s, 2 * s, x + 14 * s, 12 * s, edge)
        c.rect(x + 2 * s, 3 * s, x + 13 * s, 11 * s, MANILA)
    # The open folder's front leans out.
    x = 16 * s
    c.shape(lambda px, py: 5 * s <= py <= 12 * s and x + 1 * s + (12 * s - py) * 0.45 <= px
            <= x + 15 * s - (py - 5 * s) * 0.3, edge, (x, 5 * s, x + 16 * s, 13 * s))
    c.shape(lambda px, py: 6 * s <= py <= 11 * s and x + 2.5 * s + (12 * s - py) * 0.45 <= px
            <= x + 14 * s - (py - 5 * s) * 0.3, mix(MANILA, WHITE, 0.35), (x, 6 * s, x + 16 * s, 12 * s))
    return c


def near_segment(px, py, a, b, width):
    """Whether (px, py) lies within width of the segment from a to b."""
    dx, dy = b[0] - a[0], b[1] - a[1]
    t = max(0.0, min(1.0, ((px - a[0]) * dx + (py - a[1]) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - a[0] - t * dx, py - a[1] - t * dy) <= width


def task_states(scale=1):
    """Four 16x16 cells by task state: waiting (a grey dot), running (a
    blue arrow), completed (a green tick), failed (a red cross)."""
    s = scale
    c = Canvas(64 * s, 16 * s)
    c.disc(8 * s, 8 * s, 3 * s, GREY)
    x = 16 * s
    c.disc(x + 8 * s, 8 * s, 7 * s, BLUE)
    c.shape(lambda px, py: (x + 5 * s <= px <= x + 8 * s and abs(py - 8 * s) <= 1.2 * s)
            or (x + 8 * s <= px <= x + 12 * s and abs(py - 8 * s) <= (x + 12 * s - px)),
            WHITE, (x + 4 * s, 3 * s, x + 13 * s, 13 * s))
    x = 32 * s
    tick = ((x + 3 * s, 8 * s), (x + 6.5 * s, 11.5 * s), (x + 13 * s, 4 * s))
    c.shape(lambda px, py: near_segment(px, py, tick[0], tick[1], 1.4 * s)
            or near_segment(px, py, tick[1], tick[2], 1.4 * s), FILE, (x, 2 * s, x + 16 * s, 14 * s))
    x = 48 * s
    c.shape(lambda px, py: (abs((px - x - 8 * s) - (py - 8 * s)) <= 1.3 * s
                            or abs((px - x - 8 * s) + (py - 8 * s)) <= 1.3 * s)
            and abs(px - x - 8 * s) <= 5 * s and abs(py - 8 * s) <= 5 * s,
            MESSAGE, (x + 2 * s, 2 * s, x + 14 * s, 14 * s))
    return c


def eye(c, cx, cy, colour):
    c.ring(cx, cy, 11, 6, 2, colour)
    c.disc(cx, cy, 3.5, colour)


def padlock(c, x, colour):
    c.rect(x + 9, 15, x + 23, 27, colour)
    c.shape(lambda px, py: abs(math.hypot((px - x - 16) / 5, (py - 15) / 7) - 1) * 5 <= 1.1
            and py <= 15, colour, (x + 10, 7, x + 22, 15))
    c.disc(x + 16, 20, 1.6, WHITE)


def cell_pictures(colours, highlight=None, tool=GREY):
    """Six 32x32 cells: an envelope, a page and a person, then an open eye
    (watching applications), the same eye pressed in, and a padlock."""
    c = Canvas(192, 32)
    eye(c, 112, 16, tool)
    c.rect(129, 1, 158, 30, mix(tool, WHITE, 0.75))
    eye(c, 145, 17, mix(tool, NAVY, 0.4))
    padlock(c, 160, tool)
    if highlight:
        for cell in range(3):
            c.rect(cell * 32 + 1, 1, cell * 32 + 30, 30, highlight)
    m, f, p = colours
    # Envelope.
    c.rect(5, 9, 26, 23, m)
    c.shape(lambda x, y: abs((x - 15.5) * 0.62 - (y - 9)) < 1.2 and 9 <= y <= 16
            or abs((15.5 - x) * 0.62 - (y - 9)) < 1.2 and 9 <= y <= 16, WHITE, (5, 9, 27, 17))
    # Page with a folded corner.
    c.shape(lambda x, y: 41 <= x <= 55 and 5 <= y <= 27 and not (x - 49 > y - 5), f, (41, 5, 55, 27))
    for row in (13, 17, 21):
        c.rect(44, row, 52, row + 1, WHITE)
    # Person.
    c.disc(80, 11, 5, p)
    c.shape(lambda x, y: (x - 80) ** 2 / 100 + (y - 27) ** 2 / 64 <= 1 and y <= 27, p, (70, 19, 90, 27))
    return c


def small_pictures(highlight=None):
    """Three 27x27 cells: an envelope, a page and a person."""
    c = Canvas(81, 27)
    if highlight:
        for cell in range(3):
            c.rect(cell * 27 + 1, 1, cell * 27 + 25, 25, highlight)
    c.rect(4, 7, 22, 19, MESSAGE)
    c.shape(lambda x, y: (abs((x - 13) * 0.62 - (y - 7)) < 1.1 or abs((13 - x) * 0.62 - (y - 7)) < 1.1)
            and 7 <= y <= 13, WHITE, (4, 7, 23, 14))
    c.shape(lambda x, y: 34 <= x <= 47 and 3 <= y <= 23 and not (x - 42 > y - 3), FILE, (34, 3, 47, 23))
    for row in (10, 14, 18):
        c.rect(37, row, 44, row + 1, WHITE)
    c.disc(67.5, 9, 4.5, PEOPLE)
    c.shape(lambda x, y: (x - 67.5) ** 2 / 81 + (y - 23) ** 2 / 49 <= 1 and y <= 23, PEOPLE,
            (58, 16, 77, 23))
    return c


PICTURES = {
    128: icon,
    149: splash,
    154: lambda: cell_pictures((GREY, GREY, GREY)),
    155: lambda: cell_pictures((MESSAGE, FILE, PEOPLE), highlight=mix(BLUE, WHITE, 0.7), tool=BLUE),
    156: lambda: cell_pictures((MESSAGE, FILE, PEOPLE), tool=mix(GREY, WHITE, 0.55)),
    121: folders,
    20121: lambda: folders(2),
    157: wizard,
    158: side,
    186: task_states,
    20186: lambda: task_states(2),
    1017: small_pictures,
    1018: lambda: small_pictures(highlight=mix(BLUE, WHITE, 0.7)),
}


def write_cpp(path, pictures):
    lines = [
        '// Generated by app/core/art/make_art.py; do not edit.',
        '#include "orvane/app/ProgramResources.h"',
        '',
        'namespace orvane::app {',
        'namespace {',
        '',
    ]
    for number, data in pictures.items():
        lines.append(f'const std::uint8_t kTga{number}[] = {{')
        for i in range(0, len(data), 24):
            lines.append('    ' + ','.join(str(b) for b in data[i:i + 24]) + ',')
        lines.append('};')
        lines.append('')
    lines.append('} // namespace')
    lines.append('')
    lines.append('std::span<const std::uint8_t> findTgaResource(int number) {')
    lines.append('    switch (number) {')
    for number in pictures:
        lines.append(f'    case {number}:')
        lines.append(f'        return kTga{number};')
    lines.append('    default:')
    lines.append('        return {};')
    lines.append('    }')
    lines.append('}')
    lines.append('')
    lines.append('} // namespace orvane::app')
    with open(path + '.tmp', 'w') as out:
        out.write('\n'.join(lines) + '\n')
    os.replace(path + '.tmp', path)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--cpp', help='write the pictures as a C++ source file')
    parser.add_argument('--tga', help='write the pictures as .tga files into this folder')
    args = parser.parse_args()
    pictures = {number: draw().tga() for number, draw in PICTURES.items()}
    if args.cpp:
        write_cpp(args.cpp, pictures)
    if args.tga:
        os.makedirs(args.tga, exist_ok=True)
        for number, data in pictures.items():
            with open(os.path.join(args.tga, f'{number}.tga'), 'wb') as out:
                out.write(data)


if __name__ == '__main__':
    main()
