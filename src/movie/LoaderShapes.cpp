// The loader's part for shape layers: groups and their transforms, geometry (rect,
// ellipse, path, polystar), paints (fill, stroke, gradients), and modifiers (trim paths,
// repeater, round corners, merge paths). Unknown or unsupported items are skipped and listed.
#include <algorithm>

#include "movie/LoaderReader.h"

namespace movie::loader {
namespace {

// Builds the tree of ShapeItems for a shape list by recursion: ShapeList walks an array,
// ShapeItemOf picks the kind from "ty" and fills the parts that kind has, and a group calls
// ShapeList again for its children. Fills, strokes and gradients share Paint, which relies on the
// item's kind being set first. Malformed data ends the whole load with an error, while unsupported
// features are noted in the skipped list and loading continues. The depth limit bounds the
// recursion, and a running count bounds the number of items.
constexpr int kMaxGroupDepth = 48;
constexpr size_t kMaxDashEntries = 64;  // per stroke

// Names the shape types known but not drawn, for the skipped list. Null means an unfamiliar type,
// and the caller then quotes the raw "ty".
const char* Describe(std::string_view ty) {
    if (ty == "tw") return "twist (tw)";
    if (ty == "op") return "offset path (op)";
    if (ty == "pb") return "pucker/bloat (pb)";
    if (ty == "zz") return "zig zag (zz)";
    return nullptr;
}

// A static transform that moves, scales, turns and fades nothing: what a missing one reads as.
bool LeavesAsIs(const Transform& t) {
    for (const AnimatedVec* p : {&t.anchor, &t.position, &t.scale, &t.rotation, &t.opacity})
        if (p->IsAnimated()) return false;
    // With a skew of 0 the skew axis has no effect, so it is not compared. Reading `extras` here
    // allocates nothing, since a missing part yields its defaults. A transform with opacity 50 or
    // an animated position fails the test and is kept.
    return !t.splitPosition && t.extras->skew.value[0] == 0 && !t.extras->skew.IsAnimated() && t.anchor.value[0] == 0 &&
           t.anchor.value[1] == 0 && t.position.value[0] == 0 && t.position.value[1] == 0 && t.scale.value[0] == 100 &&
           t.scale.value[1] == 100 && t.rotation.value[0] == 0 && t.opacity.value[0] == 100;
}

}  // namespace

bool Reader::Paint(Value obj, const std::string& where, ShapeItem& out) {
    PaintPart& paint = out.paint.Make();
    // Set before the read because Vector leaves an absent member alone; the same holds for the
    // colour, width, miter limit and integer defaults below.
    paint.opacity.value = {100, 0, 0, 0};
    if (!Vector(obj, "o", paint.opacity)) return false;
    int rule = 1;
    if (!Integer(obj, "r", rule)) return false;
    paint.evenOdd = rule == 2;
    const bool stroke = out.kind == ShapeKind::Stroke || out.kind == ShapeKind::GradientStroke;
    if (out.kind == ShapeKind::Fill || out.kind == ShapeKind::Stroke) {
        paint.color.value = {0, 0, 0, 1};
        if (!Vector(obj, "c", paint.color)) return false;
    } else {
        GradientPart& gradient = out.gradient.Make();
        int type = 1;
        if (!Integer(obj, "t", type)) return false;
        gradient.radial = type == 2;
        if (!Vector(obj, "s", gradient.startPoint) || !Vector(obj, "e", gradient.endPoint) ||
            !Vector(obj, "h", gradient.highlightLength) || !Vector(obj, "a", gradient.highlightAngle))
            return false;
        const Value g = obj.Find("g");
        // The stops are nested twice: "g" holds the count "p" and a property "k", which itself has
        // the usual inner "k" with numbers or keyframes. Floats expects that property, not its
        // owner.
        if (!g.IsObject()) return Fail(obj, "g", "gradient has no colour stops");
        if (!Integer(g, "p", gradient.colorStops)) return false;
        // A negative count becomes 0, which also makes the conversion to size_t below valid.
        gradient.colorStops = std::max(gradient.colorStops, 0);
        const Value k = g.Find("k");
        if (!k) return Fail(g, "gradient has no colour stops \"k\"");
        if (!Floats(k, gradient.stops)) return false;
        if (static_cast<size_t>(gradient.colorStops) > kMaxGradientStops)
            Skip(where + ": gradient colour stops past the first " + std::to_string(kMaxGradientStops) + " dropped");
    }
    if (stroke) {
        paint.width.value = {1, 0, 0, 0};
        paint.miterLimit.value = {4, 0, 0, 0};
        int cap = 1, join = 1;
        if (!Vector(obj, "w", paint.width) || !Integer(obj, "lc", cap) || !Integer(obj, "lj", join)) return false;
        // Values other than 2 and 3 fall back to butt here and to miter below, so an unknown code
        // is no error.
        paint.cap = cap == 2 ? LineCapKind::Round : cap == 3 ? LineCapKind::Square : LineCapKind::Butt;
        paint.join = join == 2 ? LineJoinKind::Round : join == 3 ? LineJoinKind::Bevel : LineJoinKind::Miter;
        // "ml2" is the animatable form and takes precedence; "ml" is a plain number that goes into
        // the constant value.
        if (obj.Has("ml2")) {
            if (!Vector(obj, "ml2", paint.miterLimit)) return false;
        } else if (!Number(obj, "ml", paint.miterLimit.value[0])) {
            return false;
        }
        // The type check matters because "d" has two meanings: an array is a stroke's dash list,
        // while a number is the drawing direction that ShapeItemOf reads.
        if (const Value d = obj.Find("d"); d.IsArray()) {
            if (d.Size() > kMaxDashEntries)
                Skip(where + ": dash entries past the first " + std::to_string(kMaxDashEntries) + " dropped");
            for (Value dj : d) {
                if (paint.dashes.size() == kMaxDashEntries) break;
                if (!dj.IsObject()) return Fail(dj, "expected a dash entry");
                DashEntry e;
                std::string n = "d";
                if (!String(dj, "n", n) || !Vector(dj, "v", e.length)) return false;
                // The first letter decides, so both "o" and "offset" give 'o'. A missing or empty
                // name counts as a dash.
                e.kind = n.empty() ? 'd' : n[0];
                paint.dashes.push_back(std::move(e));
            }
        }
    }
    // Blend modes are kept for groups and not for paints, so a nonzero one is noted and otherwise
    // ignored.
    int blend = 0;
    if (!Integer(obj, "bm", blend)) return false;
    if (blend != 0) Skip(where + ": blend mode of a paint (bm " + std::to_string(blend) + ")");
    return true;
}

// A true result with `keep` false means the item was read without error but does not belong in the
// tree, as with hidden items, a "tr" or an unsupported type. `out` must be a fresh item, since
// absent members keep what it holds.
bool Reader::ShapeItemOf(Value obj, const std::string& where, ShapeItem& out, bool& keep, int depth) {
    keep = false;
    if (!obj.IsObject()) return Fail(obj, "expected a shape object");
    std::string ty;
    if (!String(obj, "ty", ty)) return false;
    bool hidden = false;
    if (!Bool(obj, "hd", hidden)) return false;
    // Returns before the contents are looked at, so a hidden item costs no keyframes or points and
    // errors inside it do not stop the load.
    if (hidden) return true;
    if (const Value d = obj.Find("d"); d.IsNumber()) out.reversed = d.Number() == 3;
    // Set early so that the branches below can return directly; the code after the last branch
    // turns it off again for types none of them took.
    keep = true;
    if (ty == "gr") {
        out.kind = ShapeKind::Group;
        // With the outermost list at depth 0, groups at depths 0 to 47 are read and one at depth
        // 48 fails. This keeps a deeply nested file from exhausting the stack.
        if (depth >= kMaxGroupDepth) return Fail(obj, "shape groups nested too deeply");
        if (!Blend(obj, where, out.blend)) return false;
        const Value it = obj.Find("it");
        // A group without children is valid and kept, empty.
        if (!it) return true;
        if (!it.IsArray()) return Fail(it, "expected an array of shapes");
        // The group's transform is the "tr" item among its children; the others are its items.
        // Most groups' transforms leave them as they are: those are not kept.
        size_t items = 0;
        // Starts as a transform that changes nothing, so a group without a "tr" passes LeavesAsIs
        // and stores none.
        Transform transform;
        for (Value c : it) {
            if (!c.Find("ty").StringIs("tr"))
                ++items;
            else if (!TransformOf(c, transform))
                return false;
        }
        if (!LeavesAsIs(transform)) out.transform.Make() = std::move(transform);
        // Walks the same array a second time; the "tr" met again there is dropped by ShapeItemOf.
        // `items` sizes the vector without room for the "tr", though hidden or unsupported
        // children still count towards it.
        return ShapeList(it, where, out.items, depth + 1, items);
    }
    if (ty == "rc") {
        out.kind = ShapeKind::Rect;
        GeometryPart& geometry = out.geometry.Make();
        return Vector(obj, "p", geometry.position) && Vector(obj, "s", geometry.size) &&
               Vector(obj, "r", geometry.roundness);
    }
    if (ty == "el") {
        out.kind = ShapeKind::Ellipse;
        GeometryPart& geometry = out.geometry.Make();
        return Vector(obj, "p", geometry.position) && Vector(obj, "s", geometry.size);
    }
    if (ty == "sh") {
        out.kind = ShapeKind::Path;
        return Shape(obj, "ks", out.path.Make());
    }
    if (ty == "sr") {
        out.kind = ShapeKind::Star;
        int sy = 1;
        if (!Integer(obj, "sy", sy)) return false;
        StarPart& star = out.star.Make();
        star.polygon = sy == 2;
        // A star's position is stored in the geometry part it shares with rectangles and ellipses,
        // while its radii and roundness have their own.
        return Vector(obj, "p", out.geometry.Make().position) && Vector(obj, "pt", star.points) &&
               Vector(obj, "r", star.rotation) && Vector(obj, "ir", star.innerRadius) &&
               Vector(obj, "is", star.innerRoundness) && Vector(obj, "or", star.outerRadius) &&
               Vector(obj, "os", star.outerRoundness);
    }
    if (ty == "fl" || ty == "st" || ty == "gf" || ty == "gs") {
        out.kind = ty == "fl"   ? ShapeKind::Fill
                   : ty == "st" ? ShapeKind::Stroke
                   : ty == "gf" ? ShapeKind::GradientFill
                                : ShapeKind::GradientStroke;
        return Paint(obj, where, out);
    }
    if (ty == "mm") {
        out.kind = ShapeKind::Merge;
        int mode = 1;
        if (!Integer(obj, "mm", mode)) return false;
        // MergeMode has the values 1 to 5, so the check keeps the cast below within the
        // enumerators. Mode 6, for example, is noted and becomes 1.
        if (mode < 1 || mode > 5) {
            Skip(where + ": merge mode " + std::to_string(mode) + " drawn as merge");
            mode = 1;
        }
        out.merge = static_cast<MergeMode>(mode);
        return true;
    }
    if (ty == "tm") {
        out.kind = ShapeKind::Trim;
        // The new part starts with an end of 100 and a start of 0, so a trim without members
        // leaves the path whole.
        TrimPart& trim = out.trim.Make();
        int m = 1;
        if (!Integer(obj, "m", m)) return false;
        trim.individually = m == 2;
        return Vector(obj, "s", trim.start) && Vector(obj, "e", trim.end) && Vector(obj, "o", trim.offset);
    }
    if (ty == "rp") {
        out.kind = ShapeKind::Repeater;
        int m = 1;
        if (!Integer(obj, "m", m)) return false;
        RepeaterPart& repeater = out.repeater.Make();
        repeater.copiesAbove = m == 2;
        if (!Vector(obj, "c", repeater.copies) || !Vector(obj, "o", repeater.offset)) return false;
        if (const Value tr = obj.Find("tr")) {
            // The repeater's transform is stored even if it changes nothing, unlike a group's. The
            // start and end opacity sit in the same "tr" object but belong to the repeater part,
            // where both default to 100.
            if (!TransformOf(tr, out.transform.Make())) return false;
            if (!Vector(tr, "so", repeater.startOpacity) || !Vector(tr, "eo", repeater.endOpacity)) return false;
        }
        return true;
    }
    if (ty == "rd") {
        out.kind = ShapeKind::RoundCorners;
        return Vector(obj, "r", out.radius.Make());
    }
    keep = false;
    // Dropped without a note, because a group has already taken its values in its own pass over
    // the children.
    if (ty == "tr") return true;  // read by the enclosing group
    const char* known = Describe(ty);
    Skip(where + ": " + (known ? std::string(known) : "shape type " + Quote(ty)) + " skipped");
    return true;
}

// Appends the kept items to `out` in file order. The count covers the whole array, including a
// "tr" and items later dropped, and comes before the reserve so that an oversized list fails
// first.
bool Reader::ShapeList(Value array, const std::string& where, std::vector<ShapeItem>& out, int depth, size_t expected) {
    if (!array.IsArray()) return Fail(array, "expected an array of shapes");
    const size_t size = array.Size();
    if (!CountShapeItems(size, array)) return false;
    out.reserve(std::min(size, expected));
    for (Value element : array) {
        ShapeItem item;
        bool keep = false;
        // One malformed item fails the entire list. Items read before it stay in `out`, so a
        // caller must not use the list after a false result.
        if (!ShapeItemOf(element, where, item, keep, depth)) return false;
        if (keep) out.push_back(std::move(item));
    }
    return true;
}

}  // namespace movie::loader
