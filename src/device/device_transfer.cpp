// Sending and receiving of TDevice: the dispatch of EnviaString, the spooler, file,
// serial, TCP and hook paths, reading, readiness, positioned text and the port search.
#include "device/device.h"

#include "common/text_utils.h"
#include "device/port_names.h"
#include "platform/file_port.h"
#include "platform/platform_error.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace mesaflux::device {

// Zero or negative lengths return at once, so an unset FSendBytesInterval adds no delay between
// chunks.
void TDevice::Pausa(int ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Picks the sending path by the deduced kind: file, parallel and dtNenhum all share the file path,
// which differs only in how the target is opened.
void TDevice::EnviaString(const ByteString& AString) {
    if (TemArqLog()) GravaLog("EnviaString(" + AString + ")", true);
    switch (FDeviceType) {
        case dtSerial: EnviaStringSerial(AString); break;
        case dtTCP: EnviaStringTCP(AString); break;
        case dtHook: EnviaStringHook(AString); break;
        case dtRawPrinter: EnviaStringRaw(AString); break;
        case dtFile:
        case dtParallel:
        case dtNenhum: EnviaStringArquivo(AString); break;
    }
}

// Logs the byte in decimal (ESC shows as 27), then sends through EnviaString so every port kind
// handles one byte the same way.
void TDevice::EnviaByte(unsigned char AByte) {
    GravaLog("EnviaByte(" + std::to_string(AByte) + ")");
    EnviaString(ByteString(1, static_cast<char>(AByte)));
}

void TDevice::EnviaStringRaw(const ByteString& AString) {
    if (TemArqLog()) GravaLog("EnviaStringRaw(" + AString + ")", true);
    // The printer list and index are read again on every send, so a printer removed since Ativar
    // is found here.
    auto [lista, indice] = GetPrinterRawIndex();
    const std::string impressora = lista.Names[static_cast<std::size_t>(indice)];
    try {
        // The whole string goes as one spooler job titled with NomeDocumento; SendBytesCount and
        // SendBytesInterval do not apply here.
        platform::PrintRaw(impressora, NomeDocumento(), AString);
    } catch (const platform::ESpoolerError& e) {
        // The queue vanished since the list was read.
        if (e.Code() == platform::kSpoolerNotFound)
            DoException(std::runtime_error("Impressora não encontrada [" + impressora + "]"));
        // Any other spooler error is logged and raised as it came.
        DoException(e);
    }
}

void TDevice::EnviaStringArquivo(const ByteString& AString) {
    if (TemArqLog()) GravaLog("EnviaStringArquivo(" + AString + ")", true);
    const std::size_t total = AString.size();
    // With no chunk size the whole string is one write. With total 10 and SendBytesCount 4, the
    // writes are 4, 4 and 2 bytes, each followed by the pause.
    const std::size_t pedaco = FSendBytesCount > 0 ? static_cast<std::size_t>(FSendBytesCount) : total;
    const std::string nome = GetPrinterFileName();

    platform::FilePort arquivo;  // closed on every way out, a failed write included
    // A parallel port is opened as a device. For a file, the second argument of OpenFile is true
    // only when the kind is dtFile and the file already exists.
    if (FDeviceType == dtParallel) arquivo.OpenDevice(nome);
    else arquivo.OpenFile(nome, FDeviceType == dtFile && platform::FileExists(nome));
    // An empty string writes nothing, and pedaco 0 cannot loop because pos < total already fails.
    for (std::size_t pos = 0; pos < total; pos += pedaco) {
        arquivo.Write(AString.data() + pos, std::min(pedaco, total - pos));
        Pausa(FSendBytesInterval);
    }
    arquivo.Close();
}

void TDevice::EnviaStringSerial(const ByteString& AString) {
    if (TemArqLog()) GravaLog("EnviaStringSerial(" + AString + ")", true);
    const std::size_t total = AString.size();
    std::size_t pos = 0;
    int falhas = 0;
    // Advances by the bytes the port actually took, so partial writes are resumed. Ten zero-byte
    // writes in a row abort, and any write that moves data resets the count.
    while (pos < total && falhas < 10) {
        // The chunk is asked in full each time. With chunk 4 and total 10, if the first write
        // takes 3 bytes, the next asks min(4, 7) = 4 starting at byte 3.
        const std::size_t pedaco = FSendBytesCount > 0 ? static_cast<std::size_t>(FSendBytesCount) : total;
        GravaLog("  BytesToSend:" + std::to_string(pedaco));
        const std::size_t escritos = FSerial.Write(AString.data() + pos, std::min(pedaco, total - pos));
        if (escritos > 0) {
            falhas = 0;
        } else {
            ++falhas;
            GravaLog("  FailCount:" + std::to_string(falhas));
        }
        // The pause also follows failed writes, spacing out the ten retries when an interval is
        // set.
        if (FSendBytesInterval > 0) {
            GravaLog("  Sleep(" + std::to_string(FSendBytesInterval) + ")");
            Pausa(FSendBytesInterval);
        }
        pos += escritos;
    }
    if (falhas >= 10) DoException(std::runtime_error("Erro ao enviar dados para a porta: " + FPorta));
}

void TDevice::EnviaStringTCP(const ByteString& AString) {
    if (TemArqLog()) GravaLog("EnviaStringTCP(" + AString + ")", true);
    const std::size_t total = AString.size();
    const std::size_t pedaco = FSendBytesCount > 0 ? static_cast<std::size_t>(FSendBytesCount) : total;
    // Each chunk is copied out with substr and sent whole. There is no retry count here, unlike
    // the serial path.
    for (std::size_t pos = 0; pos < total; pos += pedaco) {
        const std::size_t n = std::min(pedaco, total - pos);
        GravaLog("  BytesToSend:" + std::to_string(n));
        FSocket.Send(AString.substr(pos, n));
        if (FSendBytesInterval > 0) {
            GravaLog("  Sleep(" + std::to_string(FSendBytesInterval) + ")");
            Pausa(FSendBytesInterval);
        }
    }
}

void TDevice::EnviaStringHook(const ByteString& AString) {
    // With no hook set, the data is dropped without a log line or an error.
    if (!FHookEnviaString) return;
    if (TemArqLog()) GravaLog("EnviaStringHook(" + AString + ")", true);
    FHookEnviaString(AString);
}

// ---- Reading ----

ByteString TDevice::LeString(int ATimeOut, int NumBytes, const ByteString& Terminador) {
    if (TemArqLog())
        GravaLog("LeString(" + std::to_string(ATimeOut) + ", " + std::to_string(NumBytes) + ", " + Terminador + ")", true);
    ByteString resultado;
    // ATimeOut 0 takes FTimeOut unchanged: a TimeOut of 3 passes 3 to the receive calls and gives
    // the hook loop a 3 ms deadline.
    const int espera = ATimeOut == 0 ? FTimeOut : ATimeOut;

    if (FDeviceType == dtSerial || FDeviceType == dtTCP) {
        const bool serial = FDeviceType == dtSerial;
        // The mode is chosen in order: a byte count, then a terminator, then one packet.
        if (NumBytes > 0)
            resultado = serial ? FSerial.RecvExact(static_cast<std::size_t>(NumBytes), espera)
                               : FSocket.RecvExact(static_cast<std::size_t>(NumBytes), espera);
        else if (Terminador.empty())
            resultado = serial ? FSerial.RecvPacket(espera) : FSocket.RecvPacket(espera);
        else
            resultado = serial ? FSerial.RecvTerminated(Terminador, espera) : FSocket.RecvTerminated(Terminador, espera);
    } else if (FDeviceType == dtHook && FHookLeString) {
        // At least one byte is wanted, so with NumBytes 0 and no terminator the loop ends after
        // the first non-empty piece.
        std::size_t desejados = static_cast<std::size_t>(std::max(NumBytes, 1));
        const auto prazo = std::chrono::steady_clock::now() + std::chrono::milliseconds(espera);
        do {
            ByteString pedaco;
            FHookLeString(static_cast<int>(desejados), espera, pedaco);
            // The terminator counts only at the end of one piece.
            if (!Terminador.empty() && !pedaco.empty() && TerminaCom(pedaco, Terminador)) {
                pedaco.resize(pedaco.size() - Terminador.size());
                desejados = 0;
            }
            resultado += pedaco;
            // A library with nothing to give answers at once; do not spin on it.
            if (pedaco.empty() && resultado.size() < desejados) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } while (resultado.size() < desejados && std::chrono::steady_clock::now() < prazo);
    }
    // Spooler, file and parallel ports, and a hook kind with no read hook, reach here with an
    // empty result.
    if (TemArqLog()) GravaLog("  " + resultado, true);
    return resultado;
}

unsigned char TDevice::LeByte(int ATimeOut) {
    GravaLog("LeByte(" + std::to_string(ATimeOut) + ")");
    const int espera = ATimeOut == 0 ? FTimeOut : ATimeOut;
    // Stays 0 for other kinds and when the hook returns nothing, so those cases also yield 0.
    unsigned char b = 0;
    if (FDeviceType == dtSerial) {
        b = FSerial.RecvByte(espera);
    } else if (FDeviceType == dtTCP) {
        b = FSocket.RecvByte(espera);
    } else if (FDeviceType == dtHook && FHookLeString) {
        ByteString r;
        FHookLeString(1, espera, r);
        b = r.empty() ? 0 : static_cast<unsigned char>(r[0]);
    }
    GravaLog("  " + std::to_string(b));
    return b;
}

void TDevice::Limpar() {
    GravaLog("Limpar");
    if (FDeviceType == dtSerial) {
        // A closed serial port is skipped; the socket is purged without that test.
        if (FSerial.IsOpen()) FSerial.Purge();
    } else if (FDeviceType == dtTCP) {
        FSocket.Purge();
    }
}

int TDevice::BytesParaLer() {
    std::size_t n = 0;
    // Other kinds report 0.
    if (FDeviceType == dtSerial) n = FSerial.WaitingData();
    else if (FDeviceType == dtTCP) n = FSocket.WaitingData();
    GravaLog("BytesParaLer: " + std::to_string(n));
    return static_cast<int>(n);
}

bool TDevice::EmLinha(int lTimeOut) {
    GravaLog("EmLinha(" + std::to_string(lTimeOut) + ")");
    bool resposta = true;
    if (FDeviceType == dtSerial) {
        // A non-positive wait becomes one second.
        if (lTimeOut <= 0) lTimeOut = 1;
        resposta = false;
        if (FSerial.IsOpen()) {
            const auto prazo = std::chrono::steady_clock::now() + std::chrono::seconds(lTimeOut);
            while (true) {
                // Polls every 10 ms until the line is up or the deadline passes. Without RTS/CTS
                // or DTR/DSR the answer is true on the first pass, and a closed port gives false.
                if (FHandShake == hsRTS_CTS) resposta = FSerial.CTS();
                else if (FHandShake == hsDTR_DSR) resposta = FSerial.DSR();
                else resposta = true;
                if (resposta || std::chrono::steady_clock::now() > prazo) break;
                Pausa(10);
            }
        }
    }
    GravaLog(std::string("  ") + (resposta ? "True" : "False"));
    return resposta;
}

// ---- Page printers ----

void TDevice::ImprimePos(int Linha, int Coluna, const ByteString& AString) {
    if (AString.empty() || Linha < 0 || Coluna < 0) return;
    // Moving back up needs a new page: Eject resets the line to 0, and the LFs then count from
    // there.
    if (Linha < FLinha) Eject();
    ByteString movimento;
    if (Linha > FLinha) {
        // Line feeds leave FColuna as it was; only the CR below returns it to 0.
        movimento.append(static_cast<std::size_t>(Linha - FLinha), '\n');
        FLinha = Linha;
    }
    if (Coluna < FColuna) {
        movimento += '\r';
        FColuna = 0;
    }
    if (Coluna > FColuna) {
        movimento.append(static_cast<std::size_t>(Coluna - FColuna), ' ');
        FColuna = Coluna;
    }
    EnviaString(movimento + AString);
    // The column advances by the text length; control bytes inside the text are counted as columns
    // too.
    FColuna += static_cast<int>(AString.size());
}

void TDevice::Eject() {
    // Only the line is reset; the column keeps its value until a later CR.
    EnviaString("\f");
    FLinha = 0;
}

void TDevice::AcharPortasSeriais(std::vector<std::string>& AStringList, int UltimaPorta) {
    GravaLog("AcharPortasSeriais(" + std::to_string(UltimaPorta) + ")");
    // Cleared first, so the list is left empty when the platform listing raises.
    AStringList.clear();
    try {
        AStringList = platform::ListSerialPorts(UltimaPorta);
    } catch (const std::exception&) {
        // A machine whose ports cannot be listed has none to offer.
    }
}

}  // namespace mesaflux::device
