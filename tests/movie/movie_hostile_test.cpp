// Small hostile files (tests/data/lottie/hostile, its README says what each one does):
// each loads and renders a frame at the window's size with a sane picture, through the
// real loader and renderer. How long they take and how much memory is the benchmark's
// business (bench/movie/hostile.sh), not these tests'.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>

#include "NativeImageDecoder.h"
#include "movie/Movie.h"

namespace {

const bool kDecoderSet = (movie::SetImageDecoder(&movie::NativeImageDecoder()), true);

std::string Fixture(const std::string& name) { return std::string(DESKDANCER_LOTTIE_DIR) + "/hostile/" + name; }

struct Hostile {
    const char* file;
    bool drawsSomething;         // false: the frame stays transparent
    const char* note = nullptr;  // what Skipped() says of what the frames left out
    uint32_t centre = 0;         // the stage's centre pixel, when not 0
};

class HostileFile : public testing::TestWithParam<Hostile> {};

TEST_P(HostileFile, LoadsAndRendersASaneFrame) {
    const Hostile& h = GetParam();
    movie::Movie m(Fixture(h.file));
    ASSERT_TRUE(m.Ok()) << m.Error();
    movie::Bitmap target;
    target.Resize(603, 295);
    for (float frame : {m.InPoint(), (m.InPoint() + m.OutPoint()) / 2}) {
        target.Clear(0xDEADBEEFu);
        m.RenderFrame(frame, target, 0);
        // The stage is a centred square: every pixel beside it is the background.
        size_t drawn = 0, outside = 0;
        for (int y = 0; y < target.height; ++y)
            for (int x = 0; x < target.width; ++x) {
                const uint32_t p = target.Row(y)[x];
                if (p == 0) continue;
                ++drawn;
                if (x < 154 || x >= 449) ++outside;
                EXPECT_LE((p >> 16) & 255, p >> 24) << "not premultiplied at " << x << "," << y;
            }
        EXPECT_EQ(outside, 0u) << h.file;
        EXPECT_EQ(drawn > 0, h.drawsSomething) << h.file << " frame " << frame;
        if (h.centre) {
            EXPECT_EQ(target.Row(147)[301], h.centre) << h.file;
        }
    }
    if (h.note) {
        std::string notes;
        for (const std::string& s : m.Skipped()) notes += s + "\n";
        EXPECT_NE(notes.find(h.note), std::string::npos) << h.file << " says:\n" << notes;
    }
    // The window's way: the same frame again draws nothing new.
    m.RenderFrame(m.InPoint(), target, 0);
    EXPECT_FALSE(m.UpdateFrame(m.InPoint(), target, 0));
}

INSTANTIATE_TEST_SUITE_P(
    Movie, HostileFile,
    testing::Values(Hostile{"budget_trim_individual_20.json", true}, Hostile{"budget_trim_individual_24.json", true},
                    Hostile{"budget_precomp_parent_chain_fanout.json", false},
                    Hostile{"budget_trims_1000x1000.json", true}, Hostile{"budget_roundcorners_1000x1500.json", true},
                    Hostile{"budget_offscreen_layers_nested.json", true}, Hostile{"repeater_nested_1e12.json", true},
                    Hostile{"precomp_clip_nan_corners.json", false},
                    Hostile{"budget_instances_hidden_layers.json", true},
                    Hostile{"budget_shape_items_instances.json", true},
                    Hostile{"budget_stroke_round_caps_dashes.json", false, "strokes past a frame's budget"},
                    Hostile{"budget_merge_paths_repeated.json", false, "round corners and merges not drawn"},
                    Hostile{"depth_groups_30.json", false, "nested too deep"},
                    Hostile{"gradient_300_colour_stops.json", true, "colour stops past the first 256", 0xFF000000u},
                    Hostile{"stroke_one_vertex_round_caps.json", false}, Hostile{"expressions_runaway.json", true},
                    Hostile{"images_broken_and_huge.json", true, "30000 x 30000 pixels is too large"}),
    [](const testing::TestParamInfo<Hostile>& p) {
        // budget_trims_1000x1000.json -> BudgetTrims1000x1000
        std::string name;
        bool upper = true;
        for (const char* c = p.param.file; *c && *c != '.'; ++c) {
            if (*c == '_') {
                upper = true;
                continue;
            }
            name += upper ? static_cast<char>(std::toupper(*c)) : *c;
            upper = false;
        }
        return name;
    });

TEST(HostileFile, Utf16NamesTheEncoding) {
    const movie::Movie m(Fixture("utf16le_with_bom.json"));
    ASSERT_FALSE(m.Ok());
    EXPECT_NE(m.Error().find("UTF-16"), std::string::npos) << m.Error();
    EXPECT_NE(m.Error().find("UTF-8"), std::string::npos) << m.Error();
}

}  // namespace
