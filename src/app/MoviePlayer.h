// MoviePlayer: the clock window's player control. It hosts our Lottie player in
// a child window filling the form: it loads the movie from a file, plays it
// looping, paces frames at 40 a second, renders a frame only when it differs
// from the last one (into a DIB section, blitted without flicker), rescales at
// once on resizes and DPI changes, and hands the pointer to the movie's hover
// areas. While nobody can see it (window minimised, session locked, display
// off) it renders nothing at all.
// Not here: the movie itself (src/movie) or the window layer (src/ui).
#pragma once

#include "movie/Movie.h"
#include "ui/Handles.h"
#include "ui/MovieHost.h"
#include "ui/MovieSurface.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>

class MoviePlayer : public ui::MovieHost, private ui::MovieSurface {
public:
    MoviePlayer();
    ~MoviePlayer() override;

    // Loads the movie from a file. Throws ui::Error naming the file and saying
    // what is wrong with it; the player then stays empty.
    void Movie(const std::wstring& path);
    // Loads the movie from its bytes; `source` names them in the error.
    void LoadBytes(std::string_view json, std::wstring_view source);
    // Starts playing (looping) from the current time.
    void Play();

    // Frames rendered and blitted so far (for diagnostics and tests).
    std::uint64_t FramesShown() const { return m_framesShown; }
    // Seconds until the next paced frame; infinity when none is due (not playing,
    // nobody can see it, or nothing will change by itself). For diagnostics and tests.
    double SecondsToNextFrame() const;

protected:
    void Create(ui::Form& form, const ui::ControlSpec& spec) override;
    void OnDestroy() override;
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // ui::MovieSurface
    void Resize(int width, int height) override;
    void Paint(HDC dc) override;
    void PointerMove(int x, int y) override;
    void PointerLeave() override;

    double Now() const;
    // Renders the frame for now into the DIB; returns what changed (empty: nothing).
    movie::IntRect RenderFrame();
    void Blit(HDC dc, const movie::IntRect& area) const;
    void ShowFrame();

    // Frame pacing: a thread waits on a (high-resolution where Windows has one)
    // waitable timer and posts one frame message at a time to the host window.
    // After each frame the timer is set again for the next one: a frame period on
    // while the movie moves, else the moment it can next change (the next second
    // for the clock), so a still figure costs one wake-up a second.
    void StartPacing();
    void StopPacing();
    void EndPacer();
    void UpdatePacing();
    void PacerLoop();
    void OnFrameDue();
    void ScheduleFrame(double when);
    void FrameSoon();

    movie::Movie m_movie;
    movie::Bitmap m_frame;
    ui::UniqueBitmap m_dib;
    void* m_dibBits = nullptr;
    int m_width = 0, m_height = 0;
    bool m_hasFrame = false;
    std::uint64_t m_framesShown = 0;
    LARGE_INTEGER m_frequency{};

    // Who can see us.
    bool m_sessionLocked = false;
    bool m_displayOff = false;
    HPOWERNOTIFY m_displayNotification = nullptr;
    bool m_sessionNotification = false;

    ui::UniqueKernelHandle m_timer;
    ui::UniqueKernelHandle m_stop;
    std::thread m_pacer;
    std::atomic<bool> m_framePending{false};
    std::atomic<HWND> m_target{nullptr};
    bool m_pacing = false;
    bool m_useFallbackTimer = false;
    double m_due = 0;         // when the scheduled frame is due (Now() seconds)
    double m_lastFrame = -1;  // when the last paced frame was rendered
};
