# Writes ../public/made_images.json: pictures the file carries (data URIs): a 64 x 48 PNG
# with soft transparent edges, shown twice its size and turning, and once masked by an
# ellipse; a 40 x 40 JPEG shown at half opacity, larger. The pictures are drawn here with
# PIL. Their colours change smoothly: players that enlarge a picture by its nearest
# pixels (ThorVG) would differ from those that blend them (Skottie, ours) at every sharp
# step between two pixels, whichever is right.
import base64
import io
import json
import math
import os

from PIL import Image

def png():
    im = Image.new("RGBA", (64, 48))
    for y in range(48):
        for x in range(64):
            d = math.hypot((x - 31.5) / 32, (y - 23.5) / 24)
            a = max(0, min(255, int(255 * (1.2 - d) * 1.6)))
            im.putpixel((x, y), (int(255 * x / 63), int(80 + 120 * y / 47), int(200 - 150 * d), a))
    out = io.BytesIO()
    im.save(out, "PNG")
    return "data:image/png;base64," + base64.b64encode(out.getvalue()).decode()

def jpeg():
    im = Image.new("RGB", (40, 40))
    for y in range(40):
        for x in range(40):
            im.putpixel((x, y), (40 + 4 * x, 60 + 4 * y, 220 - 2 * (x + y)))
    out = io.BytesIO()
    im.save(out, "JPEG", quality=92)
    return "data:image/jpeg;base64," + base64.b64encode(out.getvalue()).decode()

def static(v):
    return {"a": 0, "k": v}

def image_layer(index, ref, ks, masks=None):
    base = {"o": static(100), "r": static(0), "a": static([0, 0, 0]), "s": static([100, 100, 100]),
            "p": static([0, 0, 0])}
    base.update(ks)
    layer = {"ddd": 0, "ind": index, "ty": 2, "nm": ref, "refId": ref, "sr": 1, "ip": 0, "op": 60, "st": 0,
             "ks": base}
    if masks:
        layer["hasMask"] = True
        layer["masksProperties"] = masks
    return layer

ellipse = {"c": True, "v": [[32, 2], [62, 24], [32, 46], [2, 24]],
           "i": [[16, 0], [0, -12], [-16, 0], [0, 12]], "o": [[-16, 0], [0, 12], [16, 0], [0, -12]]}
assets = [{"id": "soft", "w": 64, "h": 48, "u": "", "p": png(), "e": 1},
          {"id": "photo", "w": 40, "h": 40, "u": "", "p": jpeg(), "e": 1}]
turning = {"a": 1, "k": [{"t": 0, "s": [0], "o": {"x": [0], "y": [0]}, "i": {"x": [1], "y": [1]}}, {"t": 60, "s": [90]}]}
layers = [
    image_layer(1, "soft", {"p": static([130, 130, 0]), "a": static([32, 24, 0]), "s": static([200, 200, 100]),
                            "r": turning}),
    image_layer(2, "soft", {"p": static([230, 250, 0]), "s": static([250, 250, 100])},
                [{"mode": "a", "inv": False, "pt": static(ellipse), "o": static(100)}]),
    image_layer(3, "photo", {"p": static([300, 60, 0]), "s": static([150, 150, 100]), "o": static(50)}),
    {"ddd": 0, "ind": 4, "ty": 1, "nm": "ground", "sr": 1, "ip": 0, "op": 60, "st": 0, "sc": "#e8e0c8",
     "sw": 400, "sh": 400, "ks": {"o": static(100), "r": static(0), "a": static([0, 0, 0]),
                                  "s": static([100, 100, 100]), "p": static([0, 0, 0])}},
]
movie = {"v": "5.7.4", "fr": 30, "ip": 0, "op": 60, "w": 400, "h": 400, "nm": "images", "ddd": 0,
         "assets": assets, "layers": layers}
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "public", "made_images.json"), "w") as out:
    json.dump(movie, out, separators=(",", ":"))
    out.write("\n")
