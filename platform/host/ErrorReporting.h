#pragma once

#include <cstdint>
#include <exception>
#include <utility>

namespace platform {

// Writes "brovela: error in <where>: <message>" to stderr. Used by the frame
// loop for whatever escapes a listener, a frame script or a network handler,
// so that one faulty handler never takes the app down.
void reportUncaught(const char* where, std::exception_ptr error);
// How many errors reportUncaught has reported since the process started, so a
// test that drives a host can tell that nothing escaped a handler.
uint64_t uncaughtErrorCount();

// Runs work; what it throws is reported and swallowed. Returns false when it threw.
template <class Work> bool runGuarded(const char* where, Work&& work) {
    try {
        std::forward<Work>(work)();
        return true;
    } catch (...) {
        reportUncaught(where, std::current_exception());
        return false;
    }
}

} // namespace platform
