// Rasterizing a display list (Scene.h) into a Bitmap with the rasterizer and compositing
// primitives, with a cache of device outlines between frames: a path whose points,
// matrix and stroke are unchanged is not flattened or stroked again (and, filled alike
// frame after frame, not scan converted again either: see FillOutline); a stroke alike
// under another matrix (a repeater's copies) is not stroked again either. What it works out
// for a node (outline, bounds, a key of what it shows) it leaves with the node (Derived), so
// a node the scene carries over from the last frame is not worked out again: it takes the
// display list to write into as well as to read. A cheap key of
// the whole list tells whether a frame would differ from the previous one, so an
// unchanged frame costs no rasterizing at all. Not the scene evaluation and not the Player.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

#include "movie/Bitmap.h"
#include "movie/Scene.h"

namespace movie {

// An outline the renderer made, with what its fills keep from frame to frame; its cache
// and the nodes that show it share it.
struct CachedOutline {
    Outline outline;
    FillMemory fills;
};

class Renderer {
public:
    // Makes `target` show `root` drawn inside `clip` over `background`. When the target
    // is the buffer of the last call (the same pixel store serial, size, clip and
    // background: a new buffer at the old one's address is not) it is taken to still
    // hold that frame: only the layers that changed are drawn again, inside the
    // rectangle they cover now or covered then, and nothing at all when nothing changed.
    // Returns whether it drew; an unchanged frame returns !skipIfUnchanged.
    bool Render(RenderNode& root, Bitmap& target, const IntRect& clip, uint32_t background, bool skipIfUnchanged);

    // Forgets the last frame: the next Render draws the whole target.
    void Invalidate() { m_hasLast = false; }

    // Whether a whole-target frame may keep its still bottom layers as pixels for later
    // frames to start from: a second buffer of the target's size. On unless told otherwise;
    // turning it off lets the kept pixels go.
    void KeepStillLayers(bool keep) {
        m_keepStill = keep;
        if (!keep) m_base = {};
    }

    // The pixels the last Render drew (empty when it drew nothing).
    IntRect LastDamage() const { return m_lastDamage; }

    // What its frames so far left out to stay within their budgets (Dropped bits).
    unsigned Dropped() const { return m_dropped; }

private:
    struct CacheEntry {
        std::shared_ptr<CachedOutline> outline;  // nodes hold it too, while they show it
        uint64_t lastUsed = 0;
    };
    struct Item {
        uint64_t key;
        IntRect bounds;
        IntRect cover;
    };

    // The steps of Render.
    void StartFrame();
    uint64_t PrepareFrame(RenderNode& root, bool itemized, uint64_t key, const IntRect& clip, std::vector<Item>& items);
    void ForgetUnusedOutlines();
    IntRect DamageSince(const Bitmap& target, const IntRect& clip, uint32_t background, uint64_t key, bool itemized,
                        const std::vector<Item>& items) const;
    void RememberFrame(const Bitmap& target, const IntRect& clip, uint32_t background, uint64_t key, bool itemized,
                       const IntRect& damage);
    void PaintItems(RenderNode& root, const std::vector<Item>& items, const std::vector<Item>* lastItems,
                    Bitmap& target, const IntRect& clip, uint32_t background, const IntRect& damage);
    void ClearForItems(RenderNode& root, const std::vector<Item>& items, Bitmap& target, uint32_t background,
                       const IntRect& damage, const IntRect& paintClip, size_t opaque, const IntRect& cover);

    void Prepare(RenderNode& node, const IntRect& clip);
    void PrepareGroup(RenderNode& node, Derived& d, const IntRect& clip);
    void PrepareDraw(DrawNode& draw, Derived& d, const IntRect& clip);
    static bool DrawnBefore(const RenderNode& node, const DrawNode* stop, const IntRect& area, bool& reached);
    std::shared_ptr<CachedOutline> OutlineFor(DrawNode& draw, const IntRect& clip, uint64_t& key);
    std::shared_ptr<CachedOutline> MaskOutlineFor(const MaskNode& mask, const IntRect& clip, uint64_t& key);
    std::shared_ptr<CachedOutline> Lookup(uint64_t geometryKey);
    const Path* KeptStroke(uint64_t key) const;
    void KeepStroke(uint64_t key, Path&& outline);
    std::shared_ptr<CachedOutline> Store(uint64_t geometryKey, Outline&& outline);

    void Draw(RenderNode& node, Bitmap& target, const IntRect& clip, float opacity);
    IntRect LayerArea(const RenderNode& node, const IntRect& clip, float opacity, const Bitmap& target) const;
    static size_t LayerCost(const RenderNode& node, const IntRect& area);
    static size_t OffscreenCap(const Bitmap& target);
    void DrawMasks(RenderNode& node, Bitmap& layer, const IntRect& area);
    Bitmap& AcquireBitmap(const IntRect& area, const IntRect& painted = {});
    AlphaMask& AcquireMask(const IntRect& area, uint8_t value);

    std::unordered_map<uint64_t, CacheEntry> m_cache;
    // The last few strokes' outlines before the matrix (the copies of a repeater, turned
    // and moved, stroke alike), keyed by path, style, dashes and tolerance.
    struct KeptStrokeEntry {
        uint64_t key = 0;
        Path outline;
    };
    std::array<KeptStrokeEntry, 4> m_strokes;
    size_t m_nextStroke = 0;
    uint64_t m_frame = 0;
    float m_frameDashes = 0;
    size_t m_frameStrokePoints = 0;
    unsigned m_dropped = 0;
    uint64_t m_lastKey = 0;
    bool m_hasLast = false;
    IntRect m_lastDamage;
    uint64_t m_lastSerial = 0;  // the PixelStore::Serial() of the last target
    int m_lastWidth = 0, m_lastHeight = 0;
    uint32_t m_lastBackground = 0;
    IntRect m_lastClip;
    bool m_lastItemized = false;
    std::vector<Item> m_lastItems;
    // The background with the bottom layers that stayed the same from one frame to the
    // next drawn over it, all of the target: frames whose bottom layers are still those
    // start from a copy of it instead of clearing and drawing them again.
    struct Base {
        Bitmap pixels;
        std::vector<uint64_t> keys;  // of the layers it holds, bottom first
        uint32_t background = 0;
        IntRect clip;
        bool valid = false;
    };
    Base m_base;
    bool m_keepStill = true;
    size_t UsableBase(const std::vector<Item>& items, const Bitmap& target, const IntRect& clip,
                      uint32_t background) const;
    uint64_t m_pass = 0;        // this renderer's mark on the nodes it worked out (Derived)
    size_t m_outlinesUsed = 0;  // by the nodes worked out this frame
    // Offscreen buffers reused between frames, taken like a stack.
    std::deque<Bitmap> m_bitmaps;
    std::deque<AlphaMask> m_masks;
    size_t m_bitmapsInUse = 0, m_masksInUse = 0;
    size_t m_offscreenPixels = 0;  // of the layers drawing now
    IntRect m_fresh;               // target pixels not cleared, for the first group drawn to composite onto
    // The draw whose opaque pixels were filled with its colour as the target was cleared:
    // it draws only around them.
    const DrawNode* m_prefilledDraw = nullptr;
    IntRect m_prefilled;
};

}  // namespace movie
