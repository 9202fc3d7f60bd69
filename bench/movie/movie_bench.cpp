// Our movie player side by side with rlottie, and with ThorVG when the build was given
// its sources (DESKDANCER_THORVG_DIR): every corpus file and the clock movies rendered
// over all their frames at 603x295 and 1206x590, then the per-file ratios and their
// medians; also the cold first frame (load + frame 0) and the heap held by a loaded movie.
//
//   build/native/bin/movie_bench [--benchmark_filter=...]
//   build/native/bin/movie_bench --first-load ours|rlottie|thorvg FILE
//   build/native/bin/movie_bench --frame ours|rlottie|thorvg FILE WxH FRAME OUT.png
//
// --first-load measures one thing in a fresh process: the CPU time of the first load of
// FILE, then of its first frame at 603x295, and prints "load_ms=X frame_ms=Y" (bench/movie/
// first-load.sh runs it many times and compares the medians).
//
// --frame writes one frame as a straight-alpha PNG, fitted and centred as the reference
// frames are (tests/data/lottie/reference/README.md): for making and checking them.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <rlottie.h>
#include <sys/resource.h>
#include <time.h>
#if DESKDANCER_WITH_THORVG
#include <thorvg.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "NativeImageDecoder.h"
#include "PngFile.h"
#include "movie/Movie.h"
#include "movie/Rasterizer.h"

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
    state.counters["kept_KB"] = static_cast<double>(movie::KeptCoverageBytes()) / 1024;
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

#if DESKDANCER_WITH_THORVG
// ThorVG's canvas over a loaded animation, fitted and centred as our RenderFrame fits.
struct ThorvgPlayer {
    std::unique_ptr<tvg::Animation> animation{tvg::Animation::gen()};
    std::unique_ptr<tvg::SwCanvas> canvas;
    std::vector<uint32_t> buffer;

    bool Load(const std::string& path) { return animation->picture()->load(path.c_str()) == tvg::Result::Success; }

    bool Target(Size size) {
        float w = 0, h = 0;
        tvg::Picture* picture = animation->picture();
        picture->size(&w, &h);
        if (!(w > 0 && h > 0)) return false;
        const float s = std::min(static_cast<float>(size.w) / w, static_cast<float>(size.h) / h);
        picture->scale(s);
        picture->translate((static_cast<float>(size.w) - w * s) / 2, (static_cast<float>(size.h) - h * s) / 2);
        buffer.assign(static_cast<size_t>(size.w) * size.h, 0);
        canvas.reset(tvg::SwCanvas::gen(tvg::EngineOption::None));  // every frame drawn in full
        const auto width = static_cast<uint32_t>(size.w), height = static_cast<uint32_t>(size.h);
        return canvas &&
               canvas->target(buffer.data(), width, width, height, tvg::ColorSpace::ARGB8888) == tvg::Result::Success &&
               canvas->add(picture) == tvg::Result::Success;
    }

    void Draw(float frame) {
        animation->frame(frame);
        canvas->update();
        canvas->draw(true);
        canvas->sync();
    }

    ~ThorvgPlayer() { canvas.reset(); }  // the canvas lets go of the picture before the animation
};

void Thorvg(benchmark::State& state, const std::string& path, Size size) {
    ThorvgPlayer player;
    if (!player.Load(path) || !player.Target(size)) {
        state.SkipWithError("ThorVG cannot load it");
        return;
    }
    const size_t frames = std::max<size_t>(1, static_cast<size_t>(player.animation->totalFrame()));
    for (auto _ : state)
        for (size_t f = 0; f < frames; ++f) player.Draw(static_cast<float>(f));
    state.counters["frames"] = static_cast<double>(frames);
}
#endif

// The players an option takes, said when it was given another; 2, the usage exit code.
int UnknownPlayer(const char* option) {
    std::fprintf(stderr, "movie_bench: %s takes ours, rlottie%s\n", option,
#if DESKDANCER_WITH_THORVG
                 " or thorvg"
#else
                 " (this build has no ThorVG)"
#endif
    );
    return 2;
}

double CpuMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Pages touched for the first time: in a fresh process most of a first load's time.
long PageFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// The first load of a process and its first frame, in CPU time and page faults.
int FirstLoad(const std::string& player, const std::string& path) {
    double loaded = 0, drawn = 0;
    long faultsLoaded = 0, faultsDrawn = 0;
    long faultsStart = PageFaults();
    double start = CpuMilliseconds();
    if (player == "ours") {
        movie::Movie m(path);
        loaded = CpuMilliseconds();
        faultsLoaded = PageFaults();
        if (!m.Ok()) return 1;
        movie::Bitmap b;
        b.Resize(603, 295);
        m.RenderFrame(m.InPoint(), b, 0);
        drawn = CpuMilliseconds();
        faultsDrawn = PageFaults();
    } else if (player == "rlottie") {
        auto a = rlottie::Animation::loadFromFile(path, false);
        loaded = CpuMilliseconds();
        faultsLoaded = PageFaults();
        if (!a) return 1;
        std::vector<uint32_t> buffer(603 * 295);
        a->renderSync(0, rlottie::Surface(buffer.data(), 603, 295, 603 * 4));
        drawn = CpuMilliseconds();
        faultsDrawn = PageFaults();
#if DESKDANCER_WITH_THORVG
    } else if (player == "thorvg") {
        // The engine's one-time set-up is not counted: a program does it once, before any movie.
        if (tvg::Initializer::init(0) != tvg::Result::Success) return 1;
        start = CpuMilliseconds();
        faultsStart = PageFaults();
        {
            ThorvgPlayer p;
            const bool ok = p.Load(path);
            loaded = CpuMilliseconds();
            faultsLoaded = PageFaults();
            if (!ok || !p.Target({603, 295})) return 1;
            p.Draw(0);
            drawn = CpuMilliseconds();
            faultsDrawn = PageFaults();
        }
        tvg::Initializer::term();
#endif
    } else {
        return UnknownPlayer("--first-load");
    }
    std::printf("load_ms=%.3f frame_ms=%.3f load_faults=%ld frame_faults=%ld\n", loaded - start, drawn - loaded,
                faultsLoaded - faultsStart, faultsDrawn - faultsLoaded);
    return 0;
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

// Collects the CPU time per run name for the summary (CPU time is what a shared machine
// measures fairly; the whole process's, see main). With repetitions
// (--benchmark_repetitions=5 --benchmark_enable_random_interleaving=true on a busy
// machine) the best repetition counts: other work only ever adds time.
class Summary : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (!r.error_occurred && r.run_type == Run::RT_Iteration) {
                const std::string name = r.benchmark_name();
                const auto [it, fresh] = times.emplace(name.substr(0, name.find("/min_time")), r.GetAdjustedCPUTime());
                if (!fresh) it->second = std::min(it->second, r.GetAdjustedCPUTime());
            }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

// One frame of FILE by PLAYER into a PNG; 0 when written.
int WriteFrame(const std::string& player, const std::string& path, const std::string& size, const std::string& at,
               const std::string& out) {
    Size s{};
    char x = 0, rest = 0;
    if (std::sscanf(size.c_str(), "%d%c%d%c", &s.w, &x, &s.h, &rest) != 3 || x != 'x' || s.w < 1 || s.h < 1 ||
        s.w > 8192 || s.h > 8192) {
        std::fprintf(stderr, "movie_bench: --frame needs a size WxH, got %s\n", size.c_str());
        return 2;
    }
    const float frame = std::strtof(at.c_str(), nullptr);
    movie::Bitmap bitmap;
    bitmap.Resize(s.w, s.h);
    if (player == "ours") {
        movie::Movie m(path);
        if (!m.Ok()) {
            std::fprintf(stderr, "movie_bench: %s\n", m.Error().c_str());
            return 1;
        }
        m.RenderFrame(m.InPoint() + frame, bitmap, 0);
    } else if (player == "rlottie") {
        auto a = rlottie::Animation::loadFromFile(path, false);
        if (!a) {
            std::fprintf(stderr, "movie_bench: rlottie cannot load %s\n", path.c_str());
            return 1;
        }
        std::vector<uint32_t> buffer(static_cast<size_t>(s.w) * s.h, 0);
        a->renderSync(static_cast<size_t>(frame), rlottie::Surface(buffer.data(), s.w, s.h, s.w * 4));
        for (int y = 0; y < s.h; ++y) std::copy_n(&buffer[static_cast<size_t>(y) * s.w], s.w, bitmap.Row(y));
#if DESKDANCER_WITH_THORVG
    } else if (player == "thorvg") {
        if (tvg::Initializer::init(0) != tvg::Result::Success) return 1;
        {
            ThorvgPlayer p;
            if (!p.Load(path) || !p.Target(s)) {
                std::fprintf(stderr, "movie_bench: ThorVG cannot load %s\n", path.c_str());
                return 1;
            }
            p.Draw(frame);
            // Only the fitted stage shows, as in the reference frames.
            float w = 0, h = 0;
            p.animation->picture()->size(&w, &h);
            const float scale = std::min(static_cast<float>(s.w) / w, static_cast<float>(s.h) / h);
            const float left = (static_cast<float>(s.w) - w * scale) / 2,
                        top = (static_cast<float>(s.h) - h * scale) / 2;
            for (int y = 0; y < s.h; ++y)
                for (int x0 = 0; x0 < s.w; ++x0) {
                    const float cx = static_cast<float>(x0) + 0.5f, cy = static_cast<float>(y) + 0.5f;
                    const bool inside = cx >= left && cx < left + w * scale && cy >= top && cy < top + h * scale;
                    bitmap.Row(y)[x0] = inside ? p.buffer[static_cast<size_t>(y) * s.w + x0] : 0;
                }
        }
        tvg::Initializer::term();
#endif
    } else {
        return UnknownPlayer("--frame");
    }
    std::string error;
    if (!movie::WritePng(out, movie::ToRgba(bitmap), error)) {
        std::fprintf(stderr, "movie_bench: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

int main(int argc, char** argv) {
    movie::SetImageDecoder(&movie::NativeImageDecoder());
    if (argc == 4 && std::string(argv[1]) == "--first-load") return FirstLoad(argv[2], argv[3]);
    if (argc == 7 && std::string(argv[1]) == "--frame") return WriteFrame(argv[2], argv[3], argv[4], argv[5], argv[6]);
#if DESKDANCER_WITH_THORVG
    if (tvg::Initializer::init(0) != tvg::Result::Success) return 1;
#endif
    const std::vector<std::string> files = CorpusFiles();
    // The CPU time of all the process's threads: ours and ThorVG (here) draw on the calling
    // thread, but rlottie hands its rasterizing to worker threads of its own, whose time the
    // calling thread's clock leaves out.
    const auto timed = [](benchmark::internal::Benchmark* b) { return b->MeasureProcessCPUTime(); };
    for (const std::string& f : files) {
        for (Size s : kSizes) {
            const std::string tag = Stem(f) + "/" + std::to_string(s.w) + "x" + std::to_string(s.h);
            timed(benchmark::RegisterBenchmark(("ours/" + tag).c_str(), Ours, f, s, false))
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.2);
            timed(benchmark::RegisterBenchmark(("full/" + tag).c_str(), Ours, f, s, true))
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.2);
            timed(benchmark::RegisterBenchmark(("rlottie/" + tag).c_str(), Rlottie, f, s))
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.2);
#if DESKDANCER_WITH_THORVG
            timed(benchmark::RegisterBenchmark(("thorvg/" + tag).c_str(), Thorvg, f, s))
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.2);
#endif
        }
        timed(benchmark::RegisterBenchmark(("cold_ours/" + Stem(f)).c_str(), OursCold, f))
            ->Unit(benchmark::kMicrosecond)
            ->MinTime(0.1);
        timed(benchmark::RegisterBenchmark(("cold_rlottie/" + Stem(f)).c_str(), RlottieCold, f))
            ->Unit(benchmark::kMicrosecond)
            ->MinTime(0.1);
        benchmark::RegisterBenchmark(("memory/" + Stem(f)).c_str(), MemoryOfLoadedMovie, f)->Iterations(1);
    }
    benchmark::Initialize(&argc, argv);
    Summary summary;
    benchmark::RunSpecifiedBenchmarks(&summary);

    // Per size: ours (as the window draws, and every frame in full) against the others
    // drawing every frame in full; medians over the corpus and the program's clock movie.
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n == 0 ? 0.0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    };
    auto time = [&](const std::string& name) {
        auto it = summary.times.find(name);
        return it == summary.times.end() ? 0.0 : it->second;
    };
    for (Size size : kSizes) {
        const std::string suffix = "/" + std::to_string(size.w) + "x" + std::to_string(size.h);
        bool measured = false;  // a filtered run may have measured no frames at this size
        for (const std::string& f : files) measured |= time("full/" + Stem(f) + suffix) > 0;
        if (!measured) continue;
        std::vector<double> windowRlottie, fullRlottie, fullThorvg;
        int slowerThanThorvg = 0;
        std::printf("\n%-48s %9s %9s %9s %9s %8s %8s %8s\n", ("CPU ms for all frames at " + suffix.substr(1)).c_str(),
                    "ours", "full", "rlottie", "thorvg", "win/rl", "full/rl", "full/tvg");
        for (const std::string& f : files) {
            const std::string tag = Stem(f) + suffix;
            const double ours = time("ours/" + tag), full = time("full/" + tag), rl = time("rlottie/" + tag),
                         tvg = time("thorvg/" + tag);
            if (ours <= 0 || full <= 0) continue;
            const bool counted = IsCorpus(tag) || f.find("/assets/movie/") != std::string::npos;
            auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
            if (counted && rl > 0) {
                windowRlottie.push_back(ours / rl);
                fullRlottie.push_back(full / rl);
            }
            if (counted && tvg > 0) {
                fullThorvg.push_back(full / tvg);
                slowerThanThorvg += full > tvg;
            }
            std::printf("%-48s %9.3f %9.3f %9.3f %9.3f %8.2f %8.2f %8.2f%s\n", tag.c_str(), ours, full, rl, tvg,
                        ratio(ours, rl), ratio(full, rl), ratio(full, tvg), counted ? "" : "  (not in the medians)");
        }
        std::printf("medians at %s over %zu files: ours/rlottie %.2f as the window draws, %.2f in full",
                    suffix.substr(1).c_str(), fullRlottie.size(), median(windowRlottie), median(fullRlottie));
        if (!fullThorvg.empty())
            std::printf("; ours/ThorVG in full %.2f (ours slower on %d of %zu)", median(fullThorvg), slowerThanThorvg,
                        fullThorvg.size());
        std::printf("\n");
    }
    benchmark::Shutdown();
#if DESKDANCER_WITH_THORVG
    tvg::Initializer::term();
#endif
    return 0;
}
