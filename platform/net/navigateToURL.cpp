#include "platform/net/navigateToURL.h"

#include "platform/core/Errors.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

extern char** environ;

namespace platform {

namespace {

// Linux passes no single argument longer than 32 pages (MAX_ARG_STRLEN, 128 KiB
// with 4 KiB pages, its terminating NUL included); exec fails with E2BIG beyond.
constexpr size_t LONGEST_ARGUMENT = 32 * 4096 - 1;

UrlOpener& opener() {
    static UrlOpener current;
    return current;
}

// The non-empty runs of text between any of the separators.
std::vector<std::string> split(const std::string& text, const char* separators) {
    std::vector<std::string> parts;
    size_t start = text.find_first_not_of(separators);
    while (start != std::string::npos) {
        size_t end = text.find_first_of(separators, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = text.find_first_not_of(separators, end);
    }
    return parts;
}

// The browser commands to try, each split into its words: $BROWSER's
// colon-separated entries when it names any, else xdg-open.
std::vector<std::vector<std::string>> browserCommands() {
    const char* setting = std::getenv("BROWSER");
    std::vector<std::vector<std::string>> commands;
    for (const std::string& entry : split(setting ? setting : "", ":")) {
        std::vector<std::string> words = split(entry, " \t");
        if (!words.empty())
            commands.push_back(std::move(words));
    }
    if (commands.empty())
        commands.push_back({"xdg-open"});
    return commands;
}

// The command's words with "%s" replaced by the address and "%%" by "%"; the
// address goes last when no word asks for it.
std::vector<std::string> argumentsFor(const std::vector<std::string>& command, const std::string& url) {
    std::vector<std::string> arguments;
    bool placed = false;
    for (const std::string& word : command) {
        std::string argument;
        for (size_t k = 0; k < word.size(); ++k) {
            if (word[k] == '%' && k + 1 < word.size() && word[k + 1] == 's') {
                argument += url;
                placed = true;
                ++k;
            } else if (word[k] == '%' && k + 1 < word.size() && word[k + 1] == '%') {
                argument += '%';
                ++k;
            } else {
                argument += word[k];
            }
        }
        arguments.push_back(std::move(argument));
    }
    if (!placed)
        arguments.push_back(url);
    return arguments;
}

// Starts the program with its input and output on /dev/null and no other
// descriptor of ours: the network library's sockets and whatever else lacks
// close-on-exec must not outlive us in a browser. The errno of the failure, or
// 0 once it runs.
int spawnDetached(std::vector<std::string> arguments, pid_t& pid) {
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
#if defined(__GLIBC__) && __GLIBC_PREREQ(2, 34)
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif
    int failure = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failure;
}

void openInSystemBrowser(const std::string& url) {
    std::string reasons;
    int lastFailure = 0;
    for (const std::vector<std::string>& command : browserCommands()) {
        pid_t pid = 0;
        int failure = spawnDetached(argumentsFor(command, url), pid);
        if (failure == 0) {
            // The browser runs on its own; a thread of ours waits for its end so
            // that it leaves no zombie behind, without holding up the caller.
            std::thread([pid] {
                int status = 0;
                while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
                }
            }).detach();
            return;
        }
        lastFailure = failure;
        reasons += (reasons.empty() ? "" : "; ") + command[0] + ": " + std::strerror(failure);
    }
    throw std::system_error(lastFailure, std::generic_category(),
                            "navigateToURL: no browser could be started (" + reasons + ")");
}

} // namespace

void navigateToURL(const std::shared_ptr<URLRequest>& request, const std::string& window) {
    if (!request) {
        throw ArgumentError("navigateToURL: no request");
    }
    const std::string& url = request->url();
    if (url.empty() || url[0] == '-') {
        throw ArgumentError("navigateToURL: not an address: \"" + url.substr(0, 80) + "\"");
    }
    // Cut at a NUL or refused by exec, the address would not reach the browser
    // whole: better nothing than another page.
    if (url.find('\0') != std::string::npos) {
        throw ArgumentError("navigateToURL: the address holds a NUL byte");
    }
    if (url.size() > LONGEST_ARGUMENT) {
        throw ArgumentError("navigateToURL: the address is " + std::to_string(url.size()) +
                            " bytes long, more than a program can be given (" +
                            std::to_string(LONGEST_ARGUMENT) + ")");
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
