// Carrying a scene over from one build to the next (SceneCache), for Scene.cpp alone.
// Each composition instance (the top composition, or a precomp as one layer shows it) is
// known by its place in the scene, a hash of the layers leading to it. What a build made
// of each of an instance's layers, and of each top-level item of a shape layer, is
// recorded with what it cost; the next build takes a layer or an item whose picture cannot
// have changed since (its change map says so) as it was, and the builder charges its
// budgets what that cost then. Here is decided what is taken and what is kept for the
// next build; the builder evaluates everything else and never looks at the records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "movie/Scene.h"

namespace movie::carry {

using Cost = SceneCache::Cost;
using ShapeRecord = SceneCache::ShapeRecord;
using LayerRecord = SceneCache::LayerRecord;
using Instances = std::unordered_map<uint64_t, SceneCache::Instance>;

inline constexpr uint64_t kTopPlace = 0x746F70ull;
// Records kept of one build's composition instances (of their layers and of their shape
// layers' top-level items): hidden layers cost no work, and a shape layer's items are
// recorded before its work is spent, so instances alone could pile them up.
inline constexpr size_t kMaxRecords = 1u << 16;

uint64_t PlaceOf(uint64_t outer, uint64_t layer, uint64_t role);
bool SameMatrix(const Matrix& a, const Matrix& b);

// A layer's place in the scene and its node in the last build (null: nothing to carry from).
struct Place {
    uint64_t key = kTopPlace;
    RenderNode* old = nullptr;
    // A shape layer's top-level items: their maps, what the last build (at `lastFrame` of
    // the composition) made of each (null: nothing to carry from), and where this build's
    // records go (null: nowhere).
    const std::vector<ChangeMap>* changes = nullptr;
    const ShapeRecord* shapes = nullptr;
    size_t shapeCount = 0;
    float lastFrame = 0;
    std::vector<ShapeRecord>* record = nullptr;
};

// The nodes a precomp layer at `at` showed its composition with in the last build, when
// it held it the same way then (clipped to its stage, or turned and masked by it): null
// otherwise.
std::vector<RenderNode>* PrecompContent(const Place& at, bool staged, bool turned);

// What one build carries: the change maps of the model's layers (null: nothing is taken)
// and the records of the instances (null: nothing is recorded), with the bound on how
// many records the build makes.
class Carry {
public:
    Carry() = default;  // a build from nothing, that keeps nothing
    Carry(const std::vector<std::vector<LayerChanges>>* changes, Instances* instances)
        : m_changes(changes), m_instances(instances) {}

    // Room for n more records; false past the bound (what would hold them is not kept).
    bool RoomForRecords(size_t n);

    class Composition;
    class ShapeLayer;

private:
    const std::vector<std::vector<LayerChanges>>* m_changes = nullptr;
    Instances* m_instances = nullptr;
    size_t m_recorded = 0;
};

// One composition instance as a build goes through its layers, top first: each is either
// taken as the last build left it (Unchanged, then Take) or built (At, then Built).
class Carry::Composition {
public:
    // Composition `index` of `layers` layers at `place`, built at `frame` (its own) and
    // `toDevice`; `old` holds its nodes in the last build (null: none).
    Composition(Carry& carry, size_t index, size_t layers, uint64_t place, float frame, const Matrix& toDevice,
                std::vector<RenderNode>* old);

    // Whether layer k can be taken as it was: the last build came to it at the same
    // matrix, and its picture cannot have changed since.
    bool Unchanged(size_t k) const;
    // Takes layer k (Unchanged): its node, if it had one, onto `out`; returns what it cost.
    Cost Take(size_t k, std::vector<RenderNode>& out);
    // Where layer k and its matte (layer `matte` of the composition) are built from.
    Place At(size_t k);
    Place MatteAt(size_t k, int matte) const;
    // Layer k was built at a cost, its node (when shown) put onto `out`.
    void Built(size_t k, const Cost& cost, RenderNode* shown, std::vector<RenderNode>& out);

private:
    Carry& m_carry;
    const LayerChanges* m_changes = nullptr;  // of the composition's layers, when it carries
    SceneCache::Instance m_last;              // the last build's records of it
    bool m_carries = false, m_sameMatrix = false;
    std::vector<RenderNode>* m_old = nullptr;
    SceneCache::Instance* m_now = nullptr;  // this build's, when recorded
    uint64_t m_place = 0;
    float m_frame = 0;
    LayerRecord m_building;  // of the layer being built
    RenderNode* OldNode(size_t k) const;
};

// A shape layer's top-level items as the builder makes them: which it may take over from
// the layer's last node, and where what it makes of each is recorded.
class Carry::ShapeLayer {
public:
    // The items of a layer at `at`, built at `frame` of its composition.
    ShapeLayer(Carry& carry, const Place& at, const std::vector<ShapeItem>& items, float frame);

    // Takes over the draws item i made in the last build, when it cannot have changed
    // since and nothing after it uses its paths, moved onto `draws` (top first) and put at
    // `device`, the layer's matrix to device now; `cost` is what they took then. False
    // when the item must be made.
    bool Take(size_t i, const Matrix& device, std::vector<RenderNode>& draws, Cost& cost) const;
    void Record(size_t i, const ShapeRecord& record) const;

private:
    const Place& m_at;
    std::vector<ShapeRecord>* m_record = nullptr;
    float m_frame;
    size_t m_from;  // the items from here on: nothing after them paints or modifies their paths
    size_t m_base;  // their records start here in *m_record
};

}  // namespace movie::carry
