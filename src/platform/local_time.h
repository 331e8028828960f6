// The local wall-clock time broken into fields, for time stamps in trace logs.
// Safe from any thread.
#pragma once

namespace mesaflux::platform {

struct LocalTime {
    int Year, Month, Day, Hour, Minute, Second, Millisecond;
};

LocalTime AgoraLocal();

}  // namespace mesaflux::platform
