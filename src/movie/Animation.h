// Keyframe evaluation: hold, linear and cubic-bezier easing, spatial
// bezier motion of positions at even speed along the curve, and interpolation of
// bezier shapes and gradient arrays; the expressions a property may have on top (a shape
// or a gradient takes loops of its keys only). Pure functions of the model and a time in
// frames.
#pragma once

#include "movie/Model.h"

namespace movie {

// y of the easing curve from (0,0) through handles (ox,oy), (ix,iy) to (1,1) at x.
float EaseProgress(float ox, float oy, float ix, float iy, float x);

// The value at `frame`: an expression's (Expression.h) when the property has one.
Vec Evaluate(const AnimatedVec& property, float frame);
// The keyframes' value at `frame`, whatever an expression says.
Vec EvaluateKeys(const AnimatedVec& property, float frame);
float EvaluateScalar(const AnimatedVec& property, float frame);
void Evaluate(const AnimatedFloats& property, float frame, std::vector<float>& out);
void Evaluate(const AnimatedShape& property, float frame, BezierShape& out);

// Fills the lengths of `key.spatial`, the curve from key.start to `end`.
void BuildSpatialTable(Keyframe<Vec>& key, const Vec& end);

}  // namespace movie
