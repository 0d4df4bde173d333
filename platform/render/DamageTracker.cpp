/*
 * Works out which pixels must be repainted between two frames, then reduces those boxes to a few.
 * damage pairs each step of the new draw list with the step of the old list that has the same
 * object and kind, and returns boxes for steps that appeared, vanished, moved in the stacking
 * order or changed how they paint. merge folds touching boxes together and falls back to one
 * bounding box when too many remain. Neither call keeps state between calls.
 */
#include "platform/render/DamageTracker.h"

#include <algorithm>
#include <cstddef>
#include <unordered_map>

namespace platform {
namespace {

// A step is found again across frames by its object and kind; when the old list holds a key twice,
// emplace keeps the first index, so the second copy is never matched and its area is reported as
// gone.
struct StepKey {
    const void* object;
    DrawStep::Kind kind;
    bool operator==(const StepKey&) const = default;
};

struct StepKeyHash {
    size_t operator()(const StepKey& key) const {
        return std::hash<const void*>()(key.object) * 31 + size_t(key.kind);
    }
};

bool samePixels(const DrawStep& a, const DrawStep& b) {
    return a.version == b.version && a.bitmapStamp == b.bitmapStamp && a.device == b.device &&
           a.colorTransform == b.colorTransform && a.blend == b.blend && a.clip == b.clip && a.area == b.area;
}

// Version and area may differ here: only the drawn content changed, and both clips must lie on
// whole pixels.
bool onlyContentChanged(const DrawStep& a, const DrawStep& b) {
    return a.bitmapStamp == b.bitmapStamp && a.device == b.device && a.colorTransform == b.colorTransform &&
           a.blend == b.blend && a.clip == b.clip && a.clipOnWholePixels && b.clipOnWholePixels;
}

} // namespace

std::vector<PixelRect> DamageTracker::damage(const std::vector<DrawStep>& before,
                                             const std::vector<DrawStep>& now,
                                             const ChangedArea& changedArea) {
    // Each step is known by its object and kind; the step drawn just before it
    // stands for its place in the stacking order.
    std::unordered_map<StepKey, size_t, StepKeyHash> earlier;
    for (size_t i = 0; i < before.size(); ++i)
        earlier.emplace(StepKey{before[i].object, before[i].kind}, i);
    std::vector<bool> matched(before.size(), false);
    std::vector<PixelRect> boxes;
    auto add = [&boxes](const PixelRect& box) {
        if (!box.empty())
            boxes.push_back(box);
    };
    for (size_t i = 0; i < now.size(); ++i) {
        const DrawStep& step = now[i];
        auto found = earlier.find(StepKey{step.object, step.kind});
        // A new step, or a second step with an already matched key, repaints its whole area.
        if (found == earlier.end() || matched[found->second]) {
            add(step.area);
            continue;
        }
        size_t j = found->second;
        matched[j] = true;
        const DrawStep& old = before[j];
        // For example, now[3] matched to before[5] keeps its place only if now[2] and before[4]
        // share object and kind.
        bool samePlaceInOrder =
            (i == 0 && j == 0) || (i > 0 && j > 0 && now[i - 1].object == before[j - 1].object &&
                                   now[i - 1].kind == before[j - 1].kind);
        if (samePixels(step, old) && samePlaceInOrder)
            continue;
        if (samePlaceInOrder && step.kind == DrawStep::Kind::Content && changedArea &&
            onlyContentChanged(step, old)) {
            // A drawing that grew (a stroke in progress) tells where.
            if (std::optional<PixelRect> changed = changedArea(old, step)) {
                add(*changed);
                continue;
            }
        }
        // A moved or repainted step needs both where it was and where it is.
        add(old.area);
        add(step.area);
    }
    for (size_t j = 0; j < before.size(); ++j)
        if (!matched[j])
            add(before[j].area);
    return boxes;
}

std::vector<PixelRect> DamageTracker::merge(const std::vector<PixelRect>& boxes, size_t maxBoxes) {
    std::vector<PixelRect> merged;
    for (PixelRect box : boxes) {
        if (box.empty())
            continue;
        // Fold in every box it touches, until none does.
        for (bool grew = true; grew;) {
            grew = false;
            for (size_t i = 0; i < merged.size(); ++i) {
                const PixelRect& other = merged[i];
                // Boxes that only share an edge also merge, since every comparison uses <=.
                if (other.left <= box.right && box.left <= other.right && other.top <= box.bottom &&
                    box.top <= other.bottom) {
                    box = box.joined(other);
                    merged.erase(merged.begin() + std::ptrdiff_t(i));
                    grew = true;
                    break;
                }
            }
        }
        merged.push_back(box);
    }
    // A maxBoxes of 0 counts as 1; for example, three separate boxes with maxBoxes 2 become one
    // bounding box.
    if (merged.size() > std::max<size_t>(maxBoxes, 1)) {
        PixelRect all = merged.front();
        for (const PixelRect& box : merged)
            all = all.joined(box);
        merged = {all};
    }
    return merged;
}

} // namespace platform
