#include "platform/host/RenderPacer.h"

#include <algorithm>

namespace platform {

double RenderPacer::renderAt() const {
    if (!m_answeredInput)
        return 0;
    return m_lastInputRender + std::max(m_refreshInterval, 4 * m_renderCost);
}

void RenderPacer::presented(double start, double cost, bool forInput) {
    m_requested = false;
    m_renderCost += (cost - m_renderCost) / 4;
    if (forInput) {
        m_answeredInput = true;
        m_lastInputRender = start;
    }
}

} // namespace platform
