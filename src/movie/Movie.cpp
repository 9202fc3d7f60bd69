// The Player (see Movie.h): segment state machine of the clock extension, the ShowAll
// fit, hover hit tests and the hand-off to the scene builder and renderer.
#include "movie/Movie.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <exception>
#include <limits>
#include <optional>
#include <utility>

#include "movie/Animation.h"
#include "movie/Changes.h"
#include "movie/Loader.h"
#include "movie/Renderer.h"
#include "movie/Scene.h"

namespace movie {
namespace {

// Turns a host's monotonic seconds into a movie frame and has that frame drawn into the caller's
// bitmap. Each Render first lets hover and clock changes request a segment, then advances the
// segment state to a frame number, and last builds a scene from it for the renderer, which reports
// whether it drew. All state sits in Impl, where positions inside the movie are frames and host
// times are seconds. Play, Pause and the pointer calls only record state that the next Render acts
// on. RenderFrame and UpdateFrame bypass the segments but share the scene cache and the renderer
// with Render.
enum Priority { kIdle = 0, kSecond = 1, kHover = 2, kMinute = 3, kHour = 4 };

// The stretch of the timeline being played. A looping one wraps at its end; the others give way to
// idle, which Advance handles.
struct Segment {
    std::string name;
    float start = 0, duration = 0;  // frames
    int priority = kIdle;
    bool loop = true;
};

// The twelveHour field is left at its default of false, so this source gives 24-hour time.
LocalTime SystemLocalTime() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
#if defined(_WIN32)
    // The Windows function takes the destination first, the POSIX one takes the source first.
    localtime_s(&tm, &t);
#else
    localtime_r(&t, &tm);
#endif
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    return {tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms)};
}

// Scales each colour channel by alpha; adding 127 before dividing by 255 rounds to nearest. For
// 0x80FF0000, alpha is 128 and red becomes (255 * 128 + 127) / 255 = 128, giving 0x80800000. An
// opaque colour comes out unchanged.
uint32_t Premultiply(uint32_t argb) {
    const uint32_t a = argb >> 24;
    auto ch = [a](uint32_t c) { return (c * a + 127) / 255; };
    return a << 24 | ch((argb >> 16) & 255) << 16 | ch((argb >> 8) & 255) << 8 | ch(argb & 255);
}

// The bottom-most solid layer of the top composition that covers the whole stage.
uint32_t FindBackground(const Model& m) {
    if (m.compositions.empty()) return kDefaultBackground;
    const Composition& c = m.compositions[0];
    // Walks from the last layer to the first; testing before the decrement lets the unsigned index
    // stop at 0 without wrapping.
    for (size_t i = c.layers.size(); i-- > 0;) {
        const Layer& l = c.layers[i];
        if (l.kind != LayerKind::Solid || l.hidden || l.isMatte || !l.masks.empty() || l.matte != MatteKind::None)
            continue;
        if (l.transform.opacity.IsAnimated() || l.transform.opacity.value[0] < 100) continue;
        // The layer must last from the movie's in point to its out point. A parented layer is
        // passed over because the parent's transform would move it and is not worked out here.
        if (l.inPoint > m.inPoint || l.outPoint < m.outPoint || l.parent >= 0) continue;
        const Transform& t = l.transform;
        // An animated placement could cover the stage at one frame and bare it at another, so only
        // fixed ones qualify.
        if (t.position.IsAnimated() || t.scale.IsAnimated() || t.rotation.IsAnimated() || t.anchor.IsAnimated() ||
            t.splitPosition)
            continue;
        // Without rotation or skew the layer's edges stay parallel to the stage's, which the
        // four-edge test below relies on.
        if (t.rotation.value[0] != 0 || t.extras->skew.value[0] != 0) continue;
        const float sx = t.scale.value[0] / 100, sy = t.scale.value[1] / 100;
        // The anchor point lands on the position, so the left edge lies the scaled anchor distance
        // before it. With position 100, anchor 50, scale 200 and width 100, the left edge is 100 -
        // 50 * 2 = 0 and the right edge is 200.
        const float left = t.position.value[0] - t.anchor.value[0] * sx,
                    top = t.position.value[1] - t.anchor.value[1] * sy;
        if (left <= 0 && top <= 0 && left + l.width * sx >= m.width && top + l.height * sy >= m.height)
            return l.solidColor;
    }
    return kDefaultBackground;
}

}  // namespace

// The model is set once, in Adopt, so the change maps built from it stay valid for the life of
// this object.
struct Movie::Impl {
    // Null when loading failed or nothing was loaded; the helpers below that read it expect the
    // caller to have checked.
    std::shared_ptr<const Model> model;
    std::string error;
    uint32_t background = kDefaultBackground;
    Renderer renderer;
    ClockSource clock = SystemLocalTime;
    bool playing = false;
    bool resume = false;       // Play() was called: the time base restarts at the next frame
    double pausedElapsed = 0;  // seconds into the segment when paused
    // Segments
    Segment segment;
    // Host time, in seconds, at which the segment's first frame falls.
    double segmentStart = 0;
    bool started = false;
    // False until a first clock reading exists; without one there is nothing to compare, so no
    // clock event fires.
    bool haveTime = false;
    LocalTime lastTime;
    float frame = 0;
    // Hover
    bool pointerInside = false;
    Point pointer;
    // Name of the area the pointer was over at the last hover test, empty for none.
    std::string hovered;
    int lastWidth = 0, lastHeight = 0;
    uint64_t lastSerial = 0;  // the target of the last Render without a movie
    bool hasHoverLayers = false;
    // When the picture can change
    double lastSeconds = 0;                       // the time of the last Render
    bool followsClock = false;                    // digit slots or clock segments
    bool calm = false;                            // idle only: see SetCalm
    // Indexed by a bool: 0 for authored digits, 1 for clock digits. Each map is built when first
    // needed, also from const methods, hence mutable.
    mutable std::optional<ChangeMap> changes[2];  // digits as authored, digits from the clock
    mutable std::optional<std::vector<std::vector<LayerChanges>>>
        layerChanges[2];  // per layer of every composition, as above
    SceneCache scene;     // the last frame's, to build the next from
    // The model's skipped features, then what frames left out so far (Dropped bits).
    mutable std::vector<std::string> skipped;
    // The Dropped bits that the list above was last built for.
    mutable unsigned skippedDropped = 0;

    // If the build throws, the slot stays empty and the next call tries again.
    const std::vector<std::vector<LayerChanges>>& ChangesByLayer(bool digitsFromClock) const {
        std::optional<std::vector<std::vector<LayerChanges>>>& maps = layerChanges[digitsFromClock];
        if (!maps) maps = ChangeMap::BuildForEveryLayer(*model, digitsFromClock);
        return *maps;
    }

    // The first marker of that name with a positive length wins; one of zero length counts as
    // absent, so a segment started from a marker always has frames to play.
    const Marker* FindMarker(const std::string& name) const {
        for (const Marker& mk : model->markers)
            if (mk.name == name && mk.duration > 0) return &mk;
        return nullptr;
    }

    // Without an idle marker the whole timeline from in to out point loops under an empty name.
    Segment Idle() const {
        if (const Marker* mk = FindMarker("idle")) return {"idle", mk->time, mk->duration, kIdle, true};
        return {"", model->inPoint, model->outPoint - model->inPoint, kIdle, true};
    }

    // Starts a one-shot segment, or leaves the current one running if the marker is missing, calm
    // is on or something more important plays. During a minute segment (3) a hover (2) is dropped,
    // while another minute event restarts it.
    void Request(const std::string& name, int priority, double now) {
        const Marker* mk = FindMarker(name);
        if (!mk || calm || priority < segment.priority) return;
        segment = {name, mk->time, mk->duration, priority, false};
        segmentStart = now;
    }

    // Takes the smaller of the two scales and splits the spare space evenly. A 100 x 50 movie in a
    // 300 x 200 target gets scale min(3, 4) = 3 and offsets 0 and 25, so the stage runs from (0,
    // 25) to (300, 175).
    Matrix Fit(int width, int height, IntRect* stage) const {
        const float s = std::min(static_cast<float>(width) / model->width, static_cast<float>(height) / model->height);
        const float ox = (static_cast<float>(width) - model->width * s) / 2,
                    oy = (static_cast<float>(height) - model->height * s) / 2;
        if (stage) {
            // Rounds halves down, so a pixel belongs to the stage when its centre is on or after
            // the near edge and before the far one: 10.5 gives 10, 10.6 gives 11.
            auto edge = [](float v) { return static_cast<int>(std::ceil(v - 0.5f)); };
            *stage = {edge(ox), edge(oy), edge(ox + model->width * s), edge(oy + model->height * s)};
        }
        return Matrix::Scale(s, s).Then(Matrix::Translate(ox, oy));
    }

    // Tests the pointer against the frame and size last rendered, the picture it was moving over.
    // It therefore has to run before Advance's result replaces the frame.
    void UpdateHover(double now) {
        if (!hasHoverLayers || lastWidth <= 0) return;
        std::string over;
        if (pointerInside) {
            const Matrix fit = Fit(lastWidth, lastHeight, nullptr);
            for (const HoverArea& a : BuildHoverAreas(*model, frame, fit)) {
                // The fit was already applied when the areas were built, so the identity matrix
                // keeps them in target pixels, like the pointer.
                const Outline o = Outline::Build(a.area, Matrix{}, 0.5f);
                if (o.Contains(pointer, FillRule::NonZero)) {
                    over = a.name;
                    break;
                }
            }
        }
        if (over == hovered) return;
        // Leaving is requested before entering. Both have equal priority, so when moving straight
        // between two areas the new area's segment replaces the old one's, and the leaving segment
        // plays only if the new area has no marker.
        if (!hovered.empty()) Request("hover." + hovered + ".out", kHover, now);
        if (!over.empty()) Request("hover." + over + ".over", kHover, now);
        // Stored even when a request was dropped, so a missed hover event is not made up later.
        hovered = over;
    }

    // Only the largest unit that changed raises an event: from 10:59:59 to 11:00:00 requests the
    // hour alone. If the movie has no hour marker nothing starts; it does not fall back to minute.
    void UpdateClock(const LocalTime& t, double now) {
        if (haveTime) {
            if (t.hour != lastTime.hour)
                Request("hour", kHour, now);
            else if (t.minute != lastTime.minute)
                Request("minute", kMinute, now);
            else if (t.second != lastTime.second)
                Request("second", kSecond, now);
        }
        lastTime = t;
        haveTime = true;
    }

    const ChangeMap& Changes() const {
        const bool digitsFromClock = clock != nullptr;
        std::optional<ChangeMap>& map = changes[digitsFromClock];
        if (!map) map = ChangeMap::Build(*model, digitsFromClock);
        return *map;
    }

    // When the timeline next moves the picture, from the frame last shown: a change in
    // the segment, the segment's end (idle takes over) or its loop back to the start.
    double TimelineChange() const {
        const ChangeMap& map = Changes();
        const double fr = model->frameRate;
        const float end = segment.start + segment.duration;
        const float next = map.Next(frame);
        // The frame distance divided by the rate gives seconds: at 30 frames per second, a change
        // 15 frames ahead is due 0.5 s after the last render.
        if (next < end) return lastSeconds + (next - frame) / fr;
        // Nothing moves between here and the end. If nothing moves from the segment's start
        // either, further loops look the same and the timeline never changes the picture.
        if (segment.loop && !(map.Next(segment.start) < end)) return std::numeric_limits<double>::infinity();
        return lastSeconds + (end - frame) / fr;
    }

    // Advances the segment state to `now` and returns the frame to show.
    float Advance(double now) {
        // Also taken on every render while paused: the start is moved along with the time, so the
        // elapsed time stays at pausedElapsed and the frame stands still. Paused 2 s in and
        // rendered at 100, the start becomes 98.
        if (!started || !playing || resume) {
            if (!started) segment = Idle();
            segmentStart = now - pausedElapsed;  // playing resumes where it paused
            started = true;
            resume = false;
        }
        if (calm && !segment.loop) {  // calmed in the middle of a move
            segment = Idle();
            segmentStart = now;
        }
        const double fr = model->frameRate;
        double elapsed = (now - segmentStart) * fr;
        if (elapsed < 0) {  // the host's clock went back: start over
            segmentStart = now;
            elapsed = 0;
        }
        // The overshoot carries into idle so no time is lost. With 30 frames at 30 per second and
        // 33 elapsed, the start moves on by 1 s and idle begins at its frame 3. The old duration
        // must be used before the segment is replaced.
        if (!segment.loop && elapsed >= segment.duration) {
            segmentStart += segment.duration / fr;
            elapsed -= segment.duration;
            segment = Idle();
        }
        // The length check avoids dividing by zero. With 60 frames at 30 per second and 150
        // elapsed, two loops are removed: the start moves on by 4 s and 30 frames remain.
        if (segment.loop && segment.duration > 0) {
            const double loops = std::floor(elapsed / segment.duration);
            if (loops > 0) {
                segmentStart += loops * segment.duration / fr;  // keeps the numbers small
                elapsed -= loops * segment.duration;
            }
        }
        return segment.start + static_cast<float>(std::clamp(elapsed, 0.0, static_cast<double>(segment.duration)));
    }
};

Movie::Movie() : m_impl(std::make_unique<Impl>()) {}

// No exception leaves the player: allocation failures on absurd sizes become an error
// text (loading) or an unchanged target (rendering).
void Movie::Adopt(LoadResult&& loaded) {
    m_impl->model = std::move(loaded.model);
    m_impl->error = std::move(loaded.error);
    if (m_impl->model) {
        m_impl->background = Premultiply(FindBackground(*m_impl->model));
        for (const Layer& l : m_impl->model->compositions[0].layers) m_impl->hasHoverLayers |= l.hover;
        // Digit slots count in every composition, whereas the hover flag above looks at the top
        // one only.
        for (const Composition& c : m_impl->model->compositions)
            for (const Layer& l : c.layers) m_impl->followsClock |= l.digitSlot >= 0;
        // FindMarker ignores empty markers just as Request does, so a marker that cannot play does
        // not make the host wake every second.
        for (const char* name : {"second", "minute", "hour"})
            m_impl->followsClock |= m_impl->FindMarker(name) != nullptr;
    }
}

Movie Movie::FromBytes(std::string_view json) {
    Movie m;
    LoadResult r;
    try {
        r = LoadMovieFromBytes(json);
    } catch (const std::exception& e) {
        // A null model with the exception's text makes Ok() false and Error() tell why.
        r = {nullptr, e.what()};
    }
    m.Adopt(std::move(r));
    return m;
}

// These are defaulted here because unique_ptr needs the complete Impl to delete it. A moved-from
// Movie holds no Impl, so it may only be assigned to or destroyed.
Movie::Movie(Movie&&) noexcept = default;
Movie& Movie::operator=(Movie&&) noexcept = default;
Movie::~Movie() = default;

bool Movie::Ok() const { return m_impl->model != nullptr; }
const std::string& Movie::Error() const { return m_impl->error; }
// The returned list can be the cached one, which a later call rebuilds when more has been dropped,
// so copy it to keep it.
const std::vector<std::string>& Movie::Skipped() const {
    static const std::vector<std::string> kNone;
    const Impl& m = *m_impl;
    if (!m.model) return kNone;
    const unsigned dropped = m.scene.Dropped() | m.renderer.Dropped();
    if (dropped == 0) return m.model->skipped;
    if (dropped != m.skippedDropped) {
        static const std::pair<unsigned, const char*> kNotes[] = {
            {kDroppedDeep, "content nested too deep (precomps, groups, repeaters) not drawn"},
            {kDroppedWork, "layers and shapes past a frame's work budget not drawn"},
            {kDroppedModifiers, "paths past a frame's budget of trims, round corners and merges not drawn"},
            {kDroppedDashes, "dashes past a frame's budget drawn as solid lines"},
            {kDroppedStrokes, "strokes past a frame's budget of outline points not drawn"},
        };
        // Starts again from the model's own list, so notes do not pile up across rebuilds.
        m.skipped = m.model->skipped;
        for (const auto& [bit, note] : kNotes)
            if (dropped & bit) m.skipped.emplace_back(note);
        m.skippedDropped = dropped;
    }
    return m.skipped;
}
const Model* Movie::GetModel() const { return m_impl->model.get(); }
float Movie::Width() const { return m_impl->model ? m_impl->model->width : 0; }
float Movie::Height() const { return m_impl->model ? m_impl->model->height : 0; }
float Movie::FrameRate() const { return m_impl->model ? m_impl->model->frameRate : 0; }
float Movie::InPoint() const { return m_impl->model ? m_impl->model->inPoint : 0; }
float Movie::OutPoint() const { return m_impl->model ? m_impl->model->outPoint : 0; }
uint32_t Movie::Background() const { return m_impl->background; }
void Movie::Play() {
    // Play has no time argument, so it leaves a flag for Advance to rebase on. Calling it while
    // already playing changes nothing.
    if (!m_impl->playing) m_impl->resume = true;
    m_impl->playing = true;
}

void Movie::Pause() {
    Impl& m = *m_impl;
    // The position comes from the frame last shown, not from the present time: frame 45 of a
    // segment starting at 30, at 30 per second, gives 0.5 s. A second Pause keeps the value, as
    // playing is then false.
    if (m.playing && m.started && m.model) m.pausedElapsed = (m.frame - m.segment.start) / m.model->frameRate;
    m.playing = false;
}
bool Movie::Playing() const { return m_impl->playing; }
void Movie::SetCalm(bool calm) { m_impl->calm = calm; }
bool Movie::Calm() const { return m_impl->calm; }
void Movie::SetClock(ClockSource clock) { m_impl->clock = std::move(clock); }
std::string Movie::CurrentSegment() const { return m_impl->segment.name; }
float Movie::CurrentFrame() const { return m_impl->frame; }
IntRect Movie::LastDamage() const { return m_impl->renderer.LastDamage(); }

double Movie::NextChange() const {
    const Impl& m = *m_impl;
    double next = std::numeric_limits<double>::infinity();
    if (!m.model) return next;
    if (!m.started || m.resume) return m.lastSeconds;  // Play() takes effect at the next frame
    try {
        if (m.playing) next = m.TimelineChange();
    } catch (const std::exception&) {
        return m.lastSeconds;  // no map (out of memory): say it moves, as it may
    }
    // Checked even while paused, since Render still reads the clock for the digits then.
    if (m.clock && m.followsClock) {
        // The clock source is the host's and may return any value; clamping keeps the wait between
        // 1 ms and 1 s. At 250 ms the next second is 0.75 s away.
        const int ms = std::clamp(m.lastTime.millisecond, 0, 999);
        next = std::min(next, m.lastSeconds + (1000 - ms) / 1000.0);
    }
    return next;
}

// Only noted here; the hit test waits for the next Render, which supplies the time a segment
// starts at.
void Movie::PointerMove(float x, float y) {
    m_impl->pointerInside = true;
    m_impl->pointer = {x, y};
}

void Movie::PointerLeave() { m_impl->pointerInside = false; }

void Movie::Invalidate() { m_impl->renderer.Invalidate(); }
void Movie::SetKeepStillLayers(bool keep) { m_impl->renderer.KeepStillLayers(keep); }

bool Movie::Render(double seconds, Bitmap& target) {
    try {
        return RenderUnguarded(seconds, target);
    } catch (const std::exception&) {
        // The failure may have left the target half drawn, so the next render must not build on
        // its pixels.
        m_impl->renderer.Invalidate();
        return false;
    }
}

bool Movie::RenderUnguarded(double seconds, Bitmap& target) {
    Impl& m = *m_impl;
    // Returns before any state changes, so an empty target neither reads the clock nor uses up an
    // event.
    if (target.width <= 0 || target.height <= 0) return false;
    if (!m.model) {
        // With no movie the target is filled once and then left alone until its size or buffer
        // changes.
        const bool changed =
            m.lastWidth != target.width || m.lastHeight != target.height || m.lastSerial != target.pixels.Serial();
        if (changed) target.Clear(m.background);
        m.lastWidth = target.width;
        m.lastHeight = target.height;
        m.lastSerial = target.pixels.Serial();
        return changed;
    }
    // One reading serves both the events and the digits, so they cannot disagree within a frame.
    const LocalTime now = m.clock ? m.clock() : LocalTime{};
    if (m.started && m.playing) {
        m.UpdateHover(seconds);
        m.UpdateClock(now, seconds);
    } else {
        // While paused, and on the first render, the time is noted without raising events, so
        // playing does not begin with a change that happened in between.
        m.lastTime = now;
        m.haveTime = true;
    }
    // Comes after the events so that a segment they start already shows in this frame.
    m.frame = m.Advance(seconds);
    m.lastSeconds = seconds;
    IntRect stage;
    const Matrix fit = m.Fit(target.width, target.height, &stage);
    const DigitOverrides digits = m.clock ? ClockSlots(now) : DigitOverrides{};
    // The change map must match the digits' source: clock digits with a clock, authored ones
    // without.
    RenderNode& scene = m.scene.Build(*m.model, m.frame, fit, digits, m.ChangesByLayer(m.clock != nullptr));
    m.lastWidth = target.width;
    m.lastHeight = target.height;
    return m.renderer.Render(scene, target, stage, m.background, /*skipIfUnchanged=*/true);
}

void Movie::RenderFrame(float frame, Bitmap& target, uint32_t background, const LocalTime* clock) {
    try {
        RenderFrameUnguarded(frame, target, background, clock, /*whole=*/true);
    } catch (const std::exception&) {
        m_impl->renderer.Invalidate();
    }
}

// Relies on the target still holding this movie's last drawing; otherwise call Invalidate() first
// or use RenderFrame.
bool Movie::UpdateFrame(float frame, Bitmap& target, uint32_t background, const LocalTime* clock) {
    try {
        return RenderFrameUnguarded(frame, target, background, clock, /*whole=*/false);
    } catch (const std::exception&) {
        m_impl->renderer.Invalidate();
        return false;
    }
}

bool Movie::RenderFrameUnguarded(float frame, Bitmap& target, uint32_t background, const LocalTime* clock, bool whole) {
    Impl& m = *m_impl;
    if (target.width <= 0 || target.height <= 0) return false;
    if (!m.model) {
        // With no movie there is no record of what the target holds, so it is filled on every call
        // and reported as drawn.
        target.Clear(background);
        return true;
    }
    IntRect stage;
    const Matrix fit = m.Fit(target.width, target.height, &stage);
    const DigitOverrides digits = clock ? ClockSlots(*clock) : DigitOverrides{};
    RenderNode& scene = m.scene.Build(*m.model, frame, fit, digits, m.ChangesByLayer(clock != nullptr));
    // The target is any buffer, not the last frame (a new one may even sit at
    // the old one's address): draw all of it.
    if (whole) m.renderer.Invalidate();
    return m.renderer.Render(scene, target, stage, background, /*skipIfUnchanged=*/true);
}

}  // namespace movie
