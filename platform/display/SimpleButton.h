#pragma once

#include "platform/display/InteractiveObject.h"

#include <memory>

namespace platform {

class MouseEvent;

// A button of the movie: four display objects, one shown for each state. It
// shows upState until the pointer comes over it (overState), downState while
// pressed on it, and takes the pointer wherever hitTestState has content
// (hitTestState is never drawn). It dispatches the ordinary mouse events that
// reach any interactive object (click, mouseUp among them).
//
// The state objects belong to the button, not to the display list: they have
// no parent, and their own transforms place them in the button's coordinates.
// A missing state shows nothing; a missing hit state takes no pointer.
class SimpleButton : public InteractiveObject {
  public:
    SimpleButton(std::shared_ptr<DisplayObject> upState = nullptr,
                 std::shared_ptr<DisplayObject> overState = nullptr,
                 std::shared_ptr<DisplayObject> downState = nullptr,
                 std::shared_ptr<DisplayObject> hitTestState = nullptr);
    ~SimpleButton() override;

    // Makes the button and starts following the pointer over and on it.
    static std::shared_ptr<SimpleButton> create(std::shared_ptr<DisplayObject> upState = nullptr,
                                                std::shared_ptr<DisplayObject> overState = nullptr,
                                                std::shared_ptr<DisplayObject> downState = nullptr,
                                                std::shared_ptr<DisplayObject> hitTestState = nullptr);

    std::shared_ptr<DisplayObject> upState() const { return m_upState; }
    std::shared_ptr<DisplayObject> overState() const { return m_overState; }
    std::shared_ptr<DisplayObject> downState() const { return m_downState; }
    std::shared_ptr<DisplayObject> hitTestState() const { return m_hitTestState; }

    // The state object shown now.
    std::shared_ptr<DisplayObject> currentState() const;

    void drawContent(cairo_t* cr) const override;
    Rectangle contentBounds() const override;
    bool hitTestContent(double localX, double localY, bool shapeFlag) const override;

  private:
    enum class Phase { Up, Over, Down };

    void listen();
    void onRollOver(MouseEvent& event);
    void onRollOut(MouseEvent& event);
    void onMouseDown(MouseEvent& event);
    void onMouseUp(MouseEvent& event);
    void setPhase(Phase phase);

    std::shared_ptr<DisplayObject> m_upState;
    std::shared_ptr<DisplayObject> m_overState;
    std::shared_ptr<DisplayObject> m_downState;
    std::shared_ptr<DisplayObject> m_hitTestState;
    Phase m_phase = Phase::Up;
};

} // namespace platform
