/*
 * Implements FilePort over raw POSIX descriptors. OpenFile and OpenDevice each close any
 * descriptor already held, then store the path so that error messages can name it, then open.
 * Write loops until every byte is taken. Close clears FFd before calling close, so a close that
 * raises still leaves the object closed. Raise joins a prefix, the stored path and the system text
 * into one EInOutError.
 */
#include "platform/file_port.h"

#include "platform/platform_error.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mesaflux::platform {

FilePort::~FilePort() {
    if (FFd >= 0) ::close(FFd);
}

void FilePort::Raise(const std::string& what, int code) {
    throw EInOutError(what + " " + FPath + ": " + SystemErrorText(code), code);
}

void FilePort::OpenFile(const std::string& path, bool append) {
    if (FFd >= 0) Close();
    FPath = path;
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
    FFd = ::open(path.c_str(), flags, 0666);
    if (FFd < 0) Raise("Erro ao abrir", errno);
}

void FilePort::OpenDevice(const std::string& path) {
    if (FFd >= 0) Close();
    FPath = path;
    // Non-blocking open: a FIFO without a reader fails at once instead of hanging.
    FFd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC | O_TRUNC);
    if (FFd < 0) Raise("Erro ao abrir", errno);
    int fl = ::fcntl(FFd, F_GETFL);
    // Blocking mode is restored only after the open has succeeded, so Write then waits on a slow
    // printer instead of failing with EAGAIN.
    if (fl >= 0) ::fcntl(FFd, F_SETFL, fl & ~O_NONBLOCK);
}

void FilePort::Write(const char* data, std::size_t n) {
    if (FFd < 0) Raise("Arquivo não aberto", EBADF);
    std::size_t done = 0;
    while (done < n) {
        ssize_t w = ::write(FFd, data + done, n - done);
        if (w < 0) {
            // A signal interrupted the call before any byte was written, so the same span is
            // written again.
            if (errno == EINTR) continue;
            Raise("Erro ao gravar", errno);
        }
        // A write that takes nothing would loop forever, so it is raised as EIO.
        if (w == 0) Raise("Erro ao gravar", EIO);
        done += static_cast<std::size_t>(w);
    }
}

void FilePort::Close() {
    if (FFd < 0) return;
    int fd = FFd;
    FFd = -1;
    if (::close(fd) < 0 && errno != EINTR) Raise("Erro ao fechar", errno);
}

bool FileExists(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0;
}

void RemoveFile(const std::string& path) {
    if (::unlink(path.c_str()) < 0) {
        int e = errno;
        throw EInOutError("Erro ao apagar " + path + ": " + SystemErrorText(e), e);
    }
}

}  // namespace mesaflux::platform
