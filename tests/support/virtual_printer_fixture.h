// The virtual printer started in this test process on a free loopback port, stopped with
// the object. Use it as the TCP printer of a device or behind a CUPS queue:
//   VirtualPrinterFixture vp;                 // started
//   dev.SetPorta(vp.PortaTCP());              // "TCP:127.0.0.1:<port>"
//   ByteString got = vp.WaitJob();            // bytes of the first connection that ended
//   vp->SetSensors({.PaperOut = true});       // any VirtualPrinter call through ->
#pragma once

#include "common/byte_string.h"
#include "device/virtual_printer.h"

#include <chrono>
#include <string>

namespace mesaflux::testing {

class VirtualPrinterFixture {
public:
    // `outDir` non-empty: also writes NNNN.bin / NNNN.txt there.
    explicit VirtualPrinterFixture(const std::string& outDir = {});
    ~VirtualPrinterFixture();

    device::VirtualPrinter& operator*() { return FPrinter; }
    device::VirtualPrinter* operator->() { return &FPrinter; }

    std::uint16_t Port() const { return FPrinter.Port(); }
    std::string PortaTCP() const { return FPrinter.PortaTCP(); }

    // Waits until `count` connections have ended and gives the bytes of the count-th of
    // them (1-based, in the order they were accepted); "" when that does not happen within
    // `timeout`. With one sender at a time this is simply the count-th job.
    ByteString WaitJob(std::size_t count = 1, std::chrono::milliseconds timeout = std::chrono::seconds(10));

private:
    device::VirtualPrinter FPrinter;
};

}  // namespace mesaflux::testing
