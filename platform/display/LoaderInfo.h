#pragma once

#include "platform/events/EventDispatcher.h"

#include <cstdint>
#include <memory>

namespace platform {

// How much of the movie has loaded. Our movie is embedded in the executable, so
// it is complete from the start unless the host says otherwise.
class LoaderInfo : public EventDispatcher {
  public:
    LoaderInfo(uint32_t bytesLoaded = 0, uint32_t bytesTotal = 0)
        : m_bytesLoaded(bytesLoaded), m_bytesTotal(bytesTotal) {}
    static std::shared_ptr<LoaderInfo> create(uint32_t bytesLoaded = 0, uint32_t bytesTotal = 0) {
        return std::make_shared<LoaderInfo>(bytesLoaded, bytesTotal);
    }

    uint32_t bytesLoaded() const { return m_bytesLoaded; }
    uint32_t bytesTotal() const { return m_bytesTotal; }
    // Set by the host as loading proceeds.
    void setBytes(uint32_t bytesLoaded, uint32_t bytesTotal) {
        m_bytesLoaded = bytesLoaded;
        m_bytesTotal = bytesTotal;
    }

  private:
    uint32_t m_bytesLoaded = 0;
    uint32_t m_bytesTotal = 0;
};

} // namespace platform
