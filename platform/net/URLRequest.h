#pragma once

#include "platform/core/ByteArray.h"
#include "platform/net/URLRequestHeader.h"
#include "platform/net/URLRequestMethod.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

// What to fetch or open: the address, the method ("GET" by default), the body
// sent with a POST and the extra headers. A POST without data sends an empty body.
class URLRequest {
  public:
    explicit URLRequest(std::string url = "") : m_url(std::move(url)) {}
    static std::shared_ptr<URLRequest> create(std::string url = "") {
        return std::make_shared<URLRequest>(std::move(url));
    }

    const std::string& url() const { return m_url; }
    void setUrl(std::string url) { m_url = std::move(url); }

    // One of URLRequestMethod; URLLoader::load refuses any other.
    const std::string& method() const { return m_method; }
    void setMethod(std::string method) { m_method = std::move(method); }

    // The body of a POST, sent whole; null for none. The loader copies the bytes
    // when load() is called, so later writes to the array do not reach the request.
    const std::shared_ptr<ByteArray>& data() const { return m_data; }
    void setData(std::shared_ptr<ByteArray> data) { m_data = std::move(data); }

    // Sent in this order after the headers the transfer itself needs. A header
    // named like one of those (say "Content-type") replaces it.
    std::vector<URLRequestHeader>& requestHeaders() { return m_requestHeaders; }
    const std::vector<URLRequestHeader>& requestHeaders() const { return m_requestHeaders; }
    void setRequestHeaders(std::vector<URLRequestHeader> headers) { m_requestHeaders = std::move(headers); }

  private:
    std::string m_url;
    std::string m_method = URLRequestMethod::GET;
    std::shared_ptr<ByteArray> m_data;
    std::vector<URLRequestHeader> m_requestHeaders;
};

} // namespace platform
