#!/usr/bin/env python3
"""Draws the tree's two 16x16 icons and prints each as Base64 text of an RGBA PNG.

The output is pasted into ui/icons.cpp; run again only to change the artwork.
Standard library only.
"""
import base64
import struct
import zlib

SIZE = 16
CLEAR = (0, 0, 0, 0)


def png(pixels):
    """An 8-bit RGBA PNG of the rows of (r, g, b, a) tuples."""

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    raw = b"".join(b"\x00" + bytes(c for pixel in row for c in pixel) for row in pixels)
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)  # colour type 6: RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def folder():
    edge = (176, 124, 0, 255)
    tab = (240, 184, 32, 255)
    body = (255, 212, 64, 255)
    light = (255, 234, 136, 255)
    pixels = [[CLEAR] * SIZE for _ in range(SIZE)]
    for y in range(2, 5):  # the tab on the top left
        for x in range(1, 7):
            on_edge = y == 2 or x in (1, 6)
            pixels[y][x] = edge if on_edge else tab
    for y in range(4, 14):  # the body
        for x in range(1, 15):
            on_edge = y in (4, 13) or x in (1, 14)
            pixels[y][x] = edge if on_edge else (light if y == 5 else body)
    return pixels


def file_page():
    edge = (112, 132, 164, 255)
    page = (236, 243, 255, 255)
    fold = (200, 216, 242, 255)
    line = (176, 194, 224, 255)
    left, right, top, bottom, corner = 3, 12, 1, 14, 4
    pixels = [[CLEAR] * SIZE for _ in range(SIZE)]
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            # The folded corner: above the diagonal nothing, on it the edge, below it the flap.
            from_corner = (x - (right - corner)) - (y - top)
            if x > right - corner and y < top + corner:
                if from_corner > 0:
                    continue
                if from_corner == 0:
                    pixels[y][x] = edge
                    continue
            on_edge = x in (left, right) or y in (top, bottom)
            pixels[y][x] = edge if on_edge else page
    for y in range(top + 1, top + corner):  # the flap turned down over the page
        for x in range(right - corner + 1, right):
            if (x - (right - corner)) < (y - top):
                pixels[y][x] = fold
    for x in range(right - corner, right + 1):
        pixels[top + corner][x] = edge
    for y in range(top, top + corner + 1):
        pixels[y][right - corner] = edge
    for y in (7, 9, 11):  # lines of text
        for x in range(left + 2, right - 1):
            pixels[y][x] = line
    return pixels


if __name__ == "__main__":
    for name, pixels in (("FOLDER_ICON_PNG", folder()), ("FILE_ICON_PNG", file_page())):
        print(name, base64.b64encode(png(pixels)).decode("ascii"))
