# Writes ../public/made_text.json: text layers drawn in glyphs the file carries ("chars"):
# a seven-segment face of the digits, a colon and a space, made here. "12:34" centred,
# filled and stroked over, tracked apart, that becomes "56:07" at frame 30 (held
# documents); "0 789" flush left; "2468" flush right, stroked under its fill. (Lines and
# paragraph boxes are left out: lottie-web lays them out apart from ThorVG and from us.)
import json
import os

def static(v):
    return {"a": 0, "k": v}

# The segments of a digit cell 50 wide and 70 high (size 100), baseline at y = 0.
T = 8  # thickness
SEGMENTS = {"a": (T, -70, 50 - T, -70 + T), "b": (50 - T, -70 + T, 50, -35), "c": (50 - T, -35, 50, -T),
            "d": (T, -T, 50 - T, 0), "e": (0, -35, T, -T), "f": (0, -70 + T, T, -35),
            "g": (T, -35 - T / 2, 50 - T, -35 + T / 2)}
DIGITS = {"0": "abcdef", "1": "bc", "2": "abdeg", "3": "abcdg", "4": "bcfg", "5": "acdfg", "6": "acdefg",
          "7": "abc", "8": "abcdefg", "9": "abcdfg"}

def rect(l, t, r, b):
    return {"ty": "sh", "ks": static({"c": True, "v": [[l, t], [r, t], [r, b], [l, b]],
                                      "i": [[0, 0]] * 4, "o": [[0, 0]] * 4})}

def glyph(ch, rects, width):
    return {"ch": ch, "size": 100, "style": "Regular", "w": width, "fFamily": "Segments",
            "data": {"shapes": [{"ty": "gr", "it": [rect(*r) for r in rects] + [
                {"ty": "tr", "p": static([0, 0]), "a": static([0, 0]), "s": static([100, 100]), "r": static(0),
                 "o": static(100)}]}]} if rects else {}}

chars = [glyph(d, [SEGMENTS[s] for s in segs], 62) for d, segs in DIGITS.items()]
chars.append(glyph(":", [(4, -52, 4 + T, -52 + T), (4, -20, 4 + T, -20 + T)], 20))
chars.append(glyph(" ", [], 30))

def document(text, size, justify, **extra):
    s = {"s": size, "f": "Segments-Regular", "t": text, "j": justify, "tr": 0, "lh": size * 1.2, "ls": 0,
         "fc": [0.1, 0.2, 0.5]}
    s.update(extra)
    return s

def text_layer(index, name, position, keys):
    return {"ddd": 0, "ind": index, "ty": 5, "nm": name, "sr": 1, "ip": 0, "op": 60, "st": 0,
            "ks": {"o": static(100), "r": static(0), "a": static([0, 0, 0]), "s": static([100, 100, 100]),
                   "p": static(position + [0])},
            "t": {"d": {"k": [{"s": s, "t": t} for t, s in keys]}, "p": {}, "m": {"g": 1, "a": static([0, 0])},
                  "a": []}}

clock = dict(sc=[0.95, 0.6, 0.1], sw=4, of=True, tr=60)
layers = [
    text_layer(1, "clock", [200, 120], [(0, document("12:34", 80, 2, **clock)), (30, document("56:07", 80, 2, **clock))]),
    text_layer(2, "left", [40, 230], [(0, document("0 789", 50, 0, fc=[0.7, 0.1, 0.2]))]),
    text_layer(3, "right", [360, 330], [(0, document("2468", 40, 1, fc=[0.1, 0.5, 0.3], sc=[0, 0, 0], sw=2))]),
]
movie = {"v": "5.7.4", "fr": 30, "ip": 0, "op": 60, "w": 400, "h": 400, "nm": "text", "ddd": 0, "assets": [],
         "fonts": {"list": [{"fName": "Segments-Regular", "fFamily": "Segments", "fStyle": "Regular",
                             "ascent": 70}]},
         "chars": chars, "layers": layers}
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "public", "made_text.json"), "w") as out:
    json.dump(movie, out, separators=(",", ":"))
    out.write("\n")
