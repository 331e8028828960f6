// A pseudo-terminal pair standing in for a serial printer: the device opens SlavePath()
// as its serial port; the test reads what was sent from the master side and writes the
// printer's answers into it. One test thread at a time.
#pragma once

#include "common/byte_string.h"

#include <chrono>
#include <string>

namespace mesaflux::testing {

class PtyPair {
public:
    PtyPair();  // both ends open, the terminal in raw mode
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    // "/dev/pts/N": the port string for the device.
    const std::string& SlavePath() const { return FSlavePath; }
    int MasterFd() const { return FMaster; }

    // Reads from the master until `n` bytes came or `timeout` passed; gives what came.
    ByteString ReadMaster(std::size_t n, std::chrono::milliseconds timeout);
    // Reads whatever arrives until nothing more comes for `quiet`.
    ByteString ReadAvailable(std::chrono::milliseconds quiet);
    // Writes bytes into the master: the device receives them.
    void WriteMaster(const ByteString& bytes);
    // Closes the master: the port vanishes under the device (its writes fail).
    void CloseMaster();

private:
    int FMaster = -1;
    int FSlave = -1;  // kept open so the master does not see a hang-up between activations
    std::string FSlavePath;
};

}  // namespace mesaflux::testing
