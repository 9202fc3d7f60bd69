// Handlers bound by the design table: the check box on user and program changes,
// errors in handlers (shown, and the loop goes on), errors while forms are created,
// the popup menu with a hidden item, driven by the keyboard, and the end of the
// session.
#include "UiFixture.h"

using namespace uitest;

TEST_F(UiTest, CheckBoxHandlerRunsOnUserClicksAndOnProgramChanges) {
    TestForm* form = nullptr;
    app.CreateForm(form);
    HWND box = form->CheckBox1.Handle();
    RECT client{};
    GetClientRect(box, &client);
    LPARAM inside = MAKELPARAM(4, client.bottom / 2);

    // A click with the mouse.
    SendMessageW(box, WM_LBUTTONDOWN, MK_LBUTTON, inside);
    SendMessageW(box, WM_LBUTTONUP, 0, inside);
    PumpUntil([&] { return form->clickStates.size() == 1; });
    EXPECT_EQ(form->clickStates, std::vector<bool>{true});
    EXPECT_TRUE(form->Edit1.Enabled());
    EXPECT_TRUE(form->DateTimePicker1.Enabled());
    EXPECT_TRUE(form->Timer1.Enabled());

    // The space bar on the focused box.
    SetFocus(box);
    SendMessageW(box, WM_KEYDOWN, VK_SPACE, 0x00390001);
    SendMessageW(box, WM_KEYUP, VK_SPACE, static_cast<LPARAM>(0xC0390001u));
    PumpUntil([&] { return form->clickStates.size() == 2; });
    EXPECT_EQ(form->clickStates, (std::vector<bool>{true, false}));
    EXPECT_FALSE(form->Timer1.Enabled());

    // The program: a change runs the handler, setting the same state does not.
    form->CheckBox1.SetChecked(true);
    EXPECT_EQ(form->clickStates, (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(form->Edit1.Enabled());
    form->CheckBox1.SetChecked(true);
    EXPECT_EQ(form->clickStates.size(), 3u);
    form->CheckBox1.SetChecked(false);
    EXPECT_EQ(form->clickStates, (std::vector<bool>{true, false, true, false}));
    EXPECT_FALSE(form->Edit1.Enabled());
    EXPECT_FALSE(form->CheckBox1.Checked());
}

TEST_F(UiTest, AnErrorInAHandlerIsShownAndTheLoopGoesOn) {
    BoxWatcher boxes;
    TestForm* form = nullptr;
    app.CreateForm(form);
    form->onTick = [&](TestForm& f) {
        if (f.ticks == 1) throw ui::Error(L"The first tick failed.");
        // Once the message has been dismissed, later ticks still arrive: end the loop.
        if (boxes.Count() == 1 && OwnWindows(L"#32770").empty()) f.Close();
    };
    form->Timer1.SetEnabled(true);
    EXPECT_EQ(app.Run(), 0);
    std::vector<SeenBox> seen = boxes.Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, kTitle);
    EXPECT_EQ(seen[0].text, L"The first tick failed.");
    EXPECT_GE(form->ticks, 2);
}

TEST_F(UiTest, AnErrorInTheCreationHandlerIsShownAndTheFormStillAppears) {
    BoxWatcher boxes;
    TestForm::onCreate = [](TestForm&) { throw std::runtime_error("Movie not found"); };
    TestForm* form = nullptr;
    app.CreateForm(form);
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->Visible());
    EXPECT_FALSE(app.StartupFailed());
    std::vector<SeenBox> seen = boxes.Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, L"Movie not found");
}

TEST_F(UiTest, AnErrorWhileFormsAreCreatedIsShownAndEndsWithANonZeroExitCode) {
    BoxWatcher boxes;
    BrokenForm* broken = nullptr;
    TestForm* later = nullptr;
    app.CreateForm(broken);
    app.CreateForm(later);
    EXPECT_TRUE(app.StartupFailed());
    EXPECT_EQ(later, nullptr) << "no form is created after the failure";
    EXPECT_NE(app.Run(), 0);
    std::vector<SeenBox> seen = boxes.Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, kTitle);
    EXPECT_NE(seen[0].text.find(L"NO_SUCH_PICTURE"), std::wstring::npos) << ui::Narrow(seen[0].text);
}

TEST_F(UiTest, APictureIsDecodedWhenItsWindowIsFirstShownAndAFailureIsReportedOnce) {
    BoxWatcher boxes;
    HiddenPictureForm* form = nullptr;
    app.CreateForm(form);
    ASSERT_TRUE(form);
    EXPECT_FALSE(app.StartupFailed()) << "the resource is there";
    // A failed decode would show its box from within a message it handles: every
    // message waiting runs, and the box (dismissed by the watcher) is counted.
    PumpPending();
    EXPECT_EQ(boxes.Count(), 0u) << "nothing decoded while the window is hidden";

    form->Show();
    ASSERT_TRUE(PumpUntil([&] { return boxes.Count() == 1; }));
    EXPECT_NE(boxes.Seen()[0].text.find(L"NOT_A_PICTURE"), std::wstring::npos) << ui::Narrow(boxes.Seen()[0].text);
    InvalidateRect(form->Handle(), nullptr, TRUE);
    RedrawWindow(form->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    PumpPending();
    EXPECT_EQ(boxes.Count(), 1u) << "a picture that cannot be decoded is reported once";
}

namespace {

std::vector<ui::MenuItem*> ItemsOf(HMENU menu) {
    std::vector<ui::MenuItem*> items;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_DATA;
        GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
        items.push_back(reinterpret_cast<ui::MenuItem*>(info.dwItemData));
    }
    return items;
}

}  // namespace

TEST_F(UiTest, HiddenMenuItemsStayOutOfTheMenuAndKeysChooseTheShownOnes) {
    TestForm* form = nullptr;
    app.CreateForm(form);
    ui::PopupMenu& menu = form->PopupMenu1;
    EXPECT_EQ(ItemsOf(menu.BuildMenu().get()), (std::vector<ui::MenuItem*>{&form->AlarmClock1, &form->Exit1}));
    form->N1.SetVisible(true);
    EXPECT_EQ(ItemsOf(menu.BuildMenu().get()),
              (std::vector<ui::MenuItem*>{&form->AlarmClock1, &form->N1, &form->Exit1}));
    form->N1.SetVisible(false);

    RECT frame = WindowRect(form->Handle());
    struct Case {
        const char* keys;
        std::vector<std::pair<UINT, WPARAM>> input;
        ui::MenuItem* expected;
    } cases[] = {
        {"E (mnemonic of an owner-drawn item)", {{WM_CHAR, L'e'}}, &form->Exit1},
        {"A", {{WM_CHAR, L'a'}}, &form->AlarmClock1},
        {"Down, Down, Enter", {{WM_KEYDOWN, VK_DOWN}, {WM_KEYDOWN, VK_DOWN}, {WM_KEYDOWN, VK_RETURN}}, &form->Exit1},
        {"Escape", {{WM_KEYDOWN, VK_ESCAPE}}, nullptr},
    };
    for (const Case& c : cases) {
        form->chosen.clear();
        int shownItems = -1;
        ui::MenuItem* chosen = nullptr;
        {
            MenuDriver driver(
                [&](HWND window) {
                    shownItems = GetMenuItemCount(reinterpret_cast<HMENU>(SendMessageW(window, MN_GETHMENU, 0, 0)));
                },
                c.input);
            chosen = menu.Popup(frame.left + 40, frame.top + 40);
        }
        EXPECT_EQ(shownItems, 2) << c.keys;
        EXPECT_EQ(chosen, c.expected) << c.keys;
        if (c.expected)
            EXPECT_EQ(form->chosen.size(), 1u) << c.keys << ": the chosen item's handler runs once";
        else
            EXPECT_TRUE(form->chosen.empty()) << c.keys;
    }
}

namespace {

constexpr UINT kFail = WM_APP + 0x3A;

// Any window of ours with a handler that fails on kFail.
template <class Base> class Failing : public Base {
protected:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == kFail) throw std::runtime_error("The handler failed.");
        return Base::OnMessage(message, wParam, lParam);
    }
};

// A subclassed system control (the edit box), a control of our own window class
// and the form itself, each failing.
class FailingForm : public Failing<ui::Form> {
public:
    Failing<ui::Edit> Edit1;
    Failing<ui::MovieHost> MoviePlayer1;
    static const ui::Design<FailingForm> kDesign;
};

const ui::Design<FailingForm> FailingForm::kDesign{
    .form = {.caption = L"Failing", .clientWidth96 = 200, .clientHeight96 = 100, .visible = true},
    .controls = {{.control = &FailingForm::Edit1, .bounds = {8, 8, 120, 21}, .text = L"typed"},
                 {.control = &FailingForm::MoviePlayer1, .bounds = {8, 40, 120, 40}}}};

}  // namespace

// Every window goes through the one dispatch: an error in any handler, the
// subclassed edit box's included, reaches the application's handler once, the
// message returns 0, and the window goes on working.
TEST_F(UiTest, AnErrorInAnyWindowsHandlerReachesTheApplicationAndTheWindowGoesOn) {
    std::vector<std::wstring> errors;
    app.OnException = [&](const std::exception_ptr& error) { errors.push_back(ui::MessageOf(error)); };
    FailingForm* form = nullptr;
    app.CreateForm(form);
    ASSERT_TRUE(form && form->Handle());
    struct Case {
        const char* what;
        HWND window;
    };
    const Case cases[] = {{"subclassed edit box", form->Edit1.Handle()},
                          {"control of our own class", form->MoviePlayer1.Handle()},
                          {"form", form->Handle()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        errors.clear();
        EXPECT_EQ(SendMessageW(c.window, kFail, 0, 0), 0);
        EXPECT_EQ(errors, std::vector<std::wstring>{L"The handler failed."});
        // Still working: text set and read back through the same procedure.
        EXPECT_TRUE(SendMessageW(c.window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"again")));
        wchar_t text[16] = {};
        SendMessageW(c.window, WM_GETTEXT, 16, reinterpret_cast<LPARAM>(text));
        EXPECT_STREQ(text, L"again");
        EXPECT_EQ(errors.size(), 1u);
    }
    // The edit box keeps its own behaviour beneath ours: it still takes typing.
    SendMessageW(form->Edit1.Handle(), EM_SETSEL, 5, 5);
    SendMessageW(form->Edit1.Handle(), WM_CHAR, L'!', 1);
    EXPECT_EQ(form->Edit1.Text(), L"again!");
}

// The tray icon joins the notification area once its form is on screen. At the
// end of the session the process goes at once (ExitProcess, not tested here); what
// it first gives back is tested in-process: the shell no longer holds the icon.
TEST_F(UiTest, TheTrayIconComesAfterTheFirstPictureAndGoesWhenTheSessionEnds) {
    TestForm* form = nullptr;
    app.CreateForm(form);
    ASSERT_TRUE(form && form->Handle());
    EXPECT_FALSE(ShellHoldsTrayIcon(*form)) << "no icon before the form is painted";
    ASSERT_TRUE(PumpUntil([&] {
        app.ProcessMessages();
        return ShellHoldsTrayIcon(*form);
    })) << "the shell holds the icon";
    RECT unpainted{};
    EXPECT_FALSE(GetUpdateRect(form->Handle(), &unpainted, FALSE)) << "the form was painted first";

    DWORD_PTR mayEnd = 0;
    SendMessageTimeoutW(form->Handle(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, 0, 2000, &mayEnd);
    EXPECT_EQ(mayEnd, TRUE) << "the main form lets the session end";
    SendMessageW(form->Handle(), WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);
    EXPECT_TRUE(ShellHoldsTrayIcon(*form)) << "a session that goes on changes nothing";
    EXPECT_TRUE(IsWindowVisible(form->Handle()));

    app.ReleaseForms();
    EXPECT_FALSE(ShellHoldsTrayIcon(*form)) << "the icon is gone before the process goes";
}
