// `mesaflux virtual-printer`: a receipt printer on the network that records what it gets
// (NNNN.bin + NNNN.txt per connection) and answers status and information queries, for
// trying the server without a printer. Runs until SIGINT or SIGTERM.
#include "app/command_registry.h"
#include "device/virtual_printer.h"

#include <utility>  // before Asio: its awaitable header needs std::exchange

#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>

#include <cctype>
#include <iostream>
#include <string>
#include <vector>

namespace mesaflux::app {

namespace {

// typeId −1 means "not given": CLI11 only accepts 0–255, so the negative default leaves the
// device's own answer in place.
struct VirtualPrinterOptions {
    std::string listen = "127.0.0.1:9100";
    std::string out;
    // Each flag maps to one sensor of the virtual printer and changes its answers to DLE EOT
    // queries.
    bool paperOut = false, paperNearEnd = false, coverOpen = false, drawerOpen = false, offLine = false;
    bool silent = false;
    std::string firmware, maker, model, serial;
    int typeId = -1;
    // Each entry is a raw "QUERY=ANSWER" string and is parsed only when the printer starts.
    std::vector<std::string> answers;
};

// Hexadecimal bytes, blanks allowed between them ("1d f8 31").
bool Unhex(const std::string& s, ByteString& out) {
    // Blanks are dropped and any other non-hex character rejects the whole string. An empty string
    // or an odd digit count is also rejected. For example, "1d f8 31" gives the digits "1df831"
    // and then the bytes 0x1D 0xF8 0x31. Bytes are appended to out, which is not cleared.
    std::string digits;
    for (char c : s) {
        if (c == ' ') continue;
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
        digits += c;
    }
    if (digits.empty() || digits.size() % 2 != 0) return false;
    for (std::size_t i = 0; i < digits.size(); i += 2)
        out += static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16));
    return true;
}

// "host:port", "[v6]:port" or ":port".
bool SplitListen(const std::string& s, std::string& host, std::uint16_t& port) {
    // The last colon is used, so colons inside an IPv6 address stay in the host. For example,
    // "[::1]:9100" gives host "[::1]", which becomes "::1", and port 9100.
    auto colon = s.rfind(':');
    if (colon == std::string::npos) return false;
    host = s.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    if (host.empty()) host = "0.0.0.0";
    const std::string p = s.substr(colon + 1);
    // At most five digits keeps stoi far from overflow; "65536" passes this test and is rejected
    // by the next one. "0" is accepted and, per the help, asks for any free port.
    if (p.empty() || p.size() > 5 || p.find_first_not_of("0123456789") != std::string::npos) return false;
    const int n = std::stoi(p);
    if (n > 65535) return false;
    port = static_cast<std::uint16_t>(n);
    return true;
}

// Exit codes: 2 for a bad --listen or --answer, 1 when Start throws, and 0 after a signal stops
// the printer.
int RunVirtualPrinter(const VirtualPrinterOptions& o) {
    device::VirtualPrinter::Options opts;
    if (!SplitListen(o.listen, opts.Host, opts.Port)) {
        std::cerr << "mesaflux virtual-printer: endereço inválido: " << o.listen << '\n';
        return 2;
    }
    opts.OutDir = o.out;
    device::VirtualPrinter vp(opts);
    device::VirtualPrinter::Sensors sensors;
    sensors.PaperOut = o.paperOut;
    sensors.PaperNearEnd = o.paperNearEnd;
    sensors.CoverOpen = o.coverOpen;
    sensors.DrawerOpen = o.drawerOpen;
    sensors.OffLine = o.offLine;
    vp.SetSensors(sensors);
    vp.SetSilent(o.silent);
    // The letters match the GS I A–D queries named in the option help; an empty option leaves that
    // answer unset.
    if (!o.firmware.empty()) vp.SetInfo('A', o.firmware);
    if (!o.maker.empty()) vp.SetInfo('B', o.maker);
    if (!o.model.empty()) vp.SetInfo('C', o.model);
    if (!o.serial.empty()) vp.SetInfo('D', o.serial);
    if (o.typeId >= 0) vp.SetTypeId(static_cast<std::uint8_t>(o.typeId));
    for (const std::string& a : o.answers) {
        // Splits at the first '='; a missing '=' or either side failing Unhex rejects the whole
        // command before anything starts.
        const auto eq = a.find('=');
        ByteString query, answer;
        if (eq == std::string::npos || !Unhex(a.substr(0, eq), query) || !Unhex(a.substr(eq + 1), answer)) {
            std::cerr << "mesaflux virtual-printer: resposta inválida: " << a << '\n';
            return 2;
        }
        vp.SetAnswer(query, answer);
    }

    boost::asio::io_context io;
    // The pending wait on SIGINT/SIGTERM is the io_context's only work, so io.run() blocks until a
    // signal arrives. The handler does nothing; run then returns and the printer is stopped.
    boost::asio::signal_set signals(io, SIGINT, SIGTERM);
    signals.async_wait([](const boost::system::error_code&, int) {});
    try {
        vp.Start();
    } catch (const std::exception& e) {
        std::cerr << "mesaflux virtual-printer: " << e.what() << '\n';
        return 1;
    }
    // The port printed is the one the printer reports, which matters when --listen asked for port
    // 0.
    std::cout << "Listening on " << vp.Host() << ":" << vp.Port() << std::endl;
    io.run();  // until a signal arrives
    vp.Stop();
    // ConnectionCount gives the number of connections served during the run.
    std::cout << "Stopped after " << vp.ConnectionCount() << " connection(s)" << std::endl;
    return 0;
}

RegisterCommand reg([](CLI::App& app) {
    auto o = std::make_shared<VirtualPrinterOptions>();
    auto* cmd = app.add_subcommand(
        "virtual-printer",
        "Run a network receipt printer that records every connection's bytes and answers status queries");
    cmd->add_option("--listen", o->listen, "Address to listen on, HOST:PORT (port 0 = any free port, printed at start)")
        ->capture_default_str();
    cmd->add_option("--out", o->out, "Folder for the received bytes: NNNN.bin and a readable NNNN.txt per connection")
        ->required();
    cmd->add_flag("--paper-out", o->paperOut, "Report paper out to DLE EOT 2 and 4");
    cmd->add_flag("--paper-near-end", o->paperNearEnd, "Report paper near its end to DLE EOT 4");
    cmd->add_flag("--cover-open", o->coverOpen, "Report the cover open to DLE EOT 2");
    cmd->add_flag("--drawer-open", o->drawerOpen, "Report the cash drawer open to DLE EOT 1");
    cmd->add_flag("--off-line", o->offLine, "Report the printer off line to DLE EOT 1");
    cmd->add_flag("--silent", o->silent, "Answer no query at all (to exercise read time-outs)");
    cmd->add_option("--firmware", o->firmware, "Answer to GS I A");
    cmd->add_option("--maker", o->maker, "Answer to GS I B");
    cmd->add_option("--model", o->model, "Answer to GS I C");
    cmd->add_option("--serial", o->serial, "Answer to GS I D");
    cmd->add_option("--answer", o->answers,
                    "Scripted answer QUERY=ANSWER in hexadecimal (\"1df831=0000000000\"): written back whenever "
                    "the received bytes end with QUERY; repeatable, for printers of other families");
    // CLI::Range rejects values outside 0–255 at parse time, so the cast to uint8_t below never
    // truncates.
    cmd->add_option("--type-id", o->typeId, "Byte answered to GS I 2 (bit 1 = cutter present; default 2)")
        ->check(CLI::Range(0, 255));
    cmd->callback([o] { ExitCode() = RunVirtualPrinter(*o); });
});

}  // namespace

}  // namespace mesaflux::app
