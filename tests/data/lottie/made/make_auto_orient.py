# Writes ../public/made_auto_orient.json: arrows that auto-orient along their motion: one on a
# curved path (spatial tangents), one on straight segments that turn at sharp corners and
# is also turned by its own rotation; beside them an arrow that does not auto-orient, on
# the same curve. (Split X and Y positions are left out: the reference players disagree
# on them.)
import json
import os

def static(v):
    return {"a": 0, "k": v}

def key(t, s, to=None, ti=None):
    k = {"t": t, "s": s, "o": {"x": 0.4, "y": 0.1}, "i": {"x": 0.6, "y": 0.9}}
    if to is not None:
        k["to"], k["ti"] = to, ti
    return k

arrow = {"ty": "gr", "it": [
    {"ty": "sh", "ks": static({"c": True, "v": [[24, 0], [-12, -14], [-4, 0], [-12, 14]],
                                "i": [[0, 0]] * 4, "o": [[0, 0]] * 4})},
    {"ty": "fl", "c": static([0.9, 0.3, 0.1, 1]), "o": static(100), "r": 1},
    {"ty": "st", "c": static([0.1, 0.1, 0.2, 1]), "o": static(100), "w": static(3), "lc": 2, "lj": 2},
    {"ty": "tr", "p": static([0, 0]), "a": static([0, 0]), "s": static([100, 100]), "r": static(0),
     "o": static(100)}]}

def layer(index, name, ks, ao=1):
    base = {"o": static(100), "r": static(0), "a": static([0, 0, 0]), "s": static([100, 100, 100])}
    base.update(ks)
    return {"ddd": 0, "ind": index, "ty": 4, "nm": name, "sr": 1, "ip": 0, "op": 120, "st": 0, "ao": ao,
            "ks": base, "shapes": [arrow]}

curve = {"a": 1, "k": [key(-20, [80, 200, 0], [60, -120, 0], [-80, -40, 0]),
                       key(50, [320, 160, 0], [80, 40, 0], [40, 100, 0]),
                       {"t": 120, "s": [80, 200, 0]}]}
corners = {"a": 1, "k": [key(-5, [60, 340, 0], [0, 0, 0], [0, 0, 0]), key(44, [200, 260, 0], [0, 0, 0], [0, 0, 0]),
                         key(72, [340, 340, 0], [0, 0, 0], [0, 0, 0]), {"t": 100, "s": [200, 380, 0]}]}
layers = [
    layer(1, "curve", {"p": curve}),
    layer(2, "corners", {"p": corners, "r": static(30)}),
    layer(3, "not oriented", {"p": curve, "s": static([60, 60, 100])}, ao=0),
]
movie = {"v": "5.7.4", "fr": 30, "ip": 0, "op": 120, "w": 400, "h": 400, "nm": "auto-orient", "ddd": 0,
         "assets": [], "layers": layers}
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "public", "made_auto_orient.json"), "w") as out:
    json.dump(movie, out, separators=(",", ":"))
    out.write("\n")
