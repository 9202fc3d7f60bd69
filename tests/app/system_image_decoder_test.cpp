// The program's image decoder (the system's) gives the player the pixels the native
// builds' decoder gives it: the same samples, drawn the same.
#include "app/SystemImageDecoder.h"
#include "movie/Movie.h"
#include "movie/image_samples.h"
#include "ui/Handles.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace movie::samples;

// Draws frame 0 of the movie in json on a 100 by 100 bitmap. Notes is emptied first, then gets one
// line per entry of Skipped(), so one string can serve several calls and empty notes mean nothing
// was skipped.
movie::Bitmap Render(const std::string& json, std::string& notes) {
    movie::Movie m = movie::Movie::FromBytes(json);
    notes.clear();
    for (const std::string& s : m.Skipped()) notes += s + "\n";
    movie::Bitmap b;
    b.Resize(100, 100);
    m.RenderFrame(0, b, 0);
    return b;
}

class SystemImageDecoder : public testing::Test {
protected:
    // The decoder is set through a free function, not per movie, so TearDown has to clear it or it
    // would stay set for later tests.
    void SetUp() override { movie::SetImageDecoder(&app::SystemImageDecoder()); }
    void TearDown() override { movie::SetImageDecoder(nullptr); }
    // As a member it is constructed before SetUp and destroyed after TearDown, so it outlasts the
    // decoder's use.
    ui::ComInit m_com;
};

TEST_F(SystemImageDecoder, DrawsWhatTheNativeDecoderDraws) {
    std::string notes;
    const movie::Bitmap png = Render(OneImage("data:image/png;base64," + kPng), notes);
    EXPECT_EQ(notes, "");
    // Row(y)[x] holds 0xAARRGGBB; the four samples take one pixel from each quarter.
    EXPECT_EQ(png.Row(10)[10], 0xFFFF0000u);
    EXPECT_EQ(png.Row(10)[90], 0xFF00FF00u);
    EXPECT_EQ(png.Row(90)[10], 0xFF0000FFu);
    EXPECT_EQ(png.Row(90)[90], 0x80808080u);
    const movie::Bitmap jpeg = Render(OneImage("data:image/jpeg;base64," + kJpeg, 50, 50, "[50,0]"), notes);
    EXPECT_EQ(notes, "");
    const uint32_t p = jpeg.Row(25)[75];
    EXPECT_EQ(p >> 24, 255u);
    // JPEG is lossy and decoders round differently, so each colour may be off by 3, while alpha
    // must be exactly 255.
    EXPECT_NEAR(static_cast<int>((p >> 16) & 255), 40, 3);
    EXPECT_NEAR(static_cast<int>((p >> 8) & 255), 160, 3);
    EXPECT_NEAR(static_cast<int>(p & 255), 220, 3);
    // Left of the placed picture the bitmap stays untouched, fully transparent.
    EXPECT_EQ(jpeg.Row(25)[25], 0u);
}

TEST_F(SystemImageDecoder, RefusesWhatTheNativeDecoderRefuses) {
    const struct {
        std::string path;
        const char* says;
    } cases[] = {
        {"data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAIAAAAC", "cannot be shown: a broken PNG"},
        {"data:image/jpeg;base64,/9j/4AAQSkZJRgABAQAAAQABAAD", "cannot be shown: a broken JPEG"},
        // Refused either way: as too large, or (Wine's decoder) as broken before its size is known.
        {"data:image/png;base64," + kHugePng, "cannot be shown: a"},
        {"data:image/gif;base64,R0lGODlhAQABAAAAACw=", "neither a PNG nor a JPEG"},
    };
    for (const auto& c : cases) {
        std::string notes;
        Render(OneImage(c.path), notes);
        // A substring search, so the shorter text of the third case accepts either refusal.
        EXPECT_NE(notes.find(c.says), std::string::npos) << c.path << " says:\n" << notes;
    }
}

}  // namespace
