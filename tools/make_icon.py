#!/usr/bin/python3
"""Draws DeskDancer's application icon and writes assets/icon/DeskDancer.ico.

A round blue clock face with two white hands and a little dark figure hanging
from the centre pin. Every size is drawn from the same vector description at
eight times its size and scaled down, with line widths kept legible at the small
sizes, so the tray (16-32 px) and Explorer (48-256 px) both get a crisp picture.

Run: /usr/bin/python3 tools/make_icon.py   (needs python3-pil)
"""
import io
import math
import struct
from pathlib import Path

from PIL import Image, ImageDraw

SIZES = [16, 20, 24, 32, 40, 48, 64, 96, 128, 256]
OUT = Path(__file__).resolve().parent.parent / "assets" / "icon" / "DeskDancer.ico"

FACE = (37, 110, 214, 255)
FACE_DARK = (20, 64, 150, 255)
RIM = (14, 42, 102, 255)
WHITE = (255, 255, 255, 255)
FIGURE = (28, 30, 36, 255)


def draw_icon(size):
    k = 8  # supersampling factor
    n = size * k
    img = Image.new("RGBA", (n, n), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    u = n / 32.0  # one unit of the 32-unit design grid
    small = size <= 24

    def line(p, q, width, fill):
        w = max(width * u, k * 1.0)
        d.line([p, q], fill=fill, width=int(round(w)))
        r = w / 2
        for x, y in (p, q):
            d.ellipse([x - r, y - r, x + r, y + r], fill=fill)

    c = n / 2
    # Face with a darker rim and a lighter centre.
    d.ellipse([0.5 * u, 0.5 * u, n - 0.5 * u, n - 0.5 * u], fill=RIM)
    d.ellipse([1.8 * u, 1.8 * u, n - 1.8 * u, n - 1.8 * u], fill=FACE_DARK)
    d.ellipse([2.6 * u, 2.6 * u, n - 2.6 * u, n - 2.6 * u], fill=FACE)
    if not small:
        for hour in range(12):
            a = math.radians(hour * 30)
            r1, r2 = 11.8 * u, (10.0 if hour % 3 == 0 else 10.9) * u
            line((c + r1 * math.sin(a), c - r1 * math.cos(a)),
                 (c + r2 * math.sin(a), c - r2 * math.cos(a)),
                 1.1 if hour % 3 == 0 else 0.6, WHITE)
    # Hands at ten past ten, the friendly clock face.
    hw = 2.2 if small else 1.6
    a = math.radians(305)
    line((c, c), (c + 7.0 * u * math.sin(a), c - 7.0 * u * math.cos(a)), hw, WHITE)
    a = math.radians(60)
    line((c, c), (c + 10.0 * u * math.sin(a), c - 10.0 * u * math.cos(a)), hw * 0.8, WHITE)

    # The dancer, hanging from the pin by a thread, arms and legs spread.
    top = c + 1.0 * u
    head_y = c + 6.0 * u
    fw = 1.6 if small else 1.1
    line((c, top), (c, head_y - 1.6 * u), 0.5 if not small else 0.9, FIGURE)
    hr = (2.3 if small else 1.8) * u
    d.ellipse([c - hr, head_y - hr, c + hr, head_y + hr], fill=FIGURE)
    hip = (c + 0.4 * u, head_y + 6.2 * u)
    neck = (c, head_y + hr)
    line(neck, hip, fw * 1.4, FIGURE)
    shoulder = (c + 0.1 * u, head_y + 3.0 * u)
    line(shoulder, (c - 4.0 * u, head_y + 0.8 * u), fw, FIGURE)
    line(shoulder, (c + 4.2 * u, head_y + 4.4 * u), fw, FIGURE)
    line(hip, (c - 2.8 * u, head_y + 9.4 * u), fw, FIGURE)
    line(hip, (c + 3.4 * u, head_y + 9.0 * u), fw, FIGURE)
    # The centre pin over the hands and the thread.
    pr = 1.3 * u
    d.ellipse([c - pr, c - pr, c + pr, c + pr], fill=WHITE)
    pr = 0.6 * u
    d.ellipse([c - pr, c - pr, c + pr, c + pr], fill=FIGURE)
    return img.resize((size, size), Image.LANCZOS)


def bmp_entry(img):
    """A 32-bit DIB with its AND mask: the small sizes stay in the classic form,
    the large ones are stored as PNG (Vista and later read both)."""
    w, h = img.size
    header = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = []
    px = img.load()
    for y in reversed(range(h)):
        rows.append(b"".join(struct.pack("BBBB", px[x, y][2], px[x, y][1], px[x, y][0], px[x, y][3])
                             for x in range(w)))
    mask_stride = ((w + 31) // 32) * 4
    mask = b""
    for y in reversed(range(h)):
        bits = bytearray(mask_stride)
        for x in range(w):
            if px[x, y][3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(bits)
    return header + b"".join(rows) + mask


def png_entry(img):
    buf = io.BytesIO()
    img.save(buf, "PNG", optimize=True)
    return buf.getvalue()


def main():
    images = [(s, draw_icon(s)) for s in SIZES]
    blobs = [png_entry(img) if s >= 48 else bmp_entry(img) for s, img in images]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for (s, _), blob in zip(images, blobs):
        out += struct.pack("<BBBBHHII", s % 256, s % 256, 0, 0, 1, 32, len(blob), offset)
        offset += len(blob)
    out += b"".join(blobs)
    OUT.parent.mkdir(parents=True, exist_ok=True)
    OUT.write_bytes(out)
    images[-1][1].save(OUT.with_name("DeskDancer-256.png"))
    print(f"{OUT}: {len(out)} bytes, sizes {SIZES}")


if __name__ == "__main__":
    main()
