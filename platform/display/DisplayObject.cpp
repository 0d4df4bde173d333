/*
 * Implements the display-list node. Property setters ignore NaN or unchanged values, store the
 * value and call invalidateContent. That call stamps one fresh version on the object and each
 * ancestor, then on whatever the chain masks. Scale and rotation are kept as parts and rebuilt
 * into the matrix, and a matrix set directly is split back into parts. Coordinates and bounds go
 * through localToParentMatrix and concatenatedMatrix, which walk raw parent pointers to the top of
 * the branch. Masks link both ways, an owning pointer one way and a raw back-pointer the other,
 * and setMask and the destructor keep the two in step.
 */
#include "platform/display/DisplayObject.h"

#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/LoaderInfo.h"
#include "platform/display/Stage.h"
#include "platform/display/Transform.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

namespace {

// One counter serves construction and every invalidation, starting at 1, so no two stamps are
// equal and a new object's version is never 0.
uint64_t nextContentVersion() {
    static uint64_t counter = 0;
    return ++counter;
}

int nextInstanceNumber() {
    static int counter = 0;
    return ++counter;
}

constexpr double degreesToRadians(double degrees) {
    return degrees * std::numbers::pi / 180;
}

// Keeps an angle in degrees within -180..180, as the runtime reports rotations.
double normalizeDegrees(double degrees) {
    // fmod keeps the sign, so one adjustment suffices: 370 gives 10, -190 gives 170, 540 gives
    // 180.
    double wrapped = std::fmod(degrees, 360.0);
    if (wrapped > 180)
        wrapped -= 360;
    else if (wrapped < -180)
        wrapped += 360;
    return wrapped;
}

} // namespace

DisplayObject::DisplayObject() : m_name("instance" + std::to_string(nextInstanceNumber())) {
    m_contentVersion = nextContentVersion();
}

DisplayObject::~DisplayObject() {
    // Clears any raw back-pointer that the other side of a mask link still holds to this object,
    // checking first that it points here.
    if (m_mask && m_mask->m_maskedObject == this)
        m_mask->m_maskedObject = nullptr;
    if (m_maskedObject && m_maskedObject->m_mask.get() == this)
        m_maskedObject->m_mask.reset();
}

std::shared_ptr<DisplayObject> DisplayObject::sharedFromThis() {
    // shared_from_this yields the base's pointer type; the static cast recovers DisplayObject with
    // the same ownership.
    return std::static_pointer_cast<DisplayObject>(shared_from_this());
}

std::shared_ptr<const DisplayObject> DisplayObject::sharedFromThis() const {
    return std::static_pointer_cast<const DisplayObject>(shared_from_this());
}

void DisplayObject::invalidateContent() {
    uint64_t version = nextContentVersion();
    // The whole chain gets one version: a shape in a sprite on the stage stamped 42 makes the
    // sprite and the stage 42 too. Each parent hears through noteChildChanged while the child
    // still carries its old version.
    for (DisplayObject* node = this; node; node = node->m_parent) {
        if (node->m_parent)
            node->m_parent->noteChildChanged(*node, version);
        node->m_contentVersion = version;
    }
    // What a mask shows changes what its masked object shows. A masked object
    // that already carries this version sits on the chain just marked (a mask
    // placed inside what it masks): going on would never end.
    for (DisplayObject* node = this; node; node = node->m_parent) {
        // Only the nearest masking object on the chain is followed; that masked object's own
        // invalidation carries the change further up.
        if (node->m_maskedObject) {
            if (node->m_maskedObject->m_contentVersion != version)
                node->m_maskedObject->invalidateContent();
            break;
        }
    }
}

EventDispatcher* DisplayObject::eventParent() const {
    return m_parent;
}

void DisplayObject::setX(double value) {
    // An equal value returns early, so an unchanged position bumps no versions and forces no
    // redraw.
    if (std::isnan(value) || value == m_matrix.tx)
        return;
    m_matrix.tx = value;
    invalidateContent();
}

void DisplayObject::setY(double value) {
    if (std::isnan(value) || value == m_matrix.ty)
        return;
    m_matrix.ty = value;
    invalidateContent();
}

void DisplayObject::updateMatrixFromParts() {
    // Rebuilds a..d from the parts, leaving the translation alone; skew turns only the y axis. For
    // example, scaleX 2, scaleY 1, rotation 90 and skew 0 give a≈0, b=2, c=-1, d≈0.
    double angleX = degreesToRadians(m_rotation);
    double angleY = angleX + m_skew;
    m_matrix.a = m_scaleX * std::cos(angleX);
    m_matrix.b = m_scaleX * std::sin(angleX);
    m_matrix.c = -m_scaleY * std::sin(angleY);
    m_matrix.d = m_scaleY * std::cos(angleY);
    invalidateContent();
}

void DisplayObject::setScaleX(double value) {
    if (std::isnan(value))
        return;
    m_scaleX = value;
    updateMatrixFromParts();
}

void DisplayObject::setScaleY(double value) {
    if (std::isnan(value))
        return;
    m_scaleY = value;
    updateMatrixFromParts();
}

void DisplayObject::setRotation(double value) {
    // Infinity is refused as well as NaN, since fmod of infinity is NaN.
    if (!std::isfinite(value))
        return;
    m_rotation = normalizeDegrees(value);
    updateMatrixFromParts();
}

void DisplayObject::setMatrix(const Matrix& value) {
    m_matrix = value;
    // Reverses updateMatrixFromParts: a=0, b=2, c=-1, d=0 give scaleX 2, scaleY 1, rotation 90 and
    // skew 0. A zero column has no angle, so x takes 0 and y takes x's angle. Scales come out
    // non-negative, so a mirror shows up as rotation and skew instead.
    m_scaleX = std::hypot(value.a, value.b);
    m_scaleY = std::hypot(value.c, value.d);
    double angleX = (value.a == 0 && value.b == 0) ? 0 : std::atan2(value.b, value.a);
    double angleY = (value.c == 0 && value.d == 0) ? angleX : std::atan2(-value.c, value.d);
    m_rotation = angleX * 180 / std::numbers::pi;
    m_skew = angleY - angleX;
    invalidateContent();
}

void DisplayObject::setColorTransform(const ColorTransform& value) {
    m_colorTransform = value;
    invalidateContent();
}

Transform DisplayObject::transform() {
    return Transform(*this);
}

Matrix DisplayObject::localToParentMatrix() const {
    Matrix result;
    // The scroll offset moves the window's top left to the origin before the matrix applies. With
    // scrollRect at (100, 50) and x 10, local (100, 50) lands at parent (10, 0).
    if (m_scrollRect)
        result.translate(-m_scrollRect->x, -m_scrollRect->y);
    result.concat(m_matrix);
    return result;
}

Matrix DisplayObject::concatenatedMatrix() const {
    Matrix result = localToParentMatrix();
    // Each ancestor's matrix is concatenated after the one below it, so the product maps local
    // coordinates up through every parent.
    for (const DisplayObject* node = m_parent; node; node = node->m_parent)
        result.concat(node->localToParentMatrix());
    return result;
}

double DisplayObject::width() const {
    return localToParentMatrix().transformBounds(localBounds(true)).width;
}

double DisplayObject::height() const {
    return localToParentMatrix().transformBounds(localBounds(true)).height;
}

void DisplayObject::setWidth(double value) {
    if (std::isnan(value))
        return;
    // The scale comes from the untransformed content width, so rotation is ignored. For example,
    // content 50 wide, value 100 and scaleX -1 give scaleX -2. Content with no width keeps its
    // scale, since no scale could reach the value.
    double contentWidth = localBounds(true).width;
    if (contentWidth <= 0)
        return;
    // Keep a mirrored object mirrored.
    setScaleX(std::copysign(value / contentWidth, m_scaleX));
}

void DisplayObject::setHeight(double value) {
    if (std::isnan(value))
        return;
    double contentHeight = localBounds(true).height;
    if (contentHeight <= 0)
        return;
    setScaleY(std::copysign(value / contentHeight, m_scaleY));
}

void DisplayObject::setAlpha(double value) {
    if (std::isnan(value) || value == m_alpha)
        return;
    m_alpha = value;
    invalidateContent();
}

void DisplayObject::setVisible(bool value) {
    if (value == m_visible)
        return;
    m_visible = value;
    invalidateContent();
}

std::vector<std::shared_ptr<BitmapFilter>> DisplayObject::filters() const {
    std::vector<std::shared_ptr<BitmapFilter>> copies;
    copies.reserve(m_filters.size());
    for (const auto& filter : m_filters)
        copies.push_back(filter->clone());
    return copies;
}

void DisplayObject::setFilters(const std::vector<std::shared_ptr<BitmapFilter>>& value) {
    m_filters.clear();
    for (const auto& filter : value) {
        if (!filter)
            throw ArgumentError("filters: a filter is null");
        m_filters.push_back(filter->clone());
    }
    invalidateContent();
}

void DisplayObject::setMask(const std::shared_ptr<DisplayObject>& value) {
    if (value.get() == this)
        throw ArgumentError("mask: an object cannot mask itself");
    if (value == m_mask)
        return;
    // The order matters. The old mask forgets this object first. The new mask is then taken from
    // its previous masked object, whose setMask(nullptr) also clears the new mask's back-pointer,
    // before that pointer is set to this object. Both the new mask and this object are
    // invalidated.
    if (m_mask)
        m_mask->m_maskedObject = nullptr;
    m_mask = value;
    if (m_mask) {
        if (DisplayObject* previous = m_mask->m_maskedObject)
            previous->setMask(nullptr);
        m_mask->m_maskedObject = this;
        m_mask->invalidateContent();
    }
    invalidateContent();
}

void DisplayObject::setScrollRect(const std::optional<Rectangle>& value) {
    m_scrollRect = value;
    invalidateContent();
}

void DisplayObject::setBlendMode(const std::string& value) {
    if (value == m_blendMode)
        return;
    m_blendMode = value;
    invalidateContent();
}

void DisplayObject::setCacheAsBitmap(bool value) {
    if (value == m_cacheAsBitmap)
        return;
    m_cacheAsBitmap = value;
    // Drawn through an image, the same art can round a little differently.
    invalidateContent();
}

void DisplayObject::setClipDepth(int32_t value) {
    m_clipDepth = value;
    invalidateContent();
}

Rectangle DisplayObject::localBounds(bool includeStrokes) const {
    if (m_scrollRect)
        return *m_scrollRect;
    return includeStrokes ? contentBounds() : contentRect();
}

Rectangle DisplayObject::getBounds(const DisplayObject* targetCoordinateSpace) const {
    Rectangle local = localBounds(true);
    if (!targetCoordinateSpace || targetCoordinateSpace == this)
        return local;
    // Maps local to stage coordinates, then into the target's local space by the inverse of the
    // target's concatenated matrix, and returns the transformed box.
    Matrix toTarget = concatenatedMatrix();
    toTarget.concat(targetCoordinateSpace->concatenatedMatrix().inverted());
    return toTarget.transformBounds(local);
}

Rectangle DisplayObject::getRect(const DisplayObject* targetCoordinateSpace) const {
    Rectangle local = localBounds(false);
    if (!targetCoordinateSpace || targetCoordinateSpace == this)
        return local;
    Matrix toTarget = concatenatedMatrix();
    toTarget.concat(targetCoordinateSpace->concatenatedMatrix().inverted());
    return toTarget.transformBounds(local);
}

Point DisplayObject::localToGlobal(const Point& point) const {
    return concatenatedMatrix().transformPoint(point);
}

Point DisplayObject::globalToLocal(const Point& point) const {
    return concatenatedMatrix().inverted().transformPoint(point);
}

double DisplayObject::mouseX() const {
    Stage* owner = stage();
    // Off the stage, the pointer of Stage::current() is used. shown holds that stage's shared
    // pointer so the raw owner stays valid through the call. With no stage at all the result is 0.
    auto shown = owner ? nullptr : Stage::current();
    if (!owner)
        owner = shown.get();
    if (!owner)
        return 0;
    return globalToLocal({owner->pointerX(), owner->pointerY()}).x;
}

double DisplayObject::mouseY() const {
    Stage* owner = stage();
    auto shown = owner ? nullptr : Stage::current();
    if (!owner)
        owner = shown.get();
    if (!owner)
        return 0;
    return globalToLocal({owner->pointerX(), owner->pointerY()}).y;
}

Rectangle DisplayObject::globalBounds() const {
    return concatenatedMatrix().transformBounds(localBounds(true));
}

bool DisplayObject::hitTestPoint(double x, double y, bool shapeFlag) const {
    // Without shapeFlag the test is against the box the object covers on the
    // stage, which for a rotated object is larger than the object itself.
    if (!shapeFlag)
        return globalBounds().contains(x, y);
    Point local = globalToLocal({x, y});
    return hitTestLocal(local.x, local.y, true);
}

bool DisplayObject::hitTestLocal(double x, double y, bool shapeFlag) const {
    // The scroll window is checked in local coordinates and the mask in stage coordinates against
    // its shape; either can reject before the content test.
    if (m_scrollRect && !m_scrollRect->contains(x, y))
        return false;
    if (m_mask) {
        Point global = concatenatedMatrix().transformPoint({x, y});
        if (!m_mask->hitTestPoint(global.x, global.y, true))
            return false;
    }
    return hitTestContent(x, y, shapeFlag);
}

bool DisplayObject::hitTestObject(const DisplayObject& other) const {
    return globalBounds().intersects(other.globalBounds());
}

std::shared_ptr<DisplayObjectContainer> DisplayObject::parentShared() const {
    if (!m_parent)
        return nullptr;
    return std::static_pointer_cast<DisplayObjectContainer>(m_parent->sharedFromThis());
}

Stage* DisplayObject::stage() const {
    const DisplayObject* top = this;
    // Walks raw parent pointers to the top; only a Stage found there counts as being on the
    // display list.
    while (top->m_parent)
        top = top->m_parent;
    return dynamic_cast<Stage*>(const_cast<DisplayObject*>(top));
}

std::shared_ptr<Stage> DisplayObject::stageShared() const {
    Stage* owner = stage();
    if (!owner)
        return nullptr;
    return std::static_pointer_cast<Stage>(owner->sharedFromThis());
}

DisplayObject* DisplayObject::root() const {
    auto* self = const_cast<DisplayObject*>(this);
    if (dynamic_cast<Stage*>(self))
        return self;
    // Returns the ancestor whose parent is the stage, such as the main timeline for anything below
    // it.
    for (DisplayObject* node = self; node->m_parent; node = node->m_parent) {
        if (dynamic_cast<Stage*>(node->m_parent))
            return node;
    }
    return nullptr;
}

std::shared_ptr<LoaderInfo> DisplayObject::loaderInfo() const {
    if (m_loaderInfo)
        return m_loaderInfo;
    Stage* owner = stage();
    // The check owner != this keeps a stage without its own loaderInfo from asking itself again
    // without end.
    if (owner && owner != this)
        return owner->loaderInfo();
    return nullptr;
}

// The base has no content of its own: nothing is drawn, its bounds are empty and it is never hit
// until a subclass overrides these.
void DisplayObject::drawContent(cairo_t*) const {}

Rectangle DisplayObject::contentBounds() const {
    return {};
}

bool DisplayObject::hitTestContent(double, double, bool) const {
    return false;
}

} // namespace platform
