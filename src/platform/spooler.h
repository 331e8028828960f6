// The system print spooler: the installed printers, the default one, and raw jobs.
// On Linux the spooler is CUPS; a printer is a queue name. Each call opens its own
// connection to the spooler (CUPS_SERVER and the client settings are read every time),
// so calls are safe from any thread.
#pragma once

#include "common/byte_string.h"

#include <string>
#include <vector>

namespace mesaflux::platform {

// Codes of ESpoolerError::Code().
enum SpoolerErrorCode {
    kSpoolerUnavailable = 1,  // the spooler cannot be reached or failed
    kSpoolerNotFound = 2,     // the spooler does not know the printer
    kSpoolerStopped = 3,      // the queue is stopped (disabled) or not accepting jobs
    kSpoolerRefused = 4,      // the spooler refused a step of the job
};

struct PrinterList {
    std::vector<std::string> Names;
    int DefaultIndex = -1;  // index in Names of the default printer, -1 when there is none
};

// The installed printers. Raises ESpoolerError (kSpoolerUnavailable) when the spooler
// cannot be asked.
PrinterList ListPrinters();

// Hands `data` to `printer` as one raw job named `document`, checking every step: the
// queue must exist, be enabled and accept jobs; the job is created, its document sent
// and closed, each answer checked. A job left half-made is cancelled. Empty data makes no
// job (the queue is still checked). Raises
// ESpoolerError whose message carries the spooler's own text.
void PrintRaw(const std::string& printer, const std::string& document, const ByteString& data);

}  // namespace mesaflux::platform
