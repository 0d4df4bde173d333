#pragma once

#include "platform/geom/Matrix.h"
#include "platform/geom/Point.h"

namespace platform {

// Where the stage lies in a window: scaled uniformly to fit and centred, with
// bars on the two sides that are too long (letterboxing). Used in both
// directions: the renderer draws the stage through toWindow(), pointer
// positions come back through toStage().
struct Viewport {
    double scale = 1;
    double offsetX = 0;
    double offsetY = 0;

    // The largest uniform scale at which a stage of stageWidth x stageHeight fits
    // a window of windowWidth x windowHeight (any unit: points or pixels). A
    // window or stage with no area gives scale 1 and no offset, so nothing divides
    // by zero while a window is being minimised.
    static Viewport fit(double windowWidth, double windowHeight, double stageWidth, double stageHeight);

    // The same viewport in another unit, e.g. from window points to the pixels
    // of a high-density display (factor = pixels per point).
    Viewport scaled(double factor) const { return {scale * factor, offsetX * factor, offsetY * factor}; }

    Point toStage(double windowX, double windowY) const {
        return {(windowX - offsetX) / scale, (windowY - offsetY) / scale};
    }
    Matrix toWindow() const { return Matrix(scale, 0, 0, scale, offsetX, offsetY); }
};

} // namespace platform
