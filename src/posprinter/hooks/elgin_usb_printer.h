// USB printers driven through the maker's "HprtPrinter.dll" library: one printer object
// created by the library, its port opened by name, raw bytes both ways through one call.
// Same thread rules as TPosPrinterHook.
#pragma once

#include "posprinter/hooks/pos_printer_hook.h"

namespace mesaflux::posprinter {

class TElginUSBPrinter : public TPosPrinterHook {
public:
    // Entry points of the library, as it exports them (UTF-16 texts).
    using TPrtPrinterCreatorW = int (*)(void** printer, const char16_t* model);
    using TPrtPortOpenW = int (*)(void* printer, const char16_t* port);
    using TPrtPortClose = int (*)(void* printer);
    using TPrtDirectIO = int (*)(void* printer, const unsigned char* writeData, unsigned int writeNum,
                                 unsigned char* readData, unsigned int readNum, unsigned int* readedNum);

    TElginUSBPrinter();
    ~TElginUSBPrinter() override;

    // True exactly while the library's printer object exists.
    bool Initialized() const override { return FHandle != nullptr; }
    void CarregarFuncoes() override;
    void DescarregarFuncoes() override;
    // Loads the library and creates its printer object for the model "i7".
    void Init() override;
    void Shutdown() override;
    void Open(const std::string& APort) override;
    void Close() override;
    void WriteData(const ByteString& AData) override;
    // Whatever the library has, up to 1024 bytes; the count and time-out asked are not used.
    ByteString ReadData(int NumBytes, int ATimeOut) override;

    std::string_view NomeClasse() const override { return "TElginUSBPrinter"; }
    static bool CanInitilize();
    static std::string Brand() { return "ELGIN"; }

private:
    void* FHandle = nullptr;
    TPrtPrinterCreatorW FPrtPrinterCreatorW = nullptr;
    TPrtPortOpenW FPrtPortOpenW = nullptr;
    TPrtPortClose FPrtPortClose = nullptr;
    TPrtDirectIO FPrtDirectIO = nullptr;
};

}  // namespace mesaflux::posprinter
