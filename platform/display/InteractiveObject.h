#pragma once

#include "platform/display/DisplayObject.h"

#include <optional>

namespace platform {

// A display object the user can point at and give the keyboard focus.
class InteractiveObject : public DisplayObject {
  public:
    // Whether the pointer can pick this object as the target of mouse events.
    bool mouseEnabled() const { return m_mouseEnabled; }
    void setMouseEnabled(bool value) {
        m_mouseEnabled = value;
        pointerRulesChanged();
    }
    // Whether two quick clicks give a doubleClick event.
    bool doubleClickEnabled() const { return m_doubleClickEnabled; }
    void setDoubleClickEnabled(bool value) { m_doubleClickEnabled = value; }
    // Whether the Tab key can move the focus here.
    bool tabEnabled() const { return m_tabEnabled; }
    void setTabEnabled(bool value) { m_tabEnabled = value; }
    // Whether a focus frame is shown; empty follows the stage's setting.
    std::optional<bool> focusRect() const { return m_focusRect; }
    void setFocusRect(std::optional<bool> value) { m_focusRect = value; }

    // Changes with every change of what decides where the pointer goes or what
    // it shows beyond the display list's content (mouseEnabled, mouseChildren,
    // buttonMode, useHandCursor), so that an unchanged pointer over an
    // unchanged stage need not be checked again.
    static uint64_t pointerRulesVersion() { return s_pointerRulesVersion; }

  protected:
    InteractiveObject() = default;
    static void pointerRulesChanged() { ++s_pointerRulesVersion; }

  private:
    bool m_mouseEnabled = true;
    bool m_doubleClickEnabled = false;
    bool m_tabEnabled = false;
    std::optional<bool> m_focusRect;
    inline static uint64_t s_pointerRulesVersion = 0;
};

} // namespace platform
