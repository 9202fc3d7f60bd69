// Fuzz target: arbitrary bytes through the loader, and whatever loads through the
// player: a few frames at odd sizes, the clock extension with a fixed clock, pointer
// moves over the hover areas, and when the picture can next change. Any crash, hang or unbounded allocation is a bug.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "NativeImageDecoder.h"
#include "movie/Movie.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    movie::SetImageDecoder(&movie::NativeImageDecoder());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    movie::Movie m = movie::Movie::FromBytes(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!m.Ok()) return 0;
    movie::Bitmap bitmap;
    bitmap.Resize(61, 37);
    const float span = m.OutPoint() - m.InPoint();
    for (float f : {0.0f, 0.37f, 0.71f}) m.RenderFrame(m.InPoint() + f * span, bitmap, 0);
    const movie::LocalTime t{23, 59, 58, 999};
    m.RenderFrame(m.InPoint(), bitmap, 0xFF000000u, &t);
    m.UpdateFrame(m.InPoint() + 0.5f * span, bitmap, 0xFF000000u, &t);
    int second = 0;
    m.SetClock([&second] { return movie::LocalTime{12, 0, second++ % 60, 0}; });
    m.Play();
    bitmap.Resize(40, 90);
    m.Render(0.0, bitmap);
    m.PointerMove(20, 45);
    m.Render(0.5, bitmap);
    m.PointerLeave();
    m.Render(1.25, bitmap);
    // When it can next change: never before the frame just drawn.
    if (!(m.NextChange() >= 1.25)) __builtin_trap();
    return 0;
}
