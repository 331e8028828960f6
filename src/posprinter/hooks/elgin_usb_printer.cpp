/*
 * Drives a USB printer through a vendor library loaded at run time. CarregarFuncoes resolves four
 * exports, and Init creates the printer object whose handle every later call uses. Open and Close
 * wrap the library's port calls in the base helpers. All writing and reading goes through the
 * library's direct I/O call, so Init must have succeeded before any port or data call.
 */
#include "posprinter/hooks/elgin_usb_printer.h"

#include <array>

namespace mesaflux::posprinter {

namespace {

constexpr const char* kBiblioteca = "HprtPrinter.dll";
constexpr unsigned int kLeitura = 1024;

// Port names are ASCII ("USB"); each byte becomes one UTF-16 unit.
std::u16string Utf16(const std::string& s) {
    std::u16string r;
    r.reserve(s.size());
    // Each byte is widened as it stands, so a byte above 127 becomes the code unit of the same
    // value.
    for (unsigned char c : s) r += static_cast<char16_t>(c);
    return r;
}

}  // namespace

TElginUSBPrinter::TElginUSBPrinter() {
    FPrinterName = "ELGIN";
    FLibName = kBiblioteca;
}

TElginUSBPrinter::~TElginUSBPrinter() { EncerrarSemErro(); }

void TElginUSBPrinter::CarregarFuncoes() {
    if (Initialized()) return;
    FPrtPrinterCreatorW = reinterpret_cast<TPrtPrinterCreatorW>(CarregarFuncao("PrtPrinterCreatorW"));
    FPrtPortOpenW = reinterpret_cast<TPrtPortOpenW>(CarregarFuncao("PrtPortOpenW"));
    FPrtPortClose = reinterpret_cast<TPrtPortClose>(CarregarFuncao("PrtPortClose"));
    FPrtDirectIO = reinterpret_cast<TPrtDirectIO>(CarregarFuncao("PrtDirectIO"));
}

void TElginUSBPrinter::DescarregarFuncoes() {
    TPosPrinterHook::DescarregarFuncoes();
    FPrtPrinterCreatorW = nullptr;
    FPrtPortOpenW = nullptr;
    FPrtPortClose = nullptr;
    FPrtDirectIO = nullptr;
}

void TElginUSBPrinter::Init() {
    if (Initialized()) return;
    try {
        TPosPrinterHook::Init();
        void* handle = nullptr;
        const int r = FPrtPrinterCreatorW(&handle, u"i7");
        // A nonzero result or a null handle raises, and the library's code goes into the message.
        if (r != 0 || !handle)
            throw EPosPrinterHook("Erro ao criar instância do Objeto da impressora ELGIN: " + std::to_string(r));
        FHandle = handle;
    } catch (...) {
        // The flag and the handle are cleared before rethrowing, so a failed Init leaves no
        // half-made object behind.
        FInitialized = false;
        FHandle = nullptr;
        throw;
    }
}

void TElginUSBPrinter::Shutdown() {
    TPosPrinterHook::Shutdown();
    FHandle = nullptr;  // the library keeps no destroy call for it
}

void TElginUSBPrinter::Open(const std::string& APort) {
    if (Connected()) return;
    // The converted port name lives until the open call returns because it is a temporary within
    // the same expression.
    AbrirNaBiblioteca(APort, [this] { return FPrtPortOpenW(FHandle, Utf16(FPort).c_str()) == 0; });
}

void TElginUSBPrinter::Close() {
    if (!Connected()) return;
    FecharNaBiblioteca([this] { return FPrtPortClose(FHandle) == 0; });
}

void TElginUSBPrinter::WriteData(const ByteString& AData) {
    VerificarConectada();
    FPrtDirectIO(FHandle, reinterpret_cast<const unsigned char*>(AData.data()),
                 static_cast<unsigned int>(AData.size()), nullptr, 0, nullptr);
}

ByteString TElginUSBPrinter::ReadData(int, int) {
    VerificarConectada();
    std::array<unsigned char, kLeitura> buffer{};
    unsigned int lidos = 0;
    // The time-out arguments are ignored; one call reads whatever the library returns, up to 1024
    // bytes.
    FPrtDirectIO(FHandle, nullptr, 0, buffer.data(), kLeitura, &lidos);
    if (lidos > kLeitura) lidos = kLeitura;  // never trust the library past its buffer
    return ByteString(reinterpret_cast<const char*>(buffer.data()), lidos);
}

// Only checks that the library file is present; no function is loaded here.
bool TElginUSBPrinter::CanInitilize() { return BibliotecaPresente(kBiblioteca); }

}  // namespace mesaflux::posprinter
