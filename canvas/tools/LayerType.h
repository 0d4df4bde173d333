#pragma once

#include <string>

namespace canvas {

// The canvas layer a tool works on.
class LayerType {
  public:
    static inline const std::string OBJECT_LAYER = "objectLayer";
    static inline const std::string DRAWING_LAYER = "drawingLayer";

    LayerType() = delete;
};

} // namespace canvas
