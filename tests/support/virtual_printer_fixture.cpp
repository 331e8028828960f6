/*
 * Wraps a VirtualPrinter bound to loopback so a test owns it for one scope and can wait for the
 * n-th finished connection.
 */
#include "support/virtual_printer_fixture.h"

namespace mesaflux::testing {

namespace {

device::VirtualPrinter::Options Loopback(const std::string& outDir) {
    device::VirtualPrinter::Options o;
    o.Host = "127.0.0.1";
    // Port 0 lets the printer take a free port; Port() and PortaTCP() report it.
    o.Port = 0;
    o.OutDir = outDir;
    return o;
}

}  // namespace

VirtualPrinterFixture::VirtualPrinterFixture(const std::string& outDir) : FPrinter(Loopback(outDir)) {
    FPrinter.Start();
}

VirtualPrinterFixture::~VirtualPrinterFixture() { FPrinter.Stop(); }

ByteString VirtualPrinterFixture::WaitJob(std::size_t count, std::chrono::milliseconds timeout) {
    // Count 0 returns an empty string at once; count 2 gives jobs[1] once two connections have
    // ended.
    if (count == 0 || !FPrinter.WaitForJobs(count, timeout)) return {};
    auto jobs = FPrinter.Jobs();
    return jobs.size() >= count ? jobs[count - 1] : ByteString{};
}

}  // namespace mesaflux::testing
