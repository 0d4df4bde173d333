/*
 * Declares an event that carries a message string next to the base type, bubbles and cancelable
 * flags. It is built either directly or through create, which wraps it in a shared_ptr, the same
 * pointer kind that clone returns.
 */
#pragma once

#include "platform/events/Event.h"

namespace platform {

// An input or output operation failed (a network request); text says why.
class IOErrorEvent : public Event {
  public:
    static constexpr const char* IO_ERROR = "ioError";

    explicit IOErrorEvent(std::string type, bool bubbles = false, bool cancelable = false,
                          std::string text = "");

    static std::shared_ptr<IOErrorEvent> create(std::string type, bool bubbles = false,
                                                bool cancelable = false, std::string text = "") {
        return std::make_shared<IOErrorEvent>(std::move(type), bubbles, cancelable, std::move(text));
    }

    const std::string& text() const { return m_text; }
    void setText(std::string value) { m_text = std::move(value); }

    std::shared_ptr<Event> clone() const override;
    std::string toString() const override;

  protected:
    std::string formatProperty(std::string_view name) const override;

  private:
    // The message is empty by default and setText can replace it at any time, so a clone copies
    // whatever it holds at that moment.
    std::string m_text;
};

} // namespace platform
