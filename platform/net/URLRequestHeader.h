#pragma once

#include <string>

namespace platform {

// One HTTP request header, sent as "name: value". URLLoader::load refuses a
// header whose name is empty or holds ':', or whose name or value holds a line
// break, so that no caller can smuggle further header lines into a request.
class URLRequestHeader {
  public:
    explicit URLRequestHeader(std::string name = "", std::string value = "")
        : m_name(std::move(name)), m_value(std::move(value)) {}

    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    const std::string& value() const { return m_value; }
    void setValue(std::string value) { m_value = std::move(value); }

  private:
    std::string m_name;
    std::string m_value;
};

} // namespace platform
