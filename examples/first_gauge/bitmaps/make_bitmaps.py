#!/usr/bin/env python3
"""Draws the first gauge's bitmaps: 8-bit palettised, uncompressed BMPs.

Run it from anywhere after changing a picture; its output is committed:
    python3 examples/first_gauge/bitmaps/make_bitmaps.py
Black (0, 0, 0) is the colour the host leaves out of an element whose image
flags ask for transparency.
"""
import math
import os
import struct

FOLDER = os.path.dirname(os.path.abspath(__file__))

PALETTE = [
    (0, 0, 0),        # 0 transparent black
    (28, 30, 34),     # 1 dial
    (235, 235, 225),  # 2 markings
    (230, 120, 30),   # 3 needle
    (70, 45, 10),     # 4 lamp, off
    (255, 190, 40),   # 5 lamp, lit
    (110, 112, 118),  # 6 knob
    (60, 62, 66),     # 7 bezel, knob ridges
    (200, 40, 30),    # 8 low-fuel band
]

# A 3x5 font for the few characters on the face.
GLYPHS = {
    "0": ["111", "101", "101", "101", "111"],
    "1": ["010", "110", "010", "010", "111"],
    "2": ["111", "001", "111", "100", "111"],
    "3": ["111", "001", "111", "001", "111"],
    "4": ["101", "101", "111", "001", "001"],
    "F": ["111", "100", "110", "100", "100"],
    "U": ["101", "101", "101", "101", "111"],
    "E": ["111", "100", "110", "100", "111"],
    "L": ["100", "100", "100", "100", "111"],
    "G": ["111", "100", "101", "101", "111"],
    "A": ["010", "101", "111", "101", "101"],
    " ": ["000", "000", "000", "000", "000"],
}


class Image:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.pixels = [[0] * width for _ in range(height)]

    def put(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y][x] = colour

    def disc(self, cx, cy, radius, colour):
        for y in range(self.height):
            for x in range(self.width):
                if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= radius * radius:
                    self.pixels[y][x] = colour

    def ray(self, cx, cy, degrees, inner, outer, colour, width=1):
        """A tick from radius inner to outer, degrees clockwise from pointing right."""
        a = math.radians(degrees)
        steps = int((outer - inner) * 4) + 1
        for i in range(steps):
            r = inner + (outer - inner) * i / max(steps - 1, 1)
            for w in range(-(width // 2), width - width // 2):
                x = cx + r * math.cos(a) - w * math.sin(a)
                y = cy + r * math.sin(a) + w * math.cos(a)
                self.put(int(x), int(y), colour)

    def text(self, x, y, text, colour, size=2):
        for n, char in enumerate(text):
            for row, bits in enumerate(GLYPHS[char]):
                for column, bit in enumerate(bits):
                    if bit == "1":
                        for dy in range(size):
                            for dx in range(size):
                                self.put(x + (n * 4 + column) * size + dx, y + row * size + dy, colour)

    def save(self, name):
        row_size = (self.width + 3) & ~3
        palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE + [(0, 0, 0)] * (256 - len(PALETTE)))
        rows = b"".join(bytes(self.pixels[y]) + b"\0" * (row_size - self.width) for y in reversed(range(self.height)))
        offset = 14 + 40 + len(palette)
        header = struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset)
        info = struct.pack("<IiiHHIIiiII", 40, self.width, self.height, 1, 8, 0, len(rows), 2835, 2835, 256, 0)
        with open(os.path.join(FOLDER, name), "wb") as out:
            out.write(header + info + palette + rows)


# The dial: 0 to 40 gallons from the lower left (135 degrees) clockwise round
# to the lower right (405), closer together at the top (see FuelScale).
SCALE = [(0, 135), (5, 170), (10, 205), (20, 270), (30, 335), (40, 405)]


def angle_for(gallons):
    for (v0, a0), (v1, a1) in zip(SCALE, SCALE[1:]):
        if v0 <= gallons <= v1:
            return a0 + (a1 - a0) * (gallons - v0) / (v1 - v0)
    raise ValueError(gallons)


def face():
    image = Image(200, 200)
    image.disc(100, 100, 99, 7)
    image.disc(100, 100, 92, 1)
    for gallons in range(0, 41):
        major = gallons % 10 == 0
        if gallons < 5 and not major:
            image.ray(100, 100, angle_for(gallons), 78, 88, 8, 3)
            continue
        image.ray(100, 100, angle_for(gallons), 74 if major else 80, 88, 2, 3 if major else 1)
    for gallons in range(0, 41, 10):
        a = math.radians(angle_for(gallons))
        label = str(gallons)
        image.text(int(100 + 60 * math.cos(a)) - 4 * len(label) + 1, int(100 + 60 * math.sin(a)) - 5, label, 2)
    image.text(84, 150, "FUEL", 2)
    image.text(88, 164, "GAL", 2)
    image.save("face.bmp")


def needle():
    # Drawn pointing right; the pivot is at (10, 3), 10 pixels in from the tail.
    image = Image(80, 7)
    for x in range(80):
        half = 3 if x < 14 else (2 if x < 60 else 1)
        for y in range(3 - half + 1, 3 + half):
            image.put(x, y, 3)
    image.disc(10.5, 3.5, 3.5, 2)
    image.save("needle.bmp")


def lamp(name, colour):
    image = Image(16, 16)
    image.disc(8, 8, 8, 7)
    image.disc(8, 8, 6, colour)
    image.save(name)


def knob():
    image = Image(30, 30)
    image.disc(15, 15, 15, 7)
    image.disc(15, 15, 12, 6)
    for degrees in range(0, 360, 30):
        image.ray(15, 15, degrees, 12, 15, 6)
    image.ray(15, 15, 270, 3, 11, 2, 2)
    image.save("knob.bmp")


if __name__ == "__main__":
    face()
    needle()
    lamp("lamp_off.bmp", 4)
    lamp("lamp_on.bmp", 5)
    knob()
