/*
 * Shape hands its drawing, its bounds and its hit tests to its Graphics, in the same way Sprite
 * handles its own drawing.
 */
#include "platform/display/Shape.h"

namespace platform {

Shape::Shape() = default;

Shape::~Shape() = default;

void Shape::drawContent(cairo_t* cr) const {
    m_graphics.draw(cr);
}

Rectangle Shape::contentBounds() const {
    return m_graphics.bounds(true);
}

Rectangle Shape::contentRect() const {
    return m_graphics.bounds(false);
}

bool Shape::hitTestContent(double localX, double localY, bool shapeFlag) const {
    // Without shapeFlag, the point is tested against the box that contentBounds reports, so empty
    // corners of the drawing count as hits.
    if (!shapeFlag)
        return m_graphics.bounds(true).contains(localX, localY);
    return m_graphics.hitTest(localX, localY, true);
}

} // namespace platform
