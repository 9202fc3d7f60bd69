#!/usr/bin/python3
"""Writes DeskDancer's clock movie, assets/movie/jigglety_clock01.json.

The movie is an ordinary Lottie file (160x80 stage, 40 frames a second) that
any Lottie player opens; DeskDancer's player gives a few names a meaning:

* the precomp layers clock.h10 ... clock.s1 show the digits of the local
  time (frame n of the "digit" composition shows digit n);
* the precomp layer clock.ampm shows the AM/PM mark of a 12-hour clock (frame 0
  of the "ampm" composition is AM, frame 1 PM) and is not shown on a 24-hour
  clock;
* the markers idle, second, minute and hour are the moves played when the
  local time changes;
* the layers hover.head, hover.hand and hover.feet are areas that play the
  markers hover.NAME.over and hover.NAME.out when the pointer rolls over them
  and out again.

The figure is rigged with parenting (dancer > body > head > eyes, arms >
forearms > hands, thighs > shins with knees > feet) and every part is drawn in
stage coordinates with its anchor at its joint, so a move is a handful of
rotations. Each move starts and ends in the rest pose; between moves the
figure stands still, so most frames of a second are unchanged and cost nothing
to show.

Run: /usr/bin/python3 tools/make_clock_movie.py
"""
import json
import math
import random
from pathlib import Path

OUT = Path(__file__).resolve().parent.parent / "assets" / "movie" / "jigglety_clock01.json"
W, H, FPS = 160, 80, 40

# The "Auric" palette: dark charcoal with gold.
BACKGROUND = "#1c1a17"
GOLD = (0.94, 0.75, 0.25)
DEEP_GOLD = (0.72, 0.53, 0.13)
PLATE = (0.16, 0.15, 0.13)
CREAM = (0.97, 0.90, 0.77)
INK = (0.16, 0.13, 0.11)
CORAL = (0.89, 0.45, 0.36)
BLUSH = (0.95, 0.52, 0.50)

# Segments: name, first frame, length in frames.
SEGMENTS = [
    ("idle", 0, 40),
    ("second", 40, 12),
    ("minute", 52, 60),
    ("hour", 112, 120),
    ("hover.head.over", 232, 36),
    ("hover.head.out", 268, 12),
    ("hover.hand.over", 280, 40),
    ("hover.hand.out", 320, 12),
    ("hover.feet.over", 332, 40),
    ("hover.feet.out", 372, 12),
]
END = SEGMENTS[-1][1] + SEGMENTS[-1][2]
START = {name: first for name, first, _ in SEGMENTS}


# ---------------------------------------------------------------- geometry

class PathBuilder:
    """Collects lines and circular arcs as the vertices and tangents of a Lottie path."""

    def __init__(self):
        self.v, self.i, self.o = [], [], []

    def move(self, x, y):
        self.v.append([x, y]); self.i.append([0, 0]); self.o.append([0, 0])
        return self

    def line(self, x, y):
        return self.move(x, y)

    def cubic(self, c1, c2, p):
        last = self.v[-1]
        self.o[-1] = [c1[0] - last[0], c1[1] - last[1]]
        self.v.append(list(p)); self.i.append([c2[0] - p[0], c2[1] - p[1]]); self.o.append([0, 0])
        return self

    def arc(self, cx, cy, r, a0, a1, start=False):
        """An arc of the circle (cx, cy, r) from angle a0 to a1 in degrees (y down)."""
        point = lambda a: (cx + r * math.cos(math.radians(a)), cy + r * math.sin(math.radians(a)))
        if start:
            self.move(*point(a0))
        pieces = max(1, math.ceil(abs(a1 - a0) / 90))
        step = (a1 - a0) / pieces
        k = 4 / 3 * math.tan(math.radians(step) / 4)
        for n in range(pieces):
            s, e = a0 + n * step, a0 + (n + 1) * step
            p0, p1 = point(s), point(e)
            t0 = (-math.sin(math.radians(s)), math.cos(math.radians(s)))
            t1 = (-math.sin(math.radians(e)), math.cos(math.radians(e)))
            self.cubic((p0[0] + k * r * t0[0], p0[1] + k * r * t0[1]),
                       (p1[0] - k * r * t1[0], p1[1] - k * r * t1[1]), p1)
        return self

    def shape(self, closed=False):
        rnd = lambda pts: [[round(a, 3), round(b, 3)] for a, b in pts]
        return {"ty": "sh", "d": 1, "ks": {"a": 0, "k": {
            "i": rnd(self.i), "o": rnd(self.o), "v": rnd(self.v), "c": closed}}}


def static(value):
    return {"a": 0, "k": value}


def held(value):
    """A value given as two equal hold keys: some players read time remapping
    only when it is animated."""
    return {"a": 1, "k": [{"t": 0, "s": [value], "h": 1}, {"t": END, "s": [value]}]}


def ellipse(x, y, w, h):
    return {"ty": "el", "d": 1, "p": static([x, y]), "s": static([w, h])}


def rect(x, y, w, h, r=0):
    return {"ty": "rc", "d": 1, "p": static([x, y]), "s": static([w, h]), "r": static(r)}


def fill(rgb, opacity=100):
    return {"ty": "fl", "c": static(list(rgb) + [1]), "o": static(opacity), "r": 1}


def stroke(rgb, width, opacity=100):
    return {"ty": "st", "c": static(list(rgb) + [1]), "o": static(opacity), "w": static(width),
            "lc": 2, "lj": 2, "ml": 4}


def group(name, *items, transform=None):
    tr = {"ty": "tr", "p": static([0, 0]), "a": static([0, 0]), "s": static([100, 100]),
          "r": static(0), "o": static(100), "sk": static(0), "sa": static(0)}
    tr.update(transform or {})
    return {"ty": "gr", "nm": name, "it": list(items) + [tr]}


def limb(name, a, b, width, rgb=CREAM):
    return group(name, PathBuilder().move(*a).line(*b).shape(), stroke(rgb, width))


# ---------------------------------------------------------------- digits

def glyph(n):
    """Digit n in a 12x20 box, as a stroked outline."""
    p = PathBuilder()
    closed = False
    if n == 0:
        p.arc(6, 6, 4, 180, 360, start=True).line(10, 14).arc(6, 14, 4, 0, 180).line(2, 6)
        closed = True
    elif n == 1:
        p.move(3.2, 5.2).line(6.6, 2).line(6.6, 18)
    elif n == 2:
        p.arc(6, 6, 4, 180, 400, start=True).line(2, 18).line(10.4, 18)
    elif n == 3:
        p.arc(6, 5.9, 3.9, 200, 450, start=True).arc(6, 14, 4, 270, 520)
    elif n == 4:
        p.move(8.4, 18).line(8.4, 2).line(1.8, 13.4).line(10.8, 13.4)
    elif n == 5:
        p.move(10, 2).line(3.4, 2).line(2.8, 9.6).arc(6.2, 13.2, 4.6, 228, 510)
    elif n == 6:
        p.move(9.2, 2.2).cubic((4.6, 2.6), (2, 7), (2, 13.5)).arc(6, 13.5, 4, 180, 540)
    elif n == 7:
        p.move(2, 2).line(10.4, 2).line(4.8, 18)
    elif n == 8:
        p.arc(6, 5.8, 3.8, 90, 450, start=True).arc(6, 14, 4.2, 270, 630)
    elif n == 9:
        p.move(2.8, 17.8).cubic((7.4, 17.4), (10, 13), (10, 6.5)).arc(6, 6.5, 4, 0, 360)
    return group(f"digit {n}", p.shape(closed), stroke(GOLD, 2.3))


def digit_composition():
    layers = []
    for n in range(10):
        layers.append(layer(4, f"digit {n}", shapes=[glyph(n)], ip=n, op=n + 1, index=n + 1))
    return {"id": "digit", "nm": "digit", "fr": FPS, "layers": layers}


# The AM/PM mark: small gold letters on a plate of their own beside the seconds,
# in a 22x13 composition so that the plate goes with the mark.
AMPM_W, AMPM_H = 22, 13


def letter(c, x0, y0):
    """A, P or M, 7 units tall, drawn from (x0, y0), as stroked outlines."""
    paths = []
    if c == "A":
        paths.append(PathBuilder().move(x0, y0 + 7).line(x0 + 2.5, y0).line(x0 + 5, y0 + 7))
        paths.append(PathBuilder().move(x0 + 1.1, y0 + 4.4).line(x0 + 3.9, y0 + 4.4))
    elif c == "P":
        paths.append(PathBuilder().move(x0 + 0.6, y0 + 7).line(x0 + 0.6, y0).line(x0 + 2.9, y0)
                     .arc(x0 + 2.9, y0 + 1.9, 1.9, 270, 450).line(x0 + 0.6, y0 + 3.8))
    elif c == "M":
        paths.append(PathBuilder().move(x0, y0 + 7).line(x0, y0).line(x0 + 3.5, y0 + 4.6).line(x0 + 7, y0)
                     .line(x0 + 7, y0 + 7))
    return [p.shape() for p in paths]


def ampm_composition():
    layers = []
    for n, word in enumerate(("AM", "PM")):
        shapes = letter(word[0], 3.5, 3) + letter("M", 11, 3)
        layers.append(layer(4, word, shapes=[group(word, *shapes, stroke(GOLD, 1.3))], ip=n, op=n + 1, index=n + 1))
    plate = group("plate", rect(AMPM_W / 2, AMPM_H / 2, AMPM_W - 2, AMPM_H - 2, 2.5), fill(PLATE),
                  stroke(DEEP_GOLD, 0.7, 60))
    layers.append(layer(4, "plate", shapes=[plate], ip=0, op=2, index=3))
    return {"id": "ampm", "nm": "ampm", "fr": FPS, "layers": layers}


# ---------------------------------------------------------------- layers

_next_index = [100]


def layer(kind, name, shapes=None, ip=0, op=END, index=None, parent=None, pivot=(0, 0), **extra):
    if index is None:
        _next_index[0] += 1
        index = _next_index[0]
    out = {"ddd": 0, "ind": index, "ty": kind, "nm": name, "sr": 1, "ao": 0,
           "ip": ip, "op": op, "st": 0, "bm": 0,
           "ks": {"o": static(100), "r": static(0), "p": static([pivot[0], pivot[1], 0]),
                  "a": static([pivot[0], pivot[1], 0]), "s": static([100, 100, 100])}}
    if shapes is not None:
        out["shapes"] = shapes
    if parent is not None:
        out["parent"] = parent["ind"]
    out.update(extra)
    return out


# ---------------------------------------------------------------- motion

EASE = {"o": {"x": [0.42], "y": [0]}, "i": {"x": [0.58], "y": [1]}}


class Hold:
    """A key whose value stays until the next key, which then takes over at once
    (a full turn that ends where it began jumps back instead of unwinding)."""

    def __init__(self, value):
        self.value = value


class Motion:
    """Keyframes of one property, given as (frame, value) per segment."""

    def __init__(self, rest):
        self.rest = rest
        self.keys = {}
        self.holds = set()

    def add(self, segment, *points):
        first = START[segment]
        length = dict((n, l) for n, _, l in SEGMENTS)[segment]
        self.keys[first] = self.rest
        self.keys[first + length] = self.rest
        for frame, value in points:
            assert 0 < frame < length, (segment, frame)
            if isinstance(value, Hold):
                self.holds.add(first + frame)
                value = value.value
            self.keys[first + frame] = value

    def json(self):
        if not self.keys:
            return static(self.rest)
        frames = sorted(self.keys)
        out = []
        for n, f in enumerate(frames):
            v = self.keys[f]
            v = list(v) if isinstance(v, (list, tuple)) else [v]
            key = {"t": f, "s": v}
            if n + 1 < len(frames):
                dims = len(v)
                same = self.keys[frames[n + 1]] == self.keys[f]
                if same or f in self.holds:
                    key["h"] = 1  # a still stretch: identical frames
                else:
                    key["o"] = {"x": EASE["o"]["x"] * dims, "y": EASE["o"]["y"] * dims}
                    key["i"] = {"x": EASE["i"]["x"] * dims, "y": EASE["i"]["y"] * dims}
            out.append(key)
        return {"a": 1, "k": out}


class Part:
    """A rigged layer: rotation about its joint, an offset, a scale, an opacity."""

    def __init__(self, layer_json, pivot, opacity=100):
        self.layer = layer_json
        self.pivot = pivot
        self.rotation = Motion(0)
        self.offset = Motion((0, 0))
        self.scale = Motion((100, 100))
        self.opacity = Motion(opacity)

    def finish(self):
        ks = self.layer["ks"]
        ks["r"] = self.rotation.json()
        off = self.offset.json()
        if off["a"]:
            for key in off["k"]:
                key["s"] = [self.pivot[0] + key["s"][0], self.pivot[1] + key["s"][1], 0]
                if "o" in key:
                    key["o"] = {"x": [0.42] * 3, "y": [0] * 3}
                    key["i"] = {"x": [0.58] * 3, "y": [1] * 3}
            ks["p"] = off
        sc = self.scale.json()
        if sc["a"]:
            for key in sc["k"]:
                key["s"] = key["s"] + [100]
                if "o" in key:
                    key["o"] = {"x": [0.42] * 3, "y": [0] * 3}
                    key["i"] = {"x": [0.58] * 3, "y": [1] * 3}
            ks["s"] = sc
        ks["o"] = self.opacity.json()


def build():
    parts = {}

    def part(name, shapes, pivot, parent=None, opacity=100, kind=4):
        lay = layer(kind, name, shapes=shapes if kind == 4 else None, parent=parent.layer if parent else None,
                    pivot=pivot)
        parts[name] = Part(lay, pivot, opacity)
        return parts[name]

    # The rig, in stage coordinates; every pivot is the part's joint.
    dancer = part("dancer", None, (80, 56), kind=3)
    body = part("body", [group("torso", rect(80, 49.5, 10.5, 15.5, 5), fill(GOLD)),
                         group("bow", PathBuilder().move(77, 41.8).line(83, 44.6).line(83, 41.8)
                               .line(77, 44.6).shape(True), fill(CORAL))],
                (80, 56), dancer)
    head = part("head", [group("face", ellipse(80, 35, 15, 14.4), fill(CREAM), stroke(DEEP_GOLD, 1.0)),
                         group("mouth", PathBuilder().arc(80, 37.2, 2.6, 30, 150, start=True).shape(),
                               stroke(INK, 0.8)),
                         group("hair", PathBuilder().move(76.5, 28.6).cubic((78, 26.2), (80.5, 26.6), (80.6, 28.2))
                               .cubic((81.5, 26.4), (84, 26.8), (84.2, 29)).shape(), stroke(DEEP_GOLD, 1.2))],
                (80, 42.5), body)
    eyes = part("eyes", [group("eye left", ellipse(77.2, 33.6, 2.1, 2.4), fill(INK)),
                         group("eye right", ellipse(82.8, 33.6, 2.1, 2.4), fill(INK))],
                (80, 33.6), head)
    part("cheeks", [group("cheek left", ellipse(75.6, 37, 2.6, 1.6), fill(BLUSH)),
                    group("cheek right", ellipse(84.4, 37, 2.6, 1.6), fill(BLUSH))],
         (80, 37), head, opacity=0)
    part("nose", [group("nose", ellipse(80, 35.9, 2.2, 1.8), fill(CORAL))], (80, 35.9), head)

    arms = {}
    for side, sx in (("left", -1), ("right", 1)):
        shoulder = (80 + sx * 4.4, 45)
        elbow = (80 + sx * 8.4, 51.4)
        wrist = (80 + sx * 10.6, 57.4)
        arm = part(f"arm {side}", [limb("upper arm", shoulder, elbow, 2.7)], shoulder, body)
        fore = part(f"forearm {side}", [limb("forearm", elbow, wrist, 2.5)], elbow, arm)
        part(f"hand {side}", [group("hand", ellipse(wrist[0] + sx * 0.3, wrist[1] + 0.6, 4.2, 4.2), fill(CREAM),
                                    stroke(DEEP_GOLD, 0.6))], wrist, fore)
        arms[side] = wrist

        hip = (80 + sx * 2.6, 56)
        knee = (80 + sx * 3.6, 66)
        ankle = (80 + sx * 4.2, 74.2)
        thigh = part(f"thigh {side}", [limb("thigh", hip, knee, 3.0)], hip, body)
        shin = part(f"shin {side}", [group("knee", ellipse(*knee, 3.4, 3.4), fill(DEEP_GOLD)),
                                     limb("shin", knee, ankle, 2.8)], knee, thigh)
        part(f"foot {side}", [group("shoe", rect(ankle[0] + sx * 2.2, 75.6, 7, 3.6, 1.8), fill(DEEP_GOLD))],
             ankle, shin)

    moves(parts)

    # Hover areas: invisible shapes that follow the parts they cover.
    hover = [
        layer(4, "hover.head", shapes=[group("area", ellipse(80, 35, 18, 17), fill(GOLD))],
              parent=head.layer, hd=True),
        layer(4, "hover.hand", shapes=[group("area", ellipse(arms["right"][0], arms["right"][1], 9, 9), fill(GOLD))],
              parent=parts["hand right"].layer, hd=True),
        layer(4, "hover.feet", shapes=[group("area", rect(80, 75, 22, 7, 2), fill(GOLD))],
              parent=dancer.layer, hd=True),
    ]
    for p in parts.values():
        p.finish()

    figure_order = ["hand left", "forearm left", "arm left", "hand right", "forearm right", "arm right",
                    "cheeks", "nose", "eyes", "head", "body", "foot left", "shin left", "thigh left",
                    "foot right", "shin right", "thigh right", "dancer"]
    figure = [parts[n].layer for n in figure_order]
    return hover + [confetti()] + figure + clock_face() + stage()


def moves(parts):
    r = lambda name: parts[name].rotation
    off = lambda name: parts[name].offset
    sc = lambda name: parts[name].scale

    # Every second: a nod and a flick of the forearms.
    r("head").add("second", (4, -7), (8, 3))
    off("body").add("second", (4, (0, 1.0)), (9, (0, 0)))
    r("forearm left").add("second", (4, 18))
    r("forearm right").add("second", (4, -18))

    # Every minute: arms up and waving, hips swaying, stepping.
    for side, s in (("left", 1), ("right", -1)):
        r(f"arm {side}").add("minute", (10, 135 * s), (20, 112 * s), (30, 135 * s), (40, 112 * s), (48, 135 * s))
        r(f"forearm {side}").add("minute", (10, 22 * s), (20, -22 * s), (30, 22 * s), (40, -22 * s), (48, 0))
    r("body").add("minute", (15, 8), (30, -8), (45, 8))
    off("body").add("minute", (8, (0, 1.6)), (15, (0, 0)), (23, (0, 1.6)), (30, (0, 0)), (38, (0, 1.6)),
                    (45, (0, 0)))
    r("thigh left").add("minute", (15, 14), (30, 0), (45, 14))
    r("shin left").add("minute", (15, -18), (30, 0), (45, -18))
    r("thigh right").add("minute", (15, 0), (30, -14), (45, 0))
    r("shin right").add("minute", (15, 0), (30, 18), (45, 0))
    sc("eyes").add("minute", (54, (100, 100)), (56, (100, 10)), (58, (100, 100)))

    # Every hour: three jumps, a somersault, arms waving, confetti.
    jumps = [(0, 0), (10, -10), (20, 0), (30, -10), (40, 0), (50, -10), (60, 0), (75, -16), (90, 0)]
    off("dancer").add("hour", *[(f, (0, dy)) for f, dy in jumps if 0 < f < 120])
    sc("dancer").add("hour", (19, (100, 100)), (22, (114, 86)), (27, (100, 100)), (39, (100, 100)),
                     (42, (114, 86)), (47, (100, 100)), (59, (100, 100)), (62, (114, 86)), (67, (100, 100)),
                     (89, (100, 100)), (93, (118, 82)), (100, (100, 100)))
    r("dancer").add("hour", (62, 0), (88, Hold(360)))
    for side, s in (("left", 1), ("right", -1)):
        r(f"arm {side}").add("hour", (8, 140 * s), (20, 110 * s), (32, 140 * s), (44, 110 * s), (56, 140 * s),
                             (100, 140 * s), (110, 40 * s))
        r(f"forearm {side}").add("hour", (8, -25 * s), (20, 25 * s), (32, -25 * s), (44, 25 * s), (56, 0))
        r(f"thigh {side}").add("hour", (8, 18 * s), (18, 0), (28, 18 * s), (38, 0), (48, 18 * s), (58, 0))
        r(f"shin {side}").add("hour", (8, -30 * s), (18, 0), (28, -30 * s), (38, 0), (48, -30 * s), (58, 0))
    parts["cheeks"].opacity.add("hour", (10, 100), (108, 100))
    sc("eyes").add("hour", (6, (110, 45)), (110, (110, 45)))

    # The head: a happy tilt, blushing, eyes squeezed; a shake on the way out.
    r("head").add("hover.head.over", (8, 14), (28, 14))
    parts["cheeks"].opacity.add("hover.head.over", (8, 100), (28, 100))
    sc("eyes").add("hover.head.over", (6, (110, 40)), (30, (110, 40)))
    r("head").add("hover.head.out", (4, -8), (8, 4))

    # The hand: waving hello; a little bounce as it drops.
    r("arm right").add("hover.hand.over", (8, -125), (32, -125))
    r("forearm right").add("hover.hand.over", (8, -20), (14, 20), (20, -20), (26, 20), (32, -20))
    r("head").add("hover.hand.over", (8, -6), (32, -6))
    r("arm right").add("hover.hand.out", (4, -20), (8, 6))

    # The feet: a tap dance; a hop on the way out.
    for n, side in enumerate(("left", "right")):
        s = 1 if side == "left" else -1
        taps = [(5 + 10 * k + 5 * n, 12 * s if k % 2 == 0 else 0) for k in range(3)]
        r(f"thigh {side}").add("hover.feet.over", *[(f, v) for f, v in taps if f < 40])
        r(f"foot {side}").add("hover.feet.over", *[(f, -25 * s if v else 0) for f, v in taps if f < 40])
    off("body").add("hover.feet.over", (5, (0, 0.8)), (10, (0, 0)), (15, (0, 0.8)), (20, (0, 0)),
                    (25, (0, 0.8)), (30, (0, 0)))
    off("dancer").add("hover.feet.out", (5, (0, -5)), (9, (0, 0)))
    sc("dancer").add("hover.feet.out", (9, (100, 100)), (10, (110, 90)))


def confetti():
    """Gold and cream flakes falling while the hour is celebrated."""
    rng = random.Random(2026)
    first = START["hour"]
    flakes = []
    for n in range(16):
        x = 8 + n * 9.6 + rng.uniform(-3, 3)
        delay = rng.randint(0, 40)
        fall = rng.randint(55, 80)
        spin = rng.choice((-1, 1)) * rng.randint(240, 540)
        colour = (GOLD, CREAM, CORAL, DEEP_GOLD)[n % 4]
        t0, t1 = first + delay, first + delay + fall
        p = {"a": 1, "k": [
            {"t": t0, "s": [x, -4], "o": {"x": [0.3], "y": [0]}, "i": {"x": [0.7], "y": [1]}},
            {"t": t1, "s": [x + rng.uniform(-8, 8), 86]}]}
        rot = {"a": 1, "k": [
            {"t": t0, "s": [0], "o": {"x": [0.5], "y": [0.5]}, "i": {"x": [0.5], "y": [0.5]}},
            {"t": t1, "s": [spin]}]}
        flakes.append(group(f"flake {n}", rect(0, 0, 2.6, 1.4, 0.3), fill(colour),
                            transform={"p": p, "r": rot}))
    return layer(4, "confetti", shapes=flakes, ip=first, op=first + 120)


def clock_face():
    """Three gold-rimmed plates with the six digits, and the colons between them."""
    layers, plates = [], []
    names = [("h10", "h1"), ("m10", "m1"), ("s10", "s1")]
    default = "101000"  # what a player without the clock shows: ten past ten
    for pair, (tens, units) in enumerate(names):
        x0 = 31 + pair * 36
        for n, name in enumerate((tens, units)):
            value = int(default[pair * 2 + n])
            slot = layer(0, f"clock.{name}", refId="digit", w=12, h=20, tm=held((value + 0.5) / FPS))
            slot["ks"]["p"] = static([x0 + n * 13, 3.5, 0])
            layers.append(slot)
        plates.append(group(f"plate {pair}", rect(x0 + 12.5, 13.5, 29, 23.5, 4.5), fill(PLATE),
                            stroke(DEEP_GOLD, 0.7, 60)))
    colons = [group(f"colon {n}", ellipse(cx, cy, 2.4, 2.4), fill(GOLD))
              for n, (cx, cy) in enumerate([(61.5, 9.8), (61.5, 17.2), (97.5, 9.8), (97.5, 17.2)])]
    # A player without the clock shows the mark as authored: AM, for ten past ten.
    mark = layer(0, "clock.ampm", refId="ampm", w=AMPM_W, h=AMPM_H, tm=held(0.5 / FPS))
    mark["ks"]["p"] = static([132, 12, 0])
    return layers + [mark, layer(4, "colons", shapes=colons), layer(4, "plates", shapes=plates)]


def radial_glow(x, y, radius):
    """Gold light fading out from the centre: colour stops, then opacity stops."""
    r, g, b = GOLD
    return {"ty": "gf", "o": static(100), "r": 1, "t": 2, "s": static([x, y]), "e": static([x + radius, y]),
            "h": static(0), "a": static(0),
            "g": {"p": 2, "k": static([0, r, g, b, 1, r, g, b, 0, 0.13, 0.55, 0.05, 1, 0])}}


def stage():
    """A soft spotlight on the floor and the charcoal background."""
    light = layer(4, "spotlight", shapes=[
        group("shadow", ellipse(80, 77.4, 26, 3.6), fill((0, 0, 0), 45)),
        group("glow", ellipse(80, 62, 64, 64), radial_glow(80, 62, 32), transform={
            "a": static([80, 62]), "p": static([80, 62]), "s": static([100, 62.5])}),
    ])
    background = layer(1, "background", sc=BACKGROUND, sw=W, sh=H)
    return [light, background]


def main():
    movie = {
        "v": "5.7.4", "nm": "DeskDancer clock", "fr": FPS, "ip": 0, "op": END, "w": W, "h": H, "ddd": 0,
        "assets": [digit_composition(), ampm_composition()],
        "layers": build(),
        "markers": [{"tm": first, "cm": name, "dr": length} for name, first, length in SEGMENTS],
    }
    OUT.parent.mkdir(parents=True, exist_ok=True)
    text = json.dumps(movie, separators=(",", ":"))
    OUT.write_text(text)
    print(f"{OUT}: {len(text)} bytes, {len(movie['layers'])} layers, {END} frames")


if __name__ == "__main__":
    main()
