#include "app/UploadServer.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>

namespace app {

namespace {

constexpr size_t MAX_HOST_NAME = 253;
constexpr size_t MAX_LABEL = 63;

std::string& currentHost() {
    static std::string host = UploadServer::DEFAULT_HOST;
    return host;
}

bool isDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// A refused value is quoted in the reason, shortened so a huge one cannot flood the terminal.
std::string quoted(std::string_view value) {
    constexpr size_t shown = 40;
    std::string text = "\"";
    text.append(value.substr(0, shown));
    if (value.size() > shown)
        text.append("...\" (").append(std::to_string(value.size())).append(" characters)");
    else
        text.append("\"");
    return text;
}

bool isLabel(std::string_view label) {
    if (label.empty() || label.size() > MAX_LABEL || label.front() == '-' || label.back() == '-')
        return false;
    return std::all_of(label.begin(), label.end(),
                       [](unsigned char c) { return std::isalnum(c) || c == '-'; });
}

bool isAddress(int family, std::string_view text) {
    unsigned char buffer[16];
    return inet_pton(family, std::string(text).c_str(), buffer) == 1;
}

// A host name of dot-separated labels, or an IPv4 address. A name whose last
// label is all digits would read as a mistyped address, so it must be one.
bool isNameOrIPv4(std::string_view host) {
    if (host.size() > MAX_HOST_NAME)
        return false;
    size_t lastDot = host.rfind('.');
    std::string_view last = lastDot == std::string_view::npos ? host : host.substr(lastDot + 1);
    if (isDigits(last))
        return isAddress(AF_INET, host);
    size_t start = 0;
    while (true) {
        size_t dot = host.find('.', start);
        if (!isLabel(
                host.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start)))
            return false;
        if (dot == std::string_view::npos)
            return true;
        start = dot + 1;
    }
}

} // namespace

std::string UploadServer::checkHost(std::string_view value) {
    std::string_view host = value;
    std::string_view port;
    bool hasPort = false;
    if (value.starts_with('[')) {
        size_t close = value.find(']');
        if (close == std::string_view::npos || !isAddress(AF_INET6, value.substr(1, close - 1)))
            return quoted(value) + " is not a bracketed IPv6 address";
        host = value.substr(0, close + 1);
        std::string_view rest = value.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':')
                return quoted(value) + " has something after its IPv6 address that is not a :port";
            hasPort = true;
            port = rest.substr(1);
        }
    } else {
        size_t colon = value.rfind(':');
        if (colon != std::string_view::npos) {
            host = value.substr(0, colon);
            port = value.substr(colon + 1);
            hasPort = true;
        }
        if (host.empty())
            return quoted(value) + " names no host";
        if (host.find(':') != std::string_view::npos)
            return quoted(value) + " is not a host: an IPv6 address goes in brackets, as [::1]:8080";
        if (host.size() > MAX_HOST_NAME)
            return quoted(value) + " is longer than a host name can be (253 characters)";
        if (!isNameOrIPv4(host))
            return quoted(value) + " is not a host name or an IPv4 address";
    }
    if (hasPort) {
        unsigned long number = isDigits(port) && port.size() <= 5 ? std::stoul(std::string(port)) : 0;
        if (number < 1 || number > 65535)
            return "the port of " + quoted(value) + " must be a number from 1 to 65535";
    }
    return {};
}

const std::string& UploadServer::host() {
    return currentHost();
}

bool UploadServer::setHost(const std::string& value) {
    if (!checkHost(value).empty())
        return false;
    currentHost() = value;
    return true;
}

std::string UploadServer::uploadUrl() {
    return "http://" + host() + UPLOAD_PATH;
}

std::string UploadServer::snapshotUrl(const std::string& name) {
    return "http://" + host() + SNAPSHOTS_PATH + name;
}

} // namespace app
