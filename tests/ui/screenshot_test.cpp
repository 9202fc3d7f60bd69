// Screenshots of the themed test form with every kind of control (and its popup
// menu open), at 96 and at 144 dpi, saved to build/<preset>/screenshots/.
#include "UiFixture.h"

using namespace uitest;

namespace {

class Screenshot : public UiTest {
protected:
    void Take(UINT dpi) {
        TestForm* form = nullptr;
        app.CreateForm(form);
        ASSERT_EQ(form->Dpi(), dpi);
        RECT frame = WindowRect(form->Handle());
        RECT area = frame;
        InflateRect(&area, 16, 16);
        std::wstring suffix = std::to_wstring(dpi) + L".png";
        // As designed: disarmed, the picker and the edit disabled.
        WaitPainted(form->Handle());
        EXPECT_GT(form->surface.paints, 0) << "the movie host hands painting over";
        SaveScreenshot(ScreenshotPath(L"disabled-" + suffix), area);

        form->CheckBox1.SetChecked(true);
        SetFocus(form->Edit1.Handle());
        WaitPainted(form->Handle());
        SaveScreenshot(ScreenshotPath(L"form-" + suffix), area);

        // With the popup menu open over the form.
        {
            MenuDriver driver(
                [&](HWND menu) {
                    PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);  // the first item highlighted
                    WaitPainted(menu);
                    RECT shot = area, menuRect = WindowRect(menu);
                    UnionRect(&shot, &shot, &menuRect);
                    SaveScreenshot(ScreenshotPath(L"menu-" + suffix), shot);
                },
                {{WM_KEYDOWN, VK_ESCAPE}});
            form->PopupMenu1.Popup(frame.left + form->Scale(150), frame.top + form->Scale(60));
        }
    }
};

}  // namespace

TEST_F(Screenshot, Dpi96) { Take(96); }

TEST_F(Screenshot, Dpi144) { Take(144); }
