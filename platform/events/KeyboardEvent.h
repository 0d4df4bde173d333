/*
 * Declares a key-press or key-release event that holds the character and key codes, the key's
 * location and three modifier flags. Unlike IOErrorEvent, it bubbles by default. create and clone
 * both return shared_ptr instances, and toString reads the fields through formatProperty.
 */
#pragma once

#include "platform/events/Event.h"

#include <cstdint>

namespace platform {

// A key going down or up. keyCode is a Keyboard code; charCode the character the
// key produces (0 for keys that produce none).
class KeyboardEvent : public Event {
  public:
    static constexpr const char* KEY_DOWN = "keyDown";
    static constexpr const char* KEY_UP = "keyUp";

    explicit KeyboardEvent(std::string type, bool bubbles = true, bool cancelable = false,
                           uint32_t charCode = 0, uint32_t keyCode = 0, uint32_t keyLocation = 0,
                           bool ctrlKey = false, bool altKey = false, bool shiftKey = false);

    // Forwards every argument to the constructor in the same order, so its defaults must stay in
    // step with the constructor's.
    static std::shared_ptr<KeyboardEvent> create(std::string type, bool bubbles = true,
                                                 bool cancelable = false, uint32_t charCode = 0,
                                                 uint32_t keyCode = 0, uint32_t keyLocation = 0,
                                                 bool ctrlKey = false, bool altKey = false,
                                                 bool shiftKey = false) {
        return std::make_shared<KeyboardEvent>(std::move(type), bubbles, cancelable, charCode, keyCode,
                                               keyLocation, ctrlKey, altKey, shiftKey);
    }

    uint32_t charCode() const { return m_charCode; }
    void setCharCode(uint32_t value) { m_charCode = value; }
    uint32_t keyCode() const { return m_keyCode; }
    void setKeyCode(uint32_t value) { m_keyCode = value; }
    // keyLocation, ctrlKey and altKey have no setters: they keep their construction values, and
    // clone copies them unchanged.
    uint32_t keyLocation() const { return m_keyLocation; }
    bool ctrlKey() const { return m_ctrlKey; }
    bool altKey() const { return m_altKey; }
    bool shiftKey() const { return m_shiftKey; }
    void setShiftKey(bool value) { m_shiftKey = value; }

    std::shared_ptr<Event> clone() const override;
    std::string toString() const override;

  protected:
    std::string formatProperty(std::string_view name) const override;

  private:
    // All six fields start at zero or false, matching the constructor defaults, so an event made
    // with only a type reports no key and no modifiers.
    uint32_t m_charCode = 0;
    uint32_t m_keyCode = 0;
    uint32_t m_keyLocation = 0;
    bool m_ctrlKey = false;
    bool m_altKey = false;
    bool m_shiftKey = false;
};

} // namespace platform
