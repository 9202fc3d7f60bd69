// The placement rules; see PlacementRule.h.
#include "ui/PlacementRule.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace ui {

namespace {

// Pure arithmetic on boxes: the answers depend on the arguments alone. A first place is tried at
// the centre of the whole desktop and, if no single monitor contains it, moved to the monitor that
// MostOf picks. A rescue searches the monitors itself, then clamps the window into the chosen work
// area. Areas and squared distances are 64-bit because products of pixel counts can outgrow an
// int.
std::int64_t Overlap(const Box& a, const Box& b) {
    const std::int64_t width = std::min(a.right, b.right) - std::max(a.left, b.left);
    const std::int64_t height = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    // Both sides are tested before multiplying: boxes apart in both directions give two negative
    // numbers, whose product would look like an overlap.
    return width > 0 && height > 0 ? width * height : 0;
}

bool Contains(const Box& outer, const Box& inner) {
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

// Squared distance between two rectangles; 0 when they touch or overlap.
std::int64_t DistanceSquared(const Box& a, const Box& b) {
    // With a ending at 1920 and b starting at 2000, dx is 80; the 0 covers boxes that share
    // columns.
    const std::int64_t dx = std::max({0, b.left - a.right, a.left - b.right});
    const std::int64_t dy = std::max({0, b.top - a.bottom, a.top - b.bottom});
    return dx * dx + dy * dy;
}

Box Sized(Spot corner, int width, int height) { return {corner.x, corner.y, corner.x + width, corner.y + height}; }

// The monitor holding most of `window`; among equals the one nearest `centre`,
// then the primary, then the first.
const Monitor* MostOf(const std::vector<Monitor>& monitors, const Box& window, const Box& centre) {
    const Monitor* best = nullptr;
    // Any overlap beats -1, so the first monitor is taken even when it holds nothing of the
    // window, and best is set before best->primary is read.
    std::int64_t bestOverlap = -1, bestDistance = std::numeric_limits<std::int64_t>::max();
    for (const Monitor& m : monitors) {
        const std::int64_t overlap = Overlap(window, m.area);
        const std::int64_t distance = DistanceSquared(m.area, centre);
        const bool better = overlap != bestOverlap     ? overlap > bestOverlap
                            : distance != bestDistance ? distance < bestDistance
                                                       : m.primary && !best->primary;
        if (better) {
            best = &m;
            bestOverlap = overlap;
            bestDistance = distance;
        }
    }
    return best;
}

}  // namespace

Box DesktopBox(const std::vector<Monitor>& monitors) {
    if (monitors.empty()) return {};
    // Starting from a real monitor rather than an empty box keeps 0,0 out of the span unless a
    // monitor reaches it.
    Box desktop = monitors.front().area;
    for (const Monitor& m : monitors) {
        desktop.left = std::min(desktop.left, m.area.left);
        desktop.top = std::min(desktop.top, m.area.top);
        desktop.right = std::max(desktop.right, m.area.right);
        desktop.bottom = std::max(desktop.bottom, m.area.bottom);
    }
    return desktop;
}

Spot CentredIn(const Box& area, int width, int height) {
    // In an area from 0 to 1920, a width of 800 gives 560; a width of 2000 gives -40, which max
    // lifts to 0.
    return {std::max(area.left, area.left + (area.Width() - width) / 2),
            std::max(area.top, area.top + (area.Height() - height) / 2)};
}

Spot FirstPlace(const std::vector<Monitor>& monitors, int width, int height) {
    const Box desktop = DesktopBox(monitors);
    const Spot designed = CentredIn(desktop, width, height);
    const Box window = Sized(designed, width, height);
    // Two 1920-wide monitors side by side put an 800-wide window at 1520 to 2320, across the seam,
    // so neither contains it; with three, 2480 to 3280 lies within the middle one.
    for (const Monitor& m : monitors)
        if (Contains(m.area, window)) return designed;
    // The centre is passed as a box of no size, so distances are measured to a point.
    const int cx = desktop.left + desktop.Width() / 2, cy = desktop.top + desktop.Height() / 2;
    const Monitor* home = MostOf(monitors, window, {cx, cy, cx, cy});
    return home ? CentredIn(home->work, width, height) : designed;
}

Box Rescued(const std::vector<Monitor>& monitors, const Box& window, int grip) {
    for (const Monitor& m : monitors) {
        const Box seen{std::max(window.left, m.work.left), std::max(window.top, m.work.top),
                       std::min(window.right, m.work.right), std::min(window.bottom, m.work.bottom)};
        // One monitor must show the grip both ways; pieces on two are not added up. A window
        // smaller than the grip never passes here, but the clamp below leaves it alone if it
        // already lies inside the chosen work area.
        if (seen.Width() >= grip && seen.Height() >= grip) return window;
    }
    // The nearest monitor, as Windows finds it: most of the window, else the closest.
    const Monitor* home = nullptr;
    std::int64_t bestOverlap = -1, bestDistance = std::numeric_limits<std::int64_t>::max();
    for (const Monitor& m : monitors) {
        const std::int64_t overlap = Overlap(window, m.area), distance = DistanceSquared(window, m.area);
        if (overlap > bestOverlap || (overlap == bestOverlap && distance < bestDistance)) {
            home = &m;
            bestOverlap = overlap;
            bestDistance = distance;
        }
    }
    if (!home) return window;
    const Box& work = home->work;
    // Shrinking comes first: std::clamp needs its lower bound no greater than its upper, which
    // holds only once the size fits the work area.
    const int width = std::min(window.Width(), work.Width()), height = std::min(window.Height(), work.Height());
    // In a work area from 0 to 1920, an 800-wide window at 2500 comes back to 1120, flush with the
    // right edge.
    const int left = std::clamp(window.left, work.left, work.right - width);
    const int top = std::clamp(window.top, work.top, work.bottom - height);
    return {left, top, left + width, top + height};
}

}  // namespace ui
