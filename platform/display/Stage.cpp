#include "platform/display/Stage.h"

#include "platform/display/Sprite.h"
#include "platform/events/Event.h"
#include "platform/events/FocusEvent.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Held weakly, so the stage stays alive only through its other owners; current() returns null once
// they let it go.
std::weak_ptr<Stage>& currentStage() {
    static std::weak_ptr<Stage> stage;
    return stage;
}

} // namespace

Stage::Stage() {
    setLoaderInfo(LoaderInfo::create());
}

Stage::~Stage() = default;

std::shared_ptr<Stage> Stage::create() {
    auto stage = std::make_shared<Stage>();
    // Each create replaces the shown stage, even if an earlier one is still alive.
    currentStage() = stage;
    return stage;
}

std::shared_ptr<Stage> Stage::current() {
    return currentStage().lock();
}

void Stage::setStageSize(int32_t width, int32_t height) {
    m_stageWidth = width;
    m_stageHeight = height;
}

void Stage::setContentsScaleFactor(double value) {
    // NaN fails this comparison and is rejected; setting the same value again dispatches no
    // RESIZE.
    if (!(std::isfinite(value) && value > 0) || value == m_contentsScaleFactor)
        return;
    m_contentsScaleFactor = value;
    dispatchEvent(Event::create(Event::RESIZE));
}

void Stage::setFrameRate(double value) {
    if (std::isnan(value))
        return;
    // Out-of-range values are clamped: 0 becomes 0.01, and 5000 becomes 1000.
    m_frameRate = std::clamp(value, 0.01, 1000.0);
}

std::shared_ptr<InteractiveObject> Stage::focus() const {
    auto object = m_focus.lock();
    // An object that has left this stage reads as no focus, and no event is sent.
    if (object && object->stage() != this)
        return nullptr;
    return object;
}

void Stage::setFocus(const std::shared_ptr<InteractiveObject>& value) {
    auto previous = focus();
    // Still stored, so setting null clears the pointer to an object that has left the stage,
    // without events.
    if (previous == value) {
        m_focus = value;
        return;
    }
    m_focus = value;
    if (m_inFocusOut) {
        // A focus-out listener moves the focus on: its choice stands, and the object
        // that was about to get the focus gets neither focusIn nor focusOut.
        return;
    }
    if (previous) {
        m_inFocusOut = true;
        // The flag is cleared even when a listener throws, so later focus changes still dispatch
        // their events.
        try {
            previous->dispatchEvent(FocusEvent::create(FocusEvent::FOCUS_OUT, true, false, value));
        } catch (...) {
            m_inFocusOut = false;
            throw;
        }
        m_inFocusOut = false;
    }
    // focusIn goes out only if no focusOut listener moved the focus elsewhere; each event carries
    // the other object as its last argument.
    if (value && m_focus.lock() == value)
        value->dispatchEvent(FocusEvent::create(FocusEvent::FOCUS_IN, true, false, previous));
}

void Stage::setMousePosition(double x, double y) {
    m_pointerX = x;
    m_pointerY = y;
    updateDrag();
}

void Stage::beginDrag(Sprite& sprite, bool lockCenter, const std::optional<Rectangle>& bounds) {
    // Held weakly: if the sprite is destroyed, updateDrag finds no target and does nothing.
    m_dragTarget = sprite.sharedFromThis();
    m_dragBounds = bounds;
    if (m_dragBounds) {
        // A rectangle of negative size spans the same area.
        Rectangle& r = *m_dragBounds;
        if (r.width < 0) {
            r.x += r.width;
            r.width = -r.width;
        }
        if (r.height < 0) {
            r.y += r.height;
            r.height = -r.height;
        }
    }
    m_dragOffset = {};
    if (!lockCenter) {
        Point pointer = {m_pointerX, m_pointerY};
        if (DisplayObjectContainer* parent = sprite.parent())
            pointer = parent->globalToLocal(pointer);
        // With the sprite at x 50 and the pointer at 30 in parent coordinates, the offset is 20
        // and is kept while dragging; with lockCenter it stays 0.
        m_dragOffset = {sprite.x() - pointer.x, sprite.y() - pointer.y};
    }
    // Applied at once, so with lockCenter the origin jumps to the pointer before any pointer move.
    updateDrag();
}

void Stage::endDrag() {
    m_dragTarget.reset();
    m_dragBounds.reset();
}

std::shared_ptr<Sprite> Stage::dragTarget() const {
    // Only beginDrag sets the target, and always from a Sprite.
    return std::static_pointer_cast<Sprite>(m_dragTarget.lock());
}

void Stage::updateDrag() {
    auto target = m_dragTarget.lock();
    if (!target)
        return;
    Point pointer = {m_pointerX, m_pointerY};
    // The pointer is converted again on each update, so a parent that moves mid-drag still gives
    // the right position.
    if (DisplayObjectContainer* parent = target->parent())
        pointer = parent->globalToLocal(pointer);
    double x = pointer.x + m_dragOffset.x;
    double y = pointer.y + m_dragOffset.y;
    if (m_dragBounds) {
        x = std::clamp(x, m_dragBounds->left(), m_dragBounds->right());
        y = std::clamp(y, m_dragBounds->top(), m_dragBounds->bottom());
    }
    target->setX(x);
    target->setY(y);
}

} // namespace platform
