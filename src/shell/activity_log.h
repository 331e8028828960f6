// The daily activity log: every print job, outcome and operator action leaves one
// two-line entry in "PrinterMesaflux - <date>.log" inside the log folder.
// Thread-safe: appends from request threads and the operator's thread are serialised.
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <string>

namespace mesaflux::shell {

class ActivityLog {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    // `folder` holds the day files; date and time follow the LC_TIME locale of the
    // environment unless formats (strftime) are given.
    explicit ActivityLog(std::string folder, std::string dateFormat = {}, std::string timeFormat = {});

    // Appends one entry; never throws. A failure is reported on standard output.
    void GeraLog(const std::string& msgLog);

    // The day file that an entry written at `when` goes to.
    std::string ArquivoDoDia(std::chrono::system_clock::time_point when) const;

    const std::string& Pasta() const { return FPasta; }

    // Creates the log folder with its parents; throws std::runtime_error on failure.
    void CriarPasta() const;

    void SetClock(Clock clock) { FClock = std::move(clock); }

    static constexpr const char* kSeparador =
        "----------------------------------------------------------------------";

private:
    std::string FormatarData(std::chrono::system_clock::time_point when) const;
    std::string FormatarDataHora(std::chrono::system_clock::time_point when) const;

    std::string FPasta;
    std::string FFormatoData;
    std::string FFormatoHora;
    Clock FClock;
    std::mutex FMutex;
};

// Default log folder: $XDG_STATE_HOME/ServerPrintMesaflux/Logs (~/.local/state when unset).
std::string PastaLogsPadrao();

}  // namespace mesaflux::shell
