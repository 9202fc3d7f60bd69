#!/usr/bin/python3
"""Draws the promotional poster and writes assets/poster/poster.png.

A 568x852 red poster in Chinese: DeskDancer's red-packet offer, with a QR code
that leads to the product's web page. The address is the build setting
DESKDANCER_HOMEPAGE; run this again with --homepage when it changes.

Run: /usr/bin/python3 tools/make_poster.py [--homepage URL]
Needs python3-pil, python3-qrcode and fonts-noto-cjk.
"""
import argparse
import math
from pathlib import Path

import qrcode
from PIL import Image, ImageDraw, ImageFilter, ImageFont

W, H = 568, 852
ROOT = Path(__file__).resolve().parent.parent
OUT = ROOT / "assets" / "poster" / "poster.png"
FONT_DIR = Path("/usr/share/fonts/opentype/noto")
RED = (214, 34, 30)
DEEP_RED = (150, 14, 18)
GOLD = (255, 208, 98)
PALE_GOLD = (255, 236, 178)


def font(size, serif=False):
    name = "NotoSerifCJK-Bold.ttc" if serif else "NotoSansCJK-Bold.ttc"
    return ImageFont.truetype(str(FONT_DIR / name), size, index=2)  # the Simplified Chinese face


def centred(draw, y, text, fnt, fill, **kw):
    box = draw.textbbox((0, 0), text, font=fnt, **kw)
    draw.text(((W - (box[2] - box[0])) / 2 - box[0], y), text, font=fnt, fill=fill, **kw)


def background():
    """The red deepening outwards in 40 even steps, and faint sharp rays: a picture
    that stays small as PNG (a smooth gradient under blurred rays took twice the
    bytes for no difference anybody sees at the poster's size)."""
    img = Image.new("RGBA", (W, H), RED + (255,))
    px = img.load()
    for y in range(H):
        for x in range(W):
            d = math.hypot(x - W / 2, y - H * 0.36) / (H * 0.75)
            t = round(min(1.0, d) * 40) / 40
            px[x, y] = tuple(int(RED[i] * (1 - t) + DEEP_RED[i] * t) for i in range(3)) + (255,)
    # Faint rays behind the envelope.
    rays = Image.new("L", (W, H), 0)
    rd = ImageDraw.Draw(rays)
    cx, cy = W / 2, H * 0.36
    for k in range(24):
        a0, a1 = math.radians(k * 15), math.radians(k * 15 + 6)
        rd.polygon([(cx, cy), (cx + 900 * math.cos(a0), cy + 900 * math.sin(a0)),
                    (cx + 900 * math.cos(a1), cy + 900 * math.sin(a1))], fill=28)
    img.paste(Image.new("RGBA", (W, H), GOLD + (255,)), (0, 0), rays)
    return img


def envelope(img):
    d = ImageDraw.Draw(img)
    x0, y0, x1, y1 = 154, 170, 414, 500
    shadow = Image.new("L", (W, H), 0)
    ImageDraw.Draw(shadow).rounded_rectangle([x0 + 8, y0 + 12, x1 + 8, y1 + 12], 26, fill=110)
    img.paste(Image.new("RGBA", (W, H), (60, 0, 0, 255)), (0, 0), shadow.filter(ImageFilter.GaussianBlur(10)))
    d.rounded_rectangle([x0, y0, x1, y1], 26, fill=(232, 48, 40), outline=GOLD, width=4)
    # The flap, and the gold seal with the character for fortune.
    d.chord([x0, y0 - 120, x1, y0 + 130], 0, 180, fill=(200, 30, 28), outline=GOLD, width=4)
    cx, cy, r = (x0 + x1) / 2, y0 + 150, 52
    d.ellipse([cx - r, cy - r, cx + r, cy + r], fill=GOLD, outline=PALE_GOLD, width=4)
    box = d.textbbox((0, 0), "福", font=font(64, serif=True))
    d.text((cx - (box[2] + box[0]) / 2, cy - (box[3] + box[1]) / 2), "福", font=font(64, serif=True), fill=DEEP_RED)
    centred(d, y0 + 230, "最高 88.88 元", font(30), PALE_GOLD)
    centred(d, y0 + 276, "桌面舞者新春红包", font(20), GOLD)


def qr(img, homepage):
    code = qrcode.QRCode(border=2, error_correction=qrcode.constants.ERROR_CORRECT_M)
    code.add_data(homepage)
    code.make(fit=True)
    code.box_size = max(2, 168 // (code.modules_count + 4))  # whole pixels per module
    pic = code.make_image(fill_color="black", back_color="white").convert("RGBA")
    size = pic.size[0]
    x, y = (W - size) // 2, 600
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([x - 12, y - 12, x + size + 12, y + size + 12], 14, fill=(255, 255, 255), outline=GOLD, width=5)
    img.paste(pic, (x, y))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--homepage", default="https://deskdancer.app/")
    args = ap.parse_args()

    img = background()
    d = ImageDraw.Draw(img)
    centred(d, 34, "DeskDancer 桌面舞者", font(40), PALE_GOLD)
    centred(d, 96, "新春送红包 · 天天有惊喜", font(26), GOLD)
    envelope(img)
    d = ImageDraw.Draw(img)
    centred(d, 522, "扫码领红包", font(44, serif=True), PALE_GOLD)
    qr(img, args.homepage)
    centred(d, 796, "打开手机扫一扫 · 红包立即到账", font(20), PALE_GOLD)
    OUT.parent.mkdir(parents=True, exist_ok=True)
    img.save(OUT, optimize=True)
    print(f"{OUT}: {OUT.stat().st_size} bytes, {img.size[0]}x{img.size[1]} {img.mode}, QR code: {args.homepage}")


if __name__ == "__main__":
    main()
