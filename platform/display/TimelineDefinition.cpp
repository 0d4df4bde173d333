/*
 * Computes a placement's properties at any frame by walking its keyframes in order and mixing the
 * two keys that surround the frame. MovieClip applies these states when it moves its playhead.
 */
#include "platform/display/TimelineDefinition.h"

namespace platform {

namespace {

double mix(double a, double b, double t) {
    return a + (b - a) * t;
}

// Each matrix entry, color multiplier and offset, and the morph ratio is mixed on its own, with no
// link between entries.
PlacementState interpolate(const PlacementState& a, const PlacementState& b, double t) {
    PlacementState out;
    out.matrix = Matrix(mix(a.matrix.a, b.matrix.a, t), mix(a.matrix.b, b.matrix.b, t),
                        mix(a.matrix.c, b.matrix.c, t), mix(a.matrix.d, b.matrix.d, t),
                        mix(a.matrix.tx, b.matrix.tx, t), mix(a.matrix.ty, b.matrix.ty, t));
    const ColorTransform& p = a.colorTransform;
    const ColorTransform& q = b.colorTransform;
    out.colorTransform = ColorTransform(
        mix(p.redMultiplier, q.redMultiplier, t), mix(p.greenMultiplier, q.greenMultiplier, t),
        mix(p.blueMultiplier, q.blueMultiplier, t), mix(p.alphaMultiplier, q.alphaMultiplier, t),
        mix(p.redOffset, q.redOffset, t), mix(p.greenOffset, q.greenOffset, t),
        mix(p.blueOffset, q.blueOffset, t), mix(p.alphaOffset, q.alphaOffset, t));
    out.ratio = mix(a.ratio, b.ratio, t);
    return out;
}

} // namespace

PlacementState Placement::stateAt(int32_t frame) const {
    int32_t previousFrame = from;
    const PlacementState* previous = &initial;
    // With from 1 and a key at frame 11, frame 6 gives t = 5 / 10 = 0.5, halfway between the
    // initial state and the key.
    for (const PlacementKey& key : keys) {
        if (frame < key.frame) {
            // A key that is not later than the one before it ends the walk, and the previous state
            // is returned as it is.
            if (key.frame <= previousFrame)
                break;
            double t = double(frame - previousFrame) / double(key.frame - previousFrame);
            // t is at most 0 only for frames at or before the previous key, such as frames before
            // from, which get the initial state.
            return t <= 0 ? *previous : interpolate(*previous, key.state, t);
        }
        previousFrame = key.frame;
        previous = &key.state;
    }
    // Frames at or after the last key keep that key's state.
    return *previous;
}

} // namespace platform
