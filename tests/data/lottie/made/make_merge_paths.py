# Writes ../public/made_merge_paths.json: five groups, one per merge mode of the format
# (merge, add, subtract, intersect, exclude intersections), each an ellipse and a
# rounded rectangle that slide across each other, merged, then filled and stroked.
import json
import os

def static(v):
    return {"a": 0, "k": v}

def moving(a, b):
    return {"a": 1, "k": [{"t": 0, "s": a, "o": {"x": [0.4], "y": [0]}, "i": {"x": [0.6], "y": [1]}},
                          {"t": 45, "s": b, "o": {"x": [0.4], "y": [0]}, "i": {"x": [0.6], "y": [1]}},
                          {"t": 90, "s": a}]}

def transform(position):
    return {"ty": "tr", "p": static(position), "a": static([0, 0]), "s": static([100, 100]), "r": static(0),
            "o": static(100)}

groups = []
for index, mode in enumerate(range(1, 6)):
    x, y = 90 + 110 * (index % 3), 100 + 180 * (index // 3)
    groups.append({"ty": "gr", "it": [
        {"ty": "el", "d": 1, "p": moving([-20, 0], [20, 0]), "s": static([80, 80])},
        {"ty": "rc", "d": 1, "p": moving([25, 10], [-15, -10]), "s": static([70, 90]), "r": static(12)},
        {"ty": "mm", "mm": mode},
        {"ty": "st", "c": static([0.1, 0.1, 0.25, 1]), "o": static(100), "w": static(4), "lc": 2, "lj": 2},
        {"ty": "fl", "c": static([0.95, 0.55, 0.2, 1]), "o": static(100), "r": 1},
        transform([x, y])]})
layer = {"ddd": 0, "ind": 1, "ty": 4, "nm": "merges", "sr": 1, "ip": 0, "op": 90, "st": 0,
         "ks": {"o": static(100), "r": static(0), "p": static([0, 0, 0]), "a": static([0, 0, 0]),
                "s": static([100, 100, 100])},
         "shapes": groups}
movie = {"v": "5.7.4", "fr": 30, "ip": 0, "op": 90, "w": 400, "h": 400, "nm": "merge paths", "ddd": 0,
         "assets": [], "layers": [layer]}
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "public", "made_merge_paths.json"),
          "w") as out:
    json.dump(movie, out, separators=(",", ":"))
    out.write("\n")
