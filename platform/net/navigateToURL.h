#pragma once

#include "platform/net/URLRequest.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {

// Opens the request's address in the system browser: the command in $BROWSER
// when it is set, else xdg-open. It returns at once; the browser runs on its own.
// The window name ("_blank", "_self", ...) cannot be honoured by an outside
// browser, which opens a new window or tab for every call. Throws ArgumentError
// for a null request, an empty address or one that starts with '-' (which a
// browser command would read as an option).
void navigateToURL(const std::shared_ptr<URLRequest>& request, const std::string& window = "");

// Replaces the browser for tests and the headless host: every navigateToURL
// call passes its address and window name to the opener instead. An empty
// function restores the system browser.
using UrlOpener = std::function<void(const std::string& url, const std::string& window)>;
void setUrlOpener(UrlOpener opener);

} // namespace platform
