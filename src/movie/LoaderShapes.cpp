// The loader's part for shape layers: groups and their transforms, geometry (rect,
// ellipse, path, polystar), paints (fill, stroke, gradients), and modifiers (trim paths,
// repeater, round corners). Unknown or unsupported items are skipped and listed.
#include <algorithm>

#include "movie/LoaderReader.h"

namespace movie::loader {
namespace {

constexpr int kMaxGroupDepth = 48;
constexpr size_t kMaxDashEntries = 64;  // per stroke

const char* Describe(const std::string& ty) {
    if (ty == "mm") return "merge paths (mm)";
    if (ty == "tw") return "twist (tw)";
    if (ty == "op") return "offset path (op)";
    if (ty == "pb") return "pucker/bloat (pb)";
    if (ty == "zz") return "zig zag (zz)";
    return nullptr;
}

}  // namespace

bool Reader::Paint(const Json& obj, const std::string& ptr, const std::string& where, ShapeItem& out) {
    out.opacity.value = {100, 0, 0, 0};
    if (!Vector(obj, "o", ptr, out.opacity)) return false;
    int rule = 1;
    if (!Integer(obj, "r", ptr, rule)) return false;
    out.evenOdd = rule == 2;
    const bool stroke = out.kind == ShapeKind::Stroke || out.kind == ShapeKind::GradientStroke;
    if (out.kind == ShapeKind::Fill || out.kind == ShapeKind::Stroke) {
        out.color.value = {0, 0, 0, 1};
        if (!Vector(obj, "c", ptr, out.color)) return false;
    } else {
        int type = 1;
        if (!Integer(obj, "t", ptr, type)) return false;
        out.radial = type == 2;
        if (!Vector(obj, "s", ptr, out.startPoint) || !Vector(obj, "e", ptr, out.endPoint) ||
            !Vector(obj, "h", ptr, out.highlightLength) || !Vector(obj, "a", ptr, out.highlightAngle))
            return false;
        auto g = obj.find("g");
        if (g == obj.end() || !g->is_object()) return Fail(ptr + "/g", "gradient has no colour stops");
        if (!Integer(*g, "p", ptr + "/g", out.colorStops)) return false;
        out.colorStops = std::clamp(out.colorStops, 0, 256);
        auto k = g->find("k");
        if (k == g->end()) return Fail(ptr + "/g", "gradient has no colour stops \"k\"");
        if (!Floats(*k, ptr + "/g/k", out.stops)) return false;
    }
    if (stroke) {
        out.width.value = {1, 0, 0, 0};
        out.miterLimit.value = {4, 0, 0, 0};
        int cap = 1, join = 1;
        if (!Vector(obj, "w", ptr, out.width) || !Integer(obj, "lc", ptr, cap) || !Integer(obj, "lj", ptr, join))
            return false;
        out.cap = cap == 2 ? LineCapKind::Round : cap == 3 ? LineCapKind::Square : LineCapKind::Butt;
        out.join = join == 2 ? LineJoinKind::Round : join == 3 ? LineJoinKind::Bevel : LineJoinKind::Miter;
        if (obj.contains("ml2")) {
            if (!Vector(obj, "ml2", ptr, out.miterLimit)) return false;
        } else if (!Number(obj, "ml", ptr, out.miterLimit.value[0])) {
            return false;
        }
        if (auto d = obj.find("d"); d != obj.end() && d->is_array()) {
            if (d->size() > kMaxDashEntries)
                Skip(where + ": dash entries past the first " + std::to_string(kMaxDashEntries) + " dropped");
            for (size_t i = 0; i < d->size() && i < kMaxDashEntries; ++i) {
                const Json& dj = (*d)[i];
                const std::string dp = ptr + "/d/" + std::to_string(i);
                if (!dj.is_object()) return Fail(dp, "expected a dash entry");
                DashEntry e;
                std::string n = "d";
                if (!String(dj, "n", dp, n) || !Vector(dj, "v", dp, e.length)) return false;
                e.kind = n.empty() ? 'd' : n[0];
                out.dashes.push_back(std::move(e));
            }
        }
    }
    int blend = 0;
    if (!Integer(obj, "bm", ptr, blend)) return false;
    if (blend != 0) Skip(where + ": blend mode of a paint (bm " + std::to_string(blend) + ")");
    return true;
}

bool Reader::ShapeItemOf(const Json& obj, const std::string& ptr, const std::string& where, ShapeItem& out, bool& keep,
                         int depth) {
    keep = false;
    if (!obj.is_object()) return Fail(ptr, "expected a shape object");
    std::string ty;
    if (!String(obj, "ty", ptr, ty)) return false;
    bool hidden = false;
    if (!Bool(obj, "hd", ptr, hidden)) return false;
    if (hidden) return true;
    if (auto d = obj.find("d"); d != obj.end() && d->is_number()) out.reversed = d->get<double>() == 3;
    keep = true;
    if (ty == "gr") {
        out.kind = ShapeKind::Group;
        if (depth >= kMaxGroupDepth) return Fail(ptr, "shape groups nested too deeply");
        auto it = obj.find("it");
        if (it == obj.end()) return true;
        if (!it->is_array()) return Fail(ptr + "/it", "expected an array of shapes");
        // The group's transform is the "tr" item among its children.
        for (size_t i = 0; i < it->size(); ++i) {
            const Json& c = (*it)[i];
            if (c.is_object() && c.contains("ty") && c["ty"].is_string() && c["ty"].get<std::string>() == "tr")
                if (!TransformOf(c, ptr + "/it/" + std::to_string(i), out.transform)) return false;
        }
        return ShapeList(*it, ptr + "/it", where, out.items, depth + 1);
    }
    if (ty == "rc") {
        out.kind = ShapeKind::Rect;
        return Vector(obj, "p", ptr, out.position) && Vector(obj, "s", ptr, out.size) &&
               Vector(obj, "r", ptr, out.roundness);
    }
    if (ty == "el") {
        out.kind = ShapeKind::Ellipse;
        return Vector(obj, "p", ptr, out.position) && Vector(obj, "s", ptr, out.size);
    }
    if (ty == "sh") {
        out.kind = ShapeKind::Path;
        return Shape(obj, "ks", ptr, out.path);
    }
    if (ty == "sr") {
        out.kind = ShapeKind::Star;
        int sy = 1;
        if (!Integer(obj, "sy", ptr, sy)) return false;
        out.polygon = sy == 2;
        return Vector(obj, "p", ptr, out.position) && Vector(obj, "pt", ptr, out.points) &&
               Vector(obj, "r", ptr, out.rotation) && Vector(obj, "ir", ptr, out.innerRadius) &&
               Vector(obj, "is", ptr, out.innerRoundness) && Vector(obj, "or", ptr, out.outerRadius) &&
               Vector(obj, "os", ptr, out.outerRoundness);
    }
    if (ty == "fl" || ty == "st" || ty == "gf" || ty == "gs") {
        out.kind = ty == "fl"   ? ShapeKind::Fill
                   : ty == "st" ? ShapeKind::Stroke
                   : ty == "gf" ? ShapeKind::GradientFill
                                : ShapeKind::GradientStroke;
        return Paint(obj, ptr, where, out);
    }
    if (ty == "tm") {
        out.kind = ShapeKind::Trim;
        out.trimEnd.value = {100, 0, 0, 0};
        int m = 1;
        if (!Integer(obj, "m", ptr, m)) return false;
        out.trimIndividually = m == 2;
        return Vector(obj, "s", ptr, out.trimStart) && Vector(obj, "e", ptr, out.trimEnd) &&
               Vector(obj, "o", ptr, out.trimOffset);
    }
    if (ty == "rp") {
        out.kind = ShapeKind::Repeater;
        int m = 1;
        if (!Integer(obj, "m", ptr, m)) return false;
        out.copiesAbove = m == 2;
        out.copies.value = {1, 0, 0, 0};
        if (!Vector(obj, "c", ptr, out.copies) || !Vector(obj, "o", ptr, out.offset)) return false;
        auto tr = obj.find("tr");
        out.startOpacity.value = {100, 0, 0, 0};
        out.endOpacity.value = {100, 0, 0, 0};
        if (tr != obj.end()) {
            if (!TransformOf(*tr, ptr + "/tr", out.transform)) return false;
            if (!Vector(*tr, "so", ptr + "/tr", out.startOpacity) || !Vector(*tr, "eo", ptr + "/tr", out.endOpacity))
                return false;
        }
        return true;
    }
    if (ty == "rd") {
        out.kind = ShapeKind::RoundCorners;
        return Vector(obj, "r", ptr, out.radius);
    }
    keep = false;
    if (ty == "tr") return true;  // read by the enclosing group
    const char* known = Describe(ty);
    Skip(where + ": " + (known ? std::string(known) : "shape type " + Quote(ty)) + " skipped");
    return true;
}

bool Reader::ShapeList(const Json& array, const std::string& ptr, const std::string& where, std::vector<ShapeItem>& out,
                       int depth) {
    if (!array.is_array()) return Fail(ptr, "expected an array of shapes");
    if (!CountShapeItems(array.size(), ptr)) return false;
    out.reserve(array.size());
    for (size_t i = 0; i < array.size(); ++i) {
        ShapeItem item;
        bool keep = false;
        if (!ShapeItemOf(array[i], ptr + "/" + std::to_string(i), where, item, keep, depth)) return false;
        if (keep) out.push_back(std::move(item));
    }
    return true;
}

}  // namespace movie::loader
