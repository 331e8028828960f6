// USB printers driven through the maker's "InterfaceEpsonNF.dll" library. The library
// has calls for status and identity instead of the printer's own queries, so the
// real-time status (DLE EOT n) and information (GS I n) queries written by the Epson
// command set are kept and answered by the next read from those calls.
// Same thread rules as TPosPrinterHook.
#pragma once

#include "posprinter/hooks/pos_printer_hook.h"

namespace mesaflux::posprinter {

class TEpsonUSBPrinter : public TPosPrinterHook {
public:
    // Entry points of the library, as it exports them (8-bit texts).
    using TIniciaPorta = int (*)(const char* port);
    using TFechaPorta = int (*)();
    using TComandoTX = int (*)(const char* data, int length);
    using TLeStatus = int (*)();
    using TLeStatusGaveta = int (*)();
    using TLeTexto = int (*)(char* buffer);  // LeModelo, LeNumeroSerie: 32-byte buffers

    TEpsonUSBPrinter();
    ~TEpsonUSBPrinter() override;

    void CarregarFuncoes() override;
    void DescarregarFuncoes() override;
    void Init() override;
    void Open(const std::string& APort) override;
    void Close() override;
    // Status and information queries are kept for the next read; anything else is sent.
    void WriteData(const ByteString& AData) override;
    // The answer to the pending query, built from the library's calls; empty when none.
    ByteString ReadData(int NumBytes, int ATimeOut) override;

    std::string_view NomeClasse() const override { return "TEpsonUSBPrinter"; }
    static bool CanInitilize();
    static std::string Brand() { return "EPSON"; }

private:
    ByteString LerTexto(TLeTexto AFuncao) const;

    TIniciaPorta FIniciaPorta = nullptr;
    TFechaPorta FFechaPorta = nullptr;
    TComandoTX FComandoTX = nullptr;
    TLeStatus FLeStatus = nullptr;
    TLeStatusGaveta FLeStatusGaveta = nullptr;
    TLeTexto FLeModelo = nullptr;
    TLeTexto FLeNumeroSerie = nullptr;
    int FStatusToRead = 0;
    char FInfoToRead = ' ';
};

}  // namespace mesaflux::posprinter
