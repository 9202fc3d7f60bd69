// The clock keeps the user's hours, with the real executable under Wine: with a
// 12-hour time format in the user's settings the digits show hours 1 to 12 and the
// AM/PM mark, with a 24-hour one the hours as they are and no mark. Run in a time
// zone in which it is afternoon (DESKDANCER_WINE_LOCAL_HOUR=15), where the two
// differ. What the window shows is compared with the clock movie drawn by our
// player for the same time of day. (Wine reads the user's formats once a process,
// so a live switch is tested in-process, in the program's form tests.)
#include "E2eSupport.h"
#include "movie/Movie.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using namespace e2e;

// The user's time format in the registry, as Windows keeps it; put back afterwards.
class UserTimeFormat {
public:
    UserTimeFormat() {
        RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\International", 0, nullptr, 0, KEY_READ | KEY_WRITE,
                        nullptr, &m_key, nullptr);
        m_format = Read(L"sTimeFormat");
        m_iTime = Read(L"iTime");
    }
    ~UserTimeFormat() {
        Write(L"sTimeFormat", m_format);
        Write(L"iTime", m_iTime);
        RegCloseKey(m_key);
    }
    UserTimeFormat(const UserTimeFormat&) = delete;
    UserTimeFormat& operator=(const UserTimeFormat&) = delete;

    void Set(const std::wstring& format, bool twelveHour) {
        Write(L"sTimeFormat", format);
        Write(L"iTime", twelveHour ? L"0" : L"1");
    }

private:
    std::wstring Read(const wchar_t* name) const {
        wchar_t value[96] = {};
        DWORD size = sizeof value - sizeof(wchar_t);
        DWORD type = 0;
        if (RegQueryValueExW(m_key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) != ERROR_SUCCESS)
            return {};
        return value;
    }
    void Write(const wchar_t* name, const std::wstring& value) const {
        if (value.empty()) {
            RegDeleteValueW(m_key, name);
            return;
        }
        RegSetValueExW(m_key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    }
    HKEY m_key = nullptr;
    std::wstring m_format, m_iTime;
};

// The hour digits' plate and the mark's place on the stage (160 x 80), in pixels
// of a picture the stage is fitted into, centred.
std::vector<RECT> FaceParts(int width, int height) {
    const double scale = std::min(width / 160.0, height / 80.0);
    const double left = (width - 160 * scale) / 2, top = (height - 80 * scale) / 2;
    const auto at = [&](double l, double t, double r, double b) {
        return RECT{static_cast<LONG>(left + l * scale), static_cast<LONG>(top + t * scale),
                    static_cast<LONG>(left + r * scale), static_cast<LONG>(top + b * scale)};
    };
    return {at(30, 2, 58, 26), at(132, 12, 154, 25)};
}

bool SameParts(const Picture& shown, const movie::Bitmap& drawn) {
    for (const RECT& part : FaceParts(shown.width, shown.height))
        for (LONG y = part.top; y < part.bottom; ++y)
            for (LONG x = part.left; x < part.right; ++x) {
                const size_t i = static_cast<size_t>(y) * shown.width + x;
                if (shown.pixels[i] != (drawn.pixels[i] & 0xFFFFFFu)) return false;
            }
    return true;
}

TEST(UserHours, TheClockShowsTheUsersTwelveOrTwentyFourHourClock) {
    BeDpiAware();
    SYSTEMTIME now;
    GetLocalTime(&now);
    ASSERT_GE(now.wHour, 13) << "run in the afternoon (DESKDANCER_WINE_LOCAL_HOUR=15)";
    movie::Movie face = movie::Movie::FromBytes(ReadBytes(HostPath(DESKDANCER_MOVIE_ASSET)));
    ASSERT_TRUE(face.Ok()) << face.Error();

    struct Case {
        const wchar_t* format;
        bool twelveHour;
        const wchar_t* screenshot;
    };
    const Case cases[] = {{L"h:mm:ss tt", true, L"e2e_twelve_hour_clock"},
                          {L"HH:mm:ss", false, L"e2e_twenty_four_hour_clock"}};
    UserTimeFormat format;
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.format));
        format.Set(c.format, c.twelveHour);
        TempFolder temp;
        App app(temp.Path());
        const HWND clock = app.MainWindow();
        ASSERT_TRUE(clock);
        Picture shown;
        movie::Bitmap drawn;
        // The window's picture and the face drawn for the time it was taken at; a
        // new second between the two is taken again.
        const bool same = WaitFor(
            [&] {
                shown = Drawn(clock);
                SYSTEMTIME t;
                GetLocalTime(&t);
                drawn.Resize(shown.width, shown.height);
                const movie::LocalTime time{t.wHour, t.wMinute, t.wSecond, 0, c.twelveHour};
                face.RenderFrame(0, drawn, face.Background(), &time);
                return SameParts(shown, drawn);
            },
            5000);
        SavePng(shown, c.screenshot);
        EXPECT_TRUE(same) << "the hours and the mark as a " << (c.twelveHour ? "12" : "24") << "-hour clock shows them";
    }
}

}  // namespace
