/*
 * Binds a listening socket to an ephemeral loopback port and starts one server thread that runs
 * serve() until the destructor sets m_stop or the deadline passes. Each accepted connection is
 * parsed by readRequest() through receiveSome(). A complete request is appended to m_requests
 * under m_mutex, and the connection is then kept open (silent), queued (holding) or answered at
 * once by answer(). The test thread and the server thread share only m_stop and m_holding as
 * atomics, plus m_requests and m_extraHeaders behind the mutex.
 */
#pragma once

// A tiny HTTP/1.1 server on 127.0.0.1 for tests, run on its own thread. It
// takes one request per connection, records it, and either answers with a set
// status and body or, when told to stay silent, holds the connection open
// without a byte until it is stopped. It stops by itself after lifetime
// seconds, so a test that goes wrong cannot leave it running.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

struct RecordedRequest {
    std::string method;
    std::string path;
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<uint8_t> body;

    // The first header of that name, compared without case; "" when absent.
    std::string header(const std::string& name) const {
        for (const auto& [key, value] : headers)
            if (sameIgnoringCase(key, name))
                return value;
        return "";
    }
    // Counts every header whose name matches without case, so two "Host" lines give 2 where
    // header() would show only the first.
    size_t headerCount(const std::string& name) const {
        size_t count = 0;
        for (const auto& entry : headers)
            count += sameIgnoringCase(entry.first, name) ? 1 : 0;
        return count;
    }
    // The size check comes first, so the loop never indexes past either string. Each char goes
    // through unsigned char because passing tolower a negative char value is undefined.
    static bool sameIgnoringCase(const std::string& a, const std::string& b) {
        if (a.size() != b.size())
            return false;
        for (size_t k = 0; k < a.size(); ++k)
            if (std::tolower(static_cast<unsigned char>(a[k])) !=
                std::tolower(static_cast<unsigned char>(b[k])))
                return false;
        return true;
    }
};

class LoopbackHttpServer {
  public:
    // status and answer make up every reply. silent keeps every connection open without a reply.
    // lifetimeSeconds sets the deadline after which serve() returns on its own.
    explicit LoopbackHttpServer(int status = 200, std::string answer = "", bool silent = false,
                                double lifetimeSeconds = 120)
        : m_status(status), m_answer(std::move(answer)), m_silent(silent) {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port; getsockname then reads the chosen number back
        // into address.
        address.sin_port = 0;
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listener, 8);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        // A lifetime of 120 seconds becomes a deadline 120000 ms from now.
        m_deadline = std::chrono::steady_clock::now() +
                     std::chrono::milliseconds(static_cast<int64_t>(lifetimeSeconds * 1000));
        m_thread = std::thread([this] { serve(); });
    }
    ~LoopbackHttpServer() {
        // Once m_stop is set, running() turns false, so serve() and any receiveSome() loop leave
        // within one 20 ms poll. Joining before closing the listener keeps the thread from polling
        // a closed descriptor.
        m_stop = true;
        m_thread.join();
        ::close(m_listener);
    }
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    uint16_t port() const { return m_port; }
    std::string host() const { return "127.0.0.1:" + std::to_string(m_port); }
    std::string url(const std::string& path) const { return "http://" + host() + path; }

    // Header lines ("Name: value", each ending in "\r\n") added to every later
    // answer, such as a redirect's Location.
    void setExtraHeaders(std::string lines) {
        // answer() copies these lines on the server thread, so the write needs the same lock.
        std::lock_guard lock(m_mutex);
        m_extraHeaders = std::move(lines);
    }

    // While held, requests are read and recorded but their answers wait, as from
    // a slow server, until release(); a server stopped while holding closes them
    // unanswered.
    void hold() { m_holding = true; }
    // release() answers nothing itself: serve() answers the queued connections at the top of its
    // next turn, at most about one 20 ms poll later.
    void release() { m_holding = false; }

    std::vector<RecordedRequest> requests() const {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

  private:
    bool running() const { return !m_stop && std::chrono::steady_clock::now() < m_deadline; }

    void serve() {
        std::vector<int> held;
        std::vector<int> waiting;
        while (running()) {
            // Queued connections are answered only once holding has ended, in the order they
            // arrived.
            if (!m_holding) {
                for (int connection : waiting)
                    answer(connection);
                waiting.clear();
            }
            pollfd incoming{m_listener, POLLIN, 0};
            // The short timeout wakes the loop even with no client, so changes to stop, deadline
            // and holding are seen promptly.
            if (::poll(&incoming, 1, 20) <= 0)
                continue;
            int connection = ::accept(m_listener, nullptr, nullptr);
            if (connection < 0)
                continue;
            RecordedRequest request;
            // An incomplete request is left out of the record, but its connection is still kept,
            // queued or answered like any other.
            bool complete = readRequest(connection, request);
            if (complete) {
                std::lock_guard lock(m_mutex);
                m_requests.push_back(request);
            }
            // Silence wins over holding: a silent server never answers, even after release().
            if (m_silent) {
                held.push_back(connection);
            } else if (m_holding) {
                waiting.push_back(connection);
            } else {
                answer(connection);
            }
        }
        // Connections still kept or queued when serving ends are closed with no reply.
        for (int connection : held)
            ::close(connection);
        for (int connection : waiting)
            ::close(connection);
    }

    void answer(int connection) {
        std::string extraHeaders;
        {
            std::lock_guard lock(m_mutex);
            extraHeaders = m_extraHeaders;
        }
        // For status 404 and answer "no", the reply starts "HTTP/1.1 404 Status" and carries
        // "Content-Length: 2". Connection: close matches the close right after sending.
        std::string reply = "HTTP/1.1 " + std::to_string(m_status) +
                            " Status\r\nContent-Type: text/plain\r\n" + extraHeaders +
                            "Content-Length: " + std::to_string(m_answer.size()) +
                            "\r\nConnection: close\r\n\r\n" + m_answer;
        sendAll(connection, reply);
        ::close(connection);
    }

    // Reads until the blank line that ends the head, then reads the body up to Content-Length.
    // Bytes beyond that length are dropped.
    bool readRequest(int connection, RecordedRequest& request) {
        std::string received;
        size_t headerEnd = std::string::npos;
        while (headerEnd == std::string::npos) {
            if (!receiveSome(connection, received))
                return false;
            headerEnd = received.find("\r\n\r\n");
        }
        std::string head = received.substr(0, headerEnd);
        std::string rest = received.substr(headerEnd + 4);
        size_t lineEnd = head.find("\r\n");
        std::string firstLine = head.substr(0, lineEnd);
        size_t space1 = firstLine.find(' ');
        size_t space2 = firstLine.find(' ', space1 + 1);
        request.method = firstLine.substr(0, space1);
        // "GET /a?b HTTP/1.1" gives method "GET" and path "/a?b".
        request.path = firstLine.substr(space1 + 1, space2 - space1 - 1);
        size_t contentLength = 0;
        size_t position = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
        while (position < head.size()) {
            size_t next = head.find("\r\n", position);
            if (next == std::string::npos)
                next = head.size();
            std::string line = head.substr(position, next - position);
            size_t colon = line.find(':');
            if (colon != std::string::npos) {
                std::string value = line.substr(colon + 1);
                // Only leading spaces are trimmed; a value of nothing but spaces becomes "".
                value.erase(0, value.find_first_not_of(' '));
                request.headers.emplace_back(line.substr(0, colon), value);
                // Each Content-Length line overwrites the last, so the final one decides the body
                // length.
                if (RecordedRequest::sameIgnoringCase(line.substr(0, colon), "Content-Length"))
                    contentLength = std::stoul(value);
            }
            position = next + 2;
        }
        while (rest.size() < contentLength)
            if (!receiveSome(connection, rest))
                return false;
        request.body.assign(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(contentLength));
        return true;
    }

    // Appends one recv() chunk of up to 64 KiB. Returns false when the peer closes, on an error,
    // or once the server stops running.
    bool receiveSome(int connection, std::string& into) {
        while (running()) {
            pollfd readable{connection, POLLIN, 0};
            if (::poll(&readable, 1, 20) <= 0)
                continue;
            char buffer[65536];
            ssize_t count = ::recv(connection, buffer, sizeof buffer, 0);
            if (count <= 0)
                return false;
            into.append(buffer, static_cast<size_t>(count));
            return true;
        }
        return false;
    }

    static void sendAll(int connection, const std::string& bytes) {
        size_t sent = 0;
        while (sent < bytes.size()) {
            // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of SIGPIPE.
            // Partial sends are resumed from the byte after the last one sent.
            ssize_t count = ::send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (count <= 0)
                return;
            sent += static_cast<size_t>(count);
        }
    }

    int m_listener = -1;
    uint16_t m_port = 0;
    int m_status;
    std::string m_answer;
    bool m_silent;
    std::chrono::steady_clock::time_point m_deadline;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_holding{false};
    // Guards m_requests and m_extraHeaders; mutable so that requests() can lock inside a const
    // method.
    mutable std::mutex m_mutex;
    std::vector<RecordedRequest> m_requests;
    std::string m_extraHeaders;
    std::thread m_thread;
};

} // namespace testsupport
