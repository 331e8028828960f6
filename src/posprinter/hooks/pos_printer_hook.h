// The base of the vendor USB libraries that drive a printer in place of a port: the
// printer component binds the device's four hooks to one of these objects. States:
// created -> initialised (Init: library loaded) -> connected (Open) and back.
// Used by the one component that owns it, on that component's thread.
#pragma once

#include "common/byte_string.h"
#include "platform/dynlib.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace mesaflux::posprinter {

// Errors of the hook's own state and of loading its library.
class EPosPrinterHook : public std::runtime_error {
public:
    explicit EPosPrinterHook(const std::string& msg) : std::runtime_error(msg) {}
};

class TPosPrinterHook {
public:
    TPosPrinterHook();
    virtual ~TPosPrinterHook();
    TPosPrinterHook(const TPosPrinterHook&) = delete;
    TPosPrinterHook& operator=(const TPosPrinterHook&) = delete;

    virtual bool Initialized() const { return FInitialized; }
    virtual bool Connected() const { return FConnected; }
    const std::string& PrinterName() const { return FPrinterName; }
    const std::string& LibName() const { return FLibName; }
    // Ordinal of the model the component switches to when it binds this hook.
    int PosPrinterModel() const { return FPosPrinterModel; }
    const std::string& Port() const { return FPort; }

    // "<class> não foi inicializada" unless initialised.
    virtual void VerificarInicializada();
    // "Não conectado a impressora <PrinterName>" unless connected.
    virtual void VerificarConectada();
    virtual void CarregarFuncoes();
    virtual void DescarregarFuncoes();
    virtual void Init();
    // Closes first; also run by destruction.
    virtual void Shutdown();
    // "USB"/"DLL"-like ports open the library port "USB"; others are passed as written.
    virtual void Open(const std::string& APort);
    virtual void Close();
    virtual void WriteData(const ByteString& AData);
    virtual ByteString ReadData(int NumBytes, int ATimeOut);

    // The class name used in messages.
    virtual std::string_view NomeClasse() const { return "TPosPrinterHook"; }
    static bool CanInitilize() { return true; }
    static std::string Brand() { return "NONE"; }

    // Folder the vendor libraries are loaded from: the program's own folder unless an
    // embedding application sets another. Process-wide; set it before any hook is used.
    static std::string PastaBibliotecas();
    static void SetPastaBibliotecas(const std::string& APasta);
    // Whether `ALibName` exists in that folder.
    static bool BibliotecaPresente(const std::string& ALibName);

protected:
    // Loads `LibName` from the library folder (once) and returns the address of `AFuncao`;
    // raises "Erro ao carregar a função: <f> na Biblioteca: <lib>" when either is missing.
    void* CarregarFuncao(const std::string& AFuncao);
    // The base Open, then the library's own opening (`AAbrir` true = open). A refusal raises
    // "Erro ao Abrir porta ..."; any error leaves the object not connected, port empty.
    void AbrirNaBiblioteca(const std::string& APort, const std::function<bool()>& AAbrir);
    // The library's closing (`AFechar` true = closed), then the base Close. A refusal
    // raises "Erro ao Fechar a porta ..." and the object stays connected.
    void FecharNaBiblioteca(const std::function<bool()>& AFechar);
    // Shutdown for destructors: a port that will not close cannot stop the object going away.
    void EncerrarSemErro() noexcept;
    bool FInitialized = false;
    bool FConnected = false;
    std::string FPrinterName = "NONE";
    std::string FLibName;
    int FPosPrinterModel = 1;
    std::string FPort;

private:
    platform::DynLib FLib;
};

}  // namespace mesaflux::posprinter
