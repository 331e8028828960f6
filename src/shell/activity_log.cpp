/*
 * Appends timestamped entries to one log file per day, named from the date format. The date and
 * time formats come from the caller or, read once, from the environment's LC_TIME. GeraLog holds
 * the mutex while it picks the day file and appends to it. It reports failures on standard output
 * instead of throwing.
 */
#include "shell/activity_log.h"

#include "platform/paths.h"

#include <langinfo.h>
#include <locale.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>

namespace mesaflux::shell {
namespace {

// The environment's LC_TIME formats, read once; C locale when the environment names none.
struct LocaleFormats {
    std::string date = "%m/%d/%y";
    std::string time = "%H:%M:%S";
    LocaleFormats() {
        // An empty locale name takes LC_TIME from the environment; if that fails, the defaults
        // above stay.
        locale_t loc = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
        if (loc == static_cast<locale_t>(0)) return;
        date = nl_langinfo_l(D_FMT, loc);
        time = nl_langinfo_l(T_FMT, loc);
        freelocale(loc);
        if (date.empty()) date = "%m/%d/%y";
        if (time.empty()) time = "%H:%M:%S";
    }
};

const LocaleFormats& EnvironmentFormats() {
    // A function-local static is initialised once, even when several threads reach it at the same
    // time.
    static const LocaleFormats formats;
    return formats;
}

std::string Format(const std::string& fmt, std::chrono::system_clock::time_point when) {
    std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[256];
    // strftime returns 0 when the result is empty or exceeds the 256 bytes, and the text then
    // comes out empty.
    size_t n = std::strftime(buf, sizeof buf, fmt.c_str(), &tm);
    return std::string(buf, n);
}

}  // namespace

ActivityLog::ActivityLog(std::string folder, std::string dateFormat, std::string timeFormat)
    : FPasta(std::move(folder)),
      FFormatoData(dateFormat.empty() ? EnvironmentFormats().date : std::move(dateFormat)),
      FFormatoHora(timeFormat.empty() ? EnvironmentFormats().time : std::move(timeFormat)),
      FClock([] { return std::chrono::system_clock::now(); }) {}

std::string ActivityLog::FormatarData(std::chrono::system_clock::time_point when) const {
    return Format(FFormatoData, when);
}

std::string ActivityLog::FormatarDataHora(std::chrono::system_clock::time_point when) const {
    return Format(FFormatoData, when) + " " + Format(FFormatoHora, when);
}

std::string ActivityLog::ArquivoDoDia(std::chrono::system_clock::time_point when) const {
    // Only the file name has its "/" turned into "-": the folder is a real path here.
    std::string name = "PrinterMesaflux - " + FormatarData(when) + ".log";
    // A format such as %m/%d/%y yields slashes, which would otherwise be read as subfolders.
    std::replace(name.begin(), name.end(), '/', '-');
    return (std::filesystem::path(FPasta) / name).string();
}

void ActivityLog::GeraLog(const std::string& msgLog) {
    std::lock_guard<std::mutex> lock(FMutex);
    const std::string path = ArquivoDoDia(FClock());
    std::string error;
    {
        // The scoped stream closes before any report, and binary mode keeps the "\r\n" line ends
        // exactly as written.
        std::ofstream out(path, std::ios::binary | std::ios::app);
        if (!out) {
            error = "Não foi possível abrir o arquivo \"" + path + "\": " + std::strerror(errno);
        } else {
            out << FormatarDataHora(FClock()) << ": - " << msgLog << "\r\n" << kSeparador << "\r\n";
            out.flush();
            if (!out) error = "Falha ao gravar o arquivo \"" + path + "\"";
        }
    }
    if (!error.empty()) {
        std::cout << FormatarDataHora(FClock()) << " - Erro: " << error << std::endl;
        // Clears cout's error state so that one failed write there does not silence later reports.
        std::cout.clear();
    }
}

void ActivityLog::CriarPasta() const {
    std::error_code ec;
    // An existing folder is no error; only a failure to create or reach the folder throws.
    std::filesystem::create_directories(FPasta, ec);
    if (ec) throw std::runtime_error("Não foi possível acessar a pasta dos Logs " + FPasta + ": " + ec.message());
}

std::string PastaLogsPadrao() {
    return (std::filesystem::path(platform::PastaEstado()) / "Logs").string();
}

}  // namespace mesaflux::shell
