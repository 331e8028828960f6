// A receipt printer on the network, for trying the server without paper and for tests:
// listens on TCP, keeps every connection's bytes (in memory and, when a folder is given,
// as NNNN.bin plus NNNN.txt in readable form), and answers the ESC/POS status queries
// (DLE EOT 1..4) and information queries (GS I n) from a settable table.
// Thread-safe: its own thread serves every connection; any thread may call the methods.
#pragma once

#include "common/byte_string.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace mesaflux::device {

class VirtualPrinter {
public:
    struct Options {
        std::string Host = "127.0.0.1";
        std::uint16_t Port = 0;  // 0 = any free port (see Port() after Start)
        std::string OutDir;      // empty = keep the bytes in memory only
    };

    // The sensor states behind the DLE EOT answers; all false is a healthy printer.
    struct Sensors {
        bool PaperOut = false;
        bool PaperNearEnd = false;
        bool CoverOpen = false;
        bool DrawerOpen = false;
        bool OffLine = false;
    };

    VirtualPrinter();
    explicit VirtualPrinter(Options options);
    ~VirtualPrinter();
    VirtualPrinter(const VirtualPrinter&) = delete;
    VirtualPrinter& operator=(const VirtualPrinter&) = delete;

    // Binds and starts serving; raises std::runtime_error when the address cannot be used
    // or the output folder cannot be created.
    void Start();
    // Closes the listener and every connection and waits for the serving thread. The
    // files of open connections are completed.
    void Stop();
    bool Running() const;

    const std::string& Host() const { return FOptions.Host; }
    std::uint16_t Port() const { return FPort; }
    // "TCP:host:port", the device's port string for this printer.
    std::string PortaTCP() const;

    // ---- Answers ----
    void SetSensors(const Sensors& s);
    Sensors GetSensors() const;
    // Text answered to GS I n for n = 'A' (firmware), 'B' (maker), 'C' (model), 'D'
    // (serial number), framed as the printers do: "_" + text + NUL.
    void SetInfo(char n, const std::string& text);
    // The byte answered to GS I 2 (printer type; bit 1 = cutter present).
    void SetTypeId(std::uint8_t b);
    // Answers of other printer families: when the bytes received on a connection end with
    // `query`, `answer` is written back. Scripted answers take precedence over the built-in
    // ones; an empty answer removes the entry.
    void SetAnswer(const ByteString& query, const ByteString& answer);
    // A silent printer takes data and answers nothing.
    void SetSilent(bool silent);

    // The byte answered to DLE EOT n (1..4) with the current sensors.
    std::uint8_t StatusByte(int n) const;

    // ---- What arrived ----
    // Bytes of every connection that has ended, in the order the connections were accepted.
    std::vector<ByteString> Jobs() const;
    // Bytes received so far on every connection, ended or not, in order of acceptance.
    std::vector<ByteString> Received() const;
    std::size_t JobCount() const;
    std::size_t ConnectionCount() const;
    // Waits until at least `count` connections have ended; false on time-out.
    bool WaitForJobs(std::size_t count, std::chrono::milliseconds timeout) const;
    // Forgets what arrived (files already written stay).
    void Clear();

    struct State;

private:
    Options FOptions;
    std::uint16_t FPort = 0;
    std::shared_ptr<State> FState;
};

}  // namespace mesaflux::device
