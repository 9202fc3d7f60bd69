// MoviePlayer; see MoviePlayer.h.
#include "app/MoviePlayer.h"

#include "app/HourCycle.h"
#include "app/LocalTime.h"
#include "movie/Loader.h"
#include "ui/Bytes.h"
#include "ui/Error.h"
#include "ui/Form.h"
#include "ui/Handles.h"
#include "ui/Theme.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int kFramePeriodMs = 25;  // 40 frames a second
constexpr double kFramePeriod = kFramePeriodMs / 1000.0;
// The host's counter and the local time's clock are read apart: wake a little after
// the second is due, not a hair before it.
constexpr double kClockSlack = 0.002;
// OnSecond runs when at least this long has passed: wakes a second apart come a
// little early or late.
constexpr double kSecondSpacing = 0.9;

// Whether the user's clock is a 12-hour one, by the time format of their locale.
bool UserTwelveHour() {
    wchar_t format[96] = {};
    if (!GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_STIMEFORMAT, format, 96)) return false;
    return TwelveHourFormat(format);
}

}  // namespace

MoviePlayer::MoviePlayer() : m_twelveHour(UserTwelveHour()) { SetMovieClock(); }

// The movie reads the local time once a frame, as the user's clock shows it.
void MoviePlayer::SetMovieClock() {
    m_movie.SetClock([this] {
        movie::LocalTime now = ToMovieTime(LocalNow());
        now.twelveHour = m_twelveHour;
        return now;
    });
}

void MoviePlayer::Create(ui::Form& form, const ui::ResolvedRow& row) {
    MovieHost::Create(form, row);
    m_pacer.SetTarget(m_window, [this] { OnFrameDue(); });
    m_pacer.SetPeriod(kFramePeriodMs);  // the figure's moves: a train of frames
    m_audience.Attach(m_window);
    m_powerSaving.Attach(m_window);
    FollowMotionSettings();
    SetSurface(this);
}

void MoviePlayer::OnDestroy() {
    m_pacer.SetTarget(nullptr, nullptr);
    m_audience.Detach();
    m_powerSaving.Detach();
    SetSurface(nullptr);
}

void MoviePlayer::Movie(const std::wstring& path) {
    LoadBytes(ui::ReadWholeFile(path, movie::LoadLimits{}.maxBytes), path);
}

void MoviePlayer::LoadBytes(std::string_view json, std::wstring_view source) {
    const bool calm = m_movie.Calm();  // the user's choice, not the movie's
    m_pacer.Stop();
    m_movie = movie::Movie();
    SetMovieClock();
    m_movie.SetCalm(calm);
    m_hasFrame = false;
    movie::Movie loaded = movie::Movie::FromBytes(json);
    if (!loaded.Ok())
        throw ui::Error(L"The clock movie \"" + std::wstring(source) + L"\" cannot be played: " +
                        ui::Widen(loaded.Error()));
    m_movie = std::move(loaded);
    SetMovieClock();
    m_movie.SetCalm(calm);
    // The window redraws only what changed: a second frame-sized copy of the still layers
    // made no difference to its CPU use that a measurement could see, and costs a frame's
    // memory (2.7 MB at 192 dpi).
    m_movie.SetKeepStillLayers(false);
    Invalidate();
}

void MoviePlayer::Play() {
    m_movie.Play();
    UpdatePacing();
    Invalidate();
}

void MoviePlayer::StepAside(bool aside) {
    if (aside == m_audience.SteppedAside()) return;
    m_audience.StepAside(aside);
    if (!aside) {
        // What was on screen before is long gone: a fresh frame now, whole.
        m_hasFrame = false;
        Invalidate();
        if (m_pacer.Running()) m_pacer.Schedule(m_pacer.Now());
    }
    UpdatePacing();
}

double MoviePlayer::SecondsToNextFrame() const {
    return m_pacer.Running() ? m_pacer.Due() - m_pacer.Now() : std::numeric_limits<double>::infinity();
}

void MoviePlayer::Resize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == m_canvas.Width() && height == m_canvas.Height()) return;
    m_hasFrame = false;
    m_frame = {};                    // before its pixels go with the old section
    m_canvas.Resize(width, height);  // on failure the player shows nothing until the next size
    m_frame.Attach(m_canvas.Bits(), m_canvas.Width(), m_canvas.Height());
    if (width > 0 && height > 0) RenderFrame();  // at once, in the new size: no stretched or stale picture
}

movie::IntRect MoviePlayer::RenderFrame() {
    if (m_frame.width <= 0 || m_frame.height <= 0) return {};
    GdiFlush();  // GDI may still be drawing into the section (a blit queued, say)
    const bool changed = m_movie.Render(m_pacer.Now(), m_frame);
    if (!changed && m_hasFrame) return {};
    // Only what the movie redrew goes to the screen.
    const movie::IntRect damage = m_hasFrame && changed ? m_movie.LastDamage() : m_frame.Bounds();
    m_hasFrame = true;
    return {std::max(damage.left, 0), std::max(damage.top, 0), std::min(damage.right, m_frame.width),
            std::min(damage.bottom, m_frame.height)};
}

void MoviePlayer::Blit(HDC dc, const movie::IntRect& area) const {
    m_canvas.Blit(dc, {area.left, area.top, area.right, area.bottom});
}

void MoviePlayer::Paint(HDC dc) {
    if (!m_hasFrame) RenderFrame();
    if (m_hasFrame) {
        Blit(dc, m_frame.Bounds());
        ++m_framesShown;
    } else {
        // No frame to show (no section could be made for this size): the form's colour.
        const SIZE size = ClientSize();
        const RECT client{0, 0, size.cx, size.cy};
        FillRect(dc, &client, ui::CachedBrush(m_form->BackColor()));
    }
    // Painting means we are on screen again (restored from the task bar, say).
    UpdatePacing();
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
    if (!m_pacer.Running()) return;
    const double soonest = std::max(m_pacer.Now(), m_lastFrame + kFramePeriod);
    if (m_pacer.Due() > soonest) m_pacer.Schedule(soonest);
}

LRESULT MoviePlayer::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_pacer.OnMessage(message, wParam)) return 0;
    bool handled = false;
    LRESULT result = 0;
    if (m_audience.OnMessage(message, wParam, lParam, handled, result))
        UpdatePacing();
    else if (m_powerSaving.OnMessage(message, wParam, lParam, handled, result))
        FollowMotionSettings();
    return handled ? result : MovieHost::OnMessage(message, wParam, lParam);
}

// Messages every top-level window gets; the form's other controls may want them too.
bool MoviePlayer::OnFormMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT&) {
    const bool intl =
        message == WM_SETTINGCHANGE && lParam &&
        CompareStringOrdinal(reinterpret_cast<const wchar_t*>(lParam), -1, L"intl", -1, TRUE) == CSTR_EQUAL;
    // The user's clock may have turned from 24 to 12 hours or back.
    if (intl) m_twelveHour = UserTwelveHour();
    // The digits are read from the local time at every frame: one now shows the new time.
    if (message == WM_TIMECHANGE || intl || (message == WM_POWERBROADCAST && wParam == PBT_APMRESUMEAUTOMATIC))
        FrameNow();
    if (message == WM_SETTINGCHANGE) FollowMotionSettings();
    return false;
}

// When the user turned animations off, or Windows asks to save power (battery or
// energy saver), the figure keeps its idle pose.
void MoviePlayer::FollowMotionSettings() {
    BOOL animations = TRUE;
    if (!SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &animations, 0)) animations = TRUE;
    const bool calm = !animations || m_powerSaving.On();
    if (m_movie.Calm() == calm) return;
    m_movie.SetCalm(calm);
    FrameNow();
}

void MoviePlayer::FrameNow() {
    if (m_pacer.Running() && m_audience.Watching()) m_pacer.Schedule(m_pacer.Now());
}

// Frames are paced only while the movie plays and somebody can see it; stepped
// aside, the pacer wakes once a second for OnSecond alone.
bool MoviePlayer::Waking() const {
    return m_window && m_movie.Playing() &&
           (m_audience.Watching() || (m_audience.SteppedAside() && m_audience.OnScreen()));
}

void MoviePlayer::UpdatePacing() {
    const bool wanted = Waking();
    if (wanted && !m_pacer.Running())
        m_pacer.Start();
    else if (!wanted && m_pacer.Running())
        m_pacer.Stop();
}

void MoviePlayer::OnFrameDue() {
    const double now = m_pacer.Now();
    if (OnSecond && now - m_lastSecond >= kSecondSpacing) {
        m_lastSecond = now;
        OnSecond();  // may step the player aside or back
    }
    UpdatePacing();
    if (!m_pacer.Running()) return;
    if (!m_audience.Watching()) {
        m_pacer.Schedule(now + 1.0);
        return;
    }
    m_lastFrame = m_pacer.Now();
    const movie::IntRect damage = RenderFrame();
    if (!damage.Empty()) {  // nothing moved: no blit either
        Blit(OwnDc(), damage);
        ++m_framesShown;
        if (OnFrameShown) OnFrameShown(damage);
    }
    // Next: a period after this frame's due time while the movie moves (keeping the
    // pace steady), else when it can next change; never in the past.
    const double due = m_pacer.Due();
    const double paced = std::isfinite(due) ? due + kFramePeriod : m_lastFrame + kFramePeriod;
    const double change = m_movie.NextChange() + kClockSlack;
    m_pacer.Schedule(std::max({paced, change, m_pacer.Now()}));
}
