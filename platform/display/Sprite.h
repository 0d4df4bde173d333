#pragma once

#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Graphics.h"

#include <optional>

namespace platform {

// A container with its own vector drawing, under its children.
class Sprite : public DisplayObjectContainer {
  public:
    Sprite();
    ~Sprite() override;
    static std::shared_ptr<Sprite> create() { return std::make_shared<Sprite>(); }

    Graphics& graphics() { return m_graphics; }
    const Graphics& graphics() const { return m_graphics; }

    // With buttonMode and useHandCursor, the host shows a hand over the sprite.
    bool buttonMode() const { return m_buttonMode; }
    void setButtonMode(bool value) {
        m_buttonMode = value;
        pointerRulesChanged();
    }
    bool useHandCursor() const { return m_useHandCursor; }
    void setUseHandCursor(bool value) {
        m_useHandCursor = value;
        pointerRulesChanged();
    }

    // Makes the sprite follow the pointer until stopDrag: it keeps its offset from
    // the pointer, or with lockCenter puts its origin on the pointer. bounds, in the
    // parent's coordinates, limits the sprite's position (x from bounds.x to
    // bounds.x + bounds.width, likewise y). One object is dragged at a time: a new
    // drag ends the previous one.
    void startDrag(bool lockCenter = false, const std::optional<Rectangle>& bounds = std::nullopt);
    // Ends the drag in progress, whichever sprite it moves.
    void stopDrag();

    void drawContent(cairo_t* cr) const override;
    Rectangle contentBounds() const override;
    Rectangle contentRect() const override;
    bool hitTestContent(double localX, double localY, bool shapeFlag) const override;

  private:
    Graphics m_graphics{this};
    bool m_buttonMode = false;
    bool m_useHandCursor = true;
};

} // namespace platform
