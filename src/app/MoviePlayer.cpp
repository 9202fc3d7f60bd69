// MoviePlayer; see MoviePlayer.h.
#include "app/MoviePlayer.h"

#include "movie/Loader.h"
#include "ui/Bytes.h"
#include "ui/Error.h"
#include "ui/Form.h"

#include <commctrl.h>
#include <wtsapi32.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

constexpr UINT kFrameMessage = WM_APP + 0x101;
constexpr double kFramePeriod = 0.025;  // 40 frames a second
constexpr UINT_PTR kFallbackTimerId = 0x4d51;
// The host's counter and the local time's clock are read apart: wake a little after
// the second is due, not a hair before it.
constexpr double kClockSlack = 0.002;

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

// The console display's state (Windows 8 and later) and the monitor's power
// (Vista and 7): 0 off, 1 on, 2 dimmed.
const GUID kConsoleDisplayState = {0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};
const GUID kMonitorPowerOn = {0x02731015, 0x4510, 0x4526, {0x99, 0xe6, 0xe5, 0xa1, 0x7e, 0xbd, 0x1a, 0xea}};

movie::LocalTime SystemLocalTime() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return {now.wHour, now.wMinute, now.wSecond, now.wMilliseconds};
}

}  // namespace

MoviePlayer::MoviePlayer() {
    QueryPerformanceFrequency(&m_frequency);
    m_movie.SetClock(&SystemLocalTime);
}

MoviePlayer::~MoviePlayer() { EndPacer(); }

void MoviePlayer::Create(ui::Form& form, const ui::ControlSpec& spec) {
    MovieHost::Create(form, spec);
    m_target = m_window;

    // Stop drawing while the session is locked or the display is off.
    m_sessionNotification = WTSRegisterSessionNotification(m_window, NOTIFY_FOR_THIS_SESSION) != FALSE;
    m_displayNotification =
        RegisterPowerSettingNotification(m_window, &kConsoleDisplayState, DEVICE_NOTIFY_WINDOW_HANDLE);
    if (!m_displayNotification)
        m_displayNotification =
            RegisterPowerSettingNotification(m_window, &kMonitorPowerOn, DEVICE_NOTIFY_WINDOW_HANDLE);
    SetSurface(this);
}

void MoviePlayer::OnDestroy() {
    EndPacer();
    if (m_sessionNotification) WTSUnRegisterSessionNotification(m_window);
    if (m_displayNotification) UnregisterPowerSettingNotification(m_displayNotification);
    m_sessionNotification = false;
    m_displayNotification = nullptr;
    m_target = nullptr;
    SetSurface(nullptr);
}

void MoviePlayer::Movie(const std::wstring& path) {
    LoadBytes(ui::ReadWholeFile(path, movie::LoadLimits{}.maxBytes), path);
}

void MoviePlayer::LoadBytes(std::string_view json, std::wstring_view source) {
    StopPacing();
    m_movie.Pause();
    m_movie = movie::Movie();
    m_movie.SetClock(&SystemLocalTime);
    m_hasFrame = false;
    movie::Movie loaded = movie::Movie::FromBytes(json);
    if (!loaded.Ok())
        throw ui::Error(L"The clock movie \"" + std::wstring(source) + L"\" cannot be played: " +
                        ui::Widen(loaded.Error()));
    m_movie = std::move(loaded);
    m_movie.SetClock(&SystemLocalTime);
    Invalidate();
}

void MoviePlayer::Play() {
    m_movie.Play();
    UpdatePacing();
    Invalidate();
}

double MoviePlayer::Now() const {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / static_cast<double>(m_frequency.QuadPart);
}

double MoviePlayer::SecondsToNextFrame() const {
    return m_pacing ? m_due - Now() : std::numeric_limits<double>::infinity();
}

void MoviePlayer::Resize(int width, int height) {
    if (width == m_width && height == m_height) return;
    m_width = width;
    m_height = height;
    m_dib.reset();
    m_dibBits = nullptr;
    m_hasFrame = false;
    if (width <= 0 || height <= 0) return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down, like our frames
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    m_dib.reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &m_dibBits, nullptr, 0));
    if (!m_dib) m_dibBits = nullptr;
    m_frame.Resize(width, height);
    RenderFrame();  // at once, in the new size: no stretched or stale picture
}

movie::IntRect MoviePlayer::RenderFrame() {
    if (!m_dibBits) return {};
    const movie::IntRect all{0, 0, m_width, m_height};
    const bool changed = m_movie.Render(Now(), m_frame);
    if (!changed && m_hasFrame) return {};
    // Only what the movie redrew goes to the DIB and then to the screen.
    const movie::IntRect damage = m_hasFrame && changed ? m_movie.LastDamage() : all;
    const int left = std::max(damage.left, 0), right = std::min(damage.right, m_width);
    auto* dib = static_cast<std::uint32_t*>(m_dibBits);
    for (int y = std::max(damage.top, 0); y < std::min(damage.bottom, m_height); ++y) {
        const size_t row = static_cast<size_t>(y) * m_width;
        std::memcpy(dib + row + left, m_frame.pixels.data() + row + left, (right - left) * sizeof(std::uint32_t));
    }
    m_hasFrame = true;
    return damage;
}

void MoviePlayer::Blit(HDC dc, const movie::IntRect& area) const {
    ui::UniqueMemoryDc memory(CreateCompatibleDC(dc));
    ui::SelectGuard select(memory.get(), m_dib.get());
    BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, memory.get(), area.left, area.top,
           SRCCOPY);
}

void MoviePlayer::Paint(HDC dc) {
    if (!m_hasFrame) RenderFrame();
    if (m_hasFrame) {
        Blit(dc, {0, 0, m_width, m_height});
        ++m_framesShown;
    }
    // Painting means we are on screen again (restored from the task bar, say).
    UpdatePacing();
}

void MoviePlayer::ShowFrame() {
    const movie::IntRect damage = RenderFrame();
    if (damage.Empty()) return;  // nothing moved: no blit either
    ui::WindowDc dc(m_window);
    Blit(dc.get(), damage);
    ++m_framesShown;
}

void MoviePlayer::PointerMove(int x, int y) {
    m_movie.PointerMove(static_cast<float>(x), static_cast<float>(y));
    FrameSoon();
}

void MoviePlayer::PointerLeave() {
    m_movie.PointerLeave();
    FrameSoon();
}

// The pointer may have entered or left a hover area: the next frame comes soon,
// but no faster than the frame rate, however fast the pointer moves.
void MoviePlayer::FrameSoon() {
    if (!m_pacing) return;
    const double soonest = std::max(Now(), m_lastFrame + kFramePeriod);
    if (m_due > soonest) ScheduleFrame(soonest);
}

LRESULT MoviePlayer::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case kFrameMessage:
        m_framePending = false;
        OnFrameDue();
        return 0;
    case WM_TIMER:
        if (wParam != kFallbackTimerId) break;
        OnFrameDue();
        return 0;
    case WM_WTSSESSION_CHANGE:
        if (wParam == WTS_SESSION_LOCK)
            m_sessionLocked = true;
        else if (wParam == WTS_SESSION_UNLOCK)
            m_sessionLocked = false;
        UpdatePacing();
        break;
    case WM_POWERBROADCAST:
        if (wParam == PBT_POWERSETTINGCHANGE) {
            const auto* setting = reinterpret_cast<const POWERBROADCAST_SETTING*>(lParam);
            if (setting->DataLength >= sizeof(DWORD)) {
                DWORD state;
                std::memcpy(&state, setting->Data, sizeof state);
                m_displayOff = state == 0;
                UpdatePacing();
            }
            return TRUE;
        }
        break;
    default:
        break;
    }
    return MovieHost::OnMessage(message, wParam, lParam);
}

// Frames are paced only while the movie plays and somebody can see it.
void MoviePlayer::UpdatePacing() {
    HWND top = m_window ? GetAncestor(m_window, GA_ROOT) : nullptr;
    const bool visible = top && IsWindowVisible(top) && !IsIconic(top);
    const bool wanted = m_movie.Playing() && visible && !m_sessionLocked && !m_displayOff;
    if (wanted && !m_pacing)
        StartPacing();
    else if (!wanted && m_pacing)
        StopPacing();
}

void MoviePlayer::OnFrameDue() {
    UpdatePacing();
    if (!m_pacing) return;
    m_lastFrame = Now();
    ShowFrame();
    // Next: a period after this frame's due time while the movie moves (keeping the
    // pace steady), else when it can next change; never in the past.
    const double paced = std::isfinite(m_due) ? m_due + kFramePeriod : m_lastFrame + kFramePeriod;
    const double change = m_movie.NextChange() + kClockSlack;
    ScheduleFrame(std::max({paced, change, Now()}));
}

void MoviePlayer::ScheduleFrame(double when) {
    m_due = when;
    if (!std::isfinite(when)) {  // nothing will change by itself
        if (m_useFallbackTimer)
            KillTimer(m_window, kFallbackTimerId);
        else
            CancelWaitableTimer(m_timer.get());
        return;
    }
    const double wait = std::max(0.0, when - Now());
    if (m_useFallbackTimer) {
        SetTimer(m_window, kFallbackTimerId,
                 std::max<UINT>(USER_TIMER_MINIMUM, static_cast<UINT>(std::ceil(wait * 1000))), nullptr);
        return;
    }
    LARGE_INTEGER due;
    due.QuadPart = -std::max<LONGLONG>(1, std::llround(wait * 1e7));  // relative, in 100 ns
    SetWaitableTimer(m_timer.get(), &due, 0, nullptr, nullptr, FALSE);
}

void MoviePlayer::StartPacing() {
    if (!m_window) return;
    m_pacing = true;
    if (!m_stop) m_stop.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!m_timer) {
        m_timer.reset(
            CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS));
        if (!m_timer) m_timer.reset(CreateWaitableTimerW(nullptr, FALSE, nullptr));
    }
    // No waitable timer: the window's own timer, at the system tick's mercy.
    m_useFallbackTimer = !m_timer.get() || !m_stop.get();
    if (!m_useFallbackTimer && !m_pacer.joinable()) {
        ResetEvent(m_stop.get());
        m_pacer = std::thread([this] { PacerLoop(); });
    }
    ScheduleFrame(Now());  // the first frame at once
}

void MoviePlayer::StopPacing() {
    m_pacing = false;
    if (m_window) KillTimer(m_window, kFallbackTimerId);
    if (m_timer) CancelWaitableTimer(m_timer.get());
}

void MoviePlayer::EndPacer() {
    StopPacing();
    if (m_pacer.joinable()) {
        SetEvent(m_stop.get());
        m_pacer.join();
    }
    m_framePending = false;
}

void MoviePlayer::PacerLoop() {
    const HANDLE handles[] = {m_stop.get(), m_timer.get()};
    for (;;) {
        const DWORD woke = WaitForMultipleObjects(2, handles, FALSE, INFINITE);
        if (woke != WAIT_OBJECT_0 + 1) return;
        // One frame message in flight at a time: a busy GUI thread skips frames
        // instead of queueing them.
        HWND target = m_target.load();
        if (target && !m_framePending.exchange(true))
            if (!PostMessageW(target, kFrameMessage, 0, 0)) m_framePending = false;
    }
}
