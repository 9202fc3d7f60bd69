// The renderer against drawing every shape in order with FillOutline: the shortcuts it
// takes around an opaque layer (no clearing beneath it, filling it while clearing the
// rest, skipping what it hides) and what it keeps with the nodes it has drawn before
// leave the same pixels, bit for bit.
#include "movie/Flatten.h"
#include "movie/Renderer.h"

#include <gtest/gtest.h>

#include <vector>

namespace movie {
namespace {

constexpr int kWidth = 64, kHeight = 48;
constexpr Color kWhite{1, 1, 1, 1}, kRed{1, 0, 0, 1}, kBlue{0, 0, 1, 0.6f}, kGreen{0, 1, 0, 1};

Path Polygon(std::initializer_list<Point> points) {
    Path p;
    bool first = true;
    for (Point q : points) {
        if (first)
            p.MoveTo(q);
        else
            p.LineTo(q);
        first = false;
    }
    p.Close();
    return p;
}

Path Box(float l, float t, float r, float b) { return Polygon({{l, t}, {r, t}, {r, b}, {l, b}}); }

RenderNode Shape(Path path, Color color) {
    RenderNode n;
    n.draw.path = std::move(path);
    n.draw.paint.color = color;
    return n;
}

// Nodes hold a matte by unique_ptr: lists of them are built by moving, not from braces.
template <typename... Nodes> std::vector<RenderNode> List(Nodes&&... nodes) {
    std::vector<RenderNode> list;
    (list.push_back(std::move(nodes)), ...);
    return list;
}

template <typename... Shapes> RenderNode Layer(Shapes&&... shapes) {
    RenderNode n;
    n.isGroup = true;
    n.children = List(std::move(shapes)...);
    return n;
}

// Every draw of the layers, bottom first, straight into a cleared bitmap.
Bitmap DrawnInOrder(const std::vector<RenderNode>& layers, const IntRect& clip, uint32_t background) {
    Bitmap b;
    b.Resize(kWidth, kHeight);
    const IntRect area = Intersect(clip, b.Bounds());
    b.Clear(background, area);
    for (const RenderNode& layer : layers)
        for (const RenderNode& shape : layer.children) {
            const Outline o = Outline::Build(shape.draw.path, shape.draw.toDevice, kFlattenTolerance, area);
            FillOutline(b, o, shape.draw.rule, shape.draw.paint, 1.0f, area);
        }
    return b;
}

TEST(RenderCover, OpaqueLayersLeaveWhatDrawingEveryShapeLeaves) {
    const IntRect whole{0, 0, kWidth, kHeight};
    struct Case {
        const char* name;
        std::vector<RenderNode> (*layers)();
        IntRect clip;
        uint32_t background;
    };
    const Case cases[] = {
        {"background first in its layer, shapes over it",
         [] {
             return List(
                 Layer(Shape(Box(0, 0, kWidth, kHeight), kWhite), Shape(Polygon({{5, 5}, {40, 9}, {12, 30}}), kRed)),
                 Layer(Shape(Box(30.5f, 20.25f, 70, 40.5f), kBlue)));
         },
         whole, 0},
        {"fractional background over a coloured clear",
         [] {
             return List(Layer(Shape(Box(3.3f, 2.6f, 60.7f, 40.2f), kGreen)),
                         Layer(Shape(Polygon({{0, 0}, {64, 10}, {20, 47}}), kBlue)));
         },
         whole, 0xff102030u},
        {"a shape beneath it in its own layer",
         [] {
             return List(
                 Layer(Shape(Polygon({{1, 1}, {63, 4}, {30, 47}}), kRed), Shape(Box(8.5f, 6, 50, 40.5f), kWhite)));
         },
         whole, 0},
        {"shapes before it in its own layer, beside it",
         [] {
             return List(Layer(Shape(Polygon({{52, 42}, {63, 44}, {55, 47}}), kRed),
                               Shape(Box(8.5f, 6, 50, 40.5f), kWhite),
                               Shape(Polygon({{5, 5}, {40, 9}, {12, 30}}), kBlue)));
         },
         whole, 0},
        {"a layer beneath reaching into it",
         [] {
             return List(Layer(Shape(Polygon({{1, 1}, {63, 4}, {30, 47}}), kRed)),
                         Layer(Shape(Box(8.5f, 6, 50, 40.5f), kWhite)), Layer(Shape(Box(20, 10, 30, 20), kBlue)));
         },
         whole, 0},
        {"a layer beneath wholly inside it",
         [] { return List(Layer(Shape(Box(12, 12, 20, 20), kRed)), Layer(Shape(Box(8.5f, 6, 50, 40.5f), kWhite))); },
         whole, 0},
        {"clipped to less than whole rows",
         [] {
             return List(
                 Layer(Shape(Box(0, 0, kWidth, kHeight), kGreen), Shape(Polygon({{5, 5}, {40, 9}, {12, 30}}), kRed)));
         },
         IntRect{7, 3, 50, 41}, 0},
    };
    for (const Case& c : cases) {
        const std::vector<RenderNode> layers = c.layers();
        RenderNode root;
        root.isGroup = true;
        root.children = c.layers();
        // The renderer has drawn these very nodes before, inside another clip: what it
        // worked out for that clip must not be taken for this one.
        Renderer renderer;
        Bitmap before;
        before.Resize(kWidth, kHeight);
        renderer.Render(root, before, IntRect{21, 17, 39, 29}, c.background, false);
        Bitmap target;
        target.Resize(kWidth, kHeight);
        target.Clear(0x5a5a5a5au);  // whatever the buffer held
        renderer.Render(root, target, c.clip, c.background, false);
        const Bitmap want = DrawnInOrder(layers, c.clip, c.background);
        const IntRect area = Intersect(c.clip, target.Bounds());
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                ASSERT_EQ(*target.At(x, y), *want.At(x, y)) << c.name << " at " << x << "," << y;
    }
}

// One renderer draws strokes of the same path one after the other, each differing from
// the one before in one thing; each must show what a renderer that never drew anything
// shows for it (a stroke's outline kept for the next one alike must not serve another).
TEST(RenderStrokes, EachStrokeDrawsAsAFreshRendererDrawsIt) {
    Path zigzag;
    zigzag.MoveTo({10, 30});
    zigzag.LineTo({22, 12});
    zigzag.CubicTo({30, 4}, {38, 40}, {46, 16});
    zigzag.LineTo({54, 34});
    const Matrix about = Matrix::Translate(-32, -24).Then(Matrix::Rotate(25)).Then(Matrix::Translate(32, 24));
    std::vector<DrawNode> strokes;
    DrawNode d;
    d.path = zigzag;
    d.stroke = true;
    d.style.width = 4;
    d.paint.color = kRed;
    const auto next = [&](auto change) {
        change(d);
        strokes.push_back(d);
    };
    next([](DrawNode&) {});
    next([&](DrawNode& s) { s.toDevice = about; });  // the same outline, turned
    next([](DrawNode& s) { s.toDevice = Matrix::Translate(0.4f, 3); });
    next([](DrawNode& s) { s.style.width = 6; });
    next([](DrawNode& s) { s.style.cap = LineCap::Round; });
    next([](DrawNode& s) { s.style.join = LineJoin::Bevel; });
    next([](DrawNode& s) {
        s.style.join = LineJoin::Miter;
        s.style.miterLimit = 1.2f;
    });
    next([](DrawNode& s) { s.dashes = {5, 3}; });
    next([](DrawNode& s) { s.dashes = {5, 4}; });
    next([](DrawNode& s) { s.dashOffset = 2; });
    next([](DrawNode& s) { s.path.LineTo({40, 44}); });
    next([&](DrawNode& s) { s.path = zigzag; });
    next([](DrawNode& s) { s.toDevice = Matrix::Scale(0.5f, 0.5f); });  // another tolerance

    const auto render = [](Renderer& renderer, const DrawNode& draw) {
        RenderNode shape;
        shape.draw = draw;
        RenderNode layer;
        layer.isGroup = true;
        layer.children = List(std::move(shape));
        RenderNode root;
        root.isGroup = true;
        root.children = List(std::move(layer));
        Bitmap b;
        b.Resize(kWidth, kHeight);
        renderer.Render(root, b, b.Bounds(), 0, false);
        return b;
    };
    Renderer renderer;
    for (size_t i = 0; i < strokes.size(); ++i) {
        Renderer fresh;
        const Bitmap want = render(fresh, strokes[i]);
        const Bitmap got = render(renderer, strokes[i]);
        ASSERT_EQ(got.pixels.size(), want.pixels.size());
        for (size_t p = 0; p < want.pixels.size(); ++p)
            ASSERT_EQ(got.pixels[p], want.pixels[p]) << "stroke " << i << ", pixel " << p;
    }
}

}  // namespace
}  // namespace movie
