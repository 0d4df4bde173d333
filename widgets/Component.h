#pragma once

#include "platform/display/Sprite.h"

#include <cstdint>
#include <memory>
#include <typeinfo>

namespace platform {
class DisplayObjectContainer;
class DropShadowFilter;
class Event;
class Stage;
} // namespace platform

namespace widgets {

// The base of every widget: a Sprite with a logical size that it paints to, a
// position on whole pixels, and a repaint deferred to the next frame tick.
//
// Setters store their value and call invalidate(), which asks for one repaint on
// the next enter-frame event however often it is called before then; that tick
// calls draw(), which announces itself with the event DRAW ("draw") before the
// subclass paints. draw() may also be called directly for a repaint now.
//
// Widgets are made by the static create() of their class, which constructs the
// object (field defaults only) and then runs the construction sequence: move to
// the position, init() of the most-derived class (which builds the children with
// addChildren() and schedules a repaint), then joining the parent, if one was
// given, as its topmost child. Running the sequence after construction lets the
// virtual init() and addChildren() of a subclass see its own fields in place.
class Component : public platform::Sprite {
  protected:
    // Restricts construction to the create() functions of the widget classes.
    struct Passkey {
        explicit Passkey() = default;
    };

  public:
    static constexpr const char* DRAW = "draw";

    explicit Component(Passkey);
    ~Component() override;

    // A bare component, mostly useful as a base to test; parent may be null.
    static std::shared_ptr<Component> create(platform::DisplayObjectContainer* parent = nullptr, double x = 0,
                                             double y = 0);

    // Positions are stored rounded with floor(v + 0.5): 10.5 gives 11, -2.5
    // gives -2. NaN is ignored, as by every display object. The getters are
    // the display object's.
    void setX(double value) override;
    void setY(double value) override;

    // The logical size, never the measured bounds of the content; any value
    // (zero, negative, NaN) is stored unchanged. A setter schedules a repaint,
    // then dispatches Event::RESIZE.
    double width() const override { return _width; }
    void setWidth(double value) override;
    double height() const override { return _height; }
    void setHeight(double value) override;

    // Sets x then y through the rounding setters.
    virtual void move(double x, double y);
    // Stores both sizes, dispatches one Event::RESIZE, then schedules a repaint.
    virtual void setSize(double width, double height);
    // Repaints now; the base dispatches DRAW. A pending deferred repaint still
    // happens on the next tick.
    virtual void draw();

    // A number free for the widget's user; -1 until set.
    virtual int32_t tag() const { return _tag; }
    virtual void setTag(int32_t value) { _tag = value; }
    // Disabling turns off mouse and tab handling and shows the widget at half
    // alpha; enabling gives alpha 1 whatever it was. No repaint.
    virtual bool enabled() const { return _enabled; }
    virtual void setEnabled(bool value);

    // Top-left alignment and no scaling for the stage.
    static void initStage(platform::Stage& stage);

  protected:
    // Moves, runs init() and joins the parent; called once by create().
    void construct(platform::DisplayObjectContainer* parent, double x, double y);

    // Builds the children (addChildren) and schedules a repaint. An override calls
    // the base first.
    virtual void init();
    virtual void addChildren() {}
    // A new drop shadow of the given distance (also its blur), angle 45, colour
    // Style::DROPSHADOW as it is now, strength 0.3, quality 1; inner for a sunken look.
    virtual std::shared_ptr<platform::DropShadowFilter> getShadow(double distance, bool inner = false);
    // Schedules one repaint on the next frame tick; further calls before it change nothing.
    virtual void invalidate();
    // The frame tick of a pending repaint: ends the registration, then draws.
    virtual void onInvalidate(platform::Event& event);

    // The class of the widgets' embedded font; nothing reads it.
    const std::type_info* PixelSeven;
    double _width = 0;
    double _height = 0;
    int32_t _tag = -1;
    bool _enabled = true;
};

} // namespace widgets
