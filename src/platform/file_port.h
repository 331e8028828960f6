// Writing bytes to files and to parallel printer devices (/dev/lp0, /dev/usb/lp0, or a
// FIFO standing in for one). Every failure raises EInOutError with the system's message.
// Not thread-safe: one caller at a time per object.
#pragma once

#include <cstddef>
#include <string>

namespace mesaflux::platform {

class FilePort {
public:
    FilePort() = default;
    ~FilePort();
    FilePort(const FilePort&) = delete;
    FilePort& operator=(const FilePort&) = delete;

    // A file: appended to when `append` and it exists, else created empty.
    void OpenFile(const std::string& path, bool append);
    // A device that must already exist (a parallel port): opened for writing, without
    // waiting for a reader that is not there.
    void OpenDevice(const std::string& path);
    // Writes every byte, straight to the system (there is no buffer of our own to flush).
    void Write(const char* data, std::size_t n);
    // Closes; raises when the system reports a failed close (a lost write).
    void Close();
    bool IsOpen() const { return FFd >= 0; }

private:
    [[noreturn]] void Raise(const std::string& what, int code);

    int FFd = -1;
    std::string FPath;
};

bool FileExists(const std::string& path);
// Removes a file; raises EInOutError on failure.
void RemoveFile(const std::string& path);

}  // namespace mesaflux::platform
