// Loading: malformed input gives a clear error that says where and why, never a crash;
// unsupported features are listed, not fatal; limits hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "movie/Animation.h"
#include "movie/Loader.h"

namespace {

using movie::LoadMovieFromBytes;

// A 61-byte file the loader accepts, with no layers at all. Other tests reuse it as known good
// input, so a refusal there comes from the limit or encoding under test and not from the content.
const std::string kMinimal = R"({"v":"5.7","fr":30,"ip":0,"op":60,"w":100,"h":50,"layers":[]})";

// One row of the table below: a broken file and what its error has to say.
struct BadInput {
    // Becomes the suffix of the test's name, so it must be unique in the table and hold only
    // letters, digits or underscores, as GoogleTest requires.
    const char* name;
    std::string json;
    // Each part is searched for on its own, so their order and the words between them are free to
    // change. One missing part fails the case.
    std::vector<std::string> mustMention;  // parts of the error text
};

class MalformedInput : public testing::TestWithParam<BadInput> {};

// Runs once for each row. A refused load is told by a null model, and the reason is then read from
// the error text of the same result.
TEST_P(MalformedInput, GivesAnErrorThatSaysWhereAndWhy) {
    const BadInput& in = GetParam();
    const movie::LoadResult r = LoadMovieFromBytes(in.json);
    ASSERT_EQ(r.model, nullptr);
    for (const std::string& part : in.mustMention) EXPECT_NE(r.error.find(part), std::string::npos) << r.error;
}

// Whether the model's list of skipped features has an entry that says `part`.
bool Listed(const movie::Model& model, const std::string& part) {
    // Matches on a substring, so a test can quote just the telling part of an entry. An empty list
    // gives false.
    for (const std::string& s : model.skipped)
        if (s.find(part) != std::string::npos) return true;
    return false;
}

// Stops inside the open "layers" array: users append the layers and then "]}". It is 49 characters
// long, so whatever follows starts in column 50. The LayerNotObject case expects that column, so
// editing this text means updating it there.
const std::string kLayerHead = R"({"fr":30,"ip":0,"op":60,"w":100,"h":50,"layers":[)";

// Paths in the expected errors count from 0: in BadKeyframe the stray 7 is the second entry of
// "k", hence /layers/0/ks/o/k/1. Most rows are valid JSON with one wrong value, so the complaint
// can only be about that value. TooDeep closes all its 200 brackets for the same reason, leaving
// depth as its one fault.
INSTANTIATE_TEST_SUITE_P(
    Loader, MalformedInput,
    testing::Values(
        BadInput{"Empty", "", {"empty"}}, BadInput{"NotJson", "hello", {"line 1, column 1", "invalid JSON"}},
        BadInput{"TruncatedOnLineThree", "{\n\"fr\": 30,\n\"w\": [1,", {"line 3", "invalid JSON"}},
        BadInput{"NotAnObject", "[1,2,3]", {"expected a JSON object"}},
        BadInput{"NoSize", R"({"fr":30,"ip":0,"op":60,"layers":[]})", {"stage size"}},
        BadInput{"ZeroFrameRate", R"({"fr":0,"ip":0,"op":60,"w":10,"h":10,"layers":[]})", {"/fr", "frame rate"}},
        BadInput{"OutBeforeIn", R"({"fr":30,"ip":10,"op":5,"w":10,"h":10,"layers":[]})", {"/op", "out point"}},
        BadInput{"NoLayers", R"({"fr":30,"ip":0,"op":60,"w":10,"h":10})", {"/layers"}},
        BadInput{"LayerNotObject", kLayerHead + "42]}", {"/layers/0", "layer object", "column 50"}},
        BadInput{"WrongTypeDeepInside",
                 kLayerHead + R"({"ty":4,"shapes":[{"ty":"el","s":{"k":"big"}}]}]})",
                 {"/layers/0/shapes/0/s/k", "expected a number"}},
        BadInput{"BadKeyframe",
                 kLayerHead + R"({"ty":4,"ks":{"o":{"a":1,"k":[{"t":0,"s":[1]},7]}}}]})",
                 {"/layers/0/ks/o/k/1", "keyframe"}},
        BadInput{"TooDeep", std::string(200, '[') + std::string(200, ']'), {"nesting deeper"}},
        BadInput{"BadShapePoints",
                 kLayerHead + R"({"ty":4,"shapes":[{"ty":"sh","ks":{"k":{"v":[[0,0],"x"],"c":true}}}]}]})",
                 {"/layers/0/shapes/0/ks/k/v/1"}}),
    [](const testing::TestParamInfo<BadInput>& p) { return std::string(p.param.name); });

TEST(Loader, LoadsAMinimalFile) {
    const movie::LoadResult r = LoadMovieFromBytes(kMinimal);
    // ASSERT rather than EXPECT, because the lines after it dereference the model; the loader's
    // error is printed if there is none.
    ASSERT_NE(r.model, nullptr) << r.error;
    EXPECT_EQ(r.model->width, 100);
    EXPECT_EQ(r.model->frameRate, 30);
    EXPECT_EQ(r.model->outPoint, 60);
}

TEST(Loader, ListsUnsupportedFeaturesInsteadOfFailing) {
    // Plants one oddity per expected entry: a text layer (type 5), an effect, merge mode 9, a "zz"
    // shape, blend mode 99 and a reference to an id that no asset has. The line breaks inside the
    // raw string are plain JSON whitespace.
    const std::string json = kLayerHead +
                             R"({"ty":5,"nm":"words"},
           {"ty":4,"nm":"fx","ef":[{"ty":5}],"shapes":[{"ty":"mm","mm":9},{"ty":"zz"},{"ty":"gr","bm":99,"it":[]}]},
           {"ty":0,"nm":"lost","refId":"nowhere"}]})";
    const movie::LoadResult r = LoadMovieFromBytes(json);
    ASSERT_NE(r.model, nullptr) << r.error;
    // Entries name the layer by its index from 0 and its "nm", so a user can find it in the file.
    EXPECT_TRUE(Listed(*r.model, "layer 0 'words': text layer"));
    EXPECT_TRUE(Listed(*r.model, "layer 1 'fx': effects (ef) skipped"));
    EXPECT_TRUE(Listed(*r.model, "merge mode 9 drawn as merge"));
    EXPECT_TRUE(Listed(*r.model, "zig zag"));
    EXPECT_TRUE(Listed(*r.model, "blend mode 99 drawn as normal"));
    EXPECT_TRUE(Listed(*r.model, "missing composition 'nowhere'"));
}

// Sets one limit at a time, each just low enough for a small input to break it, and checks that
// the error names that limit.
TEST(Loader, LimitsBoundTheWork) {
    movie::LoadLimits limits;
    limits.maxLayers = 2;
    const std::string three = kLayerHead + R"({"ty":3},{"ty":3},{"ty":3}]})";
    EXPECT_NE(LoadMovieFromBytes(three, limits).error.find("too many layers"), std::string::npos);
    // Back to the defaults, so that the layer limit set above plays no part in the size check.
    limits = {};
    limits.maxBytes = 10;
    EXPECT_NE(LoadMovieFromBytes(kMinimal, limits).error.find("too large"), std::string::npos);
    // Huge coordinates are clamped, not carried into the renderer.
    const movie::LoadResult r = LoadMovieFromBytes(kLayerHead + R"({"ty":4,"ks":{"p":{"k":[1e300,-1e300]}}}]})");
    ASSERT_NE(r.model, nullptr) << r.error;
    // The load above passes no limits, so the bound to compare with is the one in a default
    // LoadLimits. Both signs are tried, since clamping has two ends.
    EXPECT_EQ(r.model->compositions[0].layers[0].transform.position.value[0], movie::LoadLimits{}.maxCoordinate);
    EXPECT_EQ(r.model->compositions[0].layers[0].transform.position.value[1], -movie::LoadLimits{}.maxCoordinate);
}

// Frame times are not coordinates: a long movie keeps its length and its layers' times,
// and an out point one frame after the in point stays after it where floats run out.
TEST(Loader, KeepsFrameTimesOfLongMovies) {
    struct Case {
        // Doubles, because the file text must carry 16777217, which a float cannot hold.
        double in, out;
    };
    // From 2^24 = 16777216 on, floats are 2 apart, so 16777217 rounds back to 16777216 and would
    // meet the in point. The other two cases convert exactly and only need to come through
    // unclamped.
    for (const Case c : {Case{0, 29e6}, Case{16777216, 16777217}, Case{-3e8, 9e8}}) {
        // std::to_string writes a double in full with six decimals and no exponent, so no digit of
        // the frame number is lost in the text.
        const std::string span = "\"ip\":" + std::to_string(c.in) + ",\"op\":" + std::to_string(c.out);
        const std::string json = "{\"fr\":30," + span + ",\"w\":100,\"h\":50,\"layers\":[{\"ty\":3," + span +
                                 ",\"st\":" + std::to_string(c.in) + "}]}";
        const movie::LoadResult r = LoadMovieFromBytes(json);
        ASSERT_NE(r.model, nullptr) << r.error;
        const movie::Layer& layer = r.model->compositions[0].layers[0];
        for (auto [in, out] :
             {std::pair{r.model->inPoint, r.model->outPoint}, std::pair{layer.inPoint, layer.outPoint}}) {
            EXPECT_EQ(in, static_cast<float>(c.in)) << span;
            // The out point is the rounded value or the next float above the in point, whichever
            // is later. For 16777217 that is max(16777216, 16777218) = 16777218. 1e30f only gives
            // nextafter its direction.
            EXPECT_EQ(out, std::max(static_cast<float>(c.out), std::nextafter(in, 1e30f))) << span;
        }
        EXPECT_EQ(layer.startTime, static_cast<float>(c.in)) << span;
    }
    // Equal in the file: still refused.
    EXPECT_EQ(LoadMovieFromBytes(R"({"fr":30,"ip":16777216,"op":16777216,"w":1,"h":1,"layers":[]})").model, nullptr);
}

TEST(Loader, CapsTheJsonTreeWhileParsing) {
    movie::LoadLimits limits;
    // 64 KiB. The array built next is 60004 bytes of text, less than this cap, so it is refused
    // for the size of its parsed tree and not for its length.
    limits.maxJsonTreeBytes = 64 << 10;
    // Valid JSON past the cap: refused without building the rest of the tree.
    std::string many(1, '[');
    for (int i = 0; i < 20000; ++i) many.append("{},");
    many.append("{}]");
    const movie::LoadResult big = LoadMovieFromBytes(many, limits);
    EXPECT_EQ(big.model, nullptr);
    EXPECT_NE(big.error.find("too much JSON"), std::string::npos) << big.error;
    // The message must quote the cap itself, here 65536, so the reader learns which limit was hit.
    EXPECT_NE(big.error.find(std::to_string(limits.maxJsonTreeBytes)), std::string::npos) << big.error;
    // Everything else still says where: a syntax error after many values, nesting.
    const movie::LoadResult broken = LoadMovieFromBytes("[1,2,\n3,,4]", limits);
    // On the second line "3" is column 1, its comma column 2, and the comma that has no value
    // before it column 3.
    EXPECT_NE(broken.error.find("line 2, column 3"), std::string::npos) << broken.error;
    // With 96 levels allowed, the 97th of these 101 opening brackets is the first one too many,
    // and the error points at that one.
    const movie::LoadResult deep = LoadMovieFromBytes(std::string(101, '[').append(101, ']'), limits);
    EXPECT_NE(deep.error.find("column 97"), std::string::npos) << deep.error;
    EXPECT_NE(deep.error.find("nesting deeper than 96"), std::string::npos) << deep.error;
    EXPECT_NE(LoadMovieFromBytes(kMinimal, limits).model, nullptr);
}

TEST(Loader, NamesWideEncodings) {
    // Pads each character with zero bytes to `width`: the character goes last for big-endian and
    // first for little-endian, so "{" becomes 00 7B or 7B 00. Right only for ASCII text, which
    // kMinimal is.
    auto widen = [](const std::string& text, bool bigEndian, int width) {
        std::string out;
        for (char c : text) {
            std::string unit(static_cast<size_t>(width), '\0');
            unit[bigEndian ? unit.size() - 1 : 0] = c;
            out += unit;
        }
        return out;
    };
    // Half the rows carry a byte order mark; the others can be told only by where the zero bytes
    // fall. The UTF-32 little-endian mark begins with the same FF FE as the UTF-16 one, so the
    // longer mark has to be ruled out first. Its literal is given a length of 4, as it would
    // otherwise end at its first zero byte.
    const struct {
        std::string bytes;
        const char* named;
    } cases[] = {
        {std::string("\xFF\xFE").append(widen(kMinimal, false, 2)), "UTF-16 (little-endian)"},
        {std::string("\xFE\xFF").append(widen(kMinimal, true, 2)), "UTF-16 (big-endian)"},
        {widen(kMinimal, false, 2), "UTF-16 (little-endian)"},
        {widen(kMinimal, true, 2), "UTF-16 (big-endian)"},
        {std::string("\xFF\xFE\0\0", 4).append(widen(kMinimal, false, 4)), "UTF-32 (little-endian)"},
        {widen(kMinimal, true, 4), "UTF-32 (big-endian)"},
    };
    for (const auto& c : cases) {
        const movie::LoadResult r = LoadMovieFromBytes(c.bytes);
        EXPECT_EQ(r.model, nullptr);
        EXPECT_NE(r.error.find(c.named), std::string::npos) << r.error;
        EXPECT_NE(r.error.find("save it as UTF-8"), std::string::npos) << r.error;
    }
    // UTF-8 with a byte order mark is UTF-8.
    EXPECT_NE(LoadMovieFromBytes(std::string("\xEF\xBB\xBF").append(kMinimal)).model, nullptr);
}

TEST(Loader, ReportsTooMuchGradientDataAsSuch) {
    movie::LoadLimits limits;
    // The gradient below has three colour stops of four numbers each (offset, red, green, blue),
    // 12 in all and so over this limit.
    limits.maxGradientNumbers = 10;
    const std::string gradient = kLayerHead + R"({"ty":4,"shapes":[{"ty":"gf","t":1,"g":{"p":3,"k":{"k":[)" +
                                 "0,1,0,0,0.5,0,1,0,1,0,0,1" + R"(]}}}]}]})";
    const movie::LoadResult r = LoadMovieFromBytes(gradient, limits);
    EXPECT_EQ(r.model, nullptr);
    EXPECT_NE(r.error.find("too much gradient data"), std::string::npos) << r.error;
    EXPECT_NE(r.error.find("/layers/0/shapes/0/g/k/k"), std::string::npos) << r.error;
    // The same file loads under the default limits, which shows that the refusal came from the
    // lowered limit and not from a fault in the gradient.
    EXPECT_NE(LoadMovieFromBytes(gradient).model, nullptr);
}

TEST(Loader, SaysWhatItDropsPastItsCaps) {
    // Joins n copies with commas and puts none before the first, as JSON allows no stray comma.
    auto repeat = [](const std::string& item, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += (i ? "," : "") + item;
        return out;
    };
    const std::string mask = R"({"mode":"a","pt":{"k":{"v":[[0,0],[9,0],[0,9]],"c":true}}})";
    // Each list is one item longer than its cap: 1001 markers, 65 masks and 65 dash entries. An
    // off-by-one in a cap changes a size checked below or loses its message.
    const std::string json = R"({"fr":30,"ip":0,"op":60,"w":100,"h":50,"markers":[)" +
                             repeat(R"({"cm":"m","tm":0,"dr":1})", 1001) + R"(],"layers":[{"ty":4,"nm":"many",)" +
                             R"("masksProperties":[)" + repeat(mask, 65) +
                             R"(],"shapes":[{"ty":"st","c":{"k":[1,0,0,1]},"w":{"k":2},"d":[)" +
                             repeat(R"({"n":"d","v":{"k":3}})", 65) + "]}]}]}";
    const movie::LoadResult r = LoadMovieFromBytes(json);
    ASSERT_NE(r.model, nullptr) << r.error;
    const auto& layer = r.model->compositions[0].layers[0];
    EXPECT_EQ(layer.masks.size(), 64u);
    EXPECT_EQ(layer.shapes[0].paint->dashes.size(), 64u);
    EXPECT_EQ(r.model->markers.size(), 1000u);
    EXPECT_TRUE(Listed(*r.model, "layer 0 'many': masks past the first 64 dropped"));
    EXPECT_TRUE(Listed(*r.model, "layer 0 'many': dash entries past the first 64 dropped"));
    EXPECT_TRUE(Listed(*r.model, "markers past the first 1000 dropped"));
}

TEST(Loader, KeepsASkewOnlyWhenThereIsOne) {
    // Three layers: a fixed skew of 30 along axis 45, an animated skew, and a skew of 0 that still
    // gives an axis of 45.
    const movie::LoadResult r =
        LoadMovieFromBytes(kLayerHead + R"({"ty":3,"ks":{"sk":{"a":0,"k":30},"sa":{"a":0,"k":45}}},
        {"ty":3,"ks":{"sk":{"a":1,"k":[{"t":0,"s":[0]},{"t":10,"s":[20]}]}}},
        {"ty":3,"ks":{"sk":{"a":0,"k":0},"sa":{"a":0,"k":45}}}]})");
    ASSERT_NE(r.model, nullptr) << r.error;
    const std::vector<movie::Layer>& layers = r.model->compositions[0].layers;
    EXPECT_EQ(layers[0].transform.extras->skew.value[0], 30);
    EXPECT_EQ(layers[0].transform.extras->skewAxis.value[0], 45);
    EXPECT_TRUE(layers[1].transform.extras->skew.IsAnimated());
    // Frame 5 is halfway between the keys at 0 and 10, and the keys have no easing handles, so the
    // value is halfway from 0 to 20.
    EXPECT_EQ(movie::EvaluateScalar(layers[1].transform.extras->skew, 5), 10);
    // No skew: its axis does not matter, and reads as none.
    EXPECT_EQ(layers[2].transform.extras->skew.value[0], 0);
    EXPECT_EQ(layers[2].transform.extras->skewAxis.value[0], 0);
}

TEST(Loader, GroupsReadTheirTransformsWhateverIsKept) {
    // Writes out the values that change nothing; scale and opacity are percentages, so 100 means
    // unchanged. The first group must read back as exactly these.
    const std::string identity = R"({"ty":"tr","p":{"k":[0,0]},"a":{"k":[0,0]},"s":{"k":[100,100]},"o":{"k":100}})";
    const movie::LoadResult r = LoadMovieFromBytes(kLayerHead + R"({"ty":4,"shapes":[
        {"ty":"gr","it":[)" + identity + R"(]},
        {"ty":"gr","it":[{"ty":"tr","p":{"k":[5,6]},"o":{"k":50}}]},
        {"ty":"gr","it":[{"ty":"tr","r":{"a":1,"k":[{"t":0,"s":[0]},{"t":10,"s":[90]}]}}]},
        {"ty":"gr","it":[{"ty":"tr","s":{"k":[200,100]}},{"ty":"tr","o":{"k":30}}]}]}]})");
    ASSERT_NE(r.model, nullptr) << r.error;
    const auto& groups = r.model->compositions[0].layers[0].shapes;
    ASSERT_EQ(groups.size(), 4u);
    const movie::Transform& none = *groups[0].transform;
    EXPECT_EQ(none.position.value[0], 0);
    EXPECT_EQ(none.scale.value[0], 100);
    EXPECT_EQ(none.opacity.value[0], 100);
    EXPECT_EQ(groups[1].transform->position.value[1], 6);
    EXPECT_EQ(groups[1].transform->opacity.value[0], 50);
    // Halfway from 0 to 90 degrees, which shows that the keyframes were kept and not just the
    // first value.
    EXPECT_EQ(movie::EvaluateScalar(groups[2].transform->rotation, 5), 45);
    // Two "tr" items: each sets what it gives.
    EXPECT_EQ(groups[3].transform->scale.value[0], 200);
    EXPECT_EQ(groups[3].transform->opacity.value[0], 30);
}

TEST(Loader, ResolvesParentsMattesAndPrecompsAndCutsLoops) {
    // Links in the file use "ind" numbers, while the loaded model stores positions in the layer
    // list, from 0, with -1 for none. The two layers with "ind" 5 sit at positions 3 and 4.
    const std::string json = R"({"fr":30,"ip":0,"op":60,"w":100,"h":50,
        "assets":[{"id":"a","layers":[{"ty":0,"refId":"a","nm":"self"}]}],
        "layers":[{"ty":4,"ind":1,"parent":2,"td":1},{"ty":4,"ind":2,"parent":1,"tt":1},{"ty":0,"refId":"a","ind":3},
                  {"ty":3,"ind":5},{"ty":3,"ind":5},{"ty":3,"ind":9,"parent":5},{"ty":4,"tt":1,"tp":5},{"ty":3,"parent":7}]})";
    const movie::LoadResult r = LoadMovieFromBytes(json);
    ASSERT_NE(r.model, nullptr) << r.error;
    const auto& layers = r.model->compositions[0].layers;
    EXPECT_TRUE(layers[0].isMatte);
    // Layer 1 has "tt" but names no matte with "tp", so it takes the layer listed just before it.
    EXPECT_EQ(layers[1].matteLayer, 0);
    // Either link may be the one dropped; the test asks only that the loop is broken.
    EXPECT_TRUE(layers[0].parent < 0 || layers[1].parent < 0);  // the 1 <-> 2 loop is cut
    // Composition 0 is the main stage, so the first asset is number 1.
    EXPECT_EQ(layers[2].composition, 1);
    EXPECT_EQ(r.model->compositions[1].layers[0].composition, -1);  // the precomp inside itself is cut
    // Of layers sharing an "ind", the first is the one a parent or matte link names.
    EXPECT_EQ(layers[5].parent, 3);
    EXPECT_EQ(layers[6].matteLayer, 3);
    // This layer has no "td" of its own; being named by another layer's "tp" is enough to make it
    // a matte.
    EXPECT_TRUE(layers[3].isMatte);
    EXPECT_EQ(layers[7].parent, -1);  // no layer has "ind" 7
}

TEST(Loader, PointsAtTheElementAnErrorIsAbout) {
    // A missing member is reported at its object; a wrong one at itself, with its line.
    const std::string json = kLayerHead + "\n" + R"({"ty":4,"shapes":[{"ty":"gf","g":{"p":3}}]},)" + "\n" +
                             R"({"ty":4,"shapes":[{"ty":"fl","c":{"a":0,"k":[1,0,"red",1]}}]}]})";
    const movie::LoadResult r = LoadMovieFromBytes(json);
    EXPECT_NE(r.error.find("line 2, column 34"), std::string::npos) << r.error;
    EXPECT_NE(r.error.find("at /layers/0/shapes/0/g: gradient has no colour stops \"k\""), std::string::npos)
        << r.error;
    const std::string second =
        kLayerHead + R"({"ty":3},)" + "\n" + R"({"ty":4,"shapes":[{"ty":"fl","c":{"a":0,"k":[1,0,"red",1]}}]}]})";
    const movie::LoadResult s = LoadMovieFromBytes(second);
    EXPECT_NE(s.error.find("line 2, column 50"), std::string::npos) << s.error;
    EXPECT_NE(s.error.find("at /layers/1/shapes/0/c/k/2: expected a number"), std::string::npos) << s.error;
}

TEST(Loader, FileErrorsNameTheFile) {
    const movie::LoadResult r = movie::LoadMovieFromFile("/nonexistent/movie.json");
    EXPECT_EQ(r.model, nullptr);
    EXPECT_NE(r.error.find("/nonexistent/movie.json"), std::string::npos);
    // A folder is not taken for a huge file.
    const std::string folder = testing::TempDir();
    const movie::LoadResult f = movie::LoadMovieFromFile(folder);
    EXPECT_EQ(f.model, nullptr);
    EXPECT_NE(f.error.find(folder), std::string::npos) << f.error;
    // The sense is reversed here: the phrase must be absent. Asking a folder for its size can give
    // a meaningless huge number, which would blame the wrong thing.
    EXPECT_EQ(f.error.find("too large"), std::string::npos) << f.error;
}

}  // namespace
