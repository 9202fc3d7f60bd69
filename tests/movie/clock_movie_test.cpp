// DeskDancer's own clock movie: it loads whole, has the stage and pace the
// window expects, and its six digit slots show the time the player is given.
#include "movie/Movie.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

movie::Movie ClockMovie() {
    // Binary mode keeps the bytes as they are on disk. Nothing here reports a file that cannot be
    // opened, so each test asserts Ok() before it uses the movie.
    std::ifstream in(DESKDANCER_SOURCE_DIR "/assets/movie/jigglety_clock01.json", std::ios::binary);
    return movie::Movie::FromBytes(std::string(std::istreambuf_iterator<char>(in), {}));
}

TEST(ClockMovie, LoadsWithEveryFeatureUnderstood) {
    const movie::Movie clock = ClockMovie();
    ASSERT_TRUE(clock.Ok()) << clock.Error();
    // One failure for each skipped feature, so a single run names them all.
    for (const std::string& skipped : clock.Skipped()) ADD_FAILURE() << "skipped: " << skipped;
    EXPECT_EQ(clock.Width(), 160);
    EXPECT_EQ(clock.Height(), 80);
    EXPECT_EQ(clock.FrameRate(), 40);
    // OR-ing in the alpha byte changes nothing only if it is already 0xFF.
    EXPECT_EQ(clock.Background() | 0xFF000000u, clock.Background()) << "an opaque letterbox colour";
}

// The stage rectangle of each digit slot: h10 h1 m10 m1 s10 s1.
struct Slot {
    int left, top;
};
// The two slots of a pair touch (31 + 13 = 44), so a wider slot would take in pixels of its
// neighbour.
constexpr Slot kSlots[6] = {{31, 3}, {44, 3}, {67, 3}, {80, 3}, {103, 3}, {116, 3}};
constexpr int kSlotWidth = 13, kSlotHeight = 22;

// The slot's pixels row by row as raw bytes, so that two looks compare with ==. Stage coordinates
// serve as pixel indices only because RenderAt draws at the stage's own 160x80.
std::string SlotPixels(const movie::Bitmap& frame, int slot) {
    std::string pixels;
    for (int y = kSlots[slot].top; y < kSlots[slot].top + kSlotHeight; ++y)
        for (int x = kSlots[slot].left; x < kSlots[slot].left + kSlotWidth; ++x) {
            const std::uint32_t p = frame.pixels[static_cast<size_t>(y) * frame.width + x];
            pixels.append(reinterpret_cast<const char*>(&p), sizeof p);
        }
    return pixels;
}

// Every render uses the same frame, size and background, so two results can differ only through
// the time given.
movie::Bitmap RenderAt(movie::Movie& clock, movie::LocalTime time) {
    movie::Bitmap frame;
    frame.Resize(160, 80);
    clock.RenderFrame(0, frame, 0xFF000000u, &time);  // the figure at rest
    return frame;
}

TEST(ClockMovie, DigitSlotsShowTheGivenTime) {
    movie::Movie clock = ClockMovie();
    ASSERT_TRUE(clock.Ok()) << clock.Error();

    // How each slot looks with each digit it can show, from times that put
    // that digit there.
    std::string looks[6][10];
    // For d = 4 the units come from 04:04:04 and the tens from 00:40:40. Tens a clock cannot show
    // (hours from 3, minutes and seconds from 6) stay empty in the table, and no case below looks
    // them up.
    for (int d = 0; d < 10; ++d) {
        const movie::Bitmap units = RenderAt(clock, {d, d, d, 0});
        const movie::Bitmap tens = RenderAt(clock, {d < 3 ? d * 10 : 0, d < 6 ? d * 10 : 0, d < 6 ? d * 10 : 0, 0});
        looks[1][d] = SlotPixels(units, 1);
        looks[3][d] = SlotPixels(units, 3);
        looks[5][d] = SlotPixels(units, 5);
        if (d < 3) looks[0][d] = SlotPixels(tens, 0);
        if (d < 6) {
            looks[2][d] = SlotPixels(tens, 2);
            looks[4][d] = SlotPixels(tens, 4);
        }
    }
    // Without this, a movie that drew the same picture for every digit would pass the comparisons
    // below.
    for (int d = 1; d < 10; ++d)
        EXPECT_NE(looks[5][d], looks[5][d - 1]) << "digits " << d - 1 << " and " << d << " look alike";

    struct Case {
        movie::LocalTime time;
        int digits[6];
    };
    // Times at and around the carries. The late milliseconds catch rounding up: 9:59:59.900 must
    // still read 09:59:59.
    const Case cases[] = {
        {{9, 59, 59, 900}, {0, 9, 5, 9, 5, 9}},  {{10, 0, 0, 0}, {1, 0, 0, 0, 0, 0}},
        {{23, 59, 59, 950}, {2, 3, 5, 9, 5, 9}}, {{0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
        {{14, 36, 50, 927}, {1, 4, 3, 6, 5, 0}},
    };
    for (const Case& c : cases) {
        const movie::Bitmap frame = RenderAt(clock, c.time);
        for (int slot = 0; slot < 6; ++slot)
            EXPECT_TRUE(SlotPixels(frame, slot) == looks[slot][c.digits[slot]])
                << c.time.hour << ":" << c.time.minute << ":" << c.time.second << " slot " << slot << " does not show "
                << c.digits[slot];
    }
}

// The AM/PM mark beside the seconds: only on a 12-hour clock, and AM and PM look
// different.
TEST(ClockMovie, TheAmPmMarkShowsOnATwelveHourClockOnly) {
    movie::Movie clock = ClockMovie();
    ASSERT_TRUE(clock.Ok()) << clock.Error();
    // The area starts at x = 132, right of the last digit slot, which ends at 116 + 13 = 129.
    // Changing digits therefore do not affect the comparison, and marks from different times can
    // be compared.
    const auto mark = [&](movie::LocalTime time) {
        const movie::Bitmap frame = RenderAt(clock, time);
        std::string pixels;
        for (int y = 12; y < 25; ++y)
            for (int x = 132; x < 154; ++x) {
                const std::uint32_t p = frame.pixels[static_cast<size_t>(y) * frame.width + x];
                pixels.append(reinterpret_cast<const char*>(&p), sizeof p);
            }
        return pixels;
    };
    const std::string none = mark({14, 36, 50, 0, /*twelveHour=*/false});
    const std::string pm = mark({14, 36, 50, 0, /*twelveHour=*/true});
    const std::string am = mark({9, 36, 50, 0, /*twelveHour=*/true});
    EXPECT_EQ(none, mark({9, 36, 50, 0, false})) << "a 24-hour clock shows no mark at any hour";
    EXPECT_NE(pm, none) << "PM shows";
    EXPECT_NE(am, none) << "AM shows";
    EXPECT_NE(am, pm);
    EXPECT_EQ(mark({0, 0, 0, 0, true}), am) << "midnight is AM";
    EXPECT_EQ(mark({12, 0, 0, 0, true}), pm) << "noon is PM";
}

}  // namespace
