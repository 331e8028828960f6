// The device: carries the bytes of a printer command set to the one port named by
// `Porta` (a spooler queue, a TCP printer, a serial or parallel port, a file, or the hooks
// of a vendor library), holds the serial and transfer settings and their parameter string,
// and traces its work into a log file of its own.
// Not thread-safe and without locks: one caller at a time (the print job lock).
#pragma once

#include "common/byte_string.h"
#include "device/device_types.h"
#include "platform/serial_port.h"
#include "platform/spooler.h"
#include "platform/tcp_client.h"

#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace mesaflux::device {

using TDeviceHookAtivar = std::function<void(const std::string& APort, const std::string& Params)>;
using TDeviceHookDesativar = std::function<void(const std::string& APort)>;
using TDeviceHookEnviaString = std::function<void(const ByteString& cmd)>;
using TDeviceHookLeString = std::function<void(int NumBytes, int ATimeOut, ByteString& Retorno)>;
// Told by the serial layer of each step it takes.
using TSerialStatus = platform::SerialPort::StatusCallback;

// Errors: std::runtime_error with the messages below ("Porta não definida", ...), or the
// platform's own kinds (platform::ESerialError, ESocketError, ESpoolerError, EInOutError)
// where they pass through. Errors the device raises itself are logged first.
class TDevice {
public:
    // Starts inactive, port empty, kind dtNenhum, defaults of SetDefaultValues.
    TDevice();
    // Writes "Destroy" to the log; closes what is open without calling Desativar.
    ~TDevice();
    TDevice(const TDevice&) = delete;
    TDevice& operator=(const TDevice&) = delete;

    // ---- Port ----
    const std::string& Porta() const { return FPorta; }
    // Refused while active; "lptN"/"comN" are stored upper-cased; the kind is deduced.
    void SetPorta(const std::string& AValue);
    TDeviceType DeviceType() const { return FDeviceType; }
    // Forces a kind; refused when it contradicts the port.
    void SetDeviceType(TDeviceType AValue);
    // Kind of a port string. Besides the Windows forms ("RAW:", "TCP:", "COMn", "LPTn",
    // paths with "\", installed printer names): "/dev/tty*", "/dev/pts/*", "/dev/serial/*"
    // and "/dev/rfcomm*" are serial; "/dev/lp*" and "/dev/usb/lp*" parallel; any other
    // text holding "/" a file.
    TDeviceType DeduzirTipoPorta(const std::string& APorta);

    bool IsSerialPort() const { return FDeviceType == dtSerial; }
    bool IsParallelPort() const { return FDeviceType == dtParallel; }
    bool IsTXTFilePort() const { return FDeviceType == dtFile; }
    bool IsTCPPort() const { return FDeviceType == dtTCP; }
    bool IsRawPort() const { return FDeviceType == dtRawPrinter; }
    bool IsDLLPort() const { return FDeviceType == dtHook; }

    // ---- Life cycle ----
    bool Ativo() const { return FAtivo; }
    void SetAtivo(bool AValue) { AValue ? Ativar() : Desativar(); }
    // Opens the port (serial, TCP), proves that the spooler printer exists, or starts an
    // empty file; Ativo stays false on failure.
    void Ativar();
    void Desativar();

    // ---- Serial and transfer settings ----
    int Baud() const { return FBaud; }
    void SetBaud(int AValue);  // 50..4000000
    int Data() const { return FData; }
    void SetData(int AValue);  // 5..8
    TSerialParity Parity() const;
    void SetParity(TSerialParity AValue);
    TSerialStop Stop() const { return static_cast<TSerialStop>(FStop); }
    void SetStop(TSerialStop AValue);
    THandShake HandShake() const { return FHandShake; }
    void SetHandShake(THandShake AValue);
    bool HardFlow() const { return FHandShake == hsRTS_CTS; }
    void SetHardFlow(bool AValue);
    bool SoftFlow() const { return FHandShake == hsXON_XOFF; }
    void SetSoftFlow(bool AValue);
    // Bytes per second, 0 = no limit; applies to the serial port and the TCP socket.
    int MaxBandwidth() const;
    void SetMaxBandwidth(int AValue);
    int SendBytesCount() const { return FSendBytesCount; }
    void SetSendBytesCount(int AValue) { FSendBytesCount = AValue; }
    int SendBytesInterval() const { return FSendBytesInterval; }
    void SetSendBytesInterval(int AValue) { FSendBytesInterval = AValue; }

    // Seconds: TCP connection time-out, serial dead-lock time-out.
    int TimeOut() const { return FTimeOut; }
    void SetTimeOut(int AValue);
    int TimeOutMilissegundos() const;
    void SetTimeOutMilissegundos(int AValue);

    // Name of spooler jobs; "TDevice" while none is set.
    std::string NomeDocumento() const;
    void SetNomeDocumento(const std::string& AValue);

    // Kept for the workbench; this core runs no message loop of its own during waits.
    bool ProcessMessages() const { return FProcessMessages; }
    void SetProcessMessages(bool AValue) { FProcessMessages = AValue; }

    void SetOnStatus(TSerialStatus AValue);

    // "BAUD=19200 PARITY=E ..." – only the settings that differ from the defaults.
    std::string ParamsString() { return DeviceToString(true); }
    // Restores the defaults, then applies the items found; an out-of-range BAUD or DATA
    // raises and leaves the later items unapplied.
    void SetParamsString(const std::string& AValue);
    // Every setting (OnlyException false) or those off their defaults (true).
    std::string DeviceToString(bool OnlyException);
    void SetDefaultValues();

    // ---- Hooks of a vendor library (dtHook) ----
    void SetHookAtivar(TDeviceHookAtivar h) { FHookAtivar = std::move(h); }
    void SetHookDesativar(TDeviceHookDesativar h) { FHookDesativar = std::move(h); }
    void SetHookEnviaString(TDeviceHookEnviaString h) { FHookEnviaString = std::move(h); }
    void SetHookLeString(TDeviceHookLeString h) { FHookLeString = std::move(h); }
    const TDeviceHookAtivar& HookAtivar() const { return FHookAtivar; }
    const TDeviceHookDesativar& HookDesativar() const { return FHookDesativar; }
    const TDeviceHookEnviaString& HookEnviaString() const { return FHookEnviaString; }
    const TDeviceHookLeString& HookLeString() const { return FHookLeString; }

    // ---- Transfer (the device must be active; Ativo is not tested) ----
    void EnviaString(const ByteString& AString);
    void EnviaByte(unsigned char AByte);
    // ATimeOut in ms, 0 = the TimeOut number as is. NumBytes > 0: exactly that many;
    // else with a terminator: the bytes before it; else one packet. Spooler, file and
    // parallel ports give "" at once.
    ByteString LeString(int ATimeOut = 0, int NumBytes = 0, const ByteString& Terminador = {});
    unsigned char LeByte(int ATimeOut = 0);
    void Limpar();
    int BytesParaLer();
    // Whether a serial printer signals ready (CTS or DSR by the handshake) within
    // lTimeOut seconds; true at once for every other kind.
    bool EmLinha(int lTimeOut = 1);
    // Text at a line and column of a page printer, moving with LF, CR and spaces.
    void ImprimePos(int Linha, int Coluna, const ByteString& AString);
    // Form feed; the line returns to 0.
    void Eject();
    // The serial devices of the machine numbered below UltimaPorta in each family.
    void AcharPortasSeriais(std::vector<std::string>& AStringList, int UltimaPorta = 64);

    // ---- Log ----
    const std::string& ArqLOG() const { return FArqLOG; }
    void SetArqLOG(const std::string& AValue) { FArqLOG = AValue; }
    bool TemArqLog() const { return !FArqLOG.empty(); }
    // "-- dd/mm hh:nn:ss:zzz <text>" + CR LF; the text in readable form when Traduz.
    void GravaLog(const std::string& AString, bool Traduz = false);
    // Logs "<kind name>: <message>" and raises the error.
    [[noreturn]] void DoException(std::exception_ptr E);
    template <class E>
    [[noreturn]] void DoException(E e) {
        DoException(std::make_exception_ptr(std::move(e)));
    }

private:
    void EnviaStringSerial(const ByteString& AString);
    void EnviaStringTCP(const ByteString& AString);
    void EnviaStringHook(const ByteString& AString);
    void EnviaStringRaw(const ByteString& AString);
    void EnviaStringArquivo(const ByteString& AString);
    void AtivarArquivo();
    void AtivarSerial();
    void AtivarTCP();
    std::string GetPrinterFileName();
    // The installed printers and the index of the port's printer among them.
    std::pair<platform::PrinterList, int> GetPrinterRawIndex();
    void ConfiguraSerial();
    void TryCloseSocket();
    void Pausa(int ms);

    std::string FPorta;
    TDeviceType FDeviceType = dtNenhum;
    bool FAtivo = false;
    int FTimeOut = 3;
    int FBaud = 9600;
    int FData = 8;
    char FParity = 'N';
    int FStop = 0;
    THandShake FHandShake = hsNenhum;
    int FSendBytesCount = 0;
    int FSendBytesInterval = 0;
    std::string FNomeDocumento;
    bool FProcessMessages = true;
    std::string FArqLOG;
    int FLinha = 0;
    int FColuna = 0;

    TDeviceHookAtivar FHookAtivar;
    TDeviceHookDesativar FHookDesativar;
    TDeviceHookEnviaString FHookEnviaString;
    TDeviceHookLeString FHookLeString;

    platform::SerialPort FSerial;
    platform::TcpClient FSocket;
};

}  // namespace mesaflux::device
