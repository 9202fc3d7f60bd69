// When a movie's picture can change by itself: the frame spans of the top composition
// in which something that is drawn may move, read from the keyframes once. Between the
// spans the picture stands still, so a player can sleep until the next span instead of
// rendering frames only to find them unchanged.
//
// The map errs on the side of motion: a span may hold frames that look alike (an ease
// that comes back to where it started, a hidden layer's keys), but no change lies
// outside the spans. Every key pair with different values is a span, every hold and
// every in and out point an empty one at its frame (the picture jumps there), precomps add their content's
// spans through their start time and stretch (or wherever their time remap moves), and
// a composition with too many spans to keep is taken as always moving.
#pragma once

#include <vector>

namespace movie {

struct Model;
struct LayerChanges;

class ChangeMap {
public:
    // digitsFromClock: the clock.* digit slots show the local time, so the timelines
    // of their compositions do not play.
    static ChangeMap Build(const Model& model, bool digitsFromClock);

    // The maps of every layer of every composition (maps[composition][layer], compositions
    // in the model's order), in its composition's frames: see LayerChanges.
    static std::vector<std::vector<LayerChanges>> BuildForEveryLayer(const Model& model, bool digitsFromClock);

    // The first frame at or after `frame` at which the picture may differ from the one
    // at `frame`: `frame` itself while it is moving, infinity when it never will.
    float Next(float frame) const;

    // Whether the pictures at frames a and b (either order) may differ.
    bool Differs(float a, float b) const;

    struct Span {
        float from, to;
    };

private:
    std::vector<Span> m_spans;  // sorted and disjoint
};

// When one layer can change: its own picture (its properties, its content, its parents'
// motion and its track matte's picture), and each of its top-level shape items alone (its
// own properties and those of everything inside it).
struct LayerChanges {
    ChangeMap picture;
    std::vector<ChangeMap> shapes;  // one per item of Layer::shapes
};

}  // namespace movie
