// The fixture of the form-layer tests: a fresh application object per test, titled
// "Uitests", with the main form on the task bar and the theme Auric applied.
#pragma once

#include "TestForms.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace uitest {

inline constexpr wchar_t kTitle[] = L"Uitests";

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestForm::onCreate = nullptr;
        app.Initialize([](std::wstring_view) { return std::wstring(kTitle); });
        app.SetMainFormOnTaskBar(true);
        ASSERT_TRUE(app.ApplyTheme(L"Auric"));
    }
    void TearDown() override { TestForm::onCreate = nullptr; }

    ui::Application app;
};

inline RECT WindowRect(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

inline bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline std::string Show(const RECT& r) {
    char text[64];
    snprintf(text, sizeof text, "{%ld,%ld,%ld,%ld}", r.left, r.top, r.right, r.bottom);
    return text;
}

}  // namespace uitest
