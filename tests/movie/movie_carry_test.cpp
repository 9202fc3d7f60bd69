// The scene a player keeps from frame to frame (SceneCache) must be, node for node and
// bit for bit, the scene built from nothing for the same frame, whatever frames came
// before: checked over the public corpus and our clock movie, each frame drawn as a player
// draws it (so that what the renderer works out rides along with the nodes). And what the
// cache keeps it really keeps: a still group of a moving layer is taken over, not made
// again, unless a paint listed after it paints its paths too.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "movie/Changes.h"
#include "movie/Loader.h"
#include "movie/Renderer.h"
#include "movie/Scene.h"

namespace {

const std::string kClockMovie = std::string(DESKDANCER_SOURCE_DIR) + "/assets/movie/jigglety_clock01.json";
const std::string kPublic = std::string(DESKDANCER_LOTTIE_DIR) + "/public/";

// The first difference between two scenes, "" when there is none. Numbers are compared
// by their bits.
class SceneDiff {
public:
    std::string Nodes(const movie::RenderNode& a, const movie::RenderNode& b, const std::string& at) {
        if (a.isGroup != b.isGroup) return at + ": group or draw";
        if (!Same(a.opacity, b.opacity) || a.hasClip != b.hasClip || a.matteMode != b.matteMode)
            return at + ": opacity, clip or matte mode";
        if (a.hasClip && !SameAll({a.clip.left, a.clip.top, a.clip.right, a.clip.bottom},
                                  {b.clip.left, b.clip.top, b.clip.right, b.clip.bottom}))
            return at + ": clip";
        if (!a.isGroup) return Draws(a.draw, b.draw, at);
        if (a.children.size() != b.children.size() || a.masks.size() != b.masks.size() || !a.matte != !b.matte)
            return at + ": children, masks or matte";
        for (size_t i = 0; i < a.masks.size(); ++i) {
            const movie::MaskNode &m = a.masks[i], &n = b.masks[i];
            if (m.mode != n.mode || m.inverted != n.inverted || !Same(m.opacity, n.opacity) ||
                !Same(m.toDevice, n.toDevice) || !Same(m.path, n.path))
                return at + ": mask " + std::to_string(i);
        }
        for (size_t i = 0; i < a.children.size(); ++i)
            if (std::string d = Nodes(a.children[i], b.children[i], at + "/" + std::to_string(i)); !d.empty()) return d;
        return a.matte ? Nodes(*a.matte, *b.matte, at + "/matte") : "";
    }

private:
    std::string Draws(const movie::DrawNode& a, const movie::DrawNode& b, const std::string& at) {
        if (!Same(a.path, b.path)) return at + ": path";
        if (!Same(a.toLayer, b.toLayer) || !Same(a.toDevice, b.toDevice)) return at + ": matrix";
        if (a.stroke != b.stroke || a.rule != b.rule || !Same(a.opacity, b.opacity))
            return at + ": stroke, rule or opacity";
        if (a.stroke && (a.style.cap != b.style.cap || a.style.join != b.style.join ||
                         !SameAll({a.style.width, a.style.miterLimit, a.dashOffset},
                                  {b.style.width, b.style.miterLimit, b.dashOffset}) ||
                         !SameAll(a.dashes, b.dashes)))
            return at + ": stroke style";
        const movie::Paint &p = a.paint, &q = b.paint;
        if (p.kind != q.kind ||
            !SameAll({p.color.r, p.color.g, p.color.b, p.color.a}, {q.color.r, q.color.g, q.color.b, q.color.a}))
            return at + ": paint";
        if (p.kind == movie::Paint::Kind::Solid) return "";
        std::vector<float> s, t;
        for (const movie::GradientStop& g : p.stops)
            s.insert(s.end(), {g.offset, g.color.r, g.color.g, g.color.b, g.color.a});
        for (const movie::GradientStop& g : q.stops)
            t.insert(t.end(), {g.offset, g.color.r, g.color.g, g.color.b, g.color.a});
        if (!SameAll({p.start.x, p.start.y, p.end.x, p.end.y, p.highlightLength, p.highlightAngle},
                     {q.start.x, q.start.y, q.end.x, q.end.y, q.highlightLength, q.highlightAngle}) ||
            !SameAll(s, t) || !Same(p.gradientToDevice, q.gradientToDevice))
            return at + ": gradient";
        return "";
    }

    static bool Same(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }
    static bool SameAll(const std::vector<float>& a, const std::vector<float>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](float x, float y) { return Same(x, y); });
    }
    static bool Same(const movie::Matrix& m, const movie::Matrix& n) {
        return SameAll({m.a, m.b, m.c, m.d, m.tx, m.ty}, {n.a, n.b, n.c, n.d, n.tx, n.ty});
    }
    static bool Same(const movie::Path& a, const movie::Path& b) {
        std::vector<float> p, q;
        for (const movie::Point& v : a.Points()) p.insert(p.end(), {v.x, v.y});
        for (const movie::Point& v : b.Points()) q.insert(q.end(), {v.x, v.y});
        return a.Verbs() == b.Verbs() && SameAll(p, q);
    }
};

std::vector<std::string> Movies() {
    std::vector<std::string> files = {kClockMovie};
    for (const auto& entry : std::filesystem::directory_iterator(kPublic))
        if (entry.path().extension() == ".json") files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

// Builds the frames one after the other with one cache, drawing each, and checks each
// against the scene built from nothing. The last two frames are fitted at a new scale.
void ExpectEveryFrameAsFromNothing(const movie::Model& model, const std::vector<float>& frames) {
    const auto changes = movie::ChangeMap::BuildForEveryLayer(model, true);
    movie::DigitOverrides digits;
    std::fill(std::begin(digits.digits), std::end(digits.digits), 7);
    movie::SceneCache cache;
    movie::Renderer renderer;
    movie::Bitmap target;
    target.Resize(120, 90);
    for (size_t i = 0; i < frames.size(); ++i) {
        const float scale = i + 2 < frames.size() ? 0.5f : 0.75f;
        const movie::Matrix fit = movie::Matrix::Scale(scale, scale);
        movie::RenderNode& kept = cache.Build(model, frames[i], fit, digits, changes);
        const std::string diff = SceneDiff().Nodes(kept, movie::BuildScene(model, frames[i], fit, digits), "");
        ASSERT_EQ(diff, "") << "frame " << frames[i] << " (step " << i << ")";
        renderer.Render(kept, target, target.Bounds(), 0, false);
    }
}

// Forward in steps of one frame, a frame twice, jumps back and forth.
TEST(SceneCache, EveryFrameEqualsTheSceneBuiltFromNothing) {
    for (const std::string& file : Movies()) {
        SCOPED_TRACE(file);
        const movie::LoadResult loaded = movie::LoadMovieFromFile(file);
        ASSERT_TRUE(loaded.model) << loaded.error;
        const float first = loaded.model->inPoint, length = std::max(loaded.model->outPoint - first, 1.0f);
        std::vector<float> frames;
        for (int i = 0; i < 30; ++i) frames.push_back(first + static_cast<float>(i));
        for (float f : {0.5f, 0.5f, 0.2f, 0.9f, 0.0f, 0.35f, 0.7f}) frames.push_back(first + std::floor(f * length));
        ExpectEveryFrameAsFromNothing(*loaded.model, frames);
    }
}

std::string Static(const std::string& v) { return R"({"a":0,"k":)" + v + "}"; }
std::string Moving(const std::string& from, const std::string& to) {
    return R"({"a":1,"k":[{"t":0,"s":)" + from + R"(,"i":{"x":[1],"y":[1]},"o":{"x":[0],"y":[0]}},{"t":10,"s":)" + to +
           "}]}";
}
std::string Rect(const std::string& size) {
    return R"({"ty":"rc","p":)" + Static("[0,0]") + R"(,"s":)" + size + R"(,"r":)" + Static("0") + "}";
}
std::string Fill() { return R"({"ty":"fl","c":)" + Static("[1,0,0,1]") + R"(,"o":)" + Static("100") + "}"; }
std::string Group(const std::string& items) { return R"({"ty":"gr","it":[)" + items + R"(,{"ty":"tr"}]})"; }

// The draws of the only layer of `json` at frame 5, after frame 2 was built and drawn:
// whether each kept what the renderer worked out of its path then (it was taken over).
std::vector<bool> TakenOver(const std::string& shapes) {
    const std::string json = R"({"fr":10,"ip":0,"op":20,"w":100,"h":100,"layers":[{"ty":4,"ip":0,"op":20,"ks":{"p":)" +
                             Moving("[20,20]", "[80,80]") + R"(},"shapes":[)" + shapes + "]}]}";
    const movie::LoadResult loaded = movie::LoadMovieFromBytes(json);
    EXPECT_TRUE(loaded.model) << loaded.error;
    if (!loaded.model) return {};
    const auto changes = movie::ChangeMap::BuildForEveryLayer(*loaded.model, false);
    movie::SceneCache cache;
    movie::Renderer renderer;
    movie::Bitmap target;
    target.Resize(100, 100);
    renderer.Render(cache.Build(*loaded.model, 2, {}, {}, changes), target, target.Bounds(), 0, false);
    const movie::RenderNode& scene = cache.Build(*loaded.model, 5, {}, {}, changes);
    EXPECT_EQ(SceneDiff().Nodes(scene, movie::BuildScene(*loaded.model, 5, {}, {}), ""), "");
    std::vector<bool> taken;
    for (const movie::RenderNode& draw : scene.children.at(0).children) taken.push_back(draw.draw.pathKey != 0);
    return taken;  // bottom first
}

TEST(SceneCache, AStillGroupOfAMovingLayerIsTakenOverUnlessAPaintAfterItUsesItsPaths) {
    const std::string still = Group(Rect(Static("[10,10]")) + "," + Fill());
    const std::string growing = Group(Rect(Moving("[10,10]", "[30,30]")) + "," + Fill());
    EXPECT_EQ(TakenOver(growing + "," + still), (std::vector<bool>{true, false}));
    EXPECT_EQ(TakenOver(still + "," + growing), (std::vector<bool>{false, true}));
    // The fill after both draws their paths too: nothing is taken over.
    EXPECT_EQ(TakenOver(growing + "," + still + "," + Fill()), (std::vector<bool>{false, false, false}));
}

// A precomp that turns off the quarter turns holds its content in a masked group, and
// otherwise straight under its clip: coming back from a turn, the content kept from the
// turned frame is held the other way.
TEST(SceneCache, APrecompTurningAndBackFindsItsContentWhereItWasKept) {
    const std::string content =
        R"({"ty":4,"ip":0,"op":20,"ks":{},"shapes":[)" + Group(Rect(Static("[30,30]")) + "," + Fill()) + "]}";
    const std::string json = R"({"fr":10,"ip":0,"op":20,"w":100,"h":100,"assets":[{"id":"c","layers":[)" + content +
                             R"(]}],"layers":[{"ty":0,"refId":"c","w":100,"h":100,"ip":0,"op":20,"ks":{"r":)" +
                             Moving("[0]", "[40]") + "}}]}";
    const movie::LoadResult loaded = movie::LoadMovieFromBytes(json);
    ASSERT_TRUE(loaded.model) << loaded.error;
    ExpectEveryFrameAsFromNothing(*loaded.model, {0, 1, 5, 0, 0, 6, 0, 3, 0});
}

}  // namespace
