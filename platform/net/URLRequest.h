#pragma once

#include <memory>
#include <string>

namespace platform {

// What to fetch or open: for now only the address.
class URLRequest {
  public:
    explicit URLRequest(std::string url = "") : m_url(std::move(url)) {}
    static std::shared_ptr<URLRequest> create(std::string url = "") {
        return std::make_shared<URLRequest>(std::move(url));
    }

    const std::string& url() const { return m_url; }
    void setUrl(std::string url) { m_url = std::move(url); }

  private:
    std::string m_url;
};

} // namespace platform
