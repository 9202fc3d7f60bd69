# Writes ../public/made_expressions.json: the expressions animation tools export most, each
# on a shape of its own, over 90 frames while their keys last 15 to 20: loopOut "cycle" and
# "pingpong", a rotation of `time`, a position of `value` plus `time`, an opacity of
# `linear` of `time`. (loopOut "offset" and "continue", loopIn and clamp are left out: the
# two reference players that run expressions draw them differently from each other.)
import json
import os

def static(v):
    return {"a": 0, "k": v}

def keys(*pairs, eased=False):
    ease = {"o": {"x": [0.4], "y": [0]}, "i": {"x": [0.6], "y": [1]}} if eased else \
           {"o": {"x": [0], "y": [0]}, "i": {"x": [1], "y": [1]}}
    out = [dict({"t": t, "s": s}, **ease) for t, s in pairs[:-1]]
    out.append({"t": pairs[-1][0], "s": pairs[-1][1]})
    return {"a": 1, "k": out}

def shape(kind, size, colour):
    item = {"ty": kind, "p": static([0, 0]), "s": static(size)}
    if kind == "rc":
        item["r"] = static(4)
    return {"ty": "gr", "it": [item,
                               {"ty": "fl", "c": static(colour + [1]), "o": static(100), "r": 1},
                               {"ty": "st", "c": static([0.1, 0.1, 0.15, 1]), "o": static(100), "w": static(3),
                                "lc": 2, "lj": 2},
                               {"ty": "tr", "p": static([0, 0]), "a": static([0, 0]), "s": static([100, 100]),
                                "r": static(0), "o": static(100)}]}

def layer(index, name, ks, item):
    base = {"o": static(100), "r": static(0), "a": static([0, 0, 0]), "s": static([100, 100, 100]),
            "p": static([200, 200, 0])}
    base.update(ks)
    return {"ddd": 0, "ind": index, "ty": 4, "nm": name, "sr": 1, "ip": 0, "op": 90, "st": 0, "ks": base,
            "shapes": [item]}

def x(prop, expression):
    prop["x"] = "var $bm_rt;\n$bm_rt = " + expression + ";"
    return prop

layers = [
    layer(1, "cycle", {"p": static([70, 70, 0]),
                       "r": x(keys((0, [0]), (15, [90]), eased=True), "loopOut('cycle')")},
          shape("rc", [70, 20], [0.95, 0.55, 0.1])),
    layer(2, "pingpong", {"p": x(keys((0, [180, 70, 0]), (20, [330, 70, 0]), eased=True), "loopOut('pingpong')")},
          shape("el", [36, 36], [0.2, 0.6, 0.95])),
    layer(6, "time", {"p": static([70, 340, 0]), "r": x(static(0), "mul(time, 120)")},
          shape("rc", [50, 50], [0.95, 0.85, 0.2])),
    layer(7, "value and time", {"p": x(static([160, 320, 0]), "sum(value, [mul(time, 40), 0])")},
          shape("el", [30, 30], [0.3, 0.8, 0.8])),
    layer(8, "linear", {"p": static([330, 340, 0]), "o": x(static(100), "linear(time, 0, 3, 100, 20)")},
          shape("rc", [60, 40], [0.2, 0.3, 0.9])),
]
movie = {"v": "5.7.4", "fr": 30, "ip": 0, "op": 90, "w": 400, "h": 400, "nm": "expressions", "ddd": 0,
         "assets": [], "layers": layers}
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "public", "made_expressions.json"), "w") as out:
    json.dump(movie, out, separators=(",", ":"))
    out.write("\n")
