// Our movie player side by side with rlottie: every corpus file (and the tiny clock)
// rendered over all its frames at 603x295 and 1206x590, then the per-file ratio
// ours/rlottie and its median; also the cold first frame (load + frame 0) and the heap
// held by a loaded movie.
//
//   build/native/bin/movie_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <rlottie.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "movie/Movie.h"

namespace {

struct Size {
    int w, h;
};
const Size kSizes[] = {{603, 295}, {1206, 590}};

std::string Stem(const std::string& path) {
    const size_t slash = path.rfind('/');
    return path.substr(slash + 1, path.size() - slash - 6);
}

void AddJsonFiles(const std::string& dir, std::vector<std::string>& files) {
    std::vector<std::string> found;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name.size() > 5 && name.substr(name.size() - 5) == ".json") found.push_back(dir + name);
        }
        closedir(d);
    }
    std::sort(found.begin(), found.end());
    files.insert(files.end(), found.begin(), found.end());
}

// The public corpus, then the clock movies: the tiny test clock, the program's own clock
// movie (assets/movie) and any file named in DESKDANCER_BENCH_EXTRA. Clock movies stay
// out of the corpus median.
std::vector<std::string> CorpusFiles() {
    std::vector<std::string> files;
    AddJsonFiles(std::string(DESKDANCER_LOTTIE_DIR) + "/public/", files);
    files.push_back(std::string(DESKDANCER_SOURCE_DIR) + "/tests/movie/data/tiny_clock.json");
    AddJsonFiles(std::string(DESKDANCER_SOURCE_DIR) + "/assets/movie/", files);
    if (const char* extra = std::getenv("DESKDANCER_BENCH_EXTRA")) files.push_back(extra);
    return files;
}

bool IsCorpus(const std::string& tag) {
    static const std::vector<std::string> corpus = [] {
        std::vector<std::string> f;
        AddJsonFiles(std::string(DESKDANCER_LOTTIE_DIR) + "/public/", f);
        return f;
    }();
    for (const std::string& f : corpus)
        if (tag.rfind(Stem(f) + "/", 0) == 0) return true;
    return false;
}

// full: every frame drawn from scratch (no reuse of the last frame's pixels), to
// compare the raw drawing; otherwise the player draws what changed, as in the window.
void Ours(benchmark::State& state, const std::string& path, Size size, bool full) {
    movie::Movie m(path);
    if (!m.Ok()) {
        state.SkipWithError(m.Error().c_str());
        return;
    }
    movie::Bitmap b;
    b.Resize(size.w, size.h);
    const int frames = std::max(1, static_cast<int>(m.OutPoint() - m.InPoint()));
    // A clock movie's digit slots show a fixed time, as in the window within one second
    // (files without digit slots ignore it).
    const movie::LocalTime clock{12, 34, 56, 0};
    for (auto _ : state) {
        for (int f = 0; f < frames; ++f) {
            if (full)
                m.RenderFrame(m.InPoint() + static_cast<float>(f), b, 0, &clock);
            else
                m.UpdateFrame(m.InPoint() + static_cast<float>(f), b, 0, &clock);
        }
    }
    state.counters["frames"] = frames;
}

void Rlottie(benchmark::State& state, const std::string& path, Size size) {
    auto a = rlottie::Animation::loadFromFile(path, false);
    if (!a) {
        state.SkipWithError("rlottie cannot load it");
        return;
    }
    std::vector<uint32_t> buffer(static_cast<size_t>(size.w) * size.h);
    const size_t frames = std::max<size_t>(1, a->totalFrame());
    for (auto _ : state) {
        for (size_t f = 0; f < frames; ++f) {
            std::fill(buffer.begin(), buffer.end(), 0);  // as our RenderFrame clears
            a->renderSync(f, rlottie::Surface(buffer.data(), size.w, size.h, size.w * 4));
        }
    }
    state.counters["frames"] = static_cast<double>(frames);
}

void OursCold(benchmark::State& state, const std::string& path) {
    movie::Bitmap b;
    b.Resize(603, 295);
    for (auto _ : state) {
        movie::Movie m(path);
        m.RenderFrame(m.InPoint(), b, 0);
    }
}

void RlottieCold(benchmark::State& state, const std::string& path) {
    std::vector<uint32_t> buffer(603 * 295);
    for (auto _ : state) {
        auto a = rlottie::Animation::loadFromFile(path, false);
        if (a) a->renderSync(0, rlottie::Surface(buffer.data(), 603, 295, 603 * 4));
    }
}

size_t HeapInUse() { return mallinfo2().uordblks; }

void MemoryOfLoadedMovie(benchmark::State& state, const std::string& path) {
    size_t ours = 0, theirs = 0;
    for (auto _ : state) {
        const size_t before = HeapInUse();
        {
            movie::Movie m(path);
            ours = HeapInUse() - before;
            benchmark::DoNotOptimize(m.Ok());
        }
        const size_t before2 = HeapInUse();
        {
            auto a = rlottie::Animation::loadFromFile(path, false);
            theirs = HeapInUse() - before2;
            benchmark::DoNotOptimize(a.get());
        }
    }
    state.counters["ours_KB"] = static_cast<double>(ours) / 1024;
    state.counters["rlottie_KB"] = static_cast<double>(theirs) / 1024;
}

// Collects real time per run name for the summary.
class Summary : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (!r.error_occurred) times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> files = CorpusFiles();
    for (const std::string& f : files) {
        for (Size s : kSizes) {
            const std::string tag = Stem(f) + "/" + std::to_string(s.w) + "x" + std::to_string(s.h);
            benchmark::RegisterBenchmark(("ours/" + tag).c_str(), Ours, f, s, false)
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.2);
            benchmark::RegisterBenchmark(("full/" + tag).c_str(), Ours, f, s, true)
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.2);
            benchmark::RegisterBenchmark(("rlottie/" + tag).c_str(), Rlottie, f, s)
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.2);
        }
        benchmark::RegisterBenchmark(("cold_ours/" + Stem(f)).c_str(), OursCold, f)
            ->Unit(benchmark::kMicrosecond)
            ->MinTime(0.1);
        benchmark::RegisterBenchmark(("cold_rlottie/" + Stem(f)).c_str(), RlottieCold, f)
            ->Unit(benchmark::kMicrosecond)
            ->MinTime(0.1);
        benchmark::RegisterBenchmark(("memory/" + Stem(f)).c_str(), MemoryOfLoadedMovie, f)->Iterations(1);
    }
    benchmark::Initialize(&argc, argv);
    Summary summary;
    benchmark::RunSpecifiedBenchmarks(&summary);

    std::vector<double> ratios, fullRatios;
    std::printf("\n%-58s %11s %11s %11s %7s %7s\n", "file/size (ms for all frames)", "ours", "ours full", "rlottie",
                "ratio", "full");
    for (const auto& [name, t] : summary.times) {
        if (name.rfind("ours/", 0) != 0) continue;
        const std::string tag = name.substr(5);
        auto other = summary.times.find("rlottie/" + tag);
        auto full = summary.times.find("full/" + tag);
        if (other == summary.times.end() || other->second <= 0 || full == summary.times.end()) continue;
        const double ratio = t / other->second, fullRatio = full->second / other->second;
        if (IsCorpus(tag)) {
            ratios.push_back(ratio);
            fullRatios.push_back(fullRatio);
        }
        std::printf("%-58s %11.3f %11.3f %11.3f %7.2f %7.2f\n", tag.substr(0, tag.find("/min_time")).c_str(), t,
                    full->second, other->second, ratio, fullRatio);
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n == 0 ? 0.0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    };
    std::printf("median ratio ours/rlottie over the corpus (%zu runs): %.2f (drawing every frame in full: %.2f)\n",
                ratios.size(), median(ratios), median(fullRatios));
    benchmark::Shutdown();
    return 0;
}
