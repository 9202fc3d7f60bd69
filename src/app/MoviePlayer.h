// MoviePlayer: the clock window's player control. It plays our Lottie player's
// movie in a child window filling the form: loaded from bytes (or a file), looping,
// at 40 frames a second while it moves and once a second while the figure stands
// still, rendering a frame only when it differs from the last and blitting only
// what changed. The frame is a DIB section of the window's size that the movie draws
// straight into and the window is blitted from. It rescales at once on resizes
// and DPI changes and hands the pointer to the movie's hover areas. While nobody
// can see it (window minimised, session locked, display off) it renders nothing;
// stepped aside for a full-screen program it renders nothing either and wakes once
// a second only to run OnSecond. A new system time, time zone or time format and a
// resume from sleep bring the next frame at once, and the digits follow the user's
// 12- or 24-hour clock; when the user turned Windows' animations off, or battery or
// energy saver is on, the figure keeps its idle pose (the digits still change),
// following the settings live.
// Not here: the movie itself (src/movie), frame pacing (ui::FramePacer), who is
// watching (ui::Audience), the window (ui::MovieHost).
#pragma once

#include "movie/Movie.h"
#include "ui/Audience.h"
#include "ui/FramePacer.h"
#include "ui/MovieHost.h"
#include "ui/MovieSurface.h"
#include "ui/Pixels.h"
#include "ui/PowerSaving.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class MoviePlayer : public ui::MovieHost, private ui::MovieSurface {
public:
    MoviePlayer();

    // Loads the movie from a file. Throws ui::Error naming the file and saying
    // what is wrong with it; the player then stays empty.
    void Movie(const std::wstring& path);
    // Loads the movie from its bytes; `source` names them in the error.
    void LoadBytes(std::string_view json, std::wstring_view source);
    // Starts playing (looping) from the current time.
    void Play();

    // Out of the way of a full-screen program: no frames until it steps back, and
    // then one at once.
    void StepAside(bool aside);
    // Runs at a frame's wake, about once a second; while the player has stepped
    // aside, its once-a-second wake runs only this.
    std::function<void()> OnSecond;

    // Whether the figure keeps its idle pose: animations off, or saving power.
    bool Calm() const { return m_movie.Calm(); }
    // Whether the digits show a 12-hour clock (with the AM/PM mark), as the user's
    // time format does; followed live.
    bool TwelveHour() const { return m_twelveHour; }

    // Frames rendered and blitted so far (for diagnostics and tests).
    std::uint64_t FramesShown() const { return m_framesShown; }
    // Runs after each paced frame is blitted, with the area blitted in client pixels
    // (for diagnostics and benchmarks: bench/wine records the clock's frames so).
    std::function<void(const movie::IntRect& area)> OnFrameShown;
    // Seconds until the next paced frame; infinity when none is due (not playing,
    // nobody can see it, or nothing will change by itself). For diagnostics and tests.
    double SecondsToNextFrame() const;
    // The frame the window shows, and the DIB section holding its pixels (none while
    // the window has no area). For diagnostics and tests.
    const movie::Bitmap& Frame() const { return m_frame; }
    HBITMAP FrameSection() const { return m_canvas.Section(); }

protected:
    void Create(ui::Form& form, const ui::ResolvedRow& row) override;
    void OnDestroy() override;
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool OnFormMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    // ui::MovieSurface
    void Resize(int width, int height) override;
    void Paint(HDC dc) override;
    void PointerMove(int x, int y) override;
    void PointerLeave() override;

    // Renders the frame for now; returns what changed (empty: nothing).
    movie::IntRect RenderFrame();
    void Blit(HDC dc, const movie::IntRect& area) const;
    void OnFrameDue();
    bool Waking() const;
    void UpdatePacing();
    void FrameSoon();
    void FrameNow();
    void FollowMotionSettings();
    void SetMovieClock();

    movie::Movie m_movie;
    ui::DibCanvas m_canvas;  // the frame's pixels, selected into a memory DC to blit from
    movie::Bitmap m_frame;   // drawing into the canvas's bits
    bool m_hasFrame = false;
    std::uint64_t m_framesShown = 0;
    ui::FramePacer m_pacer;
    ui::Audience m_audience;
    ui::PowerSaving m_powerSaving;
    double m_lastFrame = -1;   // when the last paced frame was rendered
    double m_lastSecond = -1;  // when OnSecond last ran
    bool m_twelveHour = false;
};
