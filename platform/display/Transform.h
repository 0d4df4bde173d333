#pragma once

#include "platform/geom/ColorTransform.h"
#include "platform/geom/Matrix.h"

namespace platform {

class DisplayObject;

// The transform of one display object as one value: reading and writing go straight
// to the object. A view: it must not outlive its object.
class Transform {
  public:
    explicit Transform(DisplayObject& object) : m_object(&object) {}

    Matrix matrix() const;
    void setMatrix(const Matrix& value);
    ColorTransform colorTransform() const;
    void setColorTransform(const ColorTransform& value);
    // Local to stage coordinates.
    Matrix concatenatedMatrix() const;

  private:
    DisplayObject* m_object;
};

} // namespace platform
