// Kinds of port and serial line settings of the device, with the names the device log
// and messages use ("dtRawPrinter", "pEven"...). Plain values; safe from any thread.
#pragma once

#include <exception>
#include <string>

namespace mesaflux::device {

enum TDeviceType { dtNenhum, dtFile, dtSerial, dtParallel, dtTCP, dtRawPrinter, dtHook };
enum TSerialParity { pNone, pOdd, pEven, pMark, pSpace };
enum TSerialStop { s1, s1eMeio, s2 };
enum THandShake { hsNenhum, hsXON_XOFF, hsRTS_CTS, hsDTR_DSR };

const char* NomeDeviceType(TDeviceType v);
const char* NomeSerialParity(TSerialParity v);
const char* NomeSerialStop(TSerialStop v);
const char* NomeHandShake(THandShake v);

// Kind name of an error as messages show it: the platform kinds by their own names
// ("ESerialError"), any other error "Exception".
std::string NomeTipoErro(const std::exception& e);

}  // namespace mesaflux::device
