/*
 * Forwards each read and write of the matrix, the color transform and the concatenated matrix to
 * the display object the Transform was built on, so a Transform stores no values of its own.
 */
#include "platform/display/Transform.h"

#include "platform/display/DisplayObject.h"

namespace platform {

Matrix Transform::matrix() const {
    return m_object->matrix();
}

void Transform::setMatrix(const Matrix& value) {
    m_object->setMatrix(value);
}

ColorTransform Transform::colorTransform() const {
    return m_object->colorTransform();
}

void Transform::setColorTransform(const ColorTransform& value) {
    m_object->setColorTransform(value);
}

Matrix Transform::concatenatedMatrix() const {
    return m_object->concatenatedMatrix();
}

} // namespace platform
