// The expressions animation tools export most, worked out by a small evaluator of our own
// over the property's own keyframes (no script engine runs). An expression is taken when
// its text is one assignment to $bm_rt (after `var $bm_rt;`), or one bare expression,
// made of:
//   numbers, arrays of numbers, `time` (seconds), `value` (the keyframed value now);
//   + - * / and unary minus, also written sum, sub, mul, div, $bm_sum, $bm_sub, $bm_mul,
//   $bm_div and $bm_neg;
//   loopOut(type, keys) and loopIn(type, keys), type "cycle", "pingpong", "offset" or
//   "continue" (any case), keys how many keyframes the loop takes (0 or none: all);
//   wiggle(frequency, amplitude);
//   linear, ease, easeIn and easeOut of a number (t, tMin, tMax, v1, v2 or t, v1, v2);
//   clamp(v, low, high).
// Anything else is refused when parsed: the property keeps its keyframes and the loader
// lists the expression as skipped. Values are up to four numbers; a number meets an
// array on its first component for + and -, on every component for * and /.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "movie/Vec.h"

namespace movie {

enum class LoopKind : uint8_t { Cycle, PingPong, Offset, Continue };

class Expression {
public:
    // The expression of `text` into `out`, or false (nothing taken) when it is not one of
    // the forms above. `frameRate` turns the property's frames into the expression's seconds.
    static bool Parse(std::string_view text, float frameRate, Expression& out);

    // The keyframes an expression reads: their times (sorted) and the keyed value at a frame.
    class Keys {
    public:
        virtual size_t Count() const = 0;
        virtual float Time(size_t i) const = 0;
        virtual Vec At(float frame) const = 0;

    protected:
        ~Keys() = default;
    };

    // Whether it only replays the keyframes at another frame (one loop of kind cycle or
    // pingpong, and nothing else): the form a shape or a colour ramp can take.
    bool IsTimeLoop() const;
    // For IsTimeLoop: the frame of the keyframes that plays at `frame`.
    float LoopedFrame(const Keys& keys, float frame) const;
    // The value at `frame`.
    Vec Evaluate(const Keys& keys, float frame) const;

    struct Step {
        enum class Op : uint8_t {
            Number,  // pushes `number`
            Array,   // pops `count` values (numbers), pushes them as one array
            Time,
            Value,
            Add,
            Sub,
            Mul,
            Div,
            Neg,
            Loop,    // pushes the keyed value a loop plays (`loop`, `out`, over `count` keys)
            Wiggle,  // pops frequency and amplitude, pushes the value wiggled
            Linear,  // pops `count` arguments (3 or 5); `ease` picks the curve
            Clamp,   // pops value, low, high
        };
        Op op = Op::Number;
        uint8_t count = 0;
        LoopKind loop = LoopKind::Cycle;
        bool out = true;   // loopOut (else loopIn)
        uint8_t ease = 0;  // Linear: 0 linear, 1 ease, 2 ease in, 3 ease out
        float number = 0;
    };

private:
    friend class ExpressionParser;
    std::vector<Step> m_steps;  // in postfix order
    float m_secondsPerFrame = 0;
};

}  // namespace movie
