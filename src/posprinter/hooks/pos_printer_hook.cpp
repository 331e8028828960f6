/*
 * Implements the base hook's state machine, which the vendor classes share. Init loads the
 * functions and marks the object initialised, Open records the port and marks it connected, and
 * Close and Shutdown undo these steps in reverse. Vendor classes wrap their library's open and
 * close calls in AbrirNaBiblioteca and FecharNaBiblioteca so the flags follow the library's
 * answer. The library folder is a process-wide setting under a mutex, and CarregarFuncao opens the
 * library from that folder on first use.
 */
#include "posprinter/hooks/pos_printer_hook.h"

#include "platform/paths.h"

#include <filesystem>
#include <mutex>

namespace mesaflux::posprinter {

namespace {

std::mutex gPastaMutex;
std::string gPasta;  // empty = the program's folder

}  // namespace

TPosPrinterHook::TPosPrinterHook() = default;

// A vendor class has already shut down in its own destructor; this covers the base.
TPosPrinterHook::~TPosPrinterHook() { EncerrarSemErro(); }

void TPosPrinterHook::EncerrarSemErro() noexcept {
    try {
        // Shutdown is virtual, but from a destructor it reaches only the class being destroyed.
        Shutdown();
    } catch (...) {
        // Nothing more can be done about a port that will not close.
    }
}

void TPosPrinterHook::AbrirNaBiblioteca(const std::string& APort, const std::function<bool()>& AAbrir) {
    try {
        // Sets FPort and FConnected before the library call, so AAbrir can read FPort.
        TPosPrinterHook::Open(APort);
        if (!AAbrir()) throw std::runtime_error("Erro ao Abrir porta " + FPort + " da impressora " + FPrinterName);
    } catch (...) {
        // Undoes the base Open after a refusal or an exception from either step, then rethrows the
        // same exception.
        FConnected = false;
        FPort.clear();
        throw;
    }
}

void TPosPrinterHook::FecharNaBiblioteca(const std::function<bool()>& AFechar) {
    // A refusal raises before the base Close, so the port stays recorded and connected.
    if (!AFechar()) throw std::runtime_error("Erro ao Fechar a porta " + FPort + " da impressora " + FPrinterName);
    TPosPrinterHook::Close();
}

void TPosPrinterHook::VerificarInicializada() {
    if (!Initialized()) throw EPosPrinterHook(std::string(NomeClasse()) + " não foi inicializada");
}

void TPosPrinterHook::VerificarConectada() {
    if (!Connected()) throw EPosPrinterHook("Não conectado a impressora " + FPrinterName);
}

void TPosPrinterHook::CarregarFuncoes() {}

void TPosPrinterHook::DescarregarFuncoes() {
    if (Initialized()) FLib.Close();
}

void TPosPrinterHook::Init() {
    if (Initialized()) return;
    // FInitialized is set only after every function has loaded; a throw leaves the object
    // uninitialised.
    CarregarFuncoes();
    FInitialized = true;
    FConnected = false;
    FPort.clear();
}

void TPosPrinterHook::Shutdown() {
    if (!Initialized()) return;
    // Close is virtual, so the vendor's port closes first. If that raises, the library stays
    // loaded and the object initialised.
    Close();
    DescarregarFuncoes();
    FInitialized = false;
}

void TPosPrinterHook::Open(const std::string& APort) {
    if (Connected()) return;
    // The first three characters are upper-cased and searched for in "USB|DLL". For example,
    // "usb001" gives "USB" and "Dll" gives "DLL", and both open "USB"; "COM1" gives "COM", which
    // is not found, so the port is kept as written. An empty port also matches.
    std::string inicio = APort.substr(0, 3);
    for (char& c : inicio) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    FPort = std::string_view("USB|DLL").find(inicio) != std::string_view::npos ? "USB" : APort;
    // Checked after FPort is set; AbrirNaBiblioteca clears it when this raises.
    VerificarInicializada();
    FConnected = true;
}

void TPosPrinterHook::Close() {
    if (!Connected()) return;
    FPort.clear();
    FConnected = false;
}

void TPosPrinterHook::WriteData(const ByteString&) { VerificarConectada(); }

ByteString TPosPrinterHook::ReadData(int, int) {
    VerificarConectada();
    return {};
}

std::string TPosPrinterHook::PastaBibliotecas() {
    {
        std::lock_guard lock(gPastaMutex);
        // The lock is released before PastaPrograma is called.
        if (!gPasta.empty()) return gPasta;
    }
    return platform::PastaPrograma();
}

void TPosPrinterHook::SetPastaBibliotecas(const std::string& APasta) {
    std::lock_guard lock(gPastaMutex);
    // A relative folder is resolved against the current directory at the time of this call; an
    // empty one returns to the program's folder.
    gPasta = APasta.empty() ? APasta : std::filesystem::absolute(APasta).string();
}

bool TPosPrinterHook::BibliotecaPresente(const std::string& ALibName) {
    std::error_code ec;
    // The error_code overload turns a missing or unreadable folder into false instead of an
    // exception.
    return std::filesystem::is_regular_file(std::filesystem::path(PastaBibliotecas()) / ALibName, ec);
}

void* TPosPrinterHook::CarregarFuncao(const std::string& AFuncao) {
    void* f = nullptr;
    try {
        // Only the program's folder is searched: a library planted elsewhere on the
        // search path must not be run in its place.
        if (!FLib.IsOpen()) FLib.Open((std::filesystem::path(PastaBibliotecas()) / FLibName).string());
        f = FLib.FindSymbol(AFuncao);
    } catch (const std::exception&) {
        f = nullptr;
    }
    // Open and lookup failures both become one EPosPrinterHook naming the function and the
    // library.
    if (!f) throw EPosPrinterHook("Erro ao carregar a função: " + AFuncao + " na Biblioteca: " + FLibName);
    return f;
}

}  // namespace mesaflux::posprinter
