// Stand-in for the "HprtPrinter.dll" vendor library: records every call; results from
// HPRT_CREATOR, HPRT_OPEN, HPRT_CLOSE (0 = success) and HPRT_READ_LEN (bytes a read has).
#include "standin_log.h"

namespace {

// Its value is never used; only its address is handed out and accepted as a valid printer.
int gPrinter;  // its address is the printer handle

// Converts UTF-16 text for the log, keeping code units below 128 and writing '?' for the others; a
// null pointer gives an empty string.
std::string Ascii(const char16_t* s) {
    std::string r;
    for (; s && *s; ++s) r += *s < 128 ? static_cast<char>(*s) : '?';
    return r;
}

// Any pointer other than the one handed out adds "bad handle " to the log line, so a test can spot
// a wrong handle.
const char* Handle(void* p) { return p == &gPrinter ? "" : "bad handle "; }

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int PrtPrinterCreatorW(void** printer, const char16_t* model) {
    standin::Log("PrtPrinterCreatorW(" + Ascii(model) + ")");
    const int r = standin::Result("HPRT_CREATOR", 0);
    // The handle is written only on success, so a nonzero HPRT_CREATOR leaves *printer as the
    // caller set it.
    if (r == 0) *printer = &gPrinter;
    return r;
}

__attribute__((visibility("default"))) int PrtPortOpenW(void* printer, const char16_t* port) {
    standin::Log(std::string("PrtPortOpenW(") + Handle(printer) + Ascii(port) + ")");
    return standin::Result("HPRT_OPEN", 0);
}

__attribute__((visibility("default"))) int PrtPortClose(void* printer) {
    standin::Log(std::string("PrtPortClose(") + Handle(printer) + ")");
    return standin::Result("HPRT_CLOSE", 0);
}

__attribute__((visibility("default"))) int PrtDirectIO(void* printer, const unsigned char* writeData,
                                                       unsigned int writeNum, unsigned char* readData,
                                                       unsigned int readNum, unsigned int* readedNum) {
    // With writeNum 0 no write line is logged, so a pure read shows only its read line.
    if (writeNum > 0)
        standin::Log(std::string("PrtDirectIO(") + Handle(printer) + "write " + standin::Hex(writeData, writeNum) + ")");
    if (readData) {
        standin::Log(std::string("PrtDirectIO(") + Handle(printer) + "read " + std::to_string(readNum) + ")");
        const auto has = static_cast<unsigned int>(standin::Result("HPRT_READ_LEN", 0));
        // The fill is capped at readNum: HPRT_READ_LEN=40 with readNum 16 writes
        // "abcdefghijklmnop" and reports 16.
        const unsigned int n = has < readNum ? has : readNum;
        for (unsigned int i = 0; i < n; ++i) readData[i] = static_cast<unsigned char>('a' + i % 26);
        if (readedNum) *readedNum = n;
    }
    // No variable controls this result; it is 0 on every call.
    return 0;
}

}  // extern "C"
