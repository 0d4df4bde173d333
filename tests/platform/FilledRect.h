#pragma once

#include "platform/display/Shape.h"

#include <cstdint>
#include <memory>

namespace {

// A shape that is one filled rectangle, the usual subject of the renderer's tests.
std::shared_ptr<platform::Shape> rect(double x, double y, double w, double h, uint32_t rgb,
                                      double alpha = 1) {
    auto shape = platform::Shape::create();
    shape->graphics().beginFill(rgb, alpha);
    shape->graphics().drawRect(x, y, w, h);
    shape->graphics().endFill();
    return shape;
}

} // namespace
