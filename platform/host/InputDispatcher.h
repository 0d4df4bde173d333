#pragma once

#include "platform/geom/Point.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class DisplayObject;
class InteractiveObject;
class MouseEvent;
class Stage;

// Modifier keys held while an input event happens.
struct Modifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

// Turns raw pointer and key input, in stage pixels, into the runtime's events on
// the display list. Both hosts feed it; each call dispatches at once.
//
// Pointer: events go to the topmost InteractiveObject under the pointer that
// takes mouse input: an invisible object, a mask, a point outside an ancestor's
// scrollRect or mask, and objects whose content does not cover the point are
// passed over; a hit on an object that does not take input (a Shape, a Bitmap,
// a sprite with mouseEnabled false) counts for its nearest ancestor that does,
// and a container with mouseChildren false takes the hits of its children.
// Nothing hit means the stage.
// - mouseDown / mouseUp / mouseMove go to the object under the pointer.
// - click follows a mouseUp over the object that got the mouseDown; a second
//   click on the same object within DOUBLE_CLICK_MS is a doubleClick instead
//   when that object has doubleClickEnabled.
// - mouseOut / mouseOver when the object under the pointer changes; rollOut /
//   rollOver to each object that leaves or enters the chain from the stage
//   down to it (the stage itself takes no roll or over/out events).
// - A press moves the keyboard focus to the pressed object (none on the bare
//   stage) before its mouseDown, so a handler may still move it elsewhere; a
//   press on a text field that is not selectable leaves the focus alone.
// Keys: keyDown / keyUp to the focus when it is on the stage, else to the stage;
// a keyDown then reaches the focus's editing hook, and typed text goes to the
// focus, when the focus edits text (TextInputTarget).
class InputDispatcher {
  public:
    static constexpr double DOUBLE_CLICK_MS = 500;

    // clock gives the time in milliseconds, for telling a double click from two clicks.
    InputDispatcher(std::shared_ptr<Stage> stage, std::function<double()> clock);

    // The pointer moved to position (stage pixels; outside the stage is allowed,
    // e.g. dragged beyond the window during a press).
    void pointerMove(const Point& position, Modifiers modifiers = {});
    // Press and release of the primary button or the first finger. A position that
    // differs from the last one is reached with a move first.
    void pointerDown(const Point& position, Modifiers modifiers = {});
    void pointerUp(const Point& position, Modifiers modifiers = {});
    // The pointer left the window (or the finger was lifted): what it was over
    // gets mouseOut and rollOut, and nothing is under the pointer until it moves
    // again. Ignored during a press, when the host keeps sending moves.
    void pointerLeave(Modifiers modifiers = {});
    // Re-checks what lies under a resting pointer after the display list changed
    // (once a frame), sending over/out and roll events but no mouseMove.
    void refreshHover();

    void keyDown(uint32_t keyCode, uint32_t charCode, Modifiers modifiers = {});
    void keyUp(uint32_t keyCode, uint32_t charCode, Modifiers modifiers = {});
    void textInput(const std::string& utf8);

    bool isPressed() const { return m_pressed; }
    // Whether the pointer rests on a button: a sprite with buttonMode and
    // useHandCursor (or anything inside one), or a SimpleButton. The window shows
    // a hand there.
    bool overButton() const { return m_overButton; }
    const Point& position() const { return m_position; }

    // The object pointer events at position (stage pixels) go to: never null.
    std::shared_ptr<InteractiveObject> targetAt(const Point& position) const;

  private:
    void dispatchMouse(const std::shared_ptr<InteractiveObject>& target, const char* type, bool bubbles,
                       const std::shared_ptr<InteractiveObject>& related, Modifiers modifiers);
    // Sends the over, out and roll events for a new hover target; true when it sent any.
    bool updateHover(const std::shared_ptr<InteractiveObject>& target, Modifiers modifiers);
    void moveFocusTo(const std::shared_ptr<InteractiveObject>& target);
    void dispatchKey(const char* type, uint32_t keyCode, uint32_t charCode, Modifiers modifiers);
    std::shared_ptr<InteractiveObject> keyTarget() const;

    std::shared_ptr<Stage> m_stage;
    std::function<double()> m_clock;
    // What the last refreshHover looked at; while the pointer, the stage and the
    // pointer rules stay the same, looking again would find the same.
    struct HoverCheck {
        bool valid = false;
        Point position;
        uint64_t stageVersion = 0;
        uint64_t pointerRules = 0;
    };
    HoverCheck m_lastHoverCheck;
    Point m_position;
    bool m_hasPosition = false;
    bool m_pressed = false;
    // Last modifiers seen, for the over/out events of refreshHover.
    Modifiers m_modifiers;
    // Held weakly: input never keeps a removed object alive.
    std::weak_ptr<InteractiveObject> m_pressTarget;
    std::weak_ptr<InteractiveObject> m_hoverTarget;
    // The objects that got rollOver and have not had their rollOut, outermost first.
    std::vector<std::weak_ptr<InteractiveObject>> m_rolledOver;
    bool m_overButton = false;
    std::weak_ptr<InteractiveObject> m_lastClickTarget;
    double m_lastClickTime = 0;
};

} // namespace platform
