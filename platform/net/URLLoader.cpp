#include "platform/net/URLLoader.h"

#include "platform/core/Errors.h"
#include "platform/events/IOErrorEvent.h"
#include "platform/host/FrameLoop.h"

#include <curl/curl.h>

#include <algorithm>
#include <exception>
#include <vector>

namespace platform {

namespace {

// An answer larger than this is cut off and reported as an I/O error, so a
// server that never stops sending cannot grow our memory without bound.
constexpr size_t MAX_ANSWER_BYTES = 16u << 20;

double& timeoutSetting() {
    static double milliseconds = 30000;
    return milliseconds;
}

bool hasLineBreak(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

void checkHeader(const URLRequestHeader& header) {
    if (header.name().empty() || header.name().find(':') != std::string::npos ||
        hasLineBreak(header.name()) || hasLineBreak(header.value()))
        throw ArgumentError("request header \"" + header.name() + "\" cannot be sent");
}

// One transfer in flight: the easy handle with everything it points to.
struct Transfer {
    std::shared_ptr<URLLoader> loader;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::vector<uint8_t> body;
    std::string answer;
    bool tooLarge = false;
    // libcurl's own words on a failed transfer, more precise than its code's.
    char errorDetail[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        if (easy)
            curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
    }
};

size_t receiveAnswer(char* bytes, size_t size, size_t count, void* userData) {
    auto* transfer = static_cast<Transfer*>(userData);
    size_t length = size * count;
    if (transfer->answer.size() + length > MAX_ANSWER_BYTES) {
        transfer->tooLarge = true;
        return 0; // Ends the transfer with CURLE_WRITE_ERROR.
    }
    transfer->answer.append(bytes, length);
    return length;
}

// Why a transfer failed, on one line: libcurl's detail when it gave one (which
// names the host and port), else the meaning of its code.
std::string transferFailure(const Transfer& transfer, CURLcode result) {
    std::string reason = transfer.errorDetail[0] ? transfer.errorDetail : curl_easy_strerror(result);
    std::replace_if(
        reason.begin(), reason.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return reason;
}

struct Outcome {
    std::shared_ptr<URLLoader> loader;
    bool completed = false;
    std::string text;
};

// The process's one libcurl multi handle and the transfers it runs. Everything
// happens on the frame loop's thread.
class NetworkSession {
  public:
    NetworkSession() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        m_multi = curl_multi_init();
    }
    ~NetworkSession() {
        for (auto& transfer : m_transfers)
            curl_multi_remove_handle(m_multi, transfer->easy);
        m_transfers.clear();
        curl_multi_cleanup(m_multi);
        curl_global_cleanup();
    }
    NetworkSession(const NetworkSession&) = delete;
    NetworkSession& operator=(const NetworkSession&) = delete;

    static NetworkSession& instance() {
        static NetworkSession session;
        return session;
    }

    void start(std::unique_ptr<Transfer> transfer) {
        if (!m_multi || curl_multi_add_handle(m_multi, transfer->easy) != CURLM_OK) {
            // Reported like any other failure, on the next pump.
            m_failedToStart.push_back(std::move(transfer->loader));
            return;
        }
        m_transfers.push_back(std::move(transfer));
    }

    void cancel(const URLLoader* loader) {
        auto it = std::find_if(m_transfers.begin(), m_transfers.end(),
                               [&](const auto& transfer) { return transfer->loader.get() == loader; });
        if (it == m_transfers.end())
            return;
        curl_multi_remove_handle(m_multi, (*it)->easy);
        m_transfers.erase(it);
    }

    // Runs every transfer as far as it goes without waiting; returns the ones
    // that ended, already taken out of the session.
    std::vector<Outcome> advance() {
        std::vector<Outcome> outcomes;
        for (auto& loader : m_failedToStart)
            outcomes.push_back({std::move(loader), false, "Error #2032: Stream Error."});
        m_failedToStart.clear();
        if (m_transfers.empty())
            return outcomes;

        int running = 0;
        curl_multi_perform(m_multi, &running);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(m_multi, &queued)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            CURL* easy = message->easy_handle;
            CURLcode result = message->data.result;
            auto it = std::find_if(m_transfers.begin(), m_transfers.end(),
                                   [&](const auto& transfer) { return transfer->easy == easy; });
            if (it == m_transfers.end())
                continue;
            std::unique_ptr<Transfer> transfer = std::move(*it);
            m_transfers.erase(it);
            curl_multi_remove_handle(m_multi, easy);
            outcomes.push_back(outcomeOf(*transfer, result));
        }
        return outcomes;
    }

  private:
    static Outcome outcomeOf(Transfer& transfer, CURLcode result) {
        Outcome outcome;
        outcome.loader = transfer.loader;
        long status = 0;
        curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
        if (result == CURLE_OK && status >= 200 && status < 300) {
            outcome.completed = true;
            outcome.text = std::move(transfer.answer);
        } else if (transfer.tooLarge) {
            outcome.text = "Error #2032: Stream Error. The answer is too large.";
        } else if (result != CURLE_OK) {
            outcome.text = std::string("Error #2032: Stream Error. ") + transferFailure(transfer, result);
        } else {
            outcome.text = "Error #2032: Stream Error. HTTP status " + std::to_string(status);
        }
        return outcome;
    }

    CURLM* m_multi = nullptr;
    std::vector<std::unique_ptr<Transfer>> m_transfers;
    std::vector<std::shared_ptr<URLLoader>> m_failedToStart;
};

std::unique_ptr<Transfer> prepare(const URLRequest& request) {
    auto transfer = std::make_unique<Transfer>();
    transfer->easy = curl_easy_init();
    CURL* easy = transfer->easy;
    if (!easy)
        return transfer;
    curl_easy_setopt(easy, CURLOPT_URL, request.url().c_str());
    // Only the web: a file:, ftp: or other address fails like a dead server.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect is never followed: the body goes to the address asked for or
    // nowhere, and the 3xx answer is an I/O error like any other outside 2xx.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(URLLoader::timeout()));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, receiveAnswer);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorDetail);

    if (request.method() == URLRequestMethod::POST) {
        if (request.data())
            transfer->body = request.data()->bytes();
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer->body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer->body.data());
        // Send the body straight away: waiting for "100 Continue" would cost a
        // second for servers that do not send it.
        transfer->headers = curl_slist_append(transfer->headers, "Expect:");
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    for (const URLRequestHeader& header : request.requestHeaders()) {
        // "Name;" is libcurl's way to send a header with an empty value.
        std::string line =
            header.value().empty() ? header.name() + ";" : header.name() + ": " + header.value();
        transfer->headers = curl_slist_append(transfer->headers, line.c_str());
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);
    return transfer;
}

} // namespace

URLLoader::~URLLoader() = default;

double URLLoader::timeout() {
    return timeoutSetting();
}

void URLLoader::setTimeout(double milliseconds) {
    // NaN fails the comparison and so becomes 1 as well.
    timeoutSetting() = milliseconds >= 1 ? std::min(milliseconds, 2147483647.0) : 1;
}

void URLLoader::load(const std::shared_ptr<URLRequest>& request) {
    if (!request)
        throw ArgumentError("URLLoader.load needs a request");
    if (request->method() != URLRequestMethod::GET && request->method() != URLRequestMethod::POST)
        throw ArgumentError("unsupported request method \"" + request->method() + "\"");
    for (const URLRequestHeader& header : request->requestHeaders())
        checkHeader(header);

    NetworkSession& session = NetworkSession::instance();
    session.cancel(this);
    std::unique_ptr<Transfer> transfer = prepare(*request);
    transfer->loader = std::static_pointer_cast<URLLoader>(shared_from_this());
    session.start(std::move(transfer));
    FrameLoop::setNetworkPump(&URLLoader::deliverCompletions);
}

void URLLoader::deliverCompletions() {
    std::vector<Outcome> outcomes = NetworkSession::instance().advance();
    // Every transfer is out of the session before any listener runs, so a
    // listener may start a new load at once. A listener that throws does not
    // cost the other loaders their event: the first error leaves afterwards.
    std::exception_ptr firstError;
    for (Outcome& outcome : outcomes) {
        try {
            if (outcome.completed) {
                outcome.loader->m_data = std::move(outcome.text);
                outcome.loader->dispatchEvent(Event::create(Event::COMPLETE));
            } else {
                outcome.loader->dispatchEvent(
                    IOErrorEvent::create(IOErrorEvent::IO_ERROR, false, false, outcome.text));
            }
        } catch (...) {
            if (!firstError)
                firstError = std::current_exception();
        }
    }
    if (firstError)
        std::rethrow_exception(firstError);
}

} // namespace platform
