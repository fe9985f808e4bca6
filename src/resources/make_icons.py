#!/usr/bin/env python3
"""Draws the program's small icons (32 x 32 pixels) and writes them next to this script.

Each icon is a coloured tile with a simple white glyph. The .ico files hold one 32-bit image in the classic
bitmap form; downarrow.png is the arrow of the algorithm selector, and ok_16_16.png and cancel_16_16.png are the
16 x 16 marks of the dialogs' OK and Cancel buttons. Run it again after changing a drawing; the outputs are
committed so the build needs no Python.
"""
import os
import struct
import zlib

SIZE = 32
HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "icons")


def canvas():
    return [[(0, 0, 0, 0)] * SIZE for _ in range(SIZE)]


def tile(img, colour):
    r = 6
    for y in range(2, SIZE - 2):
        for x in range(2, SIZE - 2):
            cx = min(max(x, 2 + r), SIZE - 3 - r)
            cy = min(max(y, 2 + r), SIZE - 3 - r)
            if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                img[y][x] = colour + (255,)


def rect(img, x0, y0, x1, y1, colour=(255, 255, 255)):
    for y in range(y0, y1):
        for x in range(x0, x1):
            img[y][x] = colour + (255,)


def disc(img, cx, cy, r, colour=(255, 255, 255), hollow=0):
    for y in range(SIZE):
        for x in range(SIZE):
            d = (x - cx) ** 2 + (y - cy) ** 2
            if d <= r * r and (hollow == 0 or d >= (r - hollow) ** 2):
                img[y][x] = colour + (255,)


def triangle_right(img, x0, y0, h, colour=(255, 255, 255)):
    for i in range(h):
        rect(img, x0, y0 + i, x0 + min(i, h - 1 - i) + 1, y0 + i + 1, colour)


def lock(img, open_=False):
    rect(img, 9, 15, 23, 25)
    disc(img, 16, 13 if not open_ else 11, 5, hollow=2)
    rect(img, 9, 13, 23, 15) if not open_ else rect(img, 9, 14, 23, 15)
    rect(img, 15, 18, 17, 22, (60, 60, 60))


def draw(name):
    img = canvas()
    colours = {
        "main": (79, 93, 115), "encrypt": (0, 120, 60), "decrypt": (30, 90, 170), "stop": (190, 30, 30),
        "additem": (40, 130, 200), "exit": (120, 120, 120), "algorithm": (130, 80, 160), "home": (200, 120, 0),
        "email": (0, 140, 140), "help": (60, 100, 200), "description": (100, 100, 60), "shortcuts": (90, 90, 90),
        "settings": (80, 80, 110), "infolder": (210, 160, 40), "outfolder": (200, 130, 30), "folder": (220, 170, 50),
        "new": (70, 150, 70), "swap": (150, 60, 120),
    }
    tile(img, colours[name])
    if name in ("main", "encrypt"):
        lock(img)
    elif name == "decrypt":
        lock(img, open_=True)
    elif name == "stop":
        rect(img, 10, 10, 22, 22)
    elif name in ("additem", "new"):
        rect(img, 14, 8, 18, 24)
        rect(img, 8, 14, 24, 18)
    elif name == "exit":
        rect(img, 9, 9, 23, 11); rect(img, 9, 21, 23, 23); rect(img, 9, 9, 11, 23)
        triangle_right(img, 16, 10, 12)
    elif name == "algorithm":
        disc(img, 16, 16, 8, hollow=3)
    elif name == "home":
        for i in range(8):
            rect(img, 16 - i - 1, 8 + i, 16 + i + 1, 9 + i)
        rect(img, 10, 16, 22, 24)
    elif name == "email":
        rect(img, 7, 10, 25, 22)
        for i in range(9):
            rect(img, 7 + i, 10 + i // 2, 8 + i, 11 + i // 2, (0, 100, 100))
            rect(img, 24 - i, 10 + i // 2, 25 - i, 11 + i // 2, (0, 100, 100))
    elif name == "help":
        disc(img, 16, 12, 5, hollow=2)
        rect(img, 15, 17, 18, 21)
        rect(img, 15, 23, 18, 26)
    elif name in ("description", "shortcuts", "settings"):
        for row in (10, 15, 20):
            rect(img, 8, row, 24, row + 2)
    elif name in ("infolder", "outfolder", "folder"):
        rect(img, 7, 11, 15, 14)
        rect(img, 7, 13, 25, 24)
        if name != "folder":
            triangle_right(img, 14, 14, 9, (120, 60, 0) if name == "outfolder" else (0, 90, 0))
    elif name == "swap":
        triangle_right(img, 16, 6, 9); rect(img, 8, 9, 16, 12)
        for i in range(9):
            rect(img, 16 - min(i, 8 - i) - 1, 17 + i, 16, 18 + i)
        rect(img, 16, 20, 24, 23)
    return img


def write_ico(path, img):
    rows = b""
    for y in range(SIZE - 1, -1, -1):  # bottom-up
        for x in range(SIZE):
            r, g, b, a = img[y][x]
            rows += bytes((b, g, r, a))
    mask = bytes(SIZE * 4)  # AND mask: 32 bits per row, all zero (alpha decides)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0, len(rows) + len(mask), 0, 0, 0, 0)
    data = header + rows + mask
    icondir = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 32, len(data), 6 + 16)
    with open(path, "wb") as f:
        f.write(icondir + entry + data)


def write_png(path, width, height, pixels):
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in pixels)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def down_arrow():
    w, h = 9, 6
    pixels = [[(0, 0, 0, 0)] * w for _ in range(h)]
    for y in range(5):
        for x in range(y, w - y):
            pixels[y][x] = (79, 93, 115, 255)
    return w, h, pixels


BUTTON_SIZE = 16


def button_mark(colour, inside):
    """A 16 x 16 image: the pixels whose centre inside(x, y) accepts, in colour, on a transparent ground."""
    pixels = [[(0, 0, 0, 0)] * BUTTON_SIZE for _ in range(BUTTON_SIZE)]
    for y in range(BUTTON_SIZE):
        for x in range(BUTTON_SIZE):
            if inside(x + 0.5, y + 0.5):
                pixels[y][x] = colour + (255,)
    return BUTTON_SIZE, BUTTON_SIZE, pixels


def near_segment(px, py, x0, y0, x1, y1, half_width):
    dx, dy = x1 - x0, y1 - y0
    t = max(0.0, min(1.0, ((px - x0) * dx + (py - y0) * dy) / (dx * dx + dy * dy)))
    return (px - x0 - t * dx) ** 2 + (py - y0 - t * dy) ** 2 <= half_width * half_width


def ok_mark():
    """A green tick."""
    return button_mark((0, 120, 60), lambda x, y: near_segment(x, y, 2.5, 8.5, 6.5, 12.5, 1.6)
                       or near_segment(x, y, 6.5, 12.5, 13.5, 3.5, 1.6))


def cancel_mark():
    """A red cross."""
    return button_mark((190, 30, 30), lambda x, y: near_segment(x, y, 3.5, 3.5, 12.5, 12.5, 1.6)
                       or near_segment(x, y, 12.5, 3.5, 3.5, 12.5, 1.6))


if __name__ == "__main__":
    os.makedirs(HERE, exist_ok=True)
    for icon in ("main", "encrypt", "decrypt", "stop", "additem", "exit", "algorithm", "home", "email", "help",
                 "description", "shortcuts", "settings", "infolder", "outfolder", "folder", "new", "swap"):
        write_ico(os.path.join(HERE, icon + ".ico"), draw(icon))
    write_png(os.path.join(HERE, "downarrow.png"), *down_arrow())
    write_png(os.path.join(HERE, "ok_16_16.png"), *ok_mark())
    write_png(os.path.join(HERE, "cancel_16_16.png"), *cancel_mark())
