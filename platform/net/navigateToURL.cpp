#include "platform/net/navigateToURL.h"

#include "platform/core/Errors.h"

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace platform {

namespace {

UrlOpener& opener() {
    static UrlOpener current;
    return current;
}

void openInSystemBrowser(const std::string& url) {
    // A shell starts the browser in the background and exits, so we reap it at
    // once and leave no zombie. The address reaches the browser as one argument
    // ("$1"), never as shell text.
    const char* script = "${BROWSER:-xdg-open} \"$1\" >/dev/null 2>&1 </dev/null &";
    std::string sh = "/bin/sh";
    std::string dashC = "-c";
    std::string scriptText = script;
    std::string name = "navigateToURL";
    std::string address = url;
    char* argv[] = {sh.data(), dashC.data(), scriptText.data(), name.data(), address.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv, environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
    }
}

} // namespace

void navigateToURL(const std::shared_ptr<URLRequest>& request, const std::string& window) {
    if (!request) {
        throw ArgumentError("navigateToURL: no request");
    }
    const std::string& url = request->url();
    if (url.empty() || url[0] == '-') {
        throw ArgumentError("navigateToURL: not an address: \"" + url + "\"");
    }
    if (opener()) {
        opener()(url, window);
        return;
    }
    openInSystemBrowser(url);
}

void setUrlOpener(UrlOpener newOpener) {
    opener() = std::move(newOpener);
}

} // namespace platform
