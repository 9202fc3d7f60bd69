// The DIB canvas: its bits are its section's, a blit copies just the area asked for to
// the same place, and no size (nor one GDI cannot make) leaves it without a section,
// ready for the next size.
#include "ui/Error.h"
#include "ui/Pixels.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DibCanvas, BlitsTheAreaOfTheBitsToTheSamePlace) {
    ui::DibCanvas canvas;
    canvas.Resize(8, 6);
    ASSERT_TRUE(canvas.Bits());
    DIBSECTION section{};
    // GetObjectW returns the size of a full DIBSECTION only for a bitmap made by CreateDIBSection;
    // another bitmap yields just the smaller BITMAP.
    ASSERT_EQ(GetObjectW(canvas.Section(), sizeof section, &section), static_cast<int>(sizeof section));
    EXPECT_EQ(section.dsBm.bmBits, canvas.Bits());
    EXPECT_EQ(section.dsBm.bmWidth, 8);
    EXPECT_EQ(section.dsBm.bmBitsPixel, 32);
    for (int i = 0; i < 8 * 6; ++i) ASSERT_EQ(canvas.Bits()[i], 0u) << "a new section is all zero";
    // Each pixel gets its own value, 0x000100 for the first up to 0x003000 for the last, so a copy
    // from the wrong place shows.
    for (int i = 0; i < 8 * 6; ++i) canvas.Bits()[i] = 0x000100u * static_cast<std::uint32_t>(i + 1);

    void* bits = nullptr;
    const ui::UniqueBitmap target = ui::CreateTopDownDib(8, 6, &bits);
    auto* targetBits = static_cast<std::uint32_t*>(bits);
    // No source pixel has this colour, so it marks what the blit left alone.
    for (int i = 0; i < 8 * 6; ++i) targetBits[i] = 0xFF00FFu;
    ui::UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
    {
        ui::SelectGuard select(dc.get(), target.get());
        // Right and bottom are exclusive: columns 2 to 4 and rows 1 to 3 are copied, nine pixels.
        canvas.Blit(dc.get(), {2, 1, 5, 4});
        // GDI may batch the blit; it must be finished before the bits are read directly.
        GdiFlush();
    }
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool inside = x >= 2 && x < 5 && y >= 1 && y < 4;
            // The mask drops the high byte, which holds no colour. Pixel (2,1) has index 10 and
            // must read 0x000B00.
            EXPECT_EQ(targetBits[y * 8 + x] & 0xFFFFFFu, inside ? canvas.Bits()[y * 8 + x] : 0xFF00FFu)
                << x << "," << y;
        }
}

TEST(DibCanvas, NoSizeOrAFailedSectionLeavesNoneAndTheNextSizeWorks) {
    struct Case {
        int width, height;
        bool fails;  // more than a section can hold
    };
    // At four bytes a pixel the last case needs about 17 GB, beyond a 32-bit byte count.
    const Case cases[] = {{0, 0, false}, {0, 5, false}, {7, -3, false}, {65535, 65535, true}};
    ui::DibCanvas canvas;
    for (const Case& c : cases) {
        const std::string size = std::to_string(c.width) + " x " + std::to_string(c.height);
        // Every case starts with a live section, so the checks below show that the second Resize
        // dropped it.
        canvas.Resize(4, 4);
        try {
            canvas.Resize(c.width, c.height);
            EXPECT_FALSE(c.fails) << size;
        } catch (const ui::Error& e) {
            EXPECT_TRUE(c.fails) << size << ": " << e.what();
            EXPECT_NE(e.Message().find(L"CreateDIBSection"), std::wstring::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(size), std::string::npos) << e.what();
        }
        EXPECT_FALSE(canvas.Section()) << size;
        EXPECT_FALSE(canvas.Bits()) << size;
        // A kept 7 x -3 would add up to 4 here.
        EXPECT_EQ(canvas.Width() + canvas.Height(), 0) << size;
        HDC screen = GetDC(nullptr);
        canvas.Blit(screen, {0, 0, 4, 4});  // nothing to copy, nothing copied
        ReleaseDC(nullptr, screen);
        canvas.Resize(3, 2);
        EXPECT_TRUE(canvas.Bits()) << "after " << size;
        EXPECT_EQ(canvas.Width(), 3) << "after " << size;
    }
}

}  // namespace
