// The movie player the clock window uses: load a Lottie file, play it looping, render
// the frame for a monotonic time into a pixel buffer of any size ("ShowAll": the whole
// stage visible, proportions kept, centred, the rest filled with the movie's background
// colour), say whether the pixels changed, and drive the clock extension (digit slots,
// segments played on clock events and pointer hover). Never throws; no Windows headers.
//
// Clock extension, in an ordinary Lottie file:
//  - precomp layers clock.h10, clock.h1, clock.m10, clock.m1, clock.s10, clock.s1 show
//    digit n by playing frame n of their composition; on a 12-hour clock the hours run
//    1 to 12 and a precomp layer clock.ampm shows frame 0 for AM and 1 for PM (on a
//    24-hour clock it is not shown);
//  - markers idle, second, minute, hour of the top composition: idle loops, the others
//    play once when the local second, minute or hour changes, then idle again;
//  - layers hover.NAME: their filled area; entering plays marker hover.NAME.over,
//    leaving plays hover.NAME.out;
//  - priorities hour > minute > hover > second > idle: a lower event than the segment
//    playing is dropped, an equal or higher one restarts from its segment's start.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "movie/Bitmap.h"

namespace movie {

struct Model;
struct LoadResult;

// The time of day the clock shows; `twelveHour`: as the user's 12-hour clock does
// (hours 1 to 12 and the AM/PM mark), else 24-hour (no mark).
struct LocalTime {
    int hour = 0, minute = 0, second = 0, millisecond = 0;
    bool twelveHour = false;
};
using ClockSource = std::function<LocalTime()>;

// The background used when the movie has no full-stage solid layer at the bottom.
constexpr uint32_t kDefaultBackground = 0xFF1E1E1E;

class Movie {
public:
    Movie();                                      // empty: renders only its background
    explicit Movie(const std::string& utf8Path);  // loads a file; see Ok() and Error()
    static Movie FromBytes(std::string_view json);
    Movie(Movie&&) noexcept;
    Movie& operator=(Movie&&) noexcept;
    ~Movie();

    bool Ok() const;
    const std::string& Error() const;                 // why loading failed, with where
    const std::vector<std::string>& Skipped() const;  // unsupported features met
    const Model* GetModel() const;

    float Width() const;  // stage size in movie units
    float Height() const;
    float FrameRate() const;
    float InPoint() const;  // frames
    float OutPoint() const;
    uint32_t Background() const;  // premultiplied ARGB

    void Play();
    void Pause();
    bool Playing() const;

    // Calm: no segment but idle is started (clock events and hover are ignored, and one
    // playing stops at the next render); the idle loop plays and the digit slots still
    // follow the clock. For hosts whose user asked for less motion.
    void SetCalm(bool calm);
    bool Calm() const;

    // The local time source, read once per rendered frame. Default: the system's local time.
    void SetClock(ClockSource clock);

    // Renders the frame for `seconds` of the host's monotonic clock into `target` (its
    // size is the output size). A target that is the buffer of the last call is taken to
    // still hold that frame: only what changed is drawn again, and when nothing changed
    // the call returns false without touching it. A bitmap given a new buffer (Resize,
    // Attach, ...) is a new target, even at the old buffer's address. Call Invalidate()
    // when the buffer's pixels were changed by someone else.
    bool Render(double seconds, Bitmap& target);
    void Invalidate();

    // Whether the still bottom layers of a frame drawn whole are kept as pixels for the
    // next frames to start from (on by default). That copy is as large as the target; a
    // host that mostly redraws what changed may prefer the memory.
    void SetKeepStillLayers(bool keep);

    // The time (on the clock Render takes) at which the picture of the last Render may
    // next change by itself: the last render's own time while the movie moves, the
    // next local second when the picture stands still but shows or follows the clock,
    // infinity when it will never change. The pointer, a new size or Invalidate() are
    // outside events: the host renders after those anyway.
    double NextChange() const;

    // Pointer position in target pixels of the last Render; PointerLeave when it left.
    void PointerMove(float x, float y);
    void PointerLeave();

    // The segment playing ("idle", "second", ..., or "" for the whole timeline).
    std::string CurrentSegment() const;
    float CurrentFrame() const;  // the frame last rendered
    IntRect LastDamage() const;  // the pixels the last render drew, empty when none

    // Lower level, for tools and tests: renders composition frame `frame` (absolute,
    // not counted from the in point) fitted and centred into `target`, everything outside
    // the stage and behind the movie filled with `background`. When `clock` is given the
    // digit slots show that time. Draws all of the target.
    void RenderFrame(float frame, Bitmap& target, uint32_t background, const LocalTime* clock = nullptr);
    // The same into a target that still holds the last frame this movie drew into it
    // (as Render assumes): draws only what changed. Returns whether it drew anything.
    bool UpdateFrame(float frame, Bitmap& target, uint32_t background, const LocalTime* clock = nullptr);

private:
    void Adopt(LoadResult&& loaded);
    bool RenderUnguarded(double seconds, Bitmap& target);
    bool RenderFrameUnguarded(float frame, Bitmap& target, uint32_t background, const LocalTime* clock, bool whole);

    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace movie
