/*
 * Implements the rectangle tests that take more than one line; each works on edges computed from
 * x, y, width and height.
 */
#include "platform/geom/Rectangle.h"

#include <algorithm>

namespace platform {

bool Rectangle::containsRect(const Rectangle& r) const {
    // An empty r is never contained, even when its position lies inside. A rectangle equal to this
    // one counts as contained, because right and bottom are compared with <=.
    if (r.isEmpty())
        return false;
    return r.x >= x && r.y >= y && r.right() <= right() && r.bottom() <= bottom();
}

Rectangle Rectangle::intersection(const Rectangle& r) const {
    double left = std::max(x, r.x);
    double top = std::max(y, r.y);
    double right = std::min(this->right(), r.right());
    double bottom = std::min(this->bottom(), r.bottom());
    if (!(right > left && bottom > top))
        return {};
    return {left, top, right - left, bottom - top};
}

Rectangle Rectangle::unionWith(const Rectangle& r) const {
    if (isEmpty())
        return r;
    if (r.isEmpty())
        return *this;
    double left = std::min(x, r.x);
    double top = std::min(y, r.y);
    double right = std::max(this->right(), r.right());
    double bottom = std::max(this->bottom(), r.bottom());
    return {left, top, right - left, bottom - top};
}

} // namespace platform
