// Animation and scene semantics on small hand-written files, rendered 1:1 and probed
// at known pixels: easing and holds, old and new keyframe formats, spatial beziers,
// split positions, paint stacking, group and layer opacity over overlapping shapes,
// masks, track mattes, parenting, time remapping, trims, repeaters, and work bounds.
#include <gtest/gtest.h>

#include <string>

// GCC 12 warns falsely about std::string concatenation at -O3 (its bug 105329).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

#include "movie/Animation.h"
#include "movie/Loader.h"
#include "movie/Movie.h"

namespace {

std::string Static(const std::string& v) { return R"({"a":0,"k":)" + v + "}"; }

std::string Rect(float x, float y, float w, float h) {
    return R"({"ty":"rc","p":)" + Static("[" + std::to_string(x + w / 2) + "," + std::to_string(y + h / 2) + "]") +
           R"(,"s":)" + Static("[" + std::to_string(w) + "," + std::to_string(h) + "]") + R"(,"r":)" + Static("0") +
           "}";
}

std::string Fill(const std::string& rgb, int opacity = 100) {
    return R"({"ty":"fl","c":)" + Static("[" + rgb + ",1]") + R"(,"o":)" + Static(std::to_string(opacity)) +
           R"(,"r":1})";
}

std::string Group(const std::string& items, int opacity = 100) {
    return R"({"ty":"gr","it":[)" + items + R"(,{"ty":"tr","o":)" + Static(std::to_string(opacity)) + "}]}";
}

std::string ShapeLayer(const std::string& shapes, const std::string& extra = "") {
    return R"({"ty":4,"ip":0,"op":100,"st":0,"ks":{},"shapes":[)" + shapes + "]" + extra + "}";
}

std::string Movie100(const std::string& layers, const std::string& extra = "") {
    return R"({"fr":10,"ip":0,"op":100,"w":100,"h":100)" + extra + R"(,"layers":[)" + layers + "]}";
}

// Renders frame `frame` of a 100x100 movie 1:1 on transparent and returns the pixel.
uint32_t PixelAt(const std::string& json, int x, int y, float frame = 0) {
    movie::Movie m = movie::Movie::FromBytes(json);
    EXPECT_TRUE(m.Ok()) << m.Error();
    movie::Bitmap b;
    b.Resize(100, 100);
    m.RenderFrame(frame, b, 0);
    return b.pixels[static_cast<size_t>(y * 100 + x)];
}

uint32_t Alpha(uint32_t argb) { return argb >> 24; }

const char* kRed = "1,0,0";
const char* kBlue = "0,0,1";

TEST(Easing, HandlesShapeTheProgress) {
    EXPECT_FLOAT_EQ(movie::EaseProgress(0.3f, 0.3f, 0.7f, 0.7f, 0.25f), 0.25f);  // straight line
    EXPECT_NEAR(movie::EaseProgress(0.42f, 0, 0.58f, 1, 0.5f), 0.5f, 1e-4f);     // symmetric ease
    EXPECT_LT(movie::EaseProgress(0.42f, 0, 0.58f, 1, 0.25f), 0.2f);             // slow start
    EXPECT_GT(movie::EaseProgress(0.42f, 0, 0.58f, 1, 0.75f), 0.8f);
    EXPECT_EQ(movie::EaseProgress(0.9f, 0.1f, 0.1f, 0.9f, 0), 0);
    EXPECT_EQ(movie::EaseProgress(0.9f, 0.1f, 0.1f, 0.9f, 1), 1);
}

movie::AnimatedVec OpacityOf(const std::string& keys) {
    const std::string json = Movie100(R"({"ty":3,"ip":0,"op":100,"ks":{"o":{"a":1,"k":)" + keys + "}}}");
    const movie::LoadResult r = movie::LoadMovieFromBytes(json);
    EXPECT_NE(r.model, nullptr) << r.error;
    return r.model ? r.model->compositions[0].layers[0].transform.opacity : movie::AnimatedVec{};
}

TEST(Keyframes, HoldLinearAndBothFileFormats) {
    const std::string linear = R"("o":{"x":[0],"y":[0]},"i":{"x":[1],"y":[1]})";
    // New format: each key has its own "s". Old format: "e" ends the segment, the last key has only "t".
    const movie::AnimatedVec now =
        OpacityOf("[{\"t\":10,\"s\":[0]," + linear + "},{\"t\":20,\"s\":[100],\"h\":1},{\"t\":30,\"s\":[40]}]");
    const movie::AnimatedVec old = OpacityOf("[{\"t\":10,\"s\":[0],\"e\":[100]," + linear +
                                             "},{\"t\":20,\"s\":[100],\"e\":[40],\"h\":1},{\"t\":30}]");
    for (const movie::AnimatedVec* p : {&now, &old}) {
        EXPECT_FLOAT_EQ(movie::EvaluateScalar(*p, 0), 0);        // before the first key
        EXPECT_FLOAT_EQ(movie::EvaluateScalar(*p, 15), 50);      // linear
        EXPECT_FLOAT_EQ(movie::EvaluateScalar(*p, 29.9f), 100);  // held
        EXPECT_FLOAT_EQ(movie::EvaluateScalar(*p, 30), 40);
        EXPECT_FLOAT_EQ(movie::EvaluateScalar(*p, 99), 40);  // after the last key
    }
}

TEST(Keyframes, SpatialBezierAndSplitPosition) {
    const std::string json = Movie100(R"({"ty":3,"ip":0,"op":100,"ks":{"p":{"a":1,"k":[
        {"t":0,"s":[0,0],"e":[100,0],"to":[0,50],"ti":[0,50],"o":{"x":0,"y":0},"i":{"x":1,"y":1}},{"t":10}]}}},
        {"ty":3,"ip":0,"op":100,"ks":{"p":{"s":true,"x":{"a":1,"k":[{"t":0,"s":[10],"o":{"x":[0],"y":[0]},"i":{"x":[1],"y":[1]}},{"t":10,"s":[30]}]},
                                                 "y":{"a":0,"k":7}}}})");
    const movie::LoadResult r = movie::LoadMovieFromBytes(json);
    ASSERT_NE(r.model, nullptr) << r.error;
    const movie::Vec mid = movie::Evaluate(r.model->compositions[0].layers[0].transform.position, 5);
    EXPECT_NEAR(mid[0], 50, 0.5f);     // a symmetric curve: half the length is its middle
    EXPECT_NEAR(mid[1], 37.5f, 0.5f);  // bulging by 3/4 of the tangents
    const movie::Transform& split = r.model->compositions[0].layers[1].transform;
    ASSERT_TRUE(split.splitPosition);
    EXPECT_FLOAT_EQ(movie::EvaluateScalar(split.extras->positionX, 5), 20);
    EXPECT_FLOAT_EQ(movie::EvaluateScalar(split.extras->positionY, 5), 7);
}

TEST(Shapes, PaintsApplyToEveryPathListedBeforeThem) {
    // [A, red fill, B, blue fill]: red paints A; blue paints A and B, under the red.
    const std::string json = Movie100(
        ShapeLayer(Group(Rect(0, 0, 40, 100) + "," + Fill(kRed) + "," + Rect(60, 0, 40, 100) + "," + Fill(kBlue))));
    EXPECT_EQ(PixelAt(json, 20, 50), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(json, 80, 50), 0xFF0000FFu);
    EXPECT_EQ(PixelAt(json, 50, 50), 0u);
}

TEST(Shapes, GroupAndLayerOpacityDoNotShowOverlaps) {
    const std::string two =
        Group(Rect(0, 0, 60, 100) + "," + Fill(kRed)) + "," + Group(Rect(40, 0, 60, 100) + "," + Fill(kRed));
    for (const std::string& json :
         {Movie100(ShapeLayer(Group(two, 50))),
          Movie100(R"({"ty":4,"ip":0,"op":100,"ks":{"o":{"a":0,"k":50}},"shapes":[)" + two + "]}")}) {
        const uint32_t single = PixelAt(json, 10, 50), overlap = PixelAt(json, 50, 50);
        EXPECT_NEAR(Alpha(single), 128, 1);
        EXPECT_EQ(single, overlap);
    }
    // A fill's own opacity is per shape, so there the overlap is darker.
    const std::string perFill = Movie100(ShapeLayer(Group(Rect(0, 0, 60, 100) + "," + Fill(kRed, 50)) + "," +
                                                    Group(Rect(40, 0, 60, 100) + "," + Fill(kRed, 50))));
    EXPECT_GT(Alpha(PixelAt(perFill, 50, 50)), Alpha(PixelAt(perFill, 10, 50)));
}

TEST(Shapes, GroupOpacityLayerHoldsNothingOfTheFrameBefore) {
    // Half-opaque through an offscreen layer, as a group in a layer, as a layer alone and
    // as a layer under another one: an opaque square under a moving one and a moving
    // half-opaque square. The layer is reused from frame to frame and the bottom one is
    // copied into the buffer without clearing it first, so each frame, drawn into a
    // buffer holding the frame before (or other pixels), must equal the same frame drawn
    // by a movie that drew nothing before into a clean buffer.
    const std::string moving = R"({"ty":"rc","p":{"a":1,"k":[{"t":0,"s":[20,50],"i":{"x":[1],"y":[1]},)"
                               R"("o":{"x":[0],"y":[0]}},{"t":10,"s":[80,50]}]},"s":)" +
                               Static("[30,30]") + R"(,"r":)" + Static("0") + "}";
    const std::string shapes = Group(moving + "," + Fill(kBlue)) + "," + Group(moving + "," + Fill(kRed, 50)) + "," +
                               Group(Rect(25, 25, 50, 50) + "," + Fill(kRed));
    const std::string halfLayer = R"({"ty":4,"ip":0,"op":100,"ks":{"o":{"a":0,"k":50}},"shapes":[)" + shapes + "]}";
    const std::string bar = ShapeLayer(Group(Rect(0, 40, 100, 20) + "," + Fill(kBlue)));
    const char* names[] = {"group", "layer", "layer under another"};
    const std::string movies[] = {Movie100(ShapeLayer(Group(shapes, 50))), Movie100(halfLayer),
                                  Movie100(bar + "," + halfLayer)};
    for (size_t i = 0; i < 3; ++i) {
        const std::string& json = movies[i];
        movie::Movie kept = movie::Movie::FromBytes(json);
        ASSERT_TRUE(kept.Ok()) << kept.Error();
        movie::Bitmap b;
        b.Resize(100, 100);
        b.Clear(0x80102030u);
        for (float frame : {0.0f, 3.0f, 10.0f, 6.0f, 0.0f}) {
            kept.RenderFrame(frame, b, 0);
            movie::Movie fresh = movie::Movie::FromBytes(json);
            movie::Bitmap f;
            f.Resize(100, 100);
            fresh.RenderFrame(frame, f, 0);
            EXPECT_EQ(b.pixels, f.pixels) << names[i] << ", frame " << frame;
        }
    }
}

TEST(Layers, OnlyAFullyOpaqueRectangleHidesWhatLiesBeneath) {
    // A red layer under a blue square that covers the stage: drawn over a buffer holding
    // other pixels, what shows through a square that is not fully opaque is the red and
    // never those pixels; under an opaque one it is blue alone.
    const std::string red = ShapeLayer(Group(Rect(0, 0, 100, 100) + "," + Fill(kRed)));
    const std::string masked = R"(,"hasMask":true,"masksProperties":[{"mode":"a","inv":false,"o":{"a":0,"k":100},"pt":)"
                               R"({"a":0,"k":{"c":true,"v":[[0,0],[100,0],[100,100],[0,100]],)"
                               R"("i":[[0,0],[0,0],[0,0],[0,0]],"o":[[0,0],[0,0],[0,0],[0,0]]}}}])";
    struct Case {
        const char* name;
        std::string blue;
        bool opaque;
    };
    const Case cases[] = {
        {"opaque", ShapeLayer(Group(Rect(0, 0, 100, 100) + "," + Fill(kBlue))), true},
        {"fill opacity", ShapeLayer(Group(Rect(0, 0, 100, 100) + "," + Fill(kBlue, 50))), false},
        {"group opacity", ShapeLayer(Group(Rect(0, 0, 100, 100) + "," + Fill(kBlue), 50)), false},
        {"layer opacity",
         R"({"ty":4,"ip":0,"op":100,"ks":{"o":{"a":0,"k":50}},"shapes":[)" +
             Group(Rect(0, 0, 100, 100) + "," + Fill(kBlue)) + "]}",
         false},
        {"masked", ShapeLayer(Group(Rect(0, 0, 100, 100) + "," + Fill(kBlue)), masked), true},
    };
    for (const Case& c : cases) {
        movie::Movie m = movie::Movie::FromBytes(Movie100(c.blue + "," + red));
        ASSERT_TRUE(m.Ok()) << c.name << ": " << m.Error();
        movie::Bitmap b;
        b.Resize(100, 100);
        b.Clear(0x80102030u);
        m.RenderFrame(0, b, 0);
        const uint32_t centre = b.pixels[50 * 100 + 50];
        EXPECT_NEAR(Alpha(centre), 255, 1) << c.name;
        EXPECT_NEAR(centre & 0xFFu, c.opaque ? 255 : 128, 2) << c.name;        // blue
        EXPECT_NEAR((centre >> 16) & 0xFFu, c.opaque ? 0 : 127, 2) << c.name;  // red through it
    }
}

TEST(Layers, MasksAddSubtractAndInvert) {
    auto masked = [](const std::string& mode, bool inverted) {
        const std::string square =
            R"({"a":0,"k":{"c":true,"v":[[25,25],[75,25],[75,75],[25,75]],"i":[[0,0],[0,0],[0,0],[0,0]],"o":[[0,0],[0,0],[0,0],[0,0]]}})";
        return Movie100(ShapeLayer(Group(Rect(0, 0, 100, 100) + "," + Fill(kRed)),
                                   R"(,"hasMask":true,"masksProperties":[{"mode":")" + mode + R"(","inv":)" +
                                       (inverted ? "true" : "false") + R"(,"o":{"a":0,"k":100},"pt":)" + square +
                                       "}]"));
    };
    EXPECT_EQ(Alpha(PixelAt(masked("a", false), 50, 50)), 255u);
    EXPECT_EQ(Alpha(PixelAt(masked("a", false), 10, 10)), 0u);
    EXPECT_EQ(Alpha(PixelAt(masked("s", false), 50, 50)), 0u);
    EXPECT_EQ(Alpha(PixelAt(masked("s", false), 10, 10)), 255u);
    EXPECT_EQ(Alpha(PixelAt(masked("a", true), 50, 50)), 0u);
    EXPECT_EQ(Alpha(PixelAt(masked("a", true), 10, 10)), 255u);
}

TEST(Layers, TrackMattesAlphaLumaAndInverted) {
    // The matte: white on the left half, black on the right half, all opaque.
    const std::string matte = ShapeLayer(Group(Rect(0, 0, 50, 100) + "," + Fill("1,1,1")) + "," +
                                             Group(Rect(50, 0, 50, 100) + "," + Fill("0,0,0")),
                                         R"(,"td":1)");
    auto with = [&](int tt) {
        return Movie100(matte + "," +
                        ShapeLayer(Group(Rect(0, 0, 100, 100) + "," + Fill(kBlue)), R"(,"tt":)" + std::to_string(tt)));
    };
    EXPECT_EQ(Alpha(PixelAt(with(1), 25, 50)), 255u);  // alpha: both halves opaque
    EXPECT_EQ(Alpha(PixelAt(with(1), 75, 50)), 255u);
    EXPECT_EQ(Alpha(PixelAt(with(2), 75, 50)), 0u);    // alpha inverted
    EXPECT_EQ(Alpha(PixelAt(with(3), 25, 50)), 255u);  // luma: white shows
    EXPECT_EQ(Alpha(PixelAt(with(3), 75, 50)), 0u);    // black hides
    EXPECT_EQ(Alpha(PixelAt(with(4), 25, 50)), 0u);    // luma inverted
    EXPECT_EQ(Alpha(PixelAt(with(4), 75, 50)), 255u);
}

// A layer or a shape group with a blend mode meets what lies beneath it by that mode;
// an opaque one does not hide it; masks and mattes shape it first.
TEST(Layers, BlendModesOfLayersAndGroups) {
    const std::string backdrop = ShapeLayer(Group(Rect(0, 0, 100, 100) + "," + Fill("0.6,0.4,0.2")));
    const std::string source = Group(Rect(0, 0, 100, 100) + "," + Fill("0.2,0.6,0.8"));
    const uint32_t multiplied = 0xff1f3d29u, plain = 0xff3399ccu, under = 0xff996633u;
    // Multiply as the layer's mode.
    EXPECT_EQ(PixelAt(Movie100(ShapeLayer(source, R"(,"bm":1)") + "," + backdrop), 50, 50), multiplied);
    // Multiply by white: the backdrop as it was, though the layer is opaque.
    const std::string white = ShapeLayer(Group(Rect(0, 0, 100, 100) + "," + Fill("1,1,1")), R"(,"bm":1)");
    EXPECT_EQ(PixelAt(Movie100(white + "," + backdrop), 50, 50), under);
    // A shape group's mode, over the groups beneath it in its own layer.
    const std::string grouped =
        R"({"ty":"gr","bm":1,"it":[)" + Rect(0, 0, 100, 100) + "," + Fill("0.2,0.6,0.8") + R"(,{"ty":"tr"}]})";
    const std::string oneLayer = ShapeLayer(grouped + "," + Group(Rect(0, 0, 100, 100) + "," + Fill("0.6,0.4,0.2")));
    EXPECT_EQ(PixelAt(Movie100(oneLayer), 50, 50), multiplied);
    // A mask on the left half: the right half shows the backdrop.
    const std::string masked = ShapeLayer(
        source,
        R"(,"bm":1,"masksProperties":[{"mode":"a","pt":{"a":0,"k":{"c":true,"v":[[0,0],[50,0],[50,100],[0,100]],)"
        R"("i":[[0,0],[0,0],[0,0],[0,0]],"o":[[0,0],[0,0],[0,0],[0,0]]}},"o":{"a":0,"k":100}}])");
    EXPECT_EQ(PixelAt(Movie100(masked + "," + backdrop), 25, 50), multiplied);
    EXPECT_EQ(PixelAt(Movie100(masked + "," + backdrop), 75, 50), under);
    // Nothing beneath: the layer as it is.
    EXPECT_EQ(PixelAt(Movie100(ShapeLayer(source, R"(,"bm":1)")), 50, 50), plain);
}

// Merge paths combine the areas of the paths before them, the first with each next one;
// the paint after them fills the result.
TEST(Shapes, MergePathsCombineTheAreasBeforeThem) {
    struct Case {
        int mode;
        bool left, middle, right;  // covered: only the first square, both, only the second
    };
    const Case cases[] = {
        {1, true, true, true},   {2, true, true, true},  {3, true, false, false},
        {4, false, true, false}, {5, true, false, true},
    };
    for (const Case& c : cases) {
        const std::string merged = Group(Rect(10, 30, 50, 40) + "," + Rect(40, 30, 50, 40) + R"(,{"ty":"mm","mm":)" +
                                         std::to_string(c.mode) + "}," + Fill(kRed));
        const std::string json = Movie100(ShapeLayer(merged));
        EXPECT_EQ(Alpha(PixelAt(json, 25, 50)), c.left ? 255u : 0u) << "mode " << c.mode;
        EXPECT_EQ(Alpha(PixelAt(json, 50, 50)), c.middle ? 255u : 0u) << "mode " << c.mode;
        EXPECT_EQ(Alpha(PixelAt(json, 75, 50)), c.right ? 255u : 0u) << "mode " << c.mode;
    }
    // A group's path, moved by the group to 10..60, less a square at 30..90: 10..30 is left.
    const std::string moved = R"({"ty":"gr","it":[)" + Rect(0, 0, 50, 40) + R"(,{"ty":"tr","p":{"a":0,"k":[10,0]}}]})";
    const std::string nested =
        ShapeLayer(Group(moved + "," + Rect(30, 0, 60, 40) + R"(,{"ty":"mm","mm":3},)" + Fill(kRed)));
    for (const auto& [x, covered] : {std::pair{5, false}, std::pair{20, true}, std::pair{40, false}})
        EXPECT_EQ(Alpha(PixelAt(Movie100(nested), x, 20)), covered ? 255u : 0u) << "at " << x;
}

TEST(Layers, ParentingAndPrecompTimeRemap) {
    // A 10x10 square at the child's origin; the child sits at (10,0) of a parent at (60,40).
    const std::string parented =
        Movie100(R"({"ty":3,"ind":1,"ip":0,"op":100,"ks":{"p":{"a":0,"k":[60,40]}}},)" +
                 std::string(R"({"ty":4,"ind":2,"parent":1,"ip":0,"op":100,"ks":{"p":{"a":0,"k":[10,0]}},"shapes":[)") +
                 Group(Rect(0, 0, 10, 10) + "," + Fill(kRed)) + "]}");
    EXPECT_EQ(Alpha(PixelAt(parented, 75, 45)), 255u);
    EXPECT_EQ(Alpha(PixelAt(parented, 15, 5)), 0u);
    // A precomp whose square moves right one unit per frame, remapped to 2 s (frame 20).
    const std::string moving =
        R"({"ty":4,"ip":0,"op":100,"ks":{"p":{"a":1,"k":[{"t":0,"s":[0,0],"o":{"x":0,"y":0},"i":{"x":1,"y":1}},{"t":100,"s":[100,0]}]}},"shapes":[)" +
        Group(Rect(0, 0, 10, 10) + "," + Fill(kRed)) + "]}";
    const std::string remapped =
        Movie100(R"({"ty":0,"refId":"c","ip":0,"op":100,"w":100,"h":100,"ks":{},"tm":{"a":0,"k":2}})",
                 R"(,"assets":[{"id":"c","layers":[)" + moving + "]}]");
    EXPECT_EQ(Alpha(PixelAt(remapped, 25, 5, 0)), 255u);
    EXPECT_EQ(Alpha(PixelAt(remapped, 25, 5, 70)), 255u);  // whatever the outer time
    EXPECT_EQ(Alpha(PixelAt(remapped, 5, 5, 70)), 0u);
    // Two instances of that precomp, at 2 s and at 5 s, and another precomp whose square
    // stands at (40,60): each square is where its own instance's layer matrices put it.
    const std::string standing = R"({"ty":4,"ip":0,"op":100,"ks":{"p":{"a":0,"k":[40,60]}},"shapes":[)" +
                                 Group(Rect(0, 0, 10, 10) + "," + Fill(kBlue)) + "]}";
    const std::string instances =
        Movie100(R"({"ty":0,"refId":"c","ip":0,"op":100,"w":100,"h":100,"ks":{},"tm":{"a":0,"k":2}},)"
                 R"({"ty":0,"refId":"c","ip":0,"op":100,"w":100,"h":100,"ks":{},"tm":{"a":0,"k":5}},)"
                 R"({"ty":0,"refId":"d","ip":0,"op":100,"w":100,"h":100,"ks":{}})",
                 R"(,"assets":[{"id":"c","layers":[)" + moving + R"(]},{"id":"d","layers":[)" + standing + "]}]");
    for (const auto& [x, y] : {std::pair{25, 5}, std::pair{55, 5}, std::pair{45, 65}})
        EXPECT_EQ(Alpha(PixelAt(instances, x, y)), 255u) << "at " << x << "," << y;
}

// Auto-orient turns a layer to the direction its position moves in, on top of its own
// rotation; before its first key and after its last it keeps the direction there.
TEST(Layers, AutoOrientFollowsThePositionsPath) {
    struct Case {
        const char* name;
        std::string position;  // the layer's "p", or "p" with split x and y
        float frame;
        std::pair<int, int> on, off;  // a pixel of the bar, and one it would cover unturned
    };
    const auto moving = [](const char* from, const char* to) {
        return std::string(R"({"a":1,"k":[{"t":10,"s":)") + from +
               R"(,"o":{"x":0,"y":0},"i":{"x":1,"y":1}},{"t":90,"s":)" + to + "}]}";
    };
    const std::string split = R"({"s":true,"x":)" + moving("[20]", "[80]") + R"(,"y":)" + moving("[20]", "[80]") + "}";
    const std::vector<Case> cases = {
        {"down right", moving("[20,20]", "[80,80]"), 50, {64, 64}, {70, 50}},
        {"left", moving("[80,50]", "[20,50]"), 50, {30, 50}, {70, 50}},
        {"before the first key", moving("[20,20]", "[80,80]"), 0, {34, 34}, {40, 20}},
        {"after the last key", moving("[80,50]", "[20,50]"), 99, {5, 50}, {40, 50}},
        {"split position", split, 50, {64, 64}, {70, 50}},
    };
    // A bar from the layer's origin 30 units along its x axis.
    const std::string bar = Group(Rect(0, -3, 30, 6) + "," + Fill(kRed));
    for (const Case& c : cases) {
        const std::string layer =
            R"({"ty":4,"ao":1,"ip":0,"op":100,"ks":{"p":)" + c.position + R"(},"shapes":[)" + bar + "]}";
        EXPECT_EQ(Alpha(PixelAt(Movie100(layer), c.on.first, c.on.second, c.frame)), 255u) << c.name;
        EXPECT_EQ(Alpha(PixelAt(Movie100(layer), c.off.first, c.off.second, c.frame)), 0u) << c.name;
    }
    // Still: no direction to follow, the layer as it is.
    const std::string still =
        R"({"ty":4,"ao":1,"ip":0,"op":100,"ks":{"p":{"a":0,"k":[50,50]}},"shapes":[)" + bar + "]}";
    EXPECT_EQ(Alpha(PixelAt(Movie100(still), 70, 50)), 255u);
}

TEST(Layers, PrecompsShowOnlyTheirStageEvenWhenTurned) {
    const std::string content = ShapeLayer(Group(Rect(0, 0, 100, 100) + "," + Fill(kRed)));
    const std::string assets = R"(,"assets":[{"id":"c","layers":[)" + content + "]}]";
    const std::string turned = Movie100(R"({"ty":0,"refId":"c","ip":0,"op":100,"w":40,"h":40,
        "ks":{"a":{"a":0,"k":[20,20]},"p":{"a":0,"k":[50,50]},"r":{"a":0,"k":45}}})",
                                        assets);
    EXPECT_EQ(Alpha(PixelAt(turned, 50, 50)), 255u);
    EXPECT_EQ(Alpha(PixelAt(turned, 50, 25)), 255u);  // inside the turned 40x40 stage
    EXPECT_EQ(Alpha(PixelAt(turned, 78, 78)), 0u);    // content, but outside that stage
    const std::string straight = Movie100(R"({"ty":0,"refId":"c","ip":0,"op":100,"w":40,"h":40,"ks":{}})", assets);
    EXPECT_EQ(Alpha(PixelAt(straight, 39, 39)), 255u);
    EXPECT_EQ(Alpha(PixelAt(straight, 41, 20)), 0u);
    // A quarter turn of a 40x20 stage about its centre stands 20 wide and 40 high.
    const std::string quarter = Movie100(R"({"ty":0,"refId":"c","ip":0,"op":100,"w":40,"h":20,
        "ks":{"a":{"a":0,"k":[20,10]},"p":{"a":0,"k":[50,50]},"r":{"a":0,"k":90}}})",
                                         assets);
    EXPECT_EQ(Alpha(PixelAt(quarter, 50, 32)), 255u);
    EXPECT_EQ(Alpha(PixelAt(quarter, 59, 68)), 255u);
    EXPECT_EQ(Alpha(PixelAt(quarter, 50, 28)), 0u);
    EXPECT_EQ(Alpha(PixelAt(quarter, 62, 50)), 0u);
}

TEST(Shapes, TrimAndRepeater) {
    // A horizontal line stroked 10 wide, trimmed to its first half.
    const std::string line =
        R"({"ty":"sh","ks":{"a":0,"k":{"c":false,"v":[[0,50],[100,50]],"i":[[0,0],[0,0]],"o":[[0,0],[0,0]]}}})";
    const std::string stroke =
        R"({"ty":"st","c":{"a":0,"k":[1,0,0,1]},"o":{"a":0,"k":100},"w":{"a":0,"k":10},"lc":1,"lj":1})";
    const std::string trim = R"({"ty":"tm","s":{"a":0,"k":0},"e":{"a":0,"k":50},"o":{"a":0,"k":0},"m":1})";
    const std::string trimmed = Movie100(ShapeLayer(Group(line + "," + trim + "," + stroke)));
    EXPECT_EQ(Alpha(PixelAt(trimmed, 25, 50)), 255u);
    EXPECT_EQ(Alpha(PixelAt(trimmed, 75, 50)), 0u);
    // An offset of 90 degrees starts the window a quarter further along.
    const std::string offset = Movie100(ShapeLayer(
        Group(line + R"(,{"ty":"tm","s":{"a":0,"k":0},"e":{"a":0,"k":50},"o":{"a":0,"k":90},"m":1},)" + stroke)));
    EXPECT_EQ(Alpha(PixelAt(offset, 10, 50)), 0u);
    EXPECT_EQ(Alpha(PixelAt(offset, 60, 50)), 255u);
    // Three copies of a 10x10 square, 30 apart.
    const std::string repeater =
        R"({"ty":"rp","c":{"a":0,"k":3},"o":{"a":0,"k":0},"m":1,"tr":{"p":{"a":0,"k":[30,0]},"so":{"a":0,"k":100},"eo":{"a":0,"k":100}}})";
    const std::string repeated = Movie100(ShapeLayer(Group(Rect(0, 0, 10, 10) + "," + Fill(kRed) + "," + repeater)));
    for (int x : {5, 35, 65}) EXPECT_EQ(Alpha(PixelAt(repeated, x, 5)), 255u) << x;
    EXPECT_EQ(Alpha(PixelAt(repeated, 95, 5)), 0u);
}

TEST(Shapes, RepeaterStacksItsCopiesAsTheReferencePlayersDo) {
    // tests/movie/data/repeater_stacking.json, 30x20: in each row a blue square (0..10)
    // and a red one (10..20), repeated twice 10 to the right, so the second copy's blue
    // square lies on the first copy's red one. Top row "m": 1: the original stays on
    // top; bottom row "m": 2: each copy is drawn over the one before.
    movie::Movie m(std::string(DESKDANCER_SOURCE_DIR) + "/tests/movie/data/repeater_stacking.json");
    ASSERT_TRUE(m.Ok()) << m.Error();
    movie::Bitmap b;
    b.Resize(30, 20);
    m.RenderFrame(0, b, 0);
    const uint32_t red = 0xFFFF0000u, blue = 0xFF0000FFu;
    EXPECT_EQ(b.Row(5)[5], blue);
    EXPECT_EQ(b.Row(5)[15], red) << "m 1: the original on top";
    EXPECT_EQ(b.Row(5)[25], red);
    EXPECT_EQ(b.Row(15)[5], blue);
    EXPECT_EQ(b.Row(15)[15], blue) << "m 2: the copy on top";
    EXPECT_EQ(b.Row(15)[25], red);
}

TEST(Limits, ExplodingPrecompsAndRepeatersStayBounded) {
    // Eight levels of precomps, each holding the next ten times (10^8 leaves), and a
    // nested repeater of 500 x 500 copies: the per-frame budgets keep this quick.
    std::string assets;
    for (int level = 0; level < 8; ++level) {
        std::string layers;
        for (int i = 0; i < 10; ++i)
            layers += std::string(i ? "," : "") + R"({"ty":0,"refId":"c)" + std::to_string(level + 1) +
                      R"(","ip":0,"op":100,"ks":{}})";
        assets += R"({"id":"c)" + std::to_string(level) + R"(","layers":[)" + layers + "]},";
    }
    const std::string many = R"({"ty":"rp","c":{"a":0,"k":500},"o":{"a":0,"k":0},"tr":{"p":{"a":0,"k":[0.1,0]}}})";
    assets += R"({"id":"c8","layers":[)" +
              ShapeLayer(Group(Group(Rect(0, 0, 1, 1) + "," + Fill(kRed) + "," + many) + "," + many)) + "]},";
    // And a path of 5000 points, repeated 500 x 500 times, then dashed finely.
    std::string points, tangents;
    for (int i = 0; i < 5000; ++i) {
        points += std::string(i ? "," : "") + "[" + std::to_string(i % 100) + "," + std::to_string((i * 7) % 100) + "]";
        tangents += std::string(i ? "," : "") + "[0,0]";
    }
    const std::string big = R"({"ty":"sh","ks":{"a":0,"k":{"c":true,"v":[)" + points + "],\"i\":[" + tangents +
                            "],\"o\":[" + tangents + "]}}}";
    const std::string dashed =
        R"({"ty":"st","c":{"a":0,"k":[0,0,1,1]},"o":{"a":0,"k":100},"w":{"a":0,"k":1},"d":[{"n":"d","v":{"a":0,"k":0.01}},{"n":"g","v":{"a":0,"k":0.01}}]})";
    assets +=
        R"({"id":"c9","layers":[)" + ShapeLayer(Group(Group(big + "," + dashed + "," + many) + "," + many)) + "]},";
    const std::string json =
        Movie100(R"({"ty":0,"refId":"c0","ip":0,"op":100,"ks":{}},{"ty":0,"refId":"c9","ip":0,"op":100,"ks":{}})",
                 R"(,"assets":[)" + assets.substr(0, assets.size() - 1) + "]");
    movie::Movie m = movie::Movie::FromBytes(json);
    ASSERT_TRUE(m.Ok()) << m.Error();
    movie::Bitmap b;
    b.Resize(64, 64);
    m.RenderFrame(0, b, 0);
    EXPECT_NE(Alpha(b.pixels[0]), 0u);
}

}  // namespace
