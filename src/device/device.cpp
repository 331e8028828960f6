// Port grammar, settings, parameter string, log, activation and deactivation of TDevice.
// The transfer paths are in device_transfer.cpp.
#include "device/device.h"

#include "common/file_utils.h"
#include "common/text_utils.h"
#include "device/port_names.h"
#include "platform/file_port.h"
#include "platform/local_time.h"
#include "platform/platform_error.h"

#include <cstdio>
#include <stdexcept>

namespace mesaflux::device {

namespace {

constexpr const char* kNomeClasse = "TDevice";
// Parity letters indexed by TSerialParity value. FParity holds the letter, and Parity() maps it
// back by position.
constexpr char kLetrasParidade[] = "NOEMS";

}  // namespace

TDevice::TDevice() { SetDefaultValues(); }

// Only logs; it makes no call to Desativar.
TDevice::~TDevice() { GravaLog("Destroy"); }

// ---- Log ----

void TDevice::GravaLog(const std::string& AString, bool Traduz) {
    // Every log line is skipped unless TemArqLog() holds. Callers wrap costly name lookups in the
    // same check.
    if (!TemArqLog()) return;
    auto t = platform::AgoraLocal();
    char stamp[32];
    // The stamp is day/month followed by the time with milliseconds. GravarLinhaLog is told not to
    // translate, because when Traduz is set only the message, not the stamp, goes through
    // TextoLegivel.
    std::snprintf(stamp, sizeof stamp, "%02d/%02d %02d:%02d:%02d:%03d", t.Day, t.Month, t.Hour, t.Minute, t.Second,
                  t.Millisecond);
    common::GravarLinhaLog(FArqLOG, "-- " + std::string(stamp) + " " + (Traduz ? common::TextoLegivel(AString) : AString),
                           false);
}

// Logs the exception's type name and message, then rethrows the same exception, so this function
// never returns normally.
void TDevice::DoException(std::exception_ptr E) {
    try {
        std::rethrow_exception(E);
    } catch (const std::exception& e) {
        GravaLog(NomeTipoErro(e) + ": " + e.what());
    } catch (...) {
        GravaLog("Exception: ?");
    }
    std::rethrow_exception(E);
}

// ---- Port grammar ----

TDeviceType TDevice::DeduzirTipoPorta(const std::string& APorta) {
    GravaLog("DeduzirTipoPorta(" + APorta + ")");
    // Checks run in this order and the first match wins. "lpt1.txt" is a file, not a parallel
    // port, because the .TXT suffix is tested before the LPT prefix. Prefixes are compared on the
    // upper-cased name. A USB or DLL prefix selects the hook, then an installed printer name
    // selects a raw printer, then any text with a path separator is a file, and anything else
    // stays dtNenhum.
    const std::string up = Maiusculas(APorta);
    TDeviceType tipo = dtNenhum;
    if (APorta == "*") tipo = dtRawPrinter;
    else if (ComecaCom(up, "TCP:")) tipo = dtTCP;
    else if (ComecaCom(up, "RAW:")) tipo = dtRawPrinter;
    else if (TerminaCom(up, ".TXT")) tipo = dtFile;
    else if (ComecaCom(up, "FILE:")) tipo = dtFile;
    else if (ComecaCom(up, "LPT")) tipo = dtParallel;
    else if (ComecaCom(up, "COM")) tipo = dtSerial;
    else if (ComecaCom(APorta, "\\\\.\\")) tipo = dtSerial;
    else if (EhCaminhoSerial(APorta)) tipo = dtSerial;
    else if (EhCaminhoParalelo(APorta)) tipo = dtParallel;
    else if (!up.empty() && std::string("USB|DLL").find(up.substr(0, 3)) != std::string::npos) tipo = dtHook;
    else if (!APorta.empty() && EhImpressoraInstalada(APorta)) tipo = dtRawPrinter;
    else if (APorta.find('\\') != std::string::npos || APorta.find('/') != std::string::npos) tipo = dtFile;
    if (TemArqLog()) GravaLog(std::string("  ") + NomeDeviceType(tipo));
    return tipo;
}

void TDevice::SetPorta(const std::string& AValue) {
    // The same value does nothing, not even a log line.
    if (AValue == FPorta) return;
    GravaLog("SetPorta(" + AValue + ")");
    if (FAtivo) DoException(std::runtime_error("Não é possível mudar a Porta com o Dispositivo Ativo"));
    const std::string up = Maiusculas(AValue);
    // COM and LPT names are stored upper-cased, and other ports keep their letter case. Setting
    // the port replaces any type chosen by SetDeviceType with the deduced one.
    FPorta = ComecaCom(up, "LPT") || ComecaCom(up, "COM") ? up : AValue;
    FDeviceType = DeduzirTipoPorta(FPorta);
}

void TDevice::SetDeviceType(TDeviceType AValue) {
    if (AValue == FDeviceType) return;
    if (TemArqLog()) GravaLog(std::string("SetDeviceType(") + NomeDeviceType(AValue) + ")");
    const TDeviceType deduzido = DeduzirTipoPorta(FPorta);
    bool recusa = false;
    // dtTCP, dtRawPrinter and dtHook need the port to deduce to exactly that type. dtFile or
    // dtSerial is refused only when the port deduces to the other type of that pair, so "COM3"
    // cannot become a file but "LPT1" can. dtParallel and dtNenhum are always accepted.
    if (AValue == dtTCP || AValue == dtRawPrinter || AValue == dtHook) recusa = AValue != deduzido;
    // A port recognised as a file cannot become serial, nor a serial one a file.
    else if (AValue == dtFile || AValue == dtSerial)
        recusa = (deduzido == dtFile || deduzido == dtSerial) && AValue != deduzido;
    if (recusa) DoException(std::runtime_error("Tipo de dispositivo informado não condiz com o valor da Porta"));
    FDeviceType = AValue;
}

// ---- Settings ----

void TDevice::SetBaud(int AValue) {
    if (AValue == FBaud) return;
    GravaLog("SetBaud(" + std::to_string(AValue) + ")");
    // The range is checked before storing. ConfiguraSerial then applies the value only when the
    // serial port is open.
    if (AValue < 50 || AValue > 4000000)
        DoException(std::runtime_error(
            "Valor deve estar na faixa de 50 a 4000000.\nNormalmente os equipamentos Seriais utilizam: 9600"));
    FBaud = AValue;
    ConfiguraSerial();
}

void TDevice::SetData(int AValue) {
    if (AValue == FData) return;
    GravaLog("SetData(" + std::to_string(AValue) + ")");
    if (AValue < 5 || AValue > 8)
        DoException(
            std::runtime_error("Valor deve estar na faixa de 5 a 8.\nNormalmente os equipamentos Seriais utilizam: 7 ou 8"));
    FData = AValue;
    ConfiguraSerial();
}

TSerialParity TDevice::Parity() const {
    // A letter outside kLetrasParidade reads as pNone.
    for (int i = 0; i < 5; ++i)
        if (kLetrasParidade[i] == FParity) return static_cast<TSerialParity>(i);
    return pNone;
}

void TDevice::SetParity(TSerialParity AValue) {
    // AValue indexes kLetrasParidade directly, so it must be one of its five values.
    const char letra = kLetrasParidade[AValue];
    if (letra == FParity) return;
    if (TemArqLog()) GravaLog(std::string("SetParity(") + NomeSerialParity(AValue) + ")");
    FParity = letra;
    ConfiguraSerial();
}

void TDevice::SetStop(TSerialStop AValue) {
    if (static_cast<int>(AValue) == FStop) return;
    if (TemArqLog()) GravaLog(std::string("SetStop(") + NomeSerialStop(AValue) + ")");
    // FStop holds the enum as an int. DeviceToString reads 0, 1 and 2 as 1, 1,5 and 2 stop bits.
    FStop = static_cast<int>(AValue);
    ConfiguraSerial();
}

void TDevice::SetHandShake(THandShake AValue) {
    // Unlike the other setters this one has no equality check, so every call reconfigures an open
    // port.
    if (TemArqLog()) GravaLog(std::string("SetHandShake(") + NomeHandShake(AValue) + ")");
    FHandShake = AValue;
    ConfiguraSerial();
}

void TDevice::SetHardFlow(bool AValue) {
    GravaLog(std::string("SetHardFlow(") + (AValue ? "True" : "False") + ")");
    // Turning a flow off clears the handshake only when it is the one this flow set, so
    // SetHardFlow(false) leaves XON/XOFF in place.
    if (AValue) SetHandShake(hsRTS_CTS);
    else if (FHandShake == hsRTS_CTS) SetHandShake(hsNenhum);
}

void TDevice::SetSoftFlow(bool AValue) {
    GravaLog(std::string("SetSoftFlow(") + (AValue ? "True" : "False") + ")");
    if (AValue) SetHandShake(hsXON_XOFF);
    else if (FHandShake == hsXON_XOFF) SetHandShake(hsNenhum);
}

// Only TCP reads the socket's value; every other type reports the serial layer's value.
int TDevice::MaxBandwidth() const { return FDeviceType == dtTCP ? FSocket.MaxBandwidth() : FSerial.MaxBandwidth(); }

void TDevice::SetMaxBandwidth(int AValue) {
    GravaLog("SetMaxBandwidth(" + std::to_string(AValue) + ")");
    // Both layers keep it, so a port chosen after the setting still gets it.
    FSocket.SetMaxBandwidth(AValue);
    FSerial.SetMaxBandwidth(AValue);
}

void TDevice::SetTimeOut(int AValue) {
    if (AValue == FTimeOut) return;
    GravaLog("SetTimeOut(" + std::to_string(AValue) + ")");
    // TCP keeps the seconds as given, zero or negative included, and passes them on as its connect
    // timeout in ms.
    if (FDeviceType == dtTCP) {
        FTimeOut = AValue;
        FSocket.SetConnectTimeout(AValue * 1000);
        return;
    }
    // Other types keep at least one second, so SetTimeOut(0) on a serial port gives 1 s and a 1000
    // ms deadlock timeout. Other non-TCP types only store the value; AtivarSerial and AtivarTCP
    // turn it into milliseconds when they open.
    FTimeOut = AValue <= 0 ? 1 : AValue;
    if (FDeviceType == dtSerial) FSerial.SetDeadlockTimeout(FTimeOut * 1000);
}

// TCP and serial report the platform layer's millisecond value. Other types return FTimeOut as it
// is stored.
int TDevice::TimeOutMilissegundos() const {
    if (FDeviceType == dtTCP) return FSocket.ConnectTimeout();
    if (FDeviceType == dtSerial) return FSerial.DeadlockTimeout();
    return FTimeOut;
}

void TDevice::SetTimeOutMilissegundos(int AValue) {
    GravaLog("SetTimeOutMilissegundos(" + std::to_string(AValue) + ")");
    if (FDeviceType == dtTCP) {
        FSocket.SetConnectTimeout(AValue);
        // FTimeOut follows in whole seconds. On a serial port 2500 ms gives 2 s, and 500 ms gives
        // the minimum of 1 s.
        FTimeOut = AValue / 1000 < 0 ? 0 : AValue / 1000;
    } else if (FDeviceType == dtSerial) {
        FSerial.SetDeadlockTimeout(AValue);
        FTimeOut = AValue / 1000 < 1 ? 1 : AValue / 1000;
    } else {
        FTimeOut = AValue;
    }
}

std::string TDevice::NomeDocumento() const { return FNomeDocumento.empty() ? kNomeClasse : FNomeDocumento; }

void TDevice::SetNomeDocumento(const std::string& AValue) {
    GravaLog("SetNomeDocumento(" + AValue + ")");
    FNomeDocumento = Aparar(AValue);
}

void TDevice::SetOnStatus(TSerialStatus AValue) { FSerial.SetOnStatus(std::move(AValue)); }

// Resets only the serial framing and the line and column counters. Port, type, timeout, bandwidth
// and the send-byte settings keep their values.
void TDevice::SetDefaultValues() {
    GravaLog("SetDefaultValues");
    FHandShake = hsNenhum;
    FParity = 'N';
    FData = 8;
    FBaud = 9600;
    FStop = 0;
    FLinha = 0;
    FColuna = 0;
}

void TDevice::ConfiguraSerial() {
    // Settings made before the port opens are only stored. AtivarSerial calls this again right
    // after opening.
    if (!FSerial.IsOpen()) return;
    GravaLog("ConfiguraSerial");
    FSerial.Configure(FBaud, FData, FParity, FStop, SoftFlow(), HardFlow());
    // The hardware handshakes also raise their matching output line, RTS or DTR.
    if (FHandShake == hsRTS_CTS) {
        GravaLog("  Serial.RTS");
        FSerial.SetRTS(true);
    } else if (FHandShake == hsDTR_DSR) {
        GravaLog("  Serial.DTR");
        FSerial.SetDTR(true);
    }
}

// ---- Parameter string ----

std::string TDevice::DeviceToString(bool OnlyException) {
    // With OnlyException only values that differ from the defaults are listed, so a default device
    // gives an empty string. Otherwise every key appears, with HANDSHAKE= left empty when there is
    // no handshake. Aparar removes the leading space, and Ativar passes the full form to the hook.
    std::string s;
    if (!OnlyException || FBaud != 9600) s += " BAUD=" + std::to_string(FBaud);
    if (!OnlyException || FData != 8) s += " DATA=" + std::to_string(FData);
    if (!OnlyException || FParity != 'N') s += std::string(" PARITY=") + FParity;
    if (!OnlyException || FStop != 0) s += std::string(" STOP=") + (FStop == 2 ? "2" : FStop == 1 ? "1,5" : "1");
    if (!OnlyException || FHandShake != hsNenhum) {
        s += " HANDSHAKE=";
        if (FHandShake == hsXON_XOFF) s += "XON/XOFF";
        else if (FHandShake == hsDTR_DSR) s += "DTR/DSR";
        else if (FHandShake == hsRTS_CTS) s += "RTS/CTS";
    }
    if (HardFlow()) s += " HARDFLOW";
    if (SoftFlow()) s += " SOFTFLOW";
    const int banda = MaxBandwidth();
    if (!OnlyException || banda > 0) s += " MAXBANDWIDTH=" + std::to_string(banda);
    if (!OnlyException || FSendBytesCount > 0) s += " SENDBYTESCOUNT=" + std::to_string(FSendBytesCount);
    if (!OnlyException || FSendBytesInterval > 0) s += " SENDBYTESINTERVAL=" + std::to_string(FSendBytesInterval);
    s = Aparar(s);
    GravaLog("DeviceToString: " + s);
    return s;
}

void TDevice::SetParamsString(const std::string& AValue) {
    GravaLog("SetParamsString(" + AValue + ")");
    // Resetting first means a key missing from the string returns to its default instead of
    // keeping its previous value. SENDBYTESCOUNT and SENDBYTESINTERVAL are not reset, so they keep
    // theirs.
    SetDefaultValues();
    // Upper-cased so that keys and values match in any letter case.
    const std::string s = Aparar(Maiusculas(AValue));

    SetBaud(InteiroOu(ValorChave(s, "BAUD"), FBaud));

    const std::string paridade = ValorChave(s, "PARITY");
    // The letter is stored directly, without a ConfiguraSerial call of its own.
    if (!paridade.empty() && std::string("EMNOS").find(paridade[0]) != std::string::npos) FParity = paridade[0];

    SetData(InteiroOu(ValorChave(s, "DATA"), FData));

    const std::string stop = ValorChave(s, "STOP");
    if (stop == "1") SetStop(s1);
    else if (stop == "1,5") SetStop(s1eMeio);
    else if (stop == "2") SetStop(s2);

    // Matched anywhere in the text. The flows are applied before HANDSHAKE, so an explicit
    // HANDSHAKE wins: "HARDFLOW HANDSHAKE=XON/XOFF" ends with XON/XOFF.
    SetHardFlow(s.find("HARDFLOW") != std::string::npos);
    SetSoftFlow(s.find("SOFTFLOW") != std::string::npos);

    const std::string hs = ValorChave(s, "HANDSHAKE");
    if (hs == "XON/XOFF") SetHandShake(hsXON_XOFF);
    else if (hs == "DTR/DSR") SetHandShake(hsDTR_DSR);
    else if (hs == "RTS/CTS") SetHandShake(hsRTS_CTS);

    SetMaxBandwidth(InteiroOu(ValorChave(s, "MAXBANDWIDTH"), MaxBandwidth()));
    FSendBytesCount = InteiroOu(ValorChave(s, "SENDBYTESCOUNT"), FSendBytesCount);
    FSendBytesInterval = InteiroOu(ValorChave(s, "SENDBYTESINTERVAL"), FSendBytesInterval);
}

// ---- Activation ----

void TDevice::Ativar() {
    if (FAtivo) return;
    GravaLog("Ativar - Porta:" + FPorta);
    if (FPorta.empty() || FDeviceType == dtNenhum) DoException(std::runtime_error("Porta não definida"));
    switch (FDeviceType) {
        case dtFile:
        case dtParallel: AtivarArquivo(); break;
        case dtSerial: AtivarSerial(); break;
        case dtTCP: AtivarTCP(); break;
        // A raw printer only has to be found at this point; nothing stays open.
        case dtRawPrinter: GetPrinterRawIndex(); break;
        case dtHook:
            // Hook callbacks are optional. Without one, activation only marks the device active.
            if (FHookAtivar) FHookAtivar(FPorta, DeviceToString(false));
            break;
        case dtNenhum: break;
    }
    // Set only after the type's step has returned, so an exception from that step leaves the
    // device inactive.
    FAtivo = true;
}

void TDevice::AtivarArquivo() {
    try {
        const std::string nome = GetPrinterFileName();
        GravaLog("  NomeArq: " + nome);
        // Only dtFile deletes an existing file, so each activation starts with an empty file. A
        // parallel device name is never deleted.
        if (FDeviceType == dtFile && platform::FileExists(nome)) {
            GravaLog("  DeleteFile(" + nome + ")");
            platform::RemoveFile(nome);
        }
        // Same opening as a send of nothing: a new empty file, or the port opened and closed.
        EnviaStringArquivo({});
    } catch (const std::exception& e) {
        // Any failure is reported again with its type name in front.
        DoException(std::runtime_error(NomeTipoErro(e) + ": " + e.what()));
    }
}

void TDevice::AtivarSerial() {
    // Closes any serial port still open before opening it again.
    TryCloseSocket();
    try {
        GravaLog("  Serial.Connect(" + FPorta + ")");
        // The deadlock timeout is set before Open. The framing is applied and the buffers are
        // purged after it.
        FSerial.SetDeadlockTimeout(FTimeOut * 1000);
        FSerial.Open(NomeDispositivoSerial(FPorta));
        ConfiguraSerial();
        FSerial.Purge();
    } catch (const platform::ESerialError& e) {
        TryCloseSocket();
        // Code 2 from the serial layer is reported as the port not being found. Other serial
        // errors go on as they are.
        if (e.Code() == 2) DoException(platform::ESerialError("Porta " + FPorta + " não encontrada", 2));
        DoException(e);
    } catch (const std::exception& e) {
        TryCloseSocket();
        DoException(std::runtime_error(NomeTipoErro(e) + ": " + e.what()));
    }
}

void TDevice::AtivarTCP() {
    // "TCP:host:port", the port number at most five characters, 9100 when absent.
    const std::string resto = FPorta.substr(4, 255);
    const auto doisPontos = resto.find(':');
    const std::string host = resto.substr(0, doisPontos);
    std::string porta = doisPontos == std::string::npos ? "" : resto.substr(doisPontos + 1, 5);
    if (porta.empty()) porta = "9100";
    TryCloseSocket();
    GravaLog("  Socket.Connect(" + host + ", " + porta + ")");
    FSocket.SetConnectTimeout(FTimeOut * 1000);
    FSocket.Connect(host, porta);
    FSocket.Purge();
}

std::string TDevice::GetPrinterFileName() {
    std::string nome = FPorta;
    // "FILE:" is stripped and a parallel port name is mapped to its device name. Any other port is
    // used as the path itself.
    if (ComecaCom(Maiusculas(nome), "FILE:")) nome = nome.substr(5);
    else if (FDeviceType == dtParallel) nome = NomeDispositivoParalelo(nome);
    GravaLog("GetPrinterFileName: " + nome);
    return nome;
}

std::pair<platform::PrinterList, int> TDevice::GetPrinterRawIndex() {
    GravaLog("GetPrinterRawIndex");
    std::string nome = FPorta;
    // "RAW:*" and "*" both pick the default printer.
    if (ComecaCom(Maiusculas(nome), "RAW:")) nome = nome.substr(4);

    platform::PrinterList lista;
    try {
        lista = platform::ListPrinters();
    } catch (const platform::ESpoolerError& e) {
        DoException(e);
    }
    int indice = -1;
    // A named printer must be in the list. "*" takes the default printer, or the first one when
    // none is the default, and fails only when the list is empty.
    if (nome != "*") {
        indice = IndiceImpressora(lista.Names, nome);
        if (indice < 0) DoException(std::runtime_error("Impressora não encontrada [" + nome + "]"));
    } else if (lista.DefaultIndex >= 0) {
        indice = lista.DefaultIndex;
    } else {
        if (lista.Names.empty()) DoException(std::runtime_error("Erro Nenhuma impressora Padrão foi detectada"));
        indice = 0;
    }
    GravaLog("  " + std::to_string(indice));
    return {std::move(lista), indice};
}

void TDevice::Desativar() {
    if (!FAtivo) return;
    GravaLog("Desativar");
    // A hook is closed through its callback. Other types go through TryCloseSocket, which closes
    // only a serial or TCP connection.
    if (FDeviceType == dtHook) {
        if (FHookDesativar) FHookDesativar(FPorta);
    } else {
        TryCloseSocket();
    }
    FAtivo = false;
}

void TDevice::TryCloseSocket() {
    // Closing never raises here: the platform layers close quietly.
    if (FDeviceType == dtSerial) {
        GravaLog("TryCloseSocket - Serial");
        GravaLog("  Serial.InstanceActive");
        if (FSerial.IsOpen()) {
            GravaLog("  Serial.CloseSocket");
            FSerial.Close();
        }
    } else if (FDeviceType == dtTCP) {
        GravaLog("TryCloseSocket - TCP");
        FSocket.Close();
    }
}

}  // namespace mesaflux::device
