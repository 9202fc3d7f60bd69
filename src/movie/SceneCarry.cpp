// Carrying a scene over from one build to the next (see SceneCarry.h).
#include "movie/SceneCarry.h"

#include "movie/Model.h"

namespace movie::carry {
namespace {

// The first of the items that no item after it paints, modifies or repeats: their
// paths are in no draw but their own.
size_t FirstUnpainted(const std::vector<ShapeItem>& items) {
    // A kind outside these five moves the mark past itself: group, paint, group, path gives 2, so
    // only the last two can be carried. With such an item last, the result is items.size() and
    // nothing can be.
    size_t from = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const ShapeKind k = items[i].kind;
        if (k != ShapeKind::Group && k != ShapeKind::Rect && k != ShapeKind::Ellipse && k != ShapeKind::Star &&
            k != ShapeKind::Path)
            from = i + 1;
    }
    return from;
}

// A node taken over from the last build, at this build's matrix of the layer to device.
// Whatever moved loses what the renderer worked out of it. Returns whether anything did.
bool AtLayerMatrix(RenderNode& node, const Matrix& device) {
    bool moved = false;
    if (node.isGroup) {
        // The |= does not short-circuit: once one child has moved, the rest must still be brought
        // to the new matrix.
        for (RenderNode& child : node.children) moved |= AtLayerMatrix(child, device);
    } else {
        DrawNode& d = node.draw;
        // Made afresh from toLayer rather than from the old toDevice, so rounding does not build
        // up over many carried frames.
        const Matrix to = d.toLayer.Then(device);
        if (!SameMatrix(to, d.toDevice)) {
            d.toDevice = to;
            if (d.paint.kind != Paint::Kind::Solid) d.paint.gradientToDevice = to;
            d.outline.reset();
            moved = true;
        }
    }
    // What a group derives rests on its children, so one moved draw clears each group above it,
    // while unmoved siblings keep theirs.
    if (moved) node.derived = {};
    return moved;
}

}  // namespace

// Folding in the outer place gives a precomp shown twice two different keys. Role 0 is the layer's
// own content (At), the higher ones its mattes (MatteAt).
uint64_t PlaceOf(uint64_t outer, uint64_t layer, uint64_t role) {
    uint64_t h = (outer ^ (layer * 0x9E3779B97F4A7C15ull + role)) * 0xFF51AFD7ED558CCDull;
    return h ^ (h >> 29);
}

bool SameMatrix(const Matrix& a, const Matrix& b) {
    return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.tx == b.tx && a.ty == b.ty;
}

// A turned precomp holds its content one group deeper, and a staged node without a clip is taken
// as built that way. If the form changed between builds the old children don't line up, so null is
// returned and the content is built anew.
std::vector<RenderNode>* PrecompContent(const Place& at, bool staged, bool turned) {
    const bool wasTurned = at.old && staged && !at.old->hasClip;
    if (at.old && !turned && !wasTurned) return &at.old->children;
    if (at.old && turned && wasTurned && at.old->children.size() == 1) return &at.old->children[0].children;
    return nullptr;
}

bool Carry::RoomForRecords(size_t n) {
    // A refused request leaves the count alone, so a smaller one may still fit later.
    if (m_recorded + n > kMaxRecords) return false;
    m_recorded += n;
    return true;
}

Carry::Composition::Composition(Carry& carry, size_t index, size_t layers, uint64_t place, float frame,
                                const Matrix& toDevice, std::vector<RenderNode>* old)
    : m_carry(carry), m_old(old), m_place(place), m_frame(frame) {
    if (carry.m_changes && carry.m_instances && old && index < carry.m_changes->size() &&
        (*carry.m_changes)[index].size() == layers) {
        auto it = carry.m_instances->find(place);
        if (it != carry.m_instances->end() && it->second.layers.size() == layers) {
            // Moved out before the entry for the same place is reset below. A changed matrix does
            // not stop carrying: it only rules out whole layers (Unchanged), not single shape
            // items.
            m_last = std::move(it->second);
            m_carries = true;
            m_sameMatrix = SameMatrix(m_last.toDevice, toDevice);
            m_changes = (*carry.m_changes)[index].data();
        }
    }
    // What this build makes is recorded for the next, up to a bound on the records of one
    // build: past it an instance's nodes are made anew and nothing of it is kept, so
    // nothing can be carried from them.
    if (carry.m_instances && carry.RoomForRecords(layers)) {
        // References to unordered_map elements survive rehashing, so m_now holds while nested
        // compositions add their own places.
        m_now = &(*carry.m_instances)[place];
        m_now->frame = frame;
        m_now->toDevice = toDevice;
        m_now->layers.assign(layers, {});
        m_now->shapes.clear();
    } else if (carry.m_instances) {
        // A record left here would give child indices into nodes of an earlier build.
        carry.m_instances->erase(place);
    }
}

RenderNode* Carry::Composition::OldNode(size_t k) const {
    if (!m_carries) return nullptr;
    const LayerRecord& before = m_last.layers[k];
    return before.shown && before.child < m_old->size() ? &(*m_old)[before.child] : nullptr;
}

bool Carry::Composition::Unchanged(size_t k) const {
    if (!m_sameMatrix) return false;
    const LayerRecord& before = m_last.layers[k];
    // A layer the last build never reached has to be built. One it reached but did not show can be
    // unchanged too, and Take then adds no node.
    return before.visited && (!before.shown || OldNode(k)) && !m_changes[k].picture.Differs(m_last.frame, m_frame);
}

Cost Carry::Composition::Take(size_t k, std::vector<RenderNode>& out) {
    // Needs Unchanged(k) to hold, since the old node is dereferenced unchecked, and works once per
    // layer, as the node is moved out.
    LayerRecord r = m_last.layers[k];
    if (r.shown) {
        out.push_back(std::move(*OldNode(k)));
        r.child = out.size() - 1;
    }
    // Its shape items' records go on with it.
    if (m_now && r.shapes + r.shapeCount <= m_last.shapes.size() && m_carry.RoomForRecords(r.shapeCount)) {
        const ShapeRecord* from = m_last.shapes.data() + r.shapes;
        // Read before the insert: 3 records going into a list of 10 start at 10.
        r.shapes = m_now->shapes.size();
        m_now->shapes.insert(m_now->shapes.end(), from, from + r.shapeCount);
    } else {
        // With no records the layer itself can still be carried next time, but its items cannot,
        // as ShapeLayer wants one record per item.
        r.shapeCount = 0;
    }
    if (m_now) m_now->layers[k] = r;
    return r.cost;
}

Place Carry::Composition::At(size_t k) {
    RenderNode* old = OldNode(k);
    Place at{PlaceOf(m_place, k, 0), old};
    const LayerRecord* before = m_carries ? &m_last.layers[k] : nullptr;
    if (old && before->shapes + before->shapeCount <= m_last.shapes.size()) {
        at.changes = &m_changes[k].shapes;
        at.shapes = m_last.shapes.data() + before->shapes;
        at.shapeCount = before->shapeCount;
        at.lastFrame = m_last.frame;
    }
    // One layer is in progress at a time: At starts its record, building the layer appends shape
    // records, and Built closes it.
    m_building = {};
    m_building.visited = true;
    if (m_now) {
        m_building.shapes = m_now->shapes.size();
        at.record = &m_now->shapes;
    }
    return at;
}

Place Carry::Composition::MatteAt(size_t k, int matte) const {
    const RenderNode* old = OldNode(k);
    return {PlaceOf(m_place, k, 1 + static_cast<uint64_t>(matte + 1)), old ? old->matte.get() : nullptr};
}

void Carry::Composition::Built(size_t k, const Cost& cost, RenderNode* shown, std::vector<RenderNode>& out) {
    LayerRecord& r = m_building;
    r.cost = cost;
    // The records appended since At: a start of 5 and a size of 8 give 3.
    if (m_now) r.shapeCount = m_now->shapes.size() - r.shapes;
    if (shown) {
        r.shown = true;
        r.child = out.size();
        out.push_back(std::move(*shown));
    }
    if (m_now) m_now->layers[k] = r;
}

Carry::ShapeLayer::ShapeLayer(Carry& carry, const Place& at, const std::vector<ShapeItem>& items, float frame)
    : m_at(at), m_record(at.record), m_frame(frame) {
    const size_t n = items.size();
    const bool fromOld = at.old && at.shapeCount == n && at.changes && at.changes->size() == n;
    if (m_record && !carry.RoomForRecords(n)) m_record = nullptr;
    // Setting it to n makes Take refuse every item.
    m_from = fromOld ? FirstUnpainted(items) : n;
    m_base = m_record ? m_record->size() : 0;
    // The new records start as not built, so an item this build never reaches is not carried by
    // the next.
    if (m_record) m_record->resize(m_base + n);
}

bool Carry::ShapeLayer::Take(size_t i, const Matrix& device, std::vector<RenderNode>& draws, Cost& cost) const {
    if (i < m_from) return false;
    const ShapeRecord& was = m_at.shapes[i];
    std::vector<RenderNode>& old = m_at.old->children;  // the last build's draws, bottom first
    // The bound on first + count also keeps the index from the end below from wrapping under zero.
    if (!was.built || was.first + was.count > old.size() || (*m_at.changes)[i].Differs(m_at.lastFrame, m_frame))
        return false;
    const size_t first = draws.size();
    for (size_t k = was.first; k < was.first + was.count; ++k) {
        // Records count from the top, the old children from the bottom: with 5 children, first 1
        // and count 2 take old[3], then old[2]. Moved-out slots stay in place, so later items'
        // indices still hold.
        draws.push_back(std::move(old[old.size() - 1 - k]));
        AtLayerMatrix(draws.back(), device);
    }
    cost = was.cost;
    // Recorded at its new start, since the items before it may now add a different number of
    // draws.
    Record(i, {true, first, was.count, was.cost});
    return true;
}

void Carry::ShapeLayer::Record(size_t i, const ShapeRecord& record) const {
    if (m_record) (*m_record)[m_base + i] = record;
}

}  // namespace movie::carry
