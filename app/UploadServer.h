#pragma once

#include <string>
#include <string_view>

namespace app {

// Where snapshots go. Every part of the address is fixed but the server's host,
// which is set once at start:
//   1. the command line: brovela --upload-host HOST
//   2. else the environment: BROVELA_UPLOAD_HOST=HOST
//   3. else DEFAULT_HOST.
// HOST is a host name (RFC 1123, at most 253 characters), an IPv4 address or a
// bracketed IPv6 address, with an optional ":port" from 1 to 65535
// ("example.org", "127.0.0.1:8080", "[::1]:8080"); the transfer is plain HTTP,
// to port 80 unless given.
class UploadServer {
  public:
    static constexpr const char* DEFAULT_HOST = "localhost";
    static constexpr const char* UPLOAD_PATH = "/mivastro_filgetdibujo/snapshot.php";
    static constexpr const char* SNAPSHOTS_PATH = "/mivastro_filgetdibujo/snapshots/";
    static constexpr const char* ENVIRONMENT_VARIABLE = "BROVELA_UPLOAD_HOST";

    static const std::string& host();
    // Why value cannot be the host, in a short sentence; empty when it can.
    // The one check for every source of the host (command line, environment).
    static std::string checkHost(std::string_view value);
    // False, and the host unchanged, for a value that checkHost refuses.
    static bool setHost(const std::string& value);

    // "http://HOST/mivastro_filgetdibujo/snapshot.php".
    static std::string uploadUrl();
    // The page of a snapshot: the folder's address followed by name unchanged.
    static std::string snapshotUrl(const std::string& name);
};

} // namespace app
