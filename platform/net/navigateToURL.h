#pragma once

#include "platform/net/URLRequest.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {

// Opens the request's address in the system browser and returns at once; the
// browser runs on its own. The browser is started directly (posix_spawnp), never
// through a shell, following the BROWSER convention:
//   - $BROWSER is a list of commands separated by ':', tried in turn until one
//     starts (the next is tried when one is not found or cannot be run);
//   - a command is words separated by spaces, with no quoting or expansion; in
//     them "%s" stands for the address and "%%" for a '%'; a command without
//     "%s" gets the address as its last argument;
//   - without $BROWSER (unset, or naming no command), xdg-open.
// The address reaches the browser unchanged, as one argument (or inside the one
// word that holds "%s").
// The window name ("_blank", "_self", ...) cannot be honoured by an outside
// browser, which opens a new window or tab for every call.
// Throws ArgumentError for a null request, an empty address or one that starts
// with '-' (which a browser command would read as an option), and for an address
// that no program could be given whole: one holding a NUL byte, or longer than
// the 131071 bytes Linux passes in one argument. Throws std::system_error when no
// command could be started (its code the last command's errno, E2BIG when the
// arguments are too large together). Nothing is opened when it throws.
void navigateToURL(const std::shared_ptr<URLRequest>& request, const std::string& window = "");

// Replaces the browser for tests and the headless host: every navigateToURL
// call that passes the checks above gives its address and window name to the
// opener instead. An empty function restores the system browser.
using UrlOpener = std::function<void(const std::string& url, const std::string& window)>;
void setUrlOpener(UrlOpener opener);

} // namespace platform
