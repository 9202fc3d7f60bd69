// One frame of a movie as a display list: the model evaluated at a time into a tree of
// draws (a path, its matrix to device pixels, a fill or stroke paint) and layer groups
// (opacity through an offscreen layer when shapes overlap, masks, a track matte, a clip).
// Building the list is cheap; rasterizing it is the Renderer's job.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "movie/Changes.h"
#include "movie/Composite.h"
#include "movie/Model.h"
#include "movie/Paint.h"
#include "movie/Path.h"
#include "movie/Rasterizer.h"
#include "movie/Stroke.h"

namespace movie {

struct DrawNode;
struct CachedOutline;  // Renderer.h

// What frames left out to stay within their bounds, as bits (Movie::Skipped lists them).
enum Dropped : unsigned {
    kDroppedDeep = 1u << 0,       // content nested past the depth cap
    kDroppedWork = 1u << 1,       // layers or shapes past a frame's work or point budget
    kDroppedModifiers = 1u << 2,  // paths whose trims, round corners or merges were past their budget
    kDroppedDashes = 1u << 3,     // dashes past their budget: the line drawn solid
    kDroppedStrokes = 1u << 4,    // strokes past the budget of outline points
};

// What the renderer works out from a node as it draws it (its outline, bounds, what it
// paints opaque), kept with the node: a node that SceneCache carries over from the last
// frame brings it along and is not worked out again. The renderer writes it as it draws
// the node (the builder only clears it when it moves a node); `pass` and `clip` tell
// whether it holds for the renderer and clip at hand.
struct Derived {
    uint64_t pass = 0;  // the renderer that worked it out (0: none)
    IntRect clip;       // for this clip
    uint64_t key = 0;   // what the node shows, folded into 64 bits
    IntRect bounds;     // device pixels it may touch
    // Its outlines, the dash count of its strokes and the points of their outlines (all
    // of them made when `whole`: the frame's budgets held out).
    size_t outlines = 0;
    float dashes = 0;
    size_t strokePoints = 0;
    bool whole = true;
    // Pixels it paints opaque whatever lies beneath, and whether one draw paints them all
    // in one colour (`solid`, `color`). A group names that draw (its own children move
    // with it).
    IntRect cover;
    bool solid = false;
    uint32_t color = 0;
    const DrawNode* coverDraw = nullptr;
    // Groups: the outlines drawn inside (its own masks aside, a matte counted as two), and
    // the largest area one of the children paints opaque.
    size_t draws = 0;
    IntRect inside;
};

struct DrawNode {
    Path path;        // in the space of the group that holds the paint
    Matrix toLayer;   // that group's space to its layer's
    Matrix toDevice;  // toLayer, then the layer's matrix to device pixels
    bool stroke = false;
    StrokeStyle style;
    std::vector<float> dashes;  // on/off lengths, empty for a solid line
    float dashOffset = 0;
    FillRule rule = FillRule::NonZero;
    Paint paint;
    float opacity = 1;
    // The renderer's (see Derived): the outline it made of the draw, and `path` folded into
    // 64 bits (0: not yet), which holds at any matrix.
    std::shared_ptr<CachedOutline> outline;
    uint64_t pathKey = 0;
};

struct MaskNode {
    Path path;
    Matrix toDevice;
    MaskMode mode = MaskMode::Add;
    bool inverted = false;
    float opacity = 1;
    std::shared_ptr<CachedOutline> outline;  // the renderer's (see Derived)
};

struct RenderNode {
    bool isGroup = false;
    DrawNode draw;                        // !isGroup
    std::vector<RenderNode> children;     // isGroup: bottom to top
    float opacity = 1;                    // isGroup: applied through an offscreen layer when < 1
    BlendMode blend = BlendMode::Normal;  // isGroup: how that layer meets what lies beneath
    std::vector<MaskNode> masks;
    std::unique_ptr<RenderNode> matte;
    MatteMode matteMode = MatteMode::Alpha;
    bool hasClip = false;
    Rect clip;  // device-space clip (precomp bounds), when hasClip
    Derived derived;
};

// The frames the clock's slots show: the six digits (h10 .. s1) and the AM/PM mark
// (0 AM, 1 PM); kSlotAsAuthored where a slot plays as authored, kSlotHidden where it
// is not shown at all (the mark on a 24-hour clock).
inline constexpr int kSlotAsAuthored = -1;
inline constexpr int kSlotHidden = -2;
inline constexpr int kClockSlots = 7;
inline constexpr int kAmPmSlot = 6;
struct DigitOverrides {
    int digits[kClockSlots] = {kSlotAsAuthored, kSlotAsAuthored, kSlotAsAuthored, kSlotAsAuthored,
                               kSlotAsAuthored, kSlotAsAuthored, kSlotAsAuthored};
};

// Evaluates the top composition at `frame` (in the top composition's frames).
// `toDevice` maps stage units to pixels. Work is bounded by an internal budget, so a
// hostile file cannot make a frame explode (precomps of precomps, nested repeaters).
RenderNode BuildScene(const Model& model, float frame, const Matrix& toDevice, const DigitOverrides& digits);

struct LocalTime;  // Movie.h
// What the clock's slots show at that time of day: 24-hour digits and no AM/PM mark,
// or, on a 12-hour clock, hours 1 to 12 and the mark.
DigitOverrides ClockSlots(const LocalTime& time);

// The scene of the last frame built, kept to build the next one from, in the top
// composition and in every precomp instance: the nodes of the layers whose picture cannot
// have changed since (their change maps say so; same digits, and the same matrix to device
// for their composition) are carried over as they are. In the shape layers evaluated
// again, the nodes of each top-level shape item that cannot have changed (its own change
// map) are carried over too, when no item after it paints or modifies its paths: at a new
// matrix to device they take it, and are worked out again by the renderer. The result
// equals BuildScene's for the same arguments.
class SceneCache {
public:
    // layerChanges: ChangeMap::BuildForEveryLayer's maps for the model.
    RenderNode& Build(const Model& model, float frame, const Matrix& toDevice, const DigitOverrides& digits,
                      const std::vector<std::vector<LayerChanges>>& layerChanges);
    unsigned Dropped() const { return m_dropped; }  // by every build so far

    // What a build spent on one thing it made, to charge it again when that is carried over.
    struct Cost {
        size_t work = 0, points = 0, modifiers = 0;
    };
    // One top-level item of a shape layer: the draws it added to the layer's, top first
    // (the layer's node holds them bottom first).
    struct ShapeRecord {
        bool built = false;  // the build made it (a group)
        size_t first = 0, count = 0;
        Cost cost;
    };
    // One layer of a composition instance.
    struct LayerRecord {
        bool visited = false;  // the build came to it
        bool shown = false;    // it has a node, the instance's child `child`
        size_t child = 0;
        Cost cost;
        size_t shapes = 0, shapeCount = 0;  // its shape items' records in the instance's
    };
    // A composition as one place in the scene shows it: the frame (its own) and matrix
    // it was last built at, and its layers' records.
    struct Instance {
        float frame = 0;
        Matrix toDevice;
        std::vector<LayerRecord> layers;
        std::vector<ShapeRecord> shapes;
    };

private:
    RenderNode m_root;
    std::unordered_map<uint64_t, Instance> m_instances;  // by place in the scene
    bool m_valid = false;
    unsigned m_dropped = 0;
    const Model* m_model = nullptr;
    DigitOverrides m_digits;
};

// The hover areas of the top composition at `frame`: for every layer named hover.NAME
// that is in range, its shapes' outlines mapped to device space by `toDevice`.
struct HoverArea {
    std::string name;  // NAME without the "hover." prefix
    Path area;         // device space
};
std::vector<HoverArea> BuildHoverAreas(const Model& model, float frame, const Matrix& toDevice);

}  // namespace movie
