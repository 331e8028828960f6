// Stand-in for the "InterfaceEpsonNF.dll" vendor library: records every call; results
// from EPSONNF_INICIA, EPSONNF_FECHA, EPSONNF_TX (1 = success), EPSONNF_STATUS,
// EPSONNF_GAVETA, EPSONNF_MODELO_OK / EPSONNF_SERIE_OK (1 = text given) and the texts
// EPSONNF_MODELO / EPSONNF_SERIE written over the caller's blank buffer.
#include "standin_log.h"

#include <cstring>

namespace {

// When the _OK variable gives 1 (its default), copies the text variable or the fallback into
// buffer, at most 32 bytes and with no terminating zero, so the text ends only where the caller's
// blank buffer does; any other result leaves buffer untouched. Text, unlike Result, takes a set
// but empty variable as given, so an empty EPSONNF_MODELO copies nothing.
int Texto(char* buffer, const char* ok, const char* text, const char* fallback) {
    const int r = standin::Result(ok, 1);
    if (r == 1) {
        const std::string t = standin::Text(text, fallback);
        std::memcpy(buffer, t.data(), t.size() < 32 ? t.size() : 32);
    }
    return r;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int IniciaPorta(const char* port) {
    // A null port is logged as empty.
    standin::Log(std::string("IniciaPorta(") + (port ? port : "") + ")");
    return standin::Result("EPSONNF_INICIA", 1);
}

__attribute__((visibility("default"))) int FechaPorta() {
    standin::Log("FechaPorta()");
    return standin::Result("EPSONNF_FECHA", 1);
}

__attribute__((visibility("default"))) int ComandoTX(const char* data, int length) {
    // A zero or negative length logs no bytes.
    standin::Log("ComandoTX(" + standin::Hex(reinterpret_cast<const unsigned char*>(data),
                                              length > 0 ? static_cast<std::size_t>(length) : 0) + ")");
    return standin::Result("EPSONNF_TX", 1);
}

__attribute__((visibility("default"))) int Le_Status() {
    standin::Log("Le_Status()");
    return standin::Result("EPSONNF_STATUS", 1);
}

__attribute__((visibility("default"))) int Le_Status_Gaveta() {
    standin::Log("Le_Status_Gaveta()");
    // The default here is 2, where the other calls default to 1.
    return standin::Result("EPSONNF_GAVETA", 2);
}

__attribute__((visibility("default"))) int LeModelo(char* buffer) {
    standin::Log("LeModelo()");
    return Texto(buffer, "EPSONNF_MODELO_OK", "EPSONNF_MODELO", "TM-T20");
}

__attribute__((visibility("default"))) int LeNumeroSerie(char* buffer) {
    standin::Log("LeNumeroSerie()");
    return Texto(buffer, "EPSONNF_SERIE_OK", "EPSONNF_SERIE", "X5E0123456");
}

}  // extern "C"
