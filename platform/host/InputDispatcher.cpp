/*
 * Turns host input into display-list events. Pointer calls store the position, find the target
 * with targetAt, update hover through updateHover, then send move, press, release and click events
 * through dispatchMouse; key calls go through keyTarget and dispatchKey. The hover state (the
 * hover target and the rolled-over chain) is shared by the pointer calls and the once-a-frame
 * refreshHover. Every listener call runs under runGuarded, so a throwing handler is reported and
 * dispatch goes on. Objects are held as weak pointers, and lock() yields null for one that has
 * since been destroyed.
 */
#include "platform/host/InputDispatcher.h"

#include "platform/display/SimpleButton.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/events/KeyboardEvent.h"
#include "platform/events/MouseEvent.h"
#include "platform/events/TextInputTarget.h"
#include "platform/host/ErrorReporting.h"
#include "platform/text/TextField.h"

#include <algorithm>

namespace platform {

namespace {

// The interactive objects from just below the stage down to target, outermost first.
std::vector<std::shared_ptr<InteractiveObject>> chainOf(const std::shared_ptr<InteractiveObject>& target) {
    // Walks up the parents from target and stops at the stage, which is left out, or at a root
    // with no parent. Target itself is included when it is interactive; ancestors that are not
    // interactive are skipped. For stage > A > B > target it collects target, B, A, then reverses
    // them to A, B, target.
    std::vector<std::shared_ptr<InteractiveObject>> chain;
    for (DisplayObject* node = target.get(); node; node = node->parent()) {
        if (dynamic_cast<Stage*>(node)) {
            break;
        }
        if (auto interactive = std::dynamic_pointer_cast<InteractiveObject>(node->sharedFromThis())) {
            chain.push_back(std::move(interactive));
        }
    }
    std::reverse(chain.begin(), chain.end());
    return chain;
}

bool isButton(const InteractiveObject& object) {
    if (auto* sprite = dynamic_cast<const Sprite*>(&object)) {
        return sprite->buttonMode() && sprite->useHandCursor();
    }
    return dynamic_cast<const SimpleButton*>(&object) != nullptr;
}

bool holds(const std::vector<std::shared_ptr<InteractiveObject>>& chain, const InteractiveObject* object) {
    return std::any_of(chain.begin(), chain.end(), [&](const auto& o) { return o.get() == object; });
}

} // namespace

InputDispatcher::InputDispatcher(std::shared_ptr<Stage> stage, std::function<double()> clock)
    : m_stage(std::move(stage)), m_clock(std::move(clock)) {}

std::shared_ptr<InteractiveObject> InputDispatcher::targetAt(const Point& position) const {
    if (auto target = m_stage->interactiveObjectUnderPoint(position.x, position.y)) {
        return target;
    }
    return m_stage;
}

void InputDispatcher::dispatchMouse(const std::shared_ptr<InteractiveObject>& target, const char* type,
                                    bool bubbles, const std::shared_ptr<InteractiveObject>& related,
                                    Modifiers modifiers) {
    if (!target) {
        return;
    }
    // The local point comes from the stored m_position, not from the caller, so every pointer call
    // stores the new position before dispatching. buttonDown carries m_pressed as it is now: true
    // for mouseDown, already false for mouseUp.
    Point local = target->globalToLocal(m_position);
    auto event = MouseEvent::create(type, bubbles, false, local.x, local.y, related, modifiers.ctrl,
                                    modifiers.alt, modifiers.shift, m_pressed);
    // The event type doubles as the label in the error report.
    runGuarded(type, [&] { target->dispatchEvent(event); });
}

bool InputDispatcher::updateHover(const std::shared_ptr<InteractiveObject>& target, Modifiers modifiers) {
    auto previous = m_hoverTarget.lock();
    bool sent = false;
    std::vector<std::shared_ptr<InteractiveObject>> newChain;
    // The stage is never a hover target. Hovering bare stage means an empty chain and a null
    // hovered, so the move sends mouseOut and rollOuts but no mouseOver.
    if (target && target != m_stage) {
        newChain = chainOf(target);
    }
    std::shared_ptr<InteractiveObject> hovered = target == m_stage ? nullptr : target;

    // Moving from stage > A > B > C to stage > A > D sends mouseOut to C, rollOut to C then B,
    // rollOver to D, then mouseOver to D. A stays rolled over and gets nothing.
    if (previous != hovered && previous) {
        dispatchMouse(previous, MouseEvent::MOUSE_OUT, true, hovered, modifiers);
        sent = true;
    }
    // rollOut, innermost first, to what got a rollOver and is no longer in the chain.
    std::vector<std::shared_ptr<InteractiveObject>> stillOver;
    for (auto it = m_rolledOver.rbegin(); it != m_rolledOver.rend(); ++it) {
        auto object = it->lock();
        // An object already destroyed is dropped from the chain without a rollOut.
        if (!object) {
            continue;
        }
        if (holds(newChain, object.get())) {
            stillOver.push_back(object);
        } else {
            dispatchMouse(object, MouseEvent::ROLL_OUT, false, hovered, modifiers);
            sent = true;
        }
    }
    std::reverse(stillOver.begin(), stillOver.end());
    // rollOver, outermost first, to what entered the chain.
    m_rolledOver.clear();
    for (const auto& object : newChain) {
        m_rolledOver.push_back(object);
        if (!holds(stillOver, object.get())) {
            dispatchMouse(object, MouseEvent::ROLL_OVER, false, previous, modifiers);
            sent = true;
        }
    }
    m_hoverTarget = hovered;
    // True when the hovered object or any interactive ancestor below the stage is a button.
    m_overButton = std::any_of(newChain.begin(), newChain.end(), [](const auto& o) { return isButton(*o); });
    if (previous != hovered && hovered) {
        dispatchMouse(hovered, MouseEvent::MOUSE_OVER, true, previous, modifiers);
        sent = true;
    }
    return sent;
}

void InputDispatcher::pointerMove(const Point& position, Modifiers modifiers) {
    // moved is worked out before m_position is overwritten. The first move after start, or after
    // pointerLeave, always counts as moved.
    bool moved = !m_hasPosition || !(position == m_position);
    m_position = position;
    m_hasPosition = true;
    m_modifiers = modifiers;
    m_stage->setMousePosition(position.x, position.y);
    auto target = targetAt(position);
    // Hover is updated even when the position is unchanged, so a repeated move also picks up
    // display-list changes; only the mouseMove is skipped.
    bool hoverEventsSent = updateHover(target, modifiers);
    if (moved) {
        // The hover events' listeners may have changed the display list: then ask
        // again. Without them nothing ran since, and looking again (a hit test of
        // every shape under the pointer, a long stroke's whole path among them)
        // would find the same.
        dispatchMouse(hoverEventsSent ? targetAt(position) : target, MouseEvent::MOUSE_MOVE, true, nullptr,
                      modifiers);
    }
}

void InputDispatcher::moveFocusTo(const std::shared_ptr<InteractiveObject>& target) {
    // A text that cannot be selected (a label, a status line) is only looked at:
    // pressing it leaves the focus where it was.
    if (auto field = std::dynamic_pointer_cast<TextField>(target); field && !field->selectable()) {
        return;
    }
    std::shared_ptr<InteractiveObject> focus = target == m_stage ? nullptr : target;
    if (m_stage->focus() != focus) {
        runGuarded("focus change", [&] { m_stage->setFocus(focus); });
    }
}

void InputDispatcher::pointerDown(const Point& position, Modifiers modifiers) {
    // The move sends its over/out and mouseMove events before mouseDown. The target is then looked
    // up again, because those listeners may have changed the display list.
    if (!m_hasPosition || !(position == m_position)) {
        pointerMove(position, modifiers);
    }
    m_modifiers = modifiers;
    m_pressed = true;
    auto target = targetAt(position);
    m_pressTarget = target;
    moveFocusTo(target);
    dispatchMouse(target, MouseEvent::MOUSE_DOWN, true, nullptr, modifiers);
}

void InputDispatcher::pointerUp(const Point& position, Modifiers modifiers) {
    if (!m_hasPosition || !(position == m_position)) {
        pointerMove(position, modifiers);
    }
    m_modifiers = modifiers;
    // A mouseUp goes out even without a matching press, but only a release over the object that
    // took the mouseDown makes a click.
    bool wasPressed = m_pressed;
    m_pressed = false;
    auto target = targetAt(position);
    dispatchMouse(target, MouseEvent::MOUSE_UP, true, nullptr, modifiers);
    auto pressed = m_pressTarget.lock();
    m_pressTarget.reset();
    // A press target destroyed since the press locks to null, which never equals the non-null
    // target, so no click follows.
    if (!wasPressed || pressed != target) {
        return;
    }
    double now = m_clock();
    // With DOUBLE_CLICK_MS at 500 and doubleClickEnabled, clicks at 0 ms and 300 ms on one object
    // give click, then doubleClick. A third click at 450 ms finds no remembered target and gives a
    // plain click that starts a new pair. Clicks at 0 and 600 give two clicks.
    bool isDouble = target->doubleClickEnabled() && m_lastClickTarget.lock() == target &&
                    now - m_lastClickTime <= DOUBLE_CLICK_MS;
    if (isDouble) {
        // A third quick click starts a new pair rather than making another double click.
        m_lastClickTarget.reset();
        dispatchMouse(target, MouseEvent::DOUBLE_CLICK, true, nullptr, modifiers);
    } else {
        // A click on another object replaces the remembered one, so quick clicks on A, B, A give
        // three clicks.
        m_lastClickTarget = target;
        m_lastClickTime = now;
        dispatchMouse(target, MouseEvent::CLICK, true, nullptr, modifiers);
    }
}

void InputDispatcher::pointerLeave(Modifiers modifiers) {
    if (m_pressed) {
        return;
    }
    // m_position is kept, but with m_hasPosition false refreshHover does nothing, and the next
    // move counts as moved.
    m_hasPosition = false;
    updateHover(nullptr, modifiers);
}

void InputDispatcher::refreshHover() {
    if (!m_hasPosition) {
        return;
    }
    // All three parts must match the last check for it to be skipped: a moved pointer, a new stage
    // content version or changed pointer rules each force a new hit test.
    HoverCheck now{true, m_position, m_stage->contentVersion(), InteractiveObject::pointerRulesVersion()};
    const HoverCheck& last = m_lastHoverCheck;
    if (last.valid && last.position == now.position && last.stageVersion == now.stageVersion &&
        last.pointerRules == now.pointerRules) {
        return;
    }
    // Noted before the events go out: what their listeners change is looked at next time.
    m_lastHoverCheck = now;
    // The stored modifiers stand in here, since a frame's refresh comes with none of its own.
    updateHover(targetAt(m_position), m_modifiers);
}

std::shared_ptr<InteractiveObject> InputDispatcher::keyTarget() const {
    auto focus = m_stage->focus();
    // A focus that has left this stage no longer takes keys; the stage takes them instead.
    if (focus && focus->stage() == m_stage.get()) {
        return focus;
    }
    return m_stage;
}

void InputDispatcher::dispatchKey(const char* type, uint32_t keyCode, uint32_t charCode,
                                  Modifiers modifiers) {
    m_modifiers = modifiers;
    auto target = keyTarget();
    auto event = KeyboardEvent::create(type, true, false, charCode, keyCode, 0, modifiers.ctrl, modifiers.alt,
                                       modifiers.shift);
    runGuarded(type, [&] { target->dispatchEvent(event); });
    // type is a C string, so it is compared by content. A keyUp never reaches the editing hook.
    if (type == std::string(KeyboardEvent::KEY_DOWN)) {
        // The editor acts on the key after its listeners, as it does for typed text.
        if (auto editor = std::dynamic_pointer_cast<TextInputTarget>(target)) {
            runGuarded("text editing", [&] { editor->keyInput(*event); });
        }
    }
}

void InputDispatcher::keyDown(uint32_t keyCode, uint32_t charCode, Modifiers modifiers) {
    dispatchKey(KeyboardEvent::KEY_DOWN, keyCode, charCode, modifiers);
}

void InputDispatcher::keyUp(uint32_t keyCode, uint32_t charCode, Modifiers modifiers) {
    dispatchKey(KeyboardEvent::KEY_UP, keyCode, charCode, modifiers);
}

void InputDispatcher::textInput(const std::string& utf8) {
    // Empty text is dropped. Other text reaches only a focus that edits text, and no keyboard
    // event goes with it.
    if (utf8.empty()) {
        return;
    }
    if (auto editor = std::dynamic_pointer_cast<TextInputTarget>(keyTarget())) {
        runGuarded("text input", [&] { editor->textInput(utf8); });
    }
}

} // namespace platform
