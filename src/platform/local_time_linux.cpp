/*
 * Reads the clock once, so every field describes the same instant. The milliseconds are the epoch
 * milliseconds mod 1000; the other fields come from localtime_r, which uses no shared static
 * buffer.
 */
#include "platform/local_time.h"

#include <chrono>
#include <ctime>

namespace mesaflux::platform {

LocalTime AgoraLocal() {
    auto now = std::chrono::system_clock::now();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    ::localtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms)};
}

}  // namespace mesaflux::platform
