// Image layers: a picture the file carries (PNG or JPEG in a data URI) is decoded once
// as the movie loads and drawn stretched over its asset's size with the layer's
// transform; what cannot be shown is listed and the rest of the file still plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "NativeImageDecoder.h"
#include "image_samples.h"
#include "movie/Image.h"
#include "movie/Movie.h"

namespace {

using namespace movie::samples;

// The tests' decoder, as the tools set theirs.
const bool kDecoderSet = (movie::SetImageDecoder(&movie::NativeImageDecoder()), true);

uint32_t At(const movie::Bitmap& b, int x, int y) { return b.Row(y)[x]; }

std::string Notes(const movie::Movie& m) {
    std::string all;
    for (const std::string& s : m.Skipped()) all += s + "\n";
    return all;
}

movie::Bitmap Render(movie::Movie& m) {
    movie::Bitmap b;
    b.Resize(100, 100);
    m.RenderFrame(0, b, 0);
    return b;
}

TEST(ImageLayer, DrawsTheCarriedPictureStretchedOverItsSize) {
    movie::Movie m = movie::Movie::FromBytes(OneImage("data:image/png;base64," + kPng));
    ASSERT_TRUE(m.Ok()) << m.Error();
    EXPECT_EQ(Notes(m), "");
    const movie::Bitmap b = Render(m);
    // Each image pixel covers a quarter of the stage; their centres are the pixels themselves.
    EXPECT_EQ(At(b, 10, 10), 0xFFFF0000u);
    EXPECT_EQ(At(b, 90, 10), 0xFF00FF00u);
    EXPECT_EQ(At(b, 10, 90), 0xFF0000FFu);
    EXPECT_EQ(At(b, 90, 90), 0x80808080u);  // white at 128, premultiplied
    // Between them the colours blend, premultiplied.
    const uint32_t mid = At(b, 50, 10);
    EXPECT_NEAR(static_cast<int>((mid >> 16) & 255), 128, 3);
    EXPECT_NEAR(static_cast<int>((mid >> 8) & 255), 128, 3);
}

TEST(ImageLayer, TakesJpegAndTheLayersTransform) {
    movie::Movie m = movie::Movie::FromBytes(OneImage("data:image/jpeg;base64," + kJpeg, 50, 50, "[50,0]"));
    ASSERT_TRUE(m.Ok()) << m.Error();
    const movie::Bitmap b = Render(m);
    EXPECT_EQ(At(b, 25, 25), 0u);  // moved right: nothing left of it
    const uint32_t p = At(b, 75, 25);
    EXPECT_EQ(p >> 24, 255u);
    EXPECT_NEAR(static_cast<int>((p >> 16) & 255), 40, 3);
    EXPECT_NEAR(static_cast<int>((p >> 8) & 255), 160, 3);
    EXPECT_NEAR(static_cast<int>(p & 255), 220, 3);
    EXPECT_EQ(At(b, 75, 75), 0u);  // 50 high
}

TEST(ImageLayer, WhatCannotBeShownIsListedAndTheFileStillPlays) {
    struct Case {
        const char* what;
        std::string path;
        const char* says;
    } cases[] = {
        {"a broken PNG", "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAIAAAAC", "cannot be shown: a broken PNG"},
        {"a broken JPEG", "data:image/jpeg;base64,/9j/4AAQSkZJRgABAQAAAQABAAD", "cannot be shown: a broken JPEG"},
        {"too many pixels", "data:image/png;base64," + kHugePng, "100000 x 100000 pixels is too large"},
        {"another format", "data:image/gif;base64,R0lGODlhAQABAAAAACw=", "neither a PNG nor a JPEG"},
        {"not base64", "data:image/png;base64,**", "not carried in the file"},
        {"a path", "images/img_0.png", "not carried in the file"},
    };
    for (const Case& c : cases) {
        movie::Movie m = movie::Movie::FromBytes(OneImage(c.path));
        ASSERT_TRUE(m.Ok()) << c.what << ": " << m.Error();
        EXPECT_NE(Notes(m).find(c.says), std::string::npos) << c.what << " says:\n" << Notes(m);
        const movie::Bitmap b = Render(m);
        EXPECT_TRUE(std::all_of(b.pixels.begin(), b.pixels.end(), [](uint32_t p) { return p == 0; })) << c.what;
    }
}

TEST(ImageLayer, AnOddAssetIsNotShownAndTheFileStillLoads) {
    movie::Movie m = movie::Movie::FromBytes(R"({"fr":30,"ip":0,"op":10,"w":100,"h":100,
        "assets":[{"id":"pic","w":"wide","h":null,"p":5}],"layers":[{"ty":2,"refId":"pic","ip":0,"op":10,"ks":{}}]})");
    ASSERT_TRUE(m.Ok()) << m.Error();
    EXPECT_NE(Notes(m).find("image 'pic': not carried in the file"), std::string::npos) << Notes(m);
}

TEST(ImageLayer, WithoutADecoderItIsListed) {
    movie::SetImageDecoder(nullptr);
    movie::Movie m = movie::Movie::FromBytes(OneImage("data:image/png;base64," + kPng));
    movie::SetImageDecoder(&movie::NativeImageDecoder());
    ASSERT_TRUE(m.Ok()) << m.Error();
    EXPECT_NE(Notes(m).find("no image decoder"), std::string::npos) << Notes(m);
}

TEST(DataUri, DecodesBase64) {
    std::vector<uint8_t> out;
    ASSERT_TRUE(movie::DecodeDataUri("data:text/plain;base64,SGVs\nbG8=", out));
    EXPECT_EQ(std::string(out.begin(), out.end()), "Hello");
    EXPECT_TRUE(movie::DecodeDataUri("DATA:image/png;BASE64,QQ", out));
    EXPECT_EQ(std::string(out.begin(), out.end()), "A");
    EXPECT_FALSE(movie::DecodeDataUri("data:image/png,plain", out));
    EXPECT_FALSE(movie::DecodeDataUri("data:image/png;base64,Q", out));  // a lone sextet
    EXPECT_FALSE(movie::DecodeDataUri("images/a.png", out));
}

}  // namespace
