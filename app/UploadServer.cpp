/*
 * Validates and stores the upload server's host and builds the addresses that use it. checkHost
 * splits a value into host and optional port and accepts a bracketed IPv6 address, a dotted-quad
 * IPv4 address or a name of dot-separated labels. It returns a sentence naming the first problem
 * it finds. setHost stores a value only when that sentence is empty, and both URL builders read
 * the stored host on each call.
 */
#include "app/UploadServer.h"

#include "app/QuotedValue.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>

namespace app {

namespace {

// DNS limits: a whole name of at most 253 characters, each dot-separated label at most 63.
constexpr size_t MAX_HOST_NAME = 253;
constexpr size_t MAX_LABEL = 63;

// The stored host: created on first use with DEFAULT_HOST and replaced only by setHost.
std::string& currentHost() {
    static std::string host = UploadServer::DEFAULT_HOST;
    return host;
}

bool isDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// A label is 1 to 63 letters, digits or hyphens, with no hyphen at either end: "a-b" passes and
// "-a" fails.
bool isLabel(std::string_view label) {
    if (label.empty() || label.size() > MAX_LABEL || label.front() == '-' || label.back() == '-')
        return false;
    return std::all_of(label.begin(), label.end(),
                       [](unsigned char c) { return std::isalnum(c) || c == '-'; });
}

bool isAddress(int family, std::string_view text) {
    unsigned char buffer[16];
    // inet_pton needs a terminated string, hence the copy; 16 bytes holds an IPv6 address.
    return inet_pton(family, std::string(text).c_str(), buffer) == 1;
}

// An empty piece fails isLabel, so "a..b", a leading dot and a trailing dot are all refused.
bool isHostName(std::string_view host) {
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

// Why host is neither a host name (dot-separated labels) nor an IPv4 address;
// empty when it is one. Resolvers read more than the dotted quad as a number
// ("127.1", "2130706433", "0177.0.0.1", "0x7f000001"); such a host could reach an
// address nobody meant, so a numeric host is the dotted quad and nothing else, and
// a name that resolvers would read as a number (all digits and dots, a last label
// of digits, a beginning of "0x") is none.
std::string whyNotNameOrIPv4(std::string_view value, std::string_view host) {
    size_t lastDot = host.rfind('.');
    std::string_view last = lastDot == std::string_view::npos ? host : host.substr(lastDot + 1);
    bool hex = host.size() > 1 && host[0] == '0' && (host[1] == 'x' || host[1] == 'X');
    // "127.1", "2130706433" and "0x7f" come here and fail inet_pton, which for AF_INET takes only
    // four decimal numbers. "1.example.org" ends in letters and goes on to isHostName.
    if (isDigits(last) || hex) {
        if (isAddress(AF_INET, host))
            return {};
        return quotedValue(value) +
               " is not an IPv4 address, and a host name cannot be all digits and dots or begin with "
               "0x: write an address as four numbers from 0 to 255, as 127.0.0.1";
    }
    if (!isHostName(host))
        return quotedValue(value) + " is not a host name or an IPv4 address";
    return {};
}

} // namespace

std::string UploadServer::checkHost(std::string_view value) {
    if (value.find("://") != std::string_view::npos)
        return quotedValue(value) +
               " is an address (URL), not a host: give only its host, as example.org:8080";
    std::string_view host = value;
    std::string_view port;
    bool hasPort = false;
    if (value.starts_with('[')) {
        size_t close = value.find(']');
        if (close == std::string_view::npos || !isAddress(AF_INET6, value.substr(1, close - 1)))
            return quotedValue(value) + " is not a bracketed IPv6 address";
        host = value.substr(0, close + 1);
        std::string_view rest = value.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':')
                return quotedValue(value) + " has something after its IPv6 address that is not a :port";
            hasPort = true;
            port = rest.substr(1);
        }
    } else {
        // The last colon splits off the port: "example.org:8080" gives "example.org" and "8080". A
        // bare "::1" keeps a colon in its host and is refused below.
        size_t colon = value.rfind(':');
        if (colon != std::string_view::npos) {
            host = value.substr(0, colon);
            port = value.substr(colon + 1);
            hasPort = true;
        }
        if (host.empty())
            return quotedValue(value) + " names no host";
        if (host.find(':') != std::string_view::npos)
            return quotedValue(value) + " is not a host: an IPv6 address goes in brackets, as [::1]:8080";
        if (host.size() > MAX_HOST_NAME)
            return quotedValue(value) + " is longer than a host name can be (253 characters)";
        if (std::string problem = whyNotNameOrIPv4(value, host); !problem.empty())
            return problem;
    }
    if (hasPort) {
        // Five digits at most keep stoul from overflowing. Anything else becomes 0 and fails the
        // range, as do "example.org:" and "99999".
        unsigned long number = isDigits(port) && port.size() <= 5 ? std::stoul(std::string(port)) : 0;
        if (number < 1 || number > 65535)
            return "the port of " + quotedValue(value) + " must be a number from 1 to 65535";
    }
    return {};
}

const std::string& UploadServer::host() {
    return currentHost();
}

bool UploadServer::setHost(const std::string& value) {
    // The whole value is stored, port and brackets included, so the URLs carry them.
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
