#pragma once

#include <string>

namespace app {

// Where snapshots go. Every part of the address is fixed but the server's host,
// which is set once at start:
//   1. the command line: brovela --upload-host HOST
//   2. else the environment: BROVELA_UPLOAD_HOST=HOST
//   3. else DEFAULT_HOST.
// HOST is a host name or address with an optional ":port" ("example.org",
// "127.0.0.1:8080"); the transfer is plain HTTP, to port 80 unless given.
class UploadServer {
  public:
    static constexpr const char* DEFAULT_HOST = "localhost";
    static constexpr const char* UPLOAD_PATH = "/mivastro_filgetdibujo/snapshot.php";
    static constexpr const char* SNAPSHOTS_PATH = "/mivastro_filgetdibujo/snapshots/";
    static constexpr const char* ENVIRONMENT_VARIABLE = "BROVELA_UPLOAD_HOST";

    static const std::string& host();
    // False, and the host unchanged, for a value that is not a plain host:
    // empty, or holding a character outside letters, digits and ".-_:[]".
    static bool setHost(const std::string& value);
    // Takes the host from the environment when it names one; true if it did.
    static bool setHostFromEnvironment();

    // "http://HOST/mivastro_filgetdibujo/snapshot.php".
    static std::string uploadUrl();
    // The page of a snapshot: the folder's address followed by name unchanged.
    static std::string snapshotUrl(const std::string& name);
};

} // namespace app
