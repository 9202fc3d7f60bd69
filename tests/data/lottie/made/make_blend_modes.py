# Writes ../public/made_blend_modes.json: over a backdrop of four coloured bands, sixteen layers, one
# per blend mode of the W3C set (normal, then 1 multiply .. 15 luminosity), each a ring
# of two half-transparent colours turning over the bands.
import json
import os

def static(v):
    return {"a": 0, "k": v}

def group(items, rotation=None):
    tr = {"ty": "tr", "p": static([0, 0]), "a": static([0, 0]), "s": static([100, 100]),
          "r": rotation or static(0), "o": static(100)}
    return {"ty": "gr", "it": items + [tr]}

def fill(rgb, opacity=100):
    return {"ty": "fl", "c": static(rgb + [1]), "o": static(opacity), "r": 1}

def layer(index, name, position, shapes, blend=0):
    return {"ddd": 0, "ind": index, "ty": 4, "nm": name, "sr": 1, "ip": 0, "op": 90, "st": 0, "bm": blend,
            "ks": {"o": static(100), "r": static(0), "p": static(position + [0]), "a": static([0, 0, 0]),
                   "s": static([100, 100, 100])},
            "shapes": shapes}

turning = {"a": 1, "k": [{"t": 0, "s": [0], "o": {"x": [0.3], "y": [0]}, "i": {"x": [0.7], "y": [1]}},
                         {"t": 90, "s": [360]}]}
layers = []
for slot in range(16):
    mode = (slot + 1) % 16  # normal last
    x, y = 50 + 100 * (slot % 4), 50 + 100 * (slot // 4)
    ring = group([
        group([{"ty": "el", "d": 1, "p": static([-14, 0]), "s": static([56, 56])}, fill([0.95, 0.75, 0.1], 85)]),
        group([{"ty": "el", "d": 1, "p": static([14, 0]), "s": static([56, 56])}, fill([0.2, 0.45, 0.95], 70)]),
    ], turning)
    layers.append(layer(slot + 1, "mode %d" % mode, [x, y], [ring], mode))
bands = [group([{"ty": "rc", "d": 1, "p": static([200, 50 + 100 * i]), "s": static([400, 100]), "r": static(0)},
                fill(c)]) for i, c in enumerate([[0.8, 0.2, 0.2], [0.15, 0.6, 0.3], [0.5, 0.5, 0.5], [0.1, 0.1, 0.3]])]
bands.append(group([{"ty": "rc", "d": 1, "p": static([200, 200]), "s": static([60, 400]), "r": static(0)},
                    fill([1, 1, 1])]))
layers.append(layer(17, "bands", [0, 0], bands))
movie = {"v": "5.7.4", "fr": 30, "ip": 0, "op": 90, "w": 400, "h": 400, "nm": "blend modes", "ddd": 0,
         "assets": [], "layers": layers}
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "public", "made_blend_modes.json"), "w") as out:
    json.dump(movie, out, separators=(",", ":"))
    out.write("\n")
