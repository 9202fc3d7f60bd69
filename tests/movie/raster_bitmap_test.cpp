// Bitmaps drawing into memory they do not own (a window's DIB section): every draw
// lands in that memory and nowhere else, a copy owns its pixels, and Resize and Reset
// give a bitmap a buffer of its own, leaving the memory as it was.
#include "movie/Bitmap.h"
#include "movie/Movie.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t kGuard = 0xDEADBEEFu;  // the caller's pixels past the bitmap's

std::string MoviePath(const std::string& name) {
    return name == "tiny_clock" ? std::string(DESKDANCER_SOURCE_DIR) + "/tests/movie/data/tiny_clock.json"
                                : std::string(DESKDANCER_LOTTIE_DIR) + "/public/" + name + ".json";
}

TEST(BitmapBorrowing, ClearsLandInTheCallersMemoryAndNowhereElse) {
    std::vector<uint32_t> memory(6 * 4 + 8, kGuard);
    movie::Bitmap b;
    b.Attach(memory.data(), 6, 4);
    EXPECT_TRUE(b.pixels.Borrowed());
    EXPECT_EQ(b.pixels.data(), memory.data());
    EXPECT_EQ(b.pixels.size(), 24u);
    EXPECT_EQ(b.Bounds().right, 6);
    EXPECT_EQ(b.Bounds().bottom, 4);
    EXPECT_EQ(memory[0], kGuard) << "attaching leaves the pixels as they are";

    b.Clear(0xFF000000u);
    b.Clear(0xFF336699u, {1, 2, 4, 9});
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(memory[static_cast<size_t>(y) * 6 + x], x >= 1 && x < 4 && y >= 2 ? 0xFF336699u : 0xFF000000u)
                << x << "," << y;
    for (size_t i = 24; i < memory.size(); ++i) EXPECT_EQ(memory[i], kGuard) << "past the bitmap, pixel " << i;

    for (std::pair<int, int> none : {std::pair{0, 4}, std::pair{6, -1}}) {
        b.Attach(memory.data(), none.first, none.second);
        EXPECT_TRUE(b.pixels.empty());
        EXPECT_EQ(b.width * b.height, 0);
    }
    b.Attach(nullptr, 6, 4);
    EXPECT_TRUE(b.pixels.empty());
    EXPECT_EQ(b.width, 0);
}

// Frames of movies with offscreen layers, mattes and kept still layers (which the
// renderer copies from its target), drawn one after the other: the same pixels as in a
// bitmap of its own, all of them in the borrowed memory.
TEST(BitmapBorrowing, MovieFramesDrawnIntoBorrowedMemoryEqualOwnedOnes) {
    for (const char* name : {"tiny_clock", "android_TrackMattes", "thorvg_dancing_book"}) {
        movie::Movie intoMemory(MoviePath(name)), intoOwn(MoviePath(name));
        ASSERT_TRUE(intoMemory.Ok()) << intoMemory.Error();
        const int width = 301, height = 157;
        std::vector<uint32_t> memory(static_cast<size_t>(width) * height + 16, kGuard);
        movie::Bitmap borrowed, own;
        borrowed.Attach(memory.data(), width, height);
        own.Resize(width, height);
        const movie::LocalTime clock{10, 59, 59, 0};
        const float first = intoMemory.InPoint(), frames = intoMemory.OutPoint() - first;
        for (float at : {0.0f, 0.02f, 0.04f, 0.5f, 0.52f, 0.9f}) {
            const float frame = first + std::floor(at * frames);
            intoMemory.UpdateFrame(frame, borrowed, 0, &clock);
            intoOwn.UpdateFrame(frame, own, 0, &clock);
            ASSERT_EQ(borrowed.pixels.data(), memory.data()) << name;
            ASSERT_TRUE(std::equal(own.pixels.begin(), own.pixels.end(), memory.begin()))
                << name << ", frame " << frame;
            ASSERT_TRUE(std::all_of(memory.begin() + static_cast<std::ptrdiff_t>(own.pixels.size()), memory.end(),
                                    [](uint32_t p) { return p == kGuard; }))
                << name << ": drawn past the bitmap at frame " << frame;
        }
    }
}

TEST(BitmapBorrowing, ACopyOwnsItsPixelsAndAMoveHandsTheBorrowingOn) {
    std::vector<uint32_t> memory = {1, 2, 3, 4, 5, 6}, other(6, 9);
    movie::Bitmap borrowed, assigned;
    borrowed.Attach(memory.data(), 3, 2);
    assigned.Attach(other.data(), 3, 2);
    assigned = borrowed;  // a borrower assigned to owns the copy too
    const movie::Bitmap copied = borrowed;
    const movie::Bitmap* const copies[] = {&copied, &assigned};
    for (const movie::Bitmap* copy : copies) {
        EXPECT_FALSE(copy->pixels.Borrowed());
        EXPECT_NE(copy->pixels.data(), memory.data());
        EXPECT_NE(copy->pixels.data(), other.data());
        EXPECT_EQ(copy->pixels, borrowed.pixels);
        EXPECT_EQ(copy->width * copy->height, 6);
    }
    EXPECT_EQ(other, std::vector<uint32_t>(6, 9)) << "the memory the assigned bitmap borrowed is left alone";
    memory[0] = 100;
    EXPECT_EQ(copied.pixels[0], 1u) << "the copy stands apart from the memory";
    assigned.Clear(7);
    EXPECT_EQ(memory[1], 2u) << "and the memory from the copy";

    movie::Bitmap moved = std::move(borrowed);
    EXPECT_TRUE(moved.pixels.Borrowed());
    EXPECT_EQ(moved.pixels.data(), memory.data());
    EXPECT_TRUE(borrowed.pixels.empty());  // left empty
}

// Memory laid out for one size cannot take another, and its owner laid it out: Resize
// and Reset give the bitmap a cleared buffer of its own.
TEST(BitmapBorrowing, ResizeAndResetTakeABufferOfTheirOwn) {
    struct Case {
        const char* what;
        std::function<void(movie::Bitmap&)> change;
        int width, height;
    };
    const Case cases[] = {
        {"Resize to its size", [](movie::Bitmap& b) { b.Resize(4, 3); }, 4, 3},
        {"Resize larger", [](movie::Bitmap& b) { b.Resize(9, 7); }, 9, 7},
        {"Reset to its area",
         [](movie::Bitmap& b) {
             b.Reset({0, 0, 4, 3});
         },
         4, 3},
        {"Reset to a smaller area",
         [](movie::Bitmap& b) {
             b.Reset({1, 1, 3, 2});
         },
         2, 1},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> memory(4 * 3 + 4, kGuard);
        movie::Bitmap b;
        b.Attach(memory.data(), 4, 3);
        c.change(b);
        EXPECT_FALSE(b.pixels.Borrowed()) << c.what;
        EXPECT_NE(b.pixels.data(), memory.data()) << c.what;
        EXPECT_EQ(b.width, c.width) << c.what;
        EXPECT_EQ(b.height, c.height) << c.what;
        EXPECT_EQ(b.pixels.size(), static_cast<size_t>(c.width) * c.height) << c.what;
        EXPECT_TRUE(std::all_of(b.pixels.begin(), b.pixels.end(), [](uint32_t p) { return p == 0; })) << c.what;
        b.Clear(0xFF102030u);
        EXPECT_EQ(memory, std::vector<uint32_t>(4 * 3 + 4, kGuard)) << c.what << ": the memory is left as it was";
    }
    // Resizing the store keeps the first pixels, in a buffer of its own.
    std::vector<uint32_t> memory = {1, 2, 3, 4};
    movie::Bitmap b;
    b.Attach(memory.data(), 2, 2);
    b.pixels.resize(6);
    EXPECT_FALSE(b.pixels.Borrowed());
    EXPECT_EQ(b.pixels, movie::PixelStore({1, 2, 3, 4, 0, 0}));
}

}  // namespace
