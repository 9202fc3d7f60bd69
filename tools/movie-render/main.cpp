// movie-render: renders one frame of a Lottie file into an 8-bit RGBA PNG (straight
// alpha, transparent background, the stage fitted and centred, pixels outside it
// cleared), or with --bench renders every frame repeatedly and prints the time per frame
// (as the window draws, reusing the last frame's pixels, and drawn in full).
//
//   movie-render FILE.json --size WxH --frame N --out OUT.png [--time HH:MM:SS.mmm [--12h]]
//   movie-render FILE.json --size WxH --bench [--time HH:MM:SS.mmm [--12h]]
//
// --time (24-hour) sets the clock's digit slots; with --12h they show it as a
// 12-hour clock does, hours 1 to 12 with the AM/PM mark.
// N is a plain decimal frame number counted from the in point (0 to the movie's length),
// W and H whole numbers from 1 to 16384; anything else exits with code 2 and says why.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "NativeImageDecoder.h"
#include "PngFile.h"
#include "movie/Movie.h"

namespace {

int Usage(const char* why) {
    std::fprintf(stderr,
                 "movie-render: %s\n"
                 "usage: movie-render FILE.json --size WxH (--frame N --out OUT.png | --bench) "
                 "[--time HH:MM:SS.mmm [--12h]]\n",
                 why);
    return 2;
}

// A plain decimal number: digits with at most one point, nothing else (no sign, no
// exponent, no hexadecimal, no nan or inf), so what is read is what was meant.
bool ParseDecimal(const std::string& s, bool allowPoint, double& out) {
    if (s.empty() || s.size() > 24) return false;
    int digits = 0, points = 0;
    for (char c : s) {
        if (c >= '0' && c <= '9')
            ++digits;
        else if (c == '.' && allowPoint)
            ++points;
        else
            return false;
    }
    if (digits == 0 || points > 1) return false;
    out = std::strtod(s.c_str(), nullptr);
    return std::isfinite(out);
}

bool ParseSize(const std::string& s, int& w, int& h) {
    const size_t x = s.find_first_of("xX");
    double dw = 0, dh = 0;
    if (x == std::string::npos || !ParseDecimal(s.substr(0, x), false, dw) || !ParseDecimal(s.substr(x + 1), false, dh))
        return false;
    if (!(dw >= 1 && dw <= 16384 && dh >= 1 && dh <= 16384)) return false;
    w = static_cast<int>(dw);
    h = static_cast<int>(dh);
    return true;
}

bool ParseTime(const std::string& s, movie::LocalTime& t) {
    char rest = 0;
    t = {};
    const int n = std::sscanf(s.c_str(), "%d:%d:%d.%d%c", &t.hour, &t.minute, &t.second, &t.millisecond, &rest);
    if (n != 3 && n != 4) return false;
    return t.hour >= 0 && t.hour < 24 && t.minute >= 0 && t.minute < 60 && t.second >= 0 && t.second < 60 &&
           t.millisecond >= 0 && t.millisecond < 1000;
}

}  // namespace

int main(int argc, char** argv) {
    movie::SetImageDecoder(&movie::NativeImageDecoder());
    std::string file, out, size, frameText, timeText;
    bool bench = false, twelveHour = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](std::string& dst) {
            if (i + 1 >= argc) return false;
            dst = argv[++i];
            return true;
        };
        if (a == "--size") {
            if (!value(size)) return Usage("--size needs WxH");
        } else if (a == "--frame") {
            if (!value(frameText)) return Usage("--frame needs a number");
        } else if (a == "--out") {
            if (!value(out)) return Usage("--out needs a file name");
        } else if (a == "--time") {
            if (!value(timeText)) return Usage("--time needs HH:MM:SS.mmm");
        } else if (a == "--bench") {
            bench = true;
        } else if (a == "--12h") {
            twelveHour = true;
        } else if (!a.empty() && a[0] == '-') {
            return Usage(("unknown option " + a).c_str());
        } else if (file.empty()) {
            file = a;
        } else {
            return Usage("more than one input file");
        }
    }
    if (file.empty()) return Usage("no input file");
    int width = 0, height = 0;
    if (!ParseSize(size, width, height))
        return Usage(("--size WxH is required, W and H whole numbers from 1 to 16384 (got '" + size + "')").c_str());
    movie::LocalTime clock;
    const bool hasClock = !timeText.empty();
    if (hasClock && !ParseTime(timeText, clock)) return Usage("--time must be HH:MM:SS or HH:MM:SS.mmm");
    if (twelveHour && !hasClock) return Usage("--12h goes with --time");
    clock.twelveHour = twelveHour;

    movie::Movie player(file);
    if (!player.Ok()) {
        std::fprintf(stderr, "movie-render: %s\n", player.Error().c_str());
        return 1;
    }
    movie::Bitmap bitmap;
    bitmap.Resize(width, height);
    const float frames = player.OutPoint() - player.InPoint();
    if (bench) {
        // First as the window renders (into the buffer that holds the last frame, so only
        // what changed is drawn), then every frame drawn from scratch.
        const int count = std::max(1, static_cast<int>(frames));
        for (bool full : {false, true}) {
            int rounds = 0;
            double total = 0;
            const auto start = std::chrono::steady_clock::now();
            do {
                for (int f = 0; f < count; ++f) {
                    const float at = player.InPoint() + static_cast<float>(f);
                    if (full)
                        player.RenderFrame(at, bitmap, 0, hasClock ? &clock : nullptr);
                    else
                        player.UpdateFrame(at, bitmap, 0, hasClock ? &clock : nullptr);
                }
                ++rounds;
                total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            } while (total < 1.0 && rounds < 1000);
            std::printf(full ? "ms/frame drawn in full: %.3f\n" : "ms/frame: %.3f\n",
                        total * 1000.0 / (static_cast<double>(rounds) * count));
        }
        return 0;
    }
    if (out.empty()) return Usage("--out OUT.png is required (or --bench)");
    double n = 0;
    if (!ParseDecimal(frameText, true, n) || n > frames) {
        char range[64];
        std::snprintf(range, sizeof range, "%g", static_cast<double>(frames));
        return Usage(
            ("--frame N must be a decimal number from 0 to " + std::string(range) + " (got '" + frameText + "')")
                .c_str());
    }
    player.RenderFrame(player.InPoint() + static_cast<float>(n), bitmap, 0, hasClock ? &clock : nullptr);
    std::string error;
    if (!movie::WritePng(out, movie::ToRgba(bitmap), error)) {
        std::fprintf(stderr, "movie-render: %s\n", error.c_str());
        return 1;
    }
    for (const std::string& s : player.Skipped()) std::fprintf(stderr, "movie-render: note: %s\n", s.c_str());
    return 0;
}
