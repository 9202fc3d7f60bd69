// Text layers in the glyphs a file carries: where each character goes (advance, tracking,
// justification, lines, baseline shift, a paragraph box's wrapping), which document shows
// when, and what is listed when a glyph is missing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "movie/Loader.h"
#include "movie/Movie.h"
#include "movie/Text.h"

namespace {

// Glyphs "A" (a 50-unit square, advance 60) and " " (advance 30) of font "F"; a text layer
// of `document` (and `more` documents) whose baseline is 100 down the stage.
std::string WithText(const std::string& document, const std::string& more = "") {
    const std::string square = R"({"ty":"sh","ks":{"a":0,"k":{"c":true,"v":[[0,-50],[50,-50],[50,0],[0,0]],)"
                               R"("i":[[0,0],[0,0],[0,0],[0,0]],"o":[[0,0],[0,0],[0,0],[0,0]]}}})";
    return R"({"fr":30,"ip":0,"op":60,"w":400,"h":200,"fonts":{"list":[{"fName":"F","fFamily":"Fam","fStyle":"R","ascent":70}]},
        "chars":[{"ch":"A","size":100,"style":"R","w":60,"fFamily":"Fam","data":{"shapes":[)" +
           square + R"(]}},
                 {"ch":" ","size":100,"style":"R","w":30,"fFamily":"Fam","data":{}}],
        "layers":[{"ty":5,"ip":0,"op":60,"ks":{"p":{"a":0,"k":[0,100]}},"t":{"d":{"k":[{"t":0,"s":)" +
           document + "}" + more + R"(]},"a":[],"p":{}}}]})";
}

std::vector<float> Lefts(const movie::Model& m, size_t key = 0) {
    const movie::TextKey& k = m.compositions[0].layers[0].text[key];
    std::vector<movie::PlacedGlyph> placed;
    movie::LayOutText(m, k.document, k.glyphs, placed);
    std::vector<float> out;
    for (const movie::PlacedGlyph& p : placed) out.push_back(p.toLayer.tx), out.push_back(p.toLayer.ty);
    return out;
}

TEST(Text, PlacesCharactersAsTheDocumentSays) {
    struct Case {
        const char* what;
        std::string document;
        std::vector<float> want;  // x, y of each glyph's origin
    } cases[] = {
        {"left, size 100", R"({"t":"AA","f":"F","s":100,"j":0,"fc":[1,0,0]})", {0, 0, 60, 0}},
        {"half size", R"({"t":"AA","f":"F","s":50,"j":0,"fc":[1,0,0]})", {0, 0, 30, 0}},
        {"tracking", R"({"t":"AA","f":"F","s":100,"j":0,"tr":100,"fc":[1,0,0]})", {0, 0, 70, 0}},
        {"right", R"({"t":"AA","f":"F","s":100,"j":1,"fc":[1,0,0]})", {-120, 0, -60, 0}},
        {"centre", R"({"t":"A A","f":"F","s":100,"j":2,"fc":[1,0,0]})", {-75, 0, -15, 0, 15, 0}},
        {"lines and baseline shift",
         "{\"t\":\"A\\rA\",\"f\":\"F\",\"s\":100,\"lh\":80,\"ls\":5,\"fc\":[1,0,0]}",
         {0, -5, 0, 75}},
        // The first baseline is the font's ascent below the box's top.
        {"a box wraps at spaces",
         R"({"t":"AA A","f":"F","s":100,"lh":120,"sz":[150,300],"ps":[10,20],"fc":[1,0,0]})",
         {10, 90, 70, 90, 10, 90 + 120}},
    };
    for (const Case& c : cases) {
        const movie::LoadResult r = movie::LoadMovieFromBytes(WithText(c.document));
        ASSERT_TRUE(r.model) << c.what << ": " << r.error;
        EXPECT_EQ(Lefts(*r.model), c.want) << c.what;
    }
}

TEST(Text, DrawsTheDocumentOfTheTimeAndListsMissingGlyphs) {
    movie::Movie m = movie::Movie::FromBytes(WithText(R"({"t":"A","f":"F","s":100,"fc":[1,0,0]})",
                                                      R"(,{"t":30,"s":{"t":"AB","f":"F","s":100,"fc":[0,0,1]}})"));
    ASSERT_TRUE(m.Ok()) << m.Error();
    std::string notes;
    for (const std::string& s : m.Skipped()) notes += s + "\n";
    EXPECT_NE(notes.find("glyphs the file does not carry"), std::string::npos) << notes;  // "B"
    movie::Bitmap b;
    b.Resize(400, 200);
    m.RenderFrame(10, b, 0);
    EXPECT_EQ(b.Row(100 - 25)[25] & 0xFFFFFFu, 0xFF0000u);  // the glyph's square, red, above the baseline
    m.RenderFrame(40, b, 0);
    EXPECT_EQ(b.Row(100 - 25)[25] & 0xFFFFFFu, 0x0000FFu);  // the second document: blue
}

// A digit slot whose digits are one text layer, its documents "0" to "9" held at frames 0
// to 9 (as the authoring guide shows): the slot's digit picks the document. Glyph n is a
// bar 10 (n + 1) units tall.
TEST(Text, DigitsAsTextFollowTheClock) {
    std::string chars, documents;
    for (int n = 0; n < 10; ++n) {
        const std::string d = std::to_string(n), top = std::to_string(-10 * (n + 1));
        chars += std::string(n ? "," : "") + R"({"ch":")" + d + R"(","size":100,"style":"R","w":10,"fFamily":"Fam",)" +
                 R"("data":{"shapes":[{"ty":"sh","ks":{"a":0,"k":{"c":true,"v":[[0,)" + top + "],[8," + top +
                 R"(],[8,0],[0,0]],"i":[[0,0],[0,0],[0,0],[0,0]],"o":[[0,0],[0,0],[0,0],[0,0]]}}}]}})";
        documents +=
            std::string(n ? "," : "") + R"({"t":)" + d + R"(,"s":{"t":")" + d + R"(","f":"F","s":100,"fc":[1,1,1]}})";
    }
    const std::string json =
        R"({"fr":10,"ip":0,"op":10,"w":20,"h":100,"fonts":{"list":[{"fName":"F","fFamily":"Fam","fStyle":"R","ascent":70}]},
        "chars":[)" +
        chars + R"(],"assets":[{"id":"digits","layers":[{"ty":5,"ip":0,"op":10,"ks":{"p":{"a":0,"k":[5,100]}},
        "t":{"d":{"k":[)" +
        documents + R"(]},"a":[],"p":{}}}]}],
        "layers":[{"ty":0,"nm":"clock.s1","refId":"digits","w":20,"h":100,"ip":0,"op":10,"ks":{}}]})";
    movie::Movie m = movie::Movie::FromBytes(json);
    ASSERT_TRUE(m.Ok()) << m.Error();
    movie::Bitmap b;
    b.Resize(20, 100);
    for (int second : {3, 7}) {
        const movie::LocalTime t{12, 0, second, 0};
        m.RenderFrame(0, b, 0, &t);
        int height = 0;
        for (int y = 0; y < 100; ++y) height += (b.Row(y)[8] >> 24) == 255;
        EXPECT_EQ(height, 10 * (second + 1)) << "second " << second;
    }
}

}  // namespace
