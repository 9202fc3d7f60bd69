// Redrawing only what changed: frames drawn one after the other into the same buffer
// (where the renderer repaints just the layers that changed) must equal, bit for bit,
// the same frames drawn from scratch; and a frame drawn in full owes nothing to what the
// buffer held (pixels under an opaque layer are left uncleared, and must be painted).
#include <gtest/gtest.h>

#include <string>

#include "movie/Movie.h"

namespace {

const std::string kPublic = std::string(DESKDANCER_LOTTIE_DIR) + "/public/";

class DamageRedraw : public testing::TestWithParam<const char*> {};

TEST_P(DamageRedraw, EqualsAFullRedraw) {
    const std::string path = std::string(GetParam()) == "tiny_clock"
                                 ? std::string(DESKDANCER_SOURCE_DIR) + "/tests/movie/data/tiny_clock.json"
                                 : kPublic + GetParam() + ".json";
    movie::Movie incremental(path), fresh(path);
    ASSERT_TRUE(incremental.Ok()) << incremental.Error();
    movie::Bitmap kept, scratch, junk;
    kept.Resize(301, 157);
    scratch.Resize(301, 157);
    junk.Resize(301, 157);
    const float frames = incremental.OutPoint() - incremental.InPoint();
    const movie::LocalTime clock{10, 59, 59, 0};
    for (float f = 0; f < frames; f += std::max(1.0f, frames / 40)) {
        incremental.UpdateFrame(incremental.InPoint() + f, kept, 0, &clock);
        fresh.RenderFrame(fresh.InPoint() + f, scratch, 0, &clock);
        ASSERT_EQ(kept.pixels, scratch.pixels) << "frame " << f;
        junk.Clear(0x80C01020u);
        fresh.RenderFrame(fresh.InPoint() + f, junk, 0, &clock);
        ASSERT_EQ(junk.pixels, scratch.pixels) << "frame " << f << " over other pixels";
    }
}

INSTANTIATE_TEST_SUITE_P(Movies, DamageRedraw,
                         testing::Values("tiny_clock", "android_TrackMattes", "android_Masks", "thorvg_like",
                                         "android_Precomps", "thorvg_lolo_walk", "android_OverlapShapeWithOpacity",
                                         "rlottie_waves", "android_Fill", "android_SolidLayerTransform",
                                         "android_TimeStretchPrecomp"));

}  // namespace
