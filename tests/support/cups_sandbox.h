// A private CUPS daemon for tests: its own temp folder, listening only on a Unix socket,
// with raw queues that feed virtual printers. While it lives, CUPS_SERVER points this
// process (and every program it starts) at it, and LPDEST/PRINTER are cleared so the
// default printer is the sandbox's own. Stopped and removed with the object.
//
//   CupsSandbox& cups = CupsSandbox::Shared();       // one daemon per test program
//   VirtualPrinterFixture vp;
//   cups.AddRawQueue("cozinha", vp->Port());          // raw queue -> socket://127.0.0.1:port
//   dev.SetPorta("RAW:cozinha"); ...; vp.WaitJob();   // the exact bytes, through CUPS
//
// Needs the cups, cups-daemon and cups-client packages; as root the daemon runs as user lp.
// Not thread-safe: call it from the test thread.
#pragma once

#include "support/temp_dir.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mesaflux::testing {

class CupsSandbox {
public:
    // Starts cupsd and waits until it answers; throws std::runtime_error (with the
    // daemon's log) when it does not.
    CupsSandbox();
    // Stops the daemon and restores CUPS_SERVER.
    ~CupsSandbox();
    CupsSandbox(const CupsSandbox&) = delete;
    CupsSandbox& operator=(const CupsSandbox&) = delete;

    // One sandbox for the whole test program, started on first use, stopped at exit.
    static CupsSandbox& Shared();

    // The Unix socket the daemon listens on (the value of CUPS_SERVER).
    const std::string& Socket() const { return FSocket; }

    // A raw queue, enabled and accepting, sending to socket://host:port.
    void AddRawQueue(const std::string& name, std::uint16_t port, const std::string& host = "127.0.0.1");
    void RemoveQueue(const std::string& name);
    void SetDefault(const std::string& name);
    void Disable(const std::string& name);  // stopped: jobs would be held
    void Enable(const std::string& name);
    void Reject(const std::string& name);   // not accepting jobs
    void Accept(const std::string& name);

    // Points CUPS_SERVER elsewhere for a while (a spooler that is down); restored by
    // RestoreServer() or the destructor.
    void PointAt(const std::string& server);
    void RestoreServer();

    // The daemon's error log, for failure messages.
    std::string ErrorLog() const;

private:
    // Runs a CUPS tool, retrying briefly while the daemon warms up; throws on failure.
    void Tool(const std::vector<std::string>& argv);
    void Stop();

    TempDir FDir{"cups"};
    std::string FSocket;
    int FPid = -1;
    std::optional<std::string> FOldServer;
};

}  // namespace mesaflux::testing
