#include "platform/host/ErrorReporting.h"

#include <cstdio>
#include <stdexcept>

namespace platform {

void reportUncaught(const char* where, std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "brovela: error in %s: %s\n", where, e.what());
    } catch (...) {
        std::fprintf(stderr, "brovela: error in %s: unknown exception\n", where);
    }
}

} // namespace platform
