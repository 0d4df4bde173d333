/*
 * Paces renders for input from the last answered request and a smoothed render cost.
 */
#include "platform/host/RenderPacer.h"

#include <algorithm>

namespace platform {

double RenderPacer::renderAt() const {
    if (!m_answeredInput)
        return 0;
    return m_lastAnswered + std::max(m_refreshInterval, 4 * m_renderCost);
}

void RenderPacer::presented(double start, double cost, bool forInput) {
    if (forInput || m_requested) {
        m_answeredInput = true;
        m_lastAnswered = std::max(m_requestedAt, start - m_refreshInterval / 4);
    }
    m_requested = false;
    // Each render moves the cost a quarter of the way toward its own: from 0, an 8 ms render gives
    // 2.
    m_renderCost += (cost - m_renderCost) / 4;
}

} // namespace platform
