#include "platform/render/Renderer.h"

#include "platform/bitmap/BitmapData.h"
#include "platform/bitmap/BitmapFilter.h"
#include "platform/display/Bitmap.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/render/RenderImages.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <limits>

// Drawing only what changed: the steps of a frame are noted without drawing
// and compared with the last frame's.

namespace platform {

using namespace renderImages;

namespace {

// Damage in more places than this is drawn again as one box around them all:
// each box costs a walk of the display list.
constexpr size_t MAX_REDRAWN_BOXES = 4;

// box widened, within target, until it holds at its sides every step that must
// be drawn whole (DrawStep::keepWhole) and that it meets.
PixelRect widenedToWholeShapes(PixelRect box, const std::vector<DrawStep>& steps, const PixelRect& target) {
    for (bool grew = true; grew;) {
        grew = false;
        for (const DrawStep& step : steps) {
            const PixelRect& area = step.area;
            if (!step.keepWhole || area.empty() || area.right <= box.left || area.left >= box.right ||
                area.bottom <= box.top || area.top >= box.bottom)
                continue;
            if (area.left < box.left || area.right > box.right) {
                box.left = std::max(std::min(box.left, area.left), target.left);
                box.right = std::min(std::max(box.right, area.right), target.right);
                grew = true;
            }
        }
    }
    return box;
}

} // namespace

std::vector<PixelRect> Renderer::renderChanges(cairo_t* cr, const DisplayObject& root,
                                               const RootOptions& options, uint32_t background) {
    PixelRect target = clipRect(cr);
    prepare(root, options, target);
    std::vector<DrawStep> steps;
    ++m_stepPass;
    if (isInvertible(options.matrix)) {
        m_steps = &steps;
        cairo_save(cr);
        drawComposed(cr, root, options.matrix, options.colorTransform, options.blendMode, nullptr, Matrix(),
                     false);
        cairo_restore(cr);
        m_steps = nullptr;
    }
    std::erase_if(m_subtreeBitmaps, [&](const auto& entry) { return entry.second.lastPass != m_stepPass; });
    std::erase_if(m_maskSteps, [&](const auto& entry) { return entry.second.lastPass != m_stepPass; });
    bool sameFrame = m_lastSteps && m_lastSteps->root.lock().get() == &root &&
                     m_lastSteps->options.matrix == options.matrix &&
                     m_lastSteps->options.colorTransform == options.colorTransform &&
                     m_lastSteps->options.blendMode == options.blendMode &&
                     m_lastSteps->options.filterScale == options.filterScale && m_lastSteps->target == target;
    // A content step's object is the display object itself, alive while this
    // frame's steps are taken.
    auto changedArea = [](const DrawStep& before, const DrawStep& now) -> std::optional<PixelRect> {
        const auto* object = static_cast<const DisplayObject*>(now.object);
        const std::optional<Rectangle> local = object->contentChangedSince(before.version);
        if (!local)
            return std::nullopt;
        return intersect(pixelsCovering(*local, now.device), now.clip);
    };
    std::vector<PixelRect> boxes = sameFrame ? DamageTracker::damage(m_lastSteps->steps, steps, changedArea)
                                             : std::vector<PixelRect>{target};
    auto last = std::make_unique<LastSteps>();
    last->root = weakOf(root);
    last->options = options;
    last->target = target;
    last->steps = std::move(steps);
    m_lastSteps = std::move(last);

    cairo_save(cr);
    cairo_identity_matrix(cr);
    // What changed is drawn again in boxes that cut no shape at the sides.
    // Cairo rasterises a shape row by row and chooses how to sample each row
    // (analytically, or at sub-rows) from every edge of the shape in that row;
    // a clip that cuts the shape at the side replaces the edges beyond it, which
    // can change that choice and so the antialiased pixels inside the clip by a
    // level. Clipped above and below only, a shape's rows keep their edges.
    // Each box is drawn under a clip of its own: cairo gives an edge crossing a
    // pixel the same value under any one whole-pixel rectangle, but may round it
    // differently under a union of several. Boxes merged may meet more shapes.
    std::vector<PixelRect> drawn;
    for (const PixelRect& box : boxes)
        drawn.push_back(intersect(box, target));
    for (bool grew = true; grew;) {
        drawn = DamageTracker::merge(drawn, MAX_REDRAWN_BOXES);
        grew = false;
        for (PixelRect& box : drawn) {
            PixelRect wider = widenedToWholeShapes(box, m_lastSteps->steps, target);
            grew = grew || !(wider == box);
            box = wider;
        }
    }
    for (const PixelRect& box : drawn) {
        cairo_save(cr);
        cairo_rectangle(cr, box.left, box.top, box.width(), box.height());
        cairo_clip(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_rgba(cr, ((background >> 16) & 0xFF) / 255.0, ((background >> 8) & 0xFF) / 255.0,
                              (background & 0xFF) / 255.0, (background >> 24) / 255.0);
        cairo_paint(cr);
        renderWithin(cr, root, options, target);
        cairo_restore(cr);
    }
    if (drawn.empty()) {
        // Nothing on the target changed, so it still shows exactly the current
        // state: let isUpToDate say so until something changes again.
        if (m_lastFrame && m_lastFrame->root.lock().get() == &root && m_lastFrame->targetArea == target &&
            m_lastFrame->options.matrix == options.matrix &&
            m_lastFrame->options.colorTransform == options.colorTransform &&
            m_lastFrame->options.blendMode == options.blendMode &&
            m_lastFrame->options.filterScale == options.filterScale) {
            m_lastFrame->version = root.contentVersion();
            for (auto& [bitmap, version] : m_lastFrame->bitmaps)
                if (auto b = bitmap.lock())
                    version = b->version();
        }
    }
    cairo_restore(cr);
    if (m_lastFrame && m_lastFrame->root.lock().get() == &root && m_lastFrame->targetArea == target)
        m_lastFrame->bitmaps = bitmapsShown();
    return drawn;
}

Renderer::BitmapLog Renderer::bitmapsShown() const {
    // A redraw of some boxes notes only the pictures drawn in them; isUpToDate
    // must watch every picture the frame shows, so they are taken from the
    // steps just noted: what each kept subtree shows, and each picture of its own.
    BitmapLog log;
    auto note = [&log](const BitmapData* data) {
        log.emplace_back(std::const_pointer_cast<BitmapData>(data->weak_from_this().lock()), data->version());
    };
    for (const auto& [object, entry] : m_subtreeBitmaps)
        for (const BitmapData* data : entry.bitmaps)
            note(data);
    for (const DrawStep& step : m_lastSteps->steps)
        if (step.kind == DrawStep::Kind::Content)
            if (auto* bitmap = dynamic_cast<const Bitmap*>(static_cast<const DisplayObject*>(step.object)))
                if (auto data = bitmap->bitmapData())
                    note(data.get());
    return log;
}

void Renderer::recordStep(cairo_t* cr, DrawStep::Kind kind, const DisplayObject& object, uint64_t version,
                          uint64_t bitmapStamp, const Matrix& device, const ColorTransform& ct,
                          BlendOperation blend, const PixelRect& area) {
    DrawStep step;
    step.object = &object;
    step.kind = kind;
    step.version = version;
    step.bitmapStamp = bitmapStamp;
    step.device = device;
    step.colorTransform = ct;
    step.blend = blend;
    step.clip = clipRect(cr);
    step.area = intersect(area, step.clip);
    step.clipOnWholePixels = m_unalignedScrolls == 0;
    m_steps->push_back(step);
}

const Renderer::MaskStep& Renderer::maskChange(const DisplayObject& mask, const Matrix& maskDevice,
                                               const PixelRect& runArea) {
    MaskStep& last = m_maskSteps[&mask];
    last.lastPass = m_stepPass;
    bool sameMask = last.owner.lock().get() == &mask && last.device == maskDevice;
    if (sameMask && last.version == mask.contentVersion())
        return last;
    PixelRect added;
    if (sameMask && last.children.onlyGained(mask)) {
        const auto& children = dynamic_cast<const DisplayObjectContainer&>(mask).children();
        for (size_t i = last.children.list.size(); i < children.size(); ++i) {
            const DisplayObject& child = *children[i];
            Matrix childDevice = child.localToParentMatrix();
            childDevice.concat(maskDevice);
            PixelRect box = intersect(deviceRect(child, childDevice), runArea);
            if (box.empty())
                continue;
            added = added.joined(box);
        }
    } else {
        last.children.clear();
        last.redrawAll = mask.contentVersion();
    }
    last.children.noteAdded(mask);
    last.owner = weakOf(mask);
    last.device = maskDevice;
    last.version = mask.contentVersion();
    last.added = added;
    return last;
}

void Renderer::recordMaskStep(cairo_t* cr, const DisplayObject& mask, const MaskStep& change,
                              const Matrix& device, const ColorTransform& ct) {
    // Known apart from the run's own step by an address inside the mask, which
    // no other object starts at.
    m_steps->push_back({});
    DrawStep& step = m_steps->back();
    step.object = reinterpret_cast<const char*>(&mask) + 1;
    step.kind = DrawStep::Kind::ClippedRun;
    step.version = change.version;
    step.device = device;
    step.colorTransform = ct;
    step.clip = clipRect(cr);
    step.area = intersect(change.added, step.clip);
}

uint64_t Renderer::ownBitmapStamp(const DisplayObject& object) {
    if (auto* bitmap = dynamic_cast<const Bitmap*>(&object))
        if (auto data = bitmap->bitmapData())
            return mixHash(std::bit_cast<uint64_t>(data.get()), data->version());
    return 0;
}

uint64_t Renderer::subtreeBitmapStamp(const DisplayObject& object) {
    // Which bitmaps a subtree shows changes only with its content version, so
    // the walk (thousands of discs under the steam screen's mask) is done once
    // per version, and then only for the children that changed; only the
    // bitmaps' own versions are read every frame. Content versions are never
    // reused, so an object and its version name one state of one subtree, even
    // after an object died and another was made at its address.
    SubtreeBitmaps& entry = m_subtreeBitmaps[&object];
    if (!entry.valid || entry.version != object.contentVersion())
        refreshBitmaps(entry, object);
    entry.lastPass = m_stepPass;
    // The objects of the subtree hold these bitmaps while its version stands.
    uint64_t stamp = 0;
    for (const BitmapData* data : entry.bitmaps)
        stamp = mixHash(stamp, mixHash(std::bit_cast<uint64_t>(data), data->version()));
    return stamp;
}

void Renderer::refreshBitmaps(SubtreeBitmaps& entry, const DisplayObject& object) {
    auto* container = dynamic_cast<const DisplayObjectContainer*>(&object);
    if (container && entry.valid && entry.childrenMark.count == entry.children.size() &&
        container->onlyAddedSince(entry.childrenMark)) {
        // Only children added on top: theirs come after the bitmaps noted.
        const auto& children = container->children();
        for (size_t i = entry.children.size(); i < children.size(); ++i) {
            const DisplayObject& child = *children[i];
            collectBitmaps(child, entry.bitmaps);
            if (child.mask())
                collectBitmaps(*child.mask(), entry.bitmaps);
            entry.children.emplace_back(&child, child.contentVersion());
            entry.ends.push_back(entry.bitmaps.size());
        }
        entry.version = object.contentVersion();
        entry.childrenMark = container->markChildren();
        return;
    }
    SubtreeBitmaps fresh;
    fresh.version = object.contentVersion();
    fresh.valid = true;
    if (auto* bitmap = dynamic_cast<const Bitmap*>(&object))
        if (auto data = bitmap->bitmapData())
            fresh.bitmaps.push_back(data.get());
    fresh.ownCount = fresh.bitmaps.size();
    if (container) {
        const auto& children = container->children();
        fresh.children.reserve(children.size());
        fresh.ends.reserve(children.size());
        for (size_t i = 0; i < children.size(); ++i) {
            const DisplayObject& child = *children[i];
            std::pair<const DisplayObject*, uint64_t> state(&child, child.contentVersion());
            if (entry.valid && i < entry.children.size() && entry.children[i] == state) {
                // An unchanged child (its mask included) shows the bitmaps it showed.
                size_t begin = i ? entry.ends[i - 1] : entry.ownCount;
                fresh.bitmaps.insert(fresh.bitmaps.end(), entry.bitmaps.begin() + ptrdiff_t(begin),
                                     entry.bitmaps.begin() + ptrdiff_t(entry.ends[i]));
            } else {
                collectBitmaps(child, fresh.bitmaps);
                if (child.mask())
                    collectBitmaps(*child.mask(), fresh.bitmaps);
            }
            fresh.children.push_back(state);
            fresh.ends.push_back(fresh.bitmaps.size());
        }
        fresh.childrenMark = container->markChildren();
    }
    entry = std::move(fresh);
}

void Renderer::collectBitmaps(const DisplayObject& object, std::vector<const BitmapData*>& out) {
    if (auto* bitmap = dynamic_cast<const Bitmap*>(&object))
        if (auto data = bitmap->bitmapData())
            out.push_back(data.get());
    if (auto* container = dynamic_cast<const DisplayObjectContainer*>(&object))
        for (const auto& child : container->children()) {
            collectBitmaps(*child, out);
            if (child->mask())
                collectBitmaps(*child->mask(), out);
        }
}

} // namespace platform
