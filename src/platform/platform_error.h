// Errors of the platform services. Each carries the system's own message and code and a
// kind name that callers show in front of the message ("ESerialError: ...").
// Plain values; safe to copy between threads.
#pragma once

#include <stdexcept>
#include <string>

namespace mesaflux::platform {

class EPlatformError : public std::runtime_error {
public:
    explicit EPlatformError(const std::string& message, int code = 0)
        : std::runtime_error(message), FCode(code) {}
    // The system error number behind the failure (errno on Linux), 0 when none.
    int Code() const { return FCode; }
    virtual const char* KindName() const { return "EPlatformError"; }

private:
    int FCode;
};

#define MESAFLUX_PLATFORM_ERROR(Name)                                                   \
    class Name : public EPlatformError {                                                \
    public:                                                                             \
        using EPlatformError::EPlatformError;                                           \
        const char* KindName() const override { return #Name; }                         \
    }

// Serial port layer.
MESAFLUX_PLATFORM_ERROR(ESerialError);
// TCP client socket.
MESAFLUX_PLATFORM_ERROR(ESocketError);
// Print spooler.
MESAFLUX_PLATFORM_ERROR(ESpoolerError);
// Files and parallel devices.
MESAFLUX_PLATFORM_ERROR(EInOutError);
// Dynamic libraries.
MESAFLUX_PLATFORM_ERROR(EDynLibError);

#undef MESAFLUX_PLATFORM_ERROR

// Text of a system error number ("No such file or directory").
std::string SystemErrorText(int code);

}  // namespace mesaflux::platform
