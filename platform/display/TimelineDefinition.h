#pragma once

#include "platform/geom/ColorTransform.h"
#include "platform/geom/Matrix.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class DisplayObject;

// The properties a timeline gives a placed instance on one frame.
struct PlacementState {
    Matrix matrix;
    ColorTransform colorTransform;
    // Morph ratio, 0..65535 as the movie stores it.
    double ratio = 0;

    bool operator==(const PlacementState&) const = default;
};

// A keyframe of a placement: the values reached at frame (1-based). Between two
// keyframes every number is interpolated linearly.
struct PlacementKey {
    int32_t frame = 1;
    PlacementState state;
};

// One instance living at one depth over the frames from..to (1-based, inclusive).
// While a playhead moves between two frames of the same placement, the instance
// stays; leaving the span takes it off, entering it again makes a fresh one.
struct Placement {
    int32_t depth = 1;
    int32_t from = 1;
    int32_t to = 1;
    // Makes a fresh instance of the placed symbol; never null for a usable placement.
    std::function<std::shared_ptr<DisplayObject>()> create;
    // Applies a morph ratio to an instance this placement made; empty for symbols
    // that do not morph.
    std::function<void(DisplayObject&, double ratio)> applyRatio;
    std::string instanceName;
    // The symbol's own offset within the placement (a text field whose box starts
    // away from its origin): the instance's matrix is inner, then the state's.
    Matrix inner;
    // Whether the instance is drawn through a kept image (DisplayObject::cacheAsBitmap).
    bool cacheAsBitmap = false;
    // Non-zero: the instance masks the placements at depths depth+1..clipDepth.
    int32_t clipDepth = 0;
    // The state at frame `from`.
    PlacementState initial;
    // Further keyframes in increasing frame order, all within from..to.
    std::vector<PlacementKey> keys;

    bool holds(int32_t frame) const { return frame >= from && frame <= to; }
    // The interpolated state at frame; frames outside the span clamp to it.
    PlacementState stateAt(int32_t frame) const;
};

struct FrameLabel {
    std::string name;
    int32_t frame = 1;
};

// An event sound started when the playhead enters frame by playing on.
struct FrameSound {
    int32_t frame = 1;
    std::function<void()> start;
};

// What a movie clip's timeline holds: shared, never changed once built, by every
// instance of the symbol.
struct TimelineDefinition {
    int32_t frameCount = 1;
    std::vector<FrameLabel> labels;
    std::vector<Placement> placements;
    std::vector<FrameSound> sounds;
};

} // namespace platform
