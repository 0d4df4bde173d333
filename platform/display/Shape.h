/*
 * Declares a display object that has only a vector drawing and no children. Drawing, bounds and
 * hit tests all go to the Graphics member it owns.
 */
#pragma once

#include "platform/display/DisplayObject.h"
#include "platform/display/Graphics.h"

namespace platform {

// A display object that is only a vector drawing.
class Shape : public DisplayObject {
  public:
    Shape();
    ~Shape() override;
    static std::shared_ptr<Shape> create() { return std::make_shared<Shape>(); }

    Graphics& graphics() { return m_graphics; }
    const Graphics& graphics() const { return m_graphics; }

    void drawContent(cairo_t* cr) const override;
    Rectangle contentBounds() const override;
    Rectangle contentRect() const override;
    bool hitTestContent(double localX, double localY, bool shapeFlag) const override;

  private:
    // The drawing belongs to this shape alone, as a member rather than a shared object, and it is
    // built with a pointer back to this shape.
    Graphics m_graphics{this};
};

} // namespace platform
