/*
 * Turns the device's enum values into their identifier names, giving "?" for any value outside the
 * listed cases, and names the kind of an error.
 */
#include "device/device_types.h"

#include "platform/platform_error.h"

namespace mesaflux::device {

const char* NomeDeviceType(TDeviceType v) {
    switch (v) {
        case dtNenhum: return "dtNenhum";
        case dtFile: return "dtFile";
        case dtSerial: return "dtSerial";
        case dtParallel: return "dtParallel";
        case dtTCP: return "dtTCP";
        case dtRawPrinter: return "dtRawPrinter";
        case dtHook: return "dtHook";
    }
    // Reached only for a value outside the enum's cases, for example one cast from an integer.
    return "?";
}

const char* NomeSerialParity(TSerialParity v) {
    switch (v) {
        case pNone: return "pNone";
        case pOdd: return "pOdd";
        case pEven: return "pEven";
        case pMark: return "pMark";
        case pSpace: return "pSpace";
    }
    return "?";
}

const char* NomeSerialStop(TSerialStop v) {
    switch (v) {
        case s1: return "s1";
        case s1eMeio: return "s1eMeio";
        case s2: return "s2";
    }
    return "?";
}

const char* NomeHandShake(THandShake v) {
    switch (v) {
        case hsNenhum: return "hsNenhum";
        case hsXON_XOFF: return "hsXON_XOFF";
        case hsRTS_CTS: return "hsRTS_CTS";
        case hsDTR_DSR: return "hsDTR_DSR";
    }
    return "?";
}

std::string NomeTipoErro(const std::exception& e) {
    // Platform errors, derived kinds included, give their own kind name; every other exception is
    // named "Exception".
    if (auto p = dynamic_cast<const platform::EPlatformError*>(&e)) return p->KindName();
    return "Exception";
}

}  // namespace mesaflux::device
