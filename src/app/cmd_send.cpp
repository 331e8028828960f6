// `mesaflux send`: puts the bytes of a file (or of standard input) on one port, through
// the same device the print server uses, in one send.
#include "app/command_registry.h"
#include "device/device.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

namespace mesaflux::app {

namespace {

struct SendOptions {
    std::string port;
    std::string params;
    std::string log;
    std::string document;
    int timeout = 0;
    std::string file;
};

// Exit codes: 2 when FILE cannot be opened, 1 when any device step throws, and 0 otherwise.
int RunSend(const SendOptions& o) {
    ByteString bytes;
    if (o.file.empty() || o.file == "-") {
        // The whole input is read into memory before the port is opened, so it all goes out in one
        // send.
        bytes.assign(std::istreambuf_iterator<char>(std::cin), {});
    } else {
        std::ifstream in(o.file, std::ios::binary);
        if (!in) {
            std::cerr << "mesaflux send: não foi possível ler " << o.file << '\n';
            return 2;
        }
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    try {
        device::TDevice dev;
        // All settings are applied before Ativar. Each optional one is set only when given, so the
        // device otherwise keeps its defaults (a job named TDevice and 3 seconds, per the help).
        dev.SetArqLOG(o.log);
        dev.SetPorta(o.port);
        if (!o.params.empty()) dev.SetParamsString(o.params);
        if (!o.document.empty()) dev.SetNomeDocumento(o.document);
        // A time-out of 0 or a negative value leaves the default in place.
        if (o.timeout > 0) dev.SetTimeOut(o.timeout);
        dev.Ativar();
        // Sends the whole buffer in one call, with no translation of the bytes.
        dev.EnviaString(bytes);
        dev.Desativar();
    } catch (const std::exception& e) {
        std::cerr << "mesaflux send: " << e.what() << '\n';
        return 1;
    }
    return 0;
}

RegisterCommand reg([](CLI::App& app) {
    auto o = std::make_shared<SendOptions>();
    auto* cmd = app.add_subcommand("send", "Send the raw bytes of FILE (or standard input) to a printer port in one go");
    cmd->add_option("--port", o->port,
                    "Port: RAW:<queue> or * (spooler), TCP:<host>[:<port>], /dev/ttyUSB0 or COMn (serial), "
                    "/dev/usb/lp0 or LPTn (parallel), FILE:<path> or <path>.txt (file)")
        ->required();
    // The whole string is passed unparsed to SetParamsString.
    cmd->add_option("--params", o->params, "Serial and transfer settings, e.g. \"BAUD=19200 PARITY=E SENDBYTESCOUNT=64\"");
    cmd->add_option("--log", o->log, "Append the device's trace lines to this file");
    cmd->add_option("--document", o->document, "Name of the spooler job (default TDevice)");
    // 0 is the value left unset, so "--timeout 0" also keeps the default.
    cmd->add_option("--timeout", o->timeout, "Connection / serial time-out in seconds (default 3)");
    cmd->add_option("FILE", o->file, "File whose bytes are sent; standard input when absent or -");
    cmd->callback([o] { ExitCode() = RunSend(*o); });
});

}  // namespace

}  // namespace mesaflux::app
