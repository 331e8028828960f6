#include "posprinter/hooks/epson_usb_printer.h"

#include <algorithm>
#include <array>
#include <climits>

namespace mesaflux::posprinter {

namespace {

constexpr const char* kBiblioteca = "InterfaceEpsonNF.dll";
constexpr std::size_t kTexto = 32;

// True only when there are at least two bytes starting with a and b, so a one-byte write always
// goes to the library.
bool ComecaCom(const ByteString& s, char a, char b) { return s.size() >= 2 && s[0] == a && s[1] == b; }

}  // namespace

TEpsonUSBPrinter::TEpsonUSBPrinter() {
    FPrinterName = "EPSON";
    FLibName = kBiblioteca;
}

// Called here while the Epson overrides are still in effect; the base destructor's own call
// reaches only the base versions, and by then Initialized is false.
TEpsonUSBPrinter::~TEpsonUSBPrinter() { EncerrarSemErro(); }

void TEpsonUSBPrinter::CarregarFuncoes() {
    // Each CarregarFuncao raises EPosPrinterHook when the library or the name is missing, so a
    // failure partway leaves the earlier pointers set.
    if (Initialized()) return;
    FIniciaPorta = reinterpret_cast<TIniciaPorta>(CarregarFuncao("IniciaPorta"));
    FFechaPorta = reinterpret_cast<TFechaPorta>(CarregarFuncao("FechaPorta"));
    FComandoTX = reinterpret_cast<TComandoTX>(CarregarFuncao("ComandoTX"));
    FLeStatus = reinterpret_cast<TLeStatus>(CarregarFuncao("Le_Status"));
    FLeStatusGaveta = reinterpret_cast<TLeStatusGaveta>(CarregarFuncao("Le_Status_Gaveta"));
    FLeModelo = reinterpret_cast<TLeTexto>(CarregarFuncao("LeModelo"));
    FLeNumeroSerie = reinterpret_cast<TLeTexto>(CarregarFuncao("LeNumeroSerie"));
}

void TEpsonUSBPrinter::DescarregarFuncoes() {
    // The base closes the library first, and only while initialised; the pointers are then cleared
    // so none outlives the code it points to.
    TPosPrinterHook::DescarregarFuncoes();
    FIniciaPorta = nullptr;
    FFechaPorta = nullptr;
    FComandoTX = nullptr;
    FLeStatus = nullptr;
    FLeStatusGaveta = nullptr;
    FLeModelo = nullptr;
    FLeNumeroSerie = nullptr;
}

void TEpsonUSBPrinter::Init() {
    if (Initialized()) return;
    TPosPrinterHook::Init();
    // Resets any query written before an earlier Shutdown, so it is not answered after
    // re-initialising.
    FStatusToRead = 0;
    FInfoToRead = ' ';
}

void TEpsonUSBPrinter::Open(const std::string& APort) {
    if (Connected()) return;
    // The base helper has already set FPort, so a USB- or DLL-like name reaches the library as
    // "USB"; the library reports success with 1.
    AbrirNaBiblioteca(APort, [this] { return FIniciaPorta(FPort.c_str()) == 1; });
}

void TEpsonUSBPrinter::Close() {
    if (!Connected()) return;
    FecharNaBiblioteca([this] { return FFechaPorta() == 1; });
}

void TEpsonUSBPrinter::WriteData(const ByteString& AData) {
    VerificarConectada();
    // For DLE EOT, n is kept (0 when absent). A query with no n leaves FStatusToRead at 0, so the
    // next read goes to the information branch.
    if (ComecaCom(AData, 0x10, 0x04)) {
        FStatusToRead = AData.size() > 2 ? static_cast<unsigned char>(AData[2]) : 0;
        return;
    }
    if (ComecaCom(AData, 0x1D, 0x49)) {
        FInfoToRead = AData.size() > 2 ? AData[2] : ' ';
        return;
    }
    // The library takes an int length, so longer data raises before the call. Any result other
    // than 1 also raises.
    if (AData.size() > INT_MAX || FComandoTX(AData.data(), static_cast<int>(AData.size())) != 1)
        throw std::runtime_error("Erro ao Enviar Dados para porta " + FPort + " da impressora " + FPrinterName);
}

ByteString TEpsonUSBPrinter::ReadData(int, int) {
    VerificarConectada();
    // A pending status query is answered before a pending information query, because two writes
    // can set both before one read.
    if (FStatusToRead >= 1) {
        unsigned char s = 0;
        switch (FStatusToRead) {
            case 1:
                // n = 1: bit 0x04 is set when Le_Status_Gaveta returns 2.
                if (FLeStatusGaveta() == 2) s |= 0x04;
                break;
            case 2:
                // n = 2: library status 0, 9 and 32 set bits 0x40, 0x04 and 0x20. Any other value
                // gives 0.
                switch (FLeStatus()) {
                    case 0: s |= 0x40; break;
                    case 9: s |= 0x04; break;
                    case 32: s |= 0x20; break;
                    default: break;
                }
                break;
            case 4:
                // n = 4: status 5 and 32 set 0x04 and 0x40. Any other n answers a zero byte.
                switch (FLeStatus()) {
                    case 5: s |= 0x04; break;
                    case 32: s |= 0x40; break;
                    default: break;
                }
                break;
            default: break;
        }
        // Cleared so each query is answered once.
        FStatusToRead = 0;
        return ByteString(1, static_cast<char>(s));
    }
    ByteString r;
    // 'A' and 'B' give fixed texts, and 'C' and 'D' come from the library. Any other n, including
    // the ' ' of no query, gives an empty reply.
    switch (FInfoToRead) {
        case '2': r = ByteString(1, '\x02'); break;
        case 'A': r = "A"; break;
        case 'B': r = "_EPSON"; break;
        case 'C': r = LerTexto(FLeModelo); break;
        case 'D': r = LerTexto(FLeNumeroSerie); break;
        default: break;
    }
    FInfoToRead = ' ';
    return r;
}

ByteString TEpsonUSBPrinter::LerTexto(TLeTexto AFuncao) const {
    // One byte past the 32 stays NUL, so a library that fills all of them still ends the text.
    std::array<char, kTexto + 1> buffer{};
    // Spaces rather than zeros, so the trim below drops whatever the library did not write when it
    // leaves its text unterminated.
    buffer.fill(' ');
    buffer[kTexto] = '\0';
    // A library result other than 1 gives an empty text, not an error.
    if (AFuncao(buffer.data()) != 1) return {};
    ByteString texto(buffer.data(), std::find(buffer.begin(), buffer.begin() + kTexto, '\0') - buffer.begin());
    // Bytes up to space, control bytes included, are trimmed from both ends; for example "  ABC
    // \r" gives "ABC". An all-blank text makes a < b false and gives an empty text.
    auto branco = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    const auto a = std::find_if_not(texto.begin(), texto.end(), branco);
    const auto b = std::find_if_not(texto.rbegin(), texto.rend(), branco).base();
    return a < b ? ByteString(a, b) : ByteString();
}

// Only checks that the file exists in the library folder; nothing is loaded.
bool TEpsonUSBPrinter::CanInitilize() { return BibliotecaPresente(kBiblioteca); }

}  // namespace mesaflux::posprinter
