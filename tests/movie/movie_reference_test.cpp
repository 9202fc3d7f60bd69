// The player against the reference frames: every "gate" row of the reference index is
// rendered with the Player at its size and frame and compared exactly as the reference
// pack's compare tool does (straight RGBA composited on white and on black, PSNR over
// RGB, the worse of the two). Gate rows must reach 40 dB; the few rows listed in
// kKnownBelow hold a lower floor of their own until the player catches up.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "PngFile.h"
#include "movie/Movie.h"

namespace {

const std::string kReference = std::string(DESKDANCER_LOTTIE_DIR) + "/reference/";
const std::string kPublic = std::string(DESKDANCER_LOTTIE_DIR) + "/public/";
constexpr double kGateDb = 40.0;

// Rows (file@size@frame) still below the gate, with the floor they must keep.
// None at the moment.
const std::map<std::string, double> kKnownBelow = {};

struct Row {
    std::string file, size, reference;
    int frame = 0;
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.file << " " << row.size << " frame " << row.frame; }

std::vector<Row> GateRows() {
    std::vector<Row> rows;
    std::ifstream in(kReference + "index.csv");
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream ss(line);
        for (std::string cell; std::getline(ss, cell, ',');) f.push_back(cell);
        if (f.size() >= 8 && f[7] == "yes") rows.push_back({f[0], f[1], f[3], std::stoi(f[2])});
    }
    return rows;
}

double Composite(uint8_t c, uint8_t a, double bg) { return std::floor(c * (a / 255.0) + bg * (1.0 - a / 255.0) + 0.5); }

// PSNR in dB of two straight-RGBA images, the worse of white and black backgrounds.
double WorstPsnr(const movie::RgbaImage& a, const movie::RgbaImage& b) {
    double worst = INFINITY;
    for (double bg : {255.0, 0.0}) {
        double sum = 0;
        for (size_t i = 0; i < a.rgba.size(); i += 4)
            for (size_t c = 0; c < 3; ++c) {
                const double d =
                    Composite(a.rgba[i + c], a.rgba[i + 3], bg) - Composite(b.rgba[i + c], b.rgba[i + 3], bg);
                sum += d * d;
            }
        const double mse = sum / static_cast<double>(a.rgba.size() / 4 * 3);
        worst = std::min(worst, mse == 0 ? INFINITY : 10.0 * std::log10(255.0 * 255.0 / mse));
    }
    return worst;
}

class GateFrame : public testing::TestWithParam<Row> {};

TEST_P(GateFrame, ReachesThePsnrGate) {
    const Row& row = GetParam();
    movie::RgbaImage reference;
    std::string error;
    ASSERT_TRUE(movie::ReadPng(kReference + row.reference, reference, error)) << error;
    movie::Movie player(kPublic + row.file);
    ASSERT_TRUE(player.Ok()) << player.Error();
    movie::Bitmap bitmap;
    bitmap.Resize(reference.width, reference.height);
    player.RenderFrame(player.InPoint() + static_cast<float>(row.frame), bitmap, 0);
    const double psnr = WorstPsnr(movie::ToRgba(bitmap), reference);
    const std::string key = row.file + "@" + row.size + "@" + std::to_string(row.frame);
    auto known = kKnownBelow.find(key);
    const double floor = known != kKnownBelow.end() ? known->second : kGateDb;
    RecordProperty("psnr_db", std::to_string(psnr));
    EXPECT_GE(psnr, floor) << key;
    if (known != kKnownBelow.end()) {
        EXPECT_LT(psnr, kGateDb) << key << " now passes the gate: remove it from kKnownBelow";
    }
}

std::string RowName(const testing::TestParamInfo<Row>& info) {
    std::string name = info.param.file.substr(0, info.param.file.size() - 5) + "_" + info.param.size + "_f" +
                       std::to_string(info.param.frame);
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Reference, GateFrame, testing::ValuesIn(GateRows()), RowName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(GateFrame);

TEST(ReferencePack, IsPresent) {
    EXPECT_EQ(GateRows().size(), 112u) << "the reference pack is expected in " << kReference;
}

}  // namespace
