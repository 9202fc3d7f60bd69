// Whole-buffer operations of the layer pipeline: layer over layer with opacity,
// masks, track mattes and the boolean ops that build Lottie masks.
// Every function works inside area and the buffers' bounds only.
#pragma once

#include "movie/Bitmap.h"
#include "movie/BlendMode.h"
#include "movie/Geometry.h"

namespace movie {

// dst = src*opacity + dst*(1 - srcAlpha*opacity), premultiplied (group/layer opacity
// drawn through an offscreen layer). dst and src have the same size.
void CompositeOver(Bitmap& dst, const Bitmap& src, float opacity, const IntRect& area);
// dst = src*opacity: CompositeOver onto transparent pixels, whatever dst held before.
void CompositeOnto(Bitmap& dst, const Bitmap& src, float opacity, const IntRect& area);
// src*opacity blended onto dst by `mode`, as W3C compositing does it: source-over, with the
// mode's mix of the two straight colours where both are present; Add is the premultiplied
// sum (plus-lighter). Normal is CompositeOver.
void CompositeBlend(Bitmap& dst, const Bitmap& src, float opacity, BlendMode mode, const IntRect& area);

// layer *= mask / 255 (same sizes).
void MultiplyByMask(Bitmap& layer, const AlphaMask& mask, const IntRect& area);

// Track mattes. The layer is multiplied by a factor taken from the matte pixel:
// Alpha: its alpha; Luma: its luminance with Rec.709 weights (0.2126, 0.7152, 0.0722)
// computed on the straight colour and multiplied by its alpha (so transparent matte
// pixels count as black, as in SVG luminance masks); the inverted modes use 1 - factor.
enum class MatteMode { Alpha, AlphaInverted, Luma, LumaInverted };
void ApplyMatte(Bitmap& layer, const Bitmap& matte, MatteMode mode, const IntRect& area);

// Boolean ops on coverage, for Lottie masks (values as fractions s = src, d = dst):
// Add (union) d = s + d - s*d; Subtract d = d*(1 - s); Intersect d = d*s;
// Difference d = s + d - 2*s*d; Lighten d = max(s, d); Darken d = min(s, d).
enum class MaskOp { Add, Subtract, Intersect, Difference, Lighten, Darken };
void CombineMask(AlphaMask& dst, const AlphaMask& src, MaskOp op, const IntRect& area);
void InvertMask(AlphaMask& mask, const IntRect& area);                // m = 255 - m
void ScaleMask(AlphaMask& mask, float opacity, const IntRect& area);  // m *= opacity

}  // namespace movie
