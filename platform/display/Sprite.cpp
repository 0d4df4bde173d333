/*
 * Sprite drags through a Stage and draws its own Graphics below its children. A drag is only
 * started or ended here; the Stage then moves the sprite on each pointer update.
 */
#include "platform/display/Sprite.h"

#include "platform/display/Stage.h"

namespace platform {

Sprite::Sprite() = default;

Sprite::~Sprite() = default;

void Sprite::startDrag(bool lockCenter, const std::optional<Rectangle>& bounds) {
    std::shared_ptr<Stage> owner = stageShared();
    // A sprite that is not on any stage can still be dragged, through the stage the process shows.
    if (!owner)
        owner = Stage::current();
    if (owner)
        owner->beginDrag(*this, lockCenter, bounds);
}

void Sprite::stopDrag() {
    // Ends the drag on both the shown stage and the sprite's own stage, which can differ,
    // whichever sprite each one is moving.
    if (auto shown = Stage::current())
        shown->endDrag();
    if (Stage* owner = stage())
        owner->endDrag();
}

void Sprite::drawContent(cairo_t* cr) const {
    m_graphics.draw(cr);
}

Rectangle Sprite::contentBounds() const {
    return m_graphics.bounds(true);
}

Rectangle Sprite::contentRect() const {
    return m_graphics.bounds(false);
}

bool Sprite::hitTestContent(double localX, double localY, bool shapeFlag) const {
    if (!shapeFlag)
        return m_graphics.bounds(true).contains(localX, localY);
    return m_graphics.hitTest(localX, localY, true);
}

} // namespace platform
