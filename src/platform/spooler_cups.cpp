/*
 * Talks to CUPS over a fresh connection for each call, held in a unique_ptr so that it is closed
 * on every exit, including throws. ListPrinters asks for the destinations and keeps only plain
 * queues. PrintRaw first checks the queue with a Get-Printer-Attributes request. It then creates a
 * job, sends the data as one raw document and finishes it, cancelling the job if any later step
 * fails. Each error carries CUPS's last error text and a SpoolerErrorCode.
 */
#include "platform/spooler.h"

#include "platform/platform_error.h"

#include <cerrno>
#include <memory>

#include <cups/cups.h>

namespace mesaflux::platform {

namespace {

// These deleters let unique_ptr free the CUPS handles with CUPS's own functions.
struct HttpCloser {
    void operator()(http_t* h) const { httpClose(h); }
};
using Http = std::unique_ptr<http_t, HttpCloser>;

struct IppDeleter {
    void operator()(ipp_t* i) const { ippDelete(i); }
};
using Ipp = std::unique_ptr<ipp_t, IppDeleter>;

// IPP status codes up to OK_EVENTS_COMPLETE are successes; anything above that is a failure.
bool Failed(ipp_status_t st) { return st > IPP_STATUS_OK_EVENTS_COMPLETE; }

std::string LastError() {
    const char* s = cupsLastErrorString();
    // Uses the detailed message when there is one, and otherwise the generic name of the status
    // code.
    return s && *s ? s : ippErrorString(cupsLastError());
}

Http Connect() {
    // Forget the cached server so that CUPS_SERVER and client.conf are read afresh.
    cupsSetServer(nullptr);
    const std::string server = cupsServer();
    // The arguments are: no address list, any address family, blocking mode, a 30000 ms connect
    // time-out and no cancel flag.
    http_t* http = httpConnect2(server.c_str(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr);
    if (!http) {
        int e = errno;
        // errno may be 0 after a failed connect, in which case ECONNREFUSED supplies a readable
        // message.
        throw ESpoolerError("Spooler não acessível em " + server + ": " + SystemErrorText(e ? e : ECONNREFUSED),
                            kSpoolerUnavailable);
    }
    return Http(http);
}

// Refuses a queue that would hold the job instead of printing it.
void CheckQueue(http_t* http, const std::string& printer) {
    char uri[HTTP_MAX_URI];
    // HTTP_URI_CODING_ALL percent-encodes the queue name into the printer URI.
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                     printer.c_str());
    // cupsDoRequest frees this request itself, so the request is not wrapped in Ipp.
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    static const char* const kWanted[] = {"printer-state", "printer-is-accepting-jobs", "printer-state-message",
                                          "printer-state-reasons"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(std::size(kWanted)), nullptr, kWanted);
    Ipp response(cupsDoRequest(http, request, "/"));
    // The status is tested before the response, so that an unknown queue maps to kSpoolerNotFound
    // and not to kSpoolerUnavailable.
    ipp_status_t st = cupsLastError();
    if (st == IPP_STATUS_ERROR_NOT_FOUND) throw ESpoolerError(printer + ": " + LastError(), kSpoolerNotFound);
    if (!response || Failed(st)) throw ESpoolerError(printer + ": " + LastError(), kSpoolerUnavailable);

    std::string why;
    if (ipp_attribute_t* a = ippFindAttribute(response.get(), "printer-state-message", IPP_TAG_TEXT)) {
        if (const char* s = ippGetString(a, 0, nullptr)) why = s;
    }
    // The reasons are joined only when there is no state message, and "none" is skipped. For
    // example, the reasons none and media-empty give the detail ": media-empty".
    if (why.empty()) {
        if (ipp_attribute_t* a = ippFindAttribute(response.get(), "printer-state-reasons", IPP_TAG_KEYWORD)) {
            for (int i = 0; i < ippGetCount(a); ++i) {
                const char* s = ippGetString(a, i, nullptr);
                if (!s || std::string(s) == "none") continue;
                why += (why.empty() ? "" : ", ") + std::string(s);
            }
        }
    }
    const std::string detail = why.empty() ? "" : ": " + why;
    ipp_attribute_t* state = ippFindAttribute(response.get(), "printer-state", IPP_TAG_ENUM);
    // A stopped queue is checked before accepting-jobs. Both cases raise kSpoolerStopped, with
    // different text.
    if (state && ippGetInteger(state, 0) == IPP_PSTATE_STOPPED)
        throw ESpoolerError("Fila " + printer + " parada no spooler" + detail, kSpoolerStopped);
    ipp_attribute_t* accepting = ippFindAttribute(response.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
    if (accepting && !ippGetBoolean(accepting, 0))
        throw ESpoolerError("Fila " + printer + " não está aceitando trabalhos" + detail, kSpoolerStopped);
}

}  // namespace

PrinterList ListPrinters() {
    Http http = Connect();
    cups_dest_t* dests = nullptr;
    int n = cupsGetDests2(http.get(), &dests);
    ipp_status_t st = cupsLastError();
    // Zero destinations together with NOT_FOUND, or with no error, just means there are no
    // printers; only a real failure raises.
    if (n == 0 && Failed(st) && st != IPP_STATUS_ERROR_NOT_FOUND) {
        std::string why = LastError();
        cupsFreeDests(n, dests);
        throw ESpoolerError("Erro ao listar as impressoras do spooler: " + why, kSpoolerUnavailable);
    }
    PrinterList list;
    for (int i = 0; i < n; ++i) {
        // Instances ("queue/instance") are option sets of one queue, not printers.
        if (dests[i].instance) continue;
        // The index is taken before emplace_back, so it points at the name about to be added.
        if (dests[i].is_default) list.DefaultIndex = static_cast<int>(list.Names.size());
        list.Names.emplace_back(dests[i].name);
    }
    cupsFreeDests(n, dests);
    return list;
}

void PrintRaw(const std::string& printer, const std::string& document, const ByteString& data) {
    Http http = Connect();
    CheckQueue(http.get(), printer);
    // CUPS refuses a document without data, and there is nothing to print anyway.
    if (data.empty()) return;

    int job = cupsCreateJob(http.get(), printer.c_str(), document.c_str(), 0, nullptr);
    // A non-positive id means no job exists, so there is nothing to cancel.
    if (job <= 0) {
        ipp_status_t st = cupsLastError();
        throw ESpoolerError("Spooler recusou o trabalho em " + printer + ": " + LastError(),
                            st == IPP_STATUS_ERROR_NOT_FOUND ? kSpoolerNotFound : kSpoolerRefused);
    }
    // From here on a failure must not leave an empty job held in the queue.
    auto refuse = [&](const std::string& step) {
        std::string why = LastError();
        // The error text was captured before this call, so the cancel cannot overwrite it. The
        // result of the cancel is ignored.
        cupsCancelJob2(http.get(), printer.c_str(), job, 0);
        throw ESpoolerError("Spooler recusou o trabalho " + std::to_string(job) + " em " + printer + " (" + step +
                                "): " + why,
                            kSpoolerRefused);
    };
    // The final argument 1 marks this as the job's last document, so finishing it closes the job.
    if (cupsStartDocument(http.get(), printer.c_str(), job, document.c_str(), CUPS_FORMAT_RAW, 1) !=
        HTTP_STATUS_CONTINUE)
        refuse("início do documento");
    if (cupsWriteRequestData(http.get(), data.data(), data.size()) != HTTP_STATUS_CONTINUE)
        refuse("envio dos dados");
    if (Failed(cupsFinishDocument(http.get(), printer.c_str()))) refuse("fim do documento");
}

}  // namespace mesaflux::platform
