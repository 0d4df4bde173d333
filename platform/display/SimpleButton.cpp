/*
 * A button shows one of its state objects, chosen by a phase that its own pointer listeners set.
 * Drawing, bounds and hit tests go to a state object through that object's own matrix. The state
 * is drawn by a separate renderer pass rather than as a child. Each phase change invalidates the
 * button's content, so the next frame draws the new state.
 */
#include "platform/display/SimpleButton.h"

#include "platform/events/MouseEvent.h"
#include "platform/render/Renderer.h"

#include <algorithm>
#include <cmath>

namespace platform {

SimpleButton::SimpleButton(std::shared_ptr<DisplayObject> upState, std::shared_ptr<DisplayObject> overState,
                           std::shared_ptr<DisplayObject> downState,
                           std::shared_ptr<DisplayObject> hitTestState)
    : m_upState(std::move(upState)), m_overState(std::move(overState)), m_downState(std::move(downState)),
      m_hitTestState(std::move(hitTestState)) {}

SimpleButton::~SimpleButton() = default;

std::shared_ptr<SimpleButton> SimpleButton::create(std::shared_ptr<DisplayObject> upState,
                                                   std::shared_ptr<DisplayObject> overState,
                                                   std::shared_ptr<DisplayObject> downState,
                                                   std::shared_ptr<DisplayObject> hitTestState) {
    auto button = std::make_shared<SimpleButton>(std::move(upState), std::move(overState),
                                                 std::move(downState), std::move(hitTestState));
    // Listening starts only here, so a button built directly with its constructor never changes
    // phase on pointer events.
    button->listen();
    return button;
}

void SimpleButton::listen() {
    // The button follows its own pointer events; registrations do not keep it alive.
    addEventListener(MouseEvent::ROLL_OVER, listener(this, &SimpleButton::onRollOver));
    addEventListener(MouseEvent::ROLL_OUT, listener(this, &SimpleButton::onRollOut));
    addEventListener(MouseEvent::MOUSE_DOWN, listener(this, &SimpleButton::onMouseDown));
    addEventListener(MouseEvent::MOUSE_UP, listener(this, &SimpleButton::onMouseUp));
}

std::shared_ptr<DisplayObject> SimpleButton::currentState() const {
    // No phase falls back to another state: with no over or down state, the button shows nothing
    // in that phase.
    switch (m_phase) {
    case Phase::Over:
        return m_overState;
    case Phase::Down:
        return m_downState;
    case Phase::Up:
        break;
    }
    return m_upState;
}

void SimpleButton::onRollOver(MouseEvent&) {
    setPhase(Phase::Over);
}

void SimpleButton::onRollOut(MouseEvent&) {
    setPhase(Phase::Up);
}

void SimpleButton::onMouseDown(MouseEvent&) {
    setPhase(Phase::Down);
}

void SimpleButton::onMouseUp(MouseEvent&) {
    // A release on the button goes back to the over phase, because only a roll-out returns the
    // button to up.
    setPhase(Phase::Over);
}

void SimpleButton::setPhase(Phase phase) {
    // Repeated events for the same phase cause no redraw.
    if (phase == m_phase)
        return;
    m_phase = phase;
    invalidateContent();
}

void SimpleButton::drawContent(cairo_t* cr) const {
    std::shared_ptr<DisplayObject> state = currentState();
    if (!state || !state->visible())
        return;
    // The state is a subtree of its own, drawn in the button's coordinates through
    // its own transform, by the one renderer.
    cairo_matrix_t current;
    cairo_get_matrix(cr, &current);
    // Converts cairo's xx, yx, xy, yy, x0, y0 into Matrix order a, b, c, d, tx, ty, which is the
    // button's transform to device space.
    Matrix device(current.xx, current.yx, current.xy, current.yy, current.x0, current.y0);
    Renderer::RootOptions options;
    options.matrix = state->matrix().concatenated(device);
    options.colorTransform = state->colorTransform();
    // The state's own alpha multiplies into the color transform, because the renderer receives it
    // only through these options.
    options.colorTransform.alphaMultiplier *= state->alpha();
    // The device scale comes from the square root of the determinant: a matrix that scales both
    // axes by 2 has determinant 4, which gives a filter scale of 2.
    options.filterScale = std::sqrt(std::abs(device.a * device.d - device.b * device.c));
    Renderer renderer;
    renderer.render(cr, *state, options);
}

Rectangle SimpleButton::contentBounds() const {
    std::shared_ptr<DisplayObject> state = currentState();
    if (!state)
        return Rectangle();
    Rectangle local = state->localBounds(true);
    // The box counts as empty only when both its width and height are at most 0; a zero-width box
    // that has height is still transformed.
    if (local.width <= 0 && local.height <= 0)
        return Rectangle();
    // The state's box in the button's coordinates.
    return state->matrix().transformBounds(local);
}

bool SimpleButton::hitTestContent(double localX, double localY, bool shapeFlag) const {
    if (!m_hitTestState)
        return false;
    // Maps the point into the hit state's own coordinates: with the hit state at tx 10, the button
    // point (15, 5) becomes (5, 5).
    Point local = m_hitTestState->matrix().inverted().transformPoint({localX, localY});
    return m_hitTestState->hitTestLocal(local.x, local.y, shapeFlag);
}

} // namespace platform
