#pragma once

#include "platform/events/EventDispatcher.h"
#include "platform/net/URLRequest.h"

#include <memory>
#include <string>

namespace platform {

// Fetches a URLRequest over HTTP without blocking the frame loop. load() starts
// the transfer; it runs inside libcurl, advanced once a frame by the frame
// loop's network pump, and ends with one event from the loader, delivered
// between frames:
//   - Event::COMPLETE when the server answered with a 2xx status; data() then
//     holds the answer's body as text, byte for byte;
//   - IOErrorEvent::IO_ERROR for everything else: no connection, a refused or
//     reset connection, an answer outside 2xx, an answer over 16 MiB, a scheme
//     other than http or https, or no end within timeout() milliseconds. Its
//     text, one line, says why: the HTTP status or the transfer's failure.
// A redirect (3xx) is not followed, wherever it points: the request and its
// body go to the request's address only, and the redirect is an I/O error.
// A loader in flight is kept alive by the runtime until its event has been
// delivered, so a caller need not store it. Calling load() again while a
// transfer runs drops that transfer silently and starts the new one.
class URLLoader : public EventDispatcher {
  public:
    URLLoader() = default;
    ~URLLoader() override;
    static std::shared_ptr<URLLoader> create() { return std::make_shared<URLLoader>(); }

    // Raises ArgumentError for a null request, a method other than GET or POST,
    // or a header that URLRequestHeader says is refused.
    void load(const std::shared_ptr<URLRequest>& request);

    // The body of the last completed answer; "" before one arrives.
    const std::string& data() const { return m_data; }

    // How long one transfer may take, in milliseconds, from load() to its last
    // byte; 30000 by default. Values below 1 are taken as 1. Applies to
    // transfers started afterwards.
    static double timeout();
    static void setTimeout(double milliseconds);

    // Advances every transfer as far as it can go without waiting and delivers
    // the events of those that ended. load() installs it as the frame loop's
    // network pump; tests without a frame loop may call it directly.
    static void deliverCompletions();

  private:
    std::string m_data;
};

} // namespace platform
