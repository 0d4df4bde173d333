/*
 * Keeps a process-wide atomic count of reported errors and prints each error's message.
 */
#include "platform/host/ErrorReporting.h"

#include <atomic>
#include <cstdio>
#include <stdexcept>

namespace platform {

namespace {

std::atomic<uint64_t> reportedErrors{0};

} // namespace

uint64_t uncaughtErrorCount() {
    return reportedErrors.load();
}

void reportUncaught(const char* where, std::exception_ptr error) {
    // The error is counted before printing. Rethrowing the stored exception is how its what() text
    // is reached; anything not derived from std::exception prints as unknown.
    ++reportedErrors;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "brovela: error in %s: %s\n", where, e.what());
    } catch (...) {
        std::fprintf(stderr, "brovela: error in %s: unknown exception\n", where);
    }
}

} // namespace platform
