// What a player keeps from frame to frame (outlines, the pixels of bottom layers that stood
// still, the last frame in the window's buffer) must never show: frames drawn one after
// the other, in any order and at changing sizes, by one player, must equal, bit for bit,
// the same frames drawn by a player that has drawn nothing before. Redrawing only what
// changed (UpdateFrame into the buffer of the last frame) and drawing in full over a
// buffer holding other pixels (RenderFrame: pixels beneath an opaque layer are left
// uncleared, and must be painted) are both checked, and so is a player told halfway to
// let its kept pixels go.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "movie/Movie.h"

namespace {

const std::string kPublic = std::string(DESKDANCER_LOTTIE_DIR) + "/public/";

std::string PathOf(const std::string& name) {
    return name == "tiny_clock" ? std::string(DESKDANCER_SOURCE_DIR) + "/tests/movie/data/tiny_clock.json"
                                : kPublic + name + ".json";
}

struct Step {
    float at;  // fraction of the timeline
    int width, height;
};

// Forward steps, a frame shown twice, jumps back, a loop round, a new size and back.
std::vector<Step> Sequence() {
    std::vector<Step> steps;
    for (int i = 0; i <= 40; ++i) steps.push_back({static_cast<float>(i) / 40, 301, 157});
    for (float at : {0.5f, 0.5f, 0.1f, 0.9f, 0.0f, 0.98f, 0.02f}) steps.push_back({at, 301, 157});
    for (float at : {0.3f, 0.31f, 0.32f}) steps.push_back({at, 200, 240});
    for (float at : {0.33f, 0.34f}) steps.push_back({at, 301, 157});
    return steps;
}

class DamageRedraw : public testing::TestWithParam<const char*> {};

TEST_P(DamageRedraw, EveryFrameEqualsOneDrawnFromNothing) {
    const std::string path = PathOf(GetParam());
    movie::Movie incremental(path), full(path), lean(path);
    ASSERT_TRUE(incremental.Ok()) << incremental.Error();
    movie::Bitmap kept, junk, fresh, leanKept;
    size_t step = 0;
    const float frames = incremental.OutPoint() - incremental.InPoint();
    const movie::LocalTime clock{10, 59, 59, 0};
    for (const Step& s : Sequence()) {
        const float frame = incremental.InPoint() + std::min(std::floor(s.at * frames), std::max(frames - 1, 0.0f));
        if (kept.width != s.width || kept.height != s.height) kept.Resize(s.width, s.height);
        junk.Resize(s.width, s.height);
        junk.Clear(0x80C01020u);
        fresh.Resize(s.width, s.height);
        if (leanKept.width != s.width || leanKept.height != s.height) leanKept.Resize(s.width, s.height);
        if (++step == 20) lean.SetKeepStillLayers(false);
        lean.UpdateFrame(frame, leanKept, 0, &clock);
        incremental.UpdateFrame(frame, kept, 0, &clock);
        full.RenderFrame(frame, junk, 0, &clock);
        movie::Movie(path).RenderFrame(frame, fresh, 0, &clock);
        ASSERT_EQ(kept.pixels, fresh.pixels) << "redrawn frame " << frame << " at " << s.width << "x" << s.height;
        ASSERT_EQ(junk.pixels, fresh.pixels) << "frame " << frame << " drawn over other pixels";
        ASSERT_EQ(leanKept.pixels, fresh.pixels) << "frame " << frame << " redrawn without kept layers";
    }
}

INSTANTIATE_TEST_SUITE_P(Movies, DamageRedraw,
                         testing::Values("tiny_clock", "android_TrackMattes", "android_Masks", "thorvg_like",
                                         "android_Precomps", "thorvg_lolo_walk", "android_OverlapShapeWithOpacity",
                                         "rlottie_waves", "android_Fill", "android_SolidLayerTransform",
                                         "android_TimeStretchPrecomp", "android_GradientFill", "thorvg_dancing_book",
                                         "made_blend_modes", "skia_matte_blendmode", "skia_blendmode_hardmix",
                                         "made_auto_orient", "made_merge_paths"));

}  // namespace
