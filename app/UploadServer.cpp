#include "app/UploadServer.h"

#include <cctype>
#include <cstdlib>

namespace app {

namespace {

std::string& currentHost() {
    static std::string host = UploadServer::DEFAULT_HOST;
    return host;
}

bool isPlainHost(const std::string& value) {
    if (value.empty())
        return false;
    for (unsigned char c : value) {
        if (!std::isalnum(c) && c != '.' && c != '-' && c != '_' && c != ':' && c != '[' && c != ']')
            return false;
    }
    return true;
}

} // namespace

const std::string& UploadServer::host() {
    return currentHost();
}

bool UploadServer::setHost(const std::string& value) {
    if (!isPlainHost(value))
        return false;
    currentHost() = value;
    return true;
}

bool UploadServer::setHostFromEnvironment() {
    const char* value = std::getenv(ENVIRONMENT_VARIABLE);
    return value && setHost(value);
}

std::string UploadServer::uploadUrl() {
    return "http://" + host() + UPLOAD_PATH;
}

std::string UploadServer::snapshotUrl(const std::string& name) {
    return "http://" + host() + SNAPSHOTS_PATH + name;
}

} // namespace app
