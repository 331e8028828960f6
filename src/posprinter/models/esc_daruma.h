// The command set of Daruma receipt printers (model ppEscDaruma): command table,
// configuration command sent at activation, barcodes (ESC b), QR codes (ESC 0x81),
// drawer, logo and the ENQ / GS ENQ status and ESC 0xC7/0xC3/0xE5 information queries.
// Same thread rules as the owning TPosPrinter.
#pragma once

#include "common/byte_string.h"
#include "posprinter/pos_printer_class.h"

#include <memory>
#include <string>

namespace mesaflux::posprinter {

class TEscDaruma : public TPosPrinterClass {
public:
    explicit TEscDaruma(TPosPrinter& AOwner);

    ByteString ComandoCodBarras(const std::string& ATag, const ByteString& ACodigo) override;
    // Data over 256 bytes raises the module setting to at least 4 for the next code.
    // Raises EPosPrinterException "QRCode muito grande" beyond the two-byte length.
    ByteString ComandoQrCode(const ByteString& ACodigo) override;
    ByteString ComandoGaveta(int NumGaveta) override;
    // The configuration command (option "1") goes first while the printer has not had it.
    ByteString ComandoInicializa() override;
    // On a serial, TCP or hook port: reads the columns and model from the printer, sets
    // the columns and the condensed ratio, and sends the configuration command at once.
    // Device errors pass through.
    void Configurar() override;
    // ENQ then GS ENQ, 1 byte each; never raises: a failed read adds stErroLeitura.
    void LerStatus(TPosPrinterStatus& AStatus) override;
    // Device errors pass through.
    std::string LerInfo() override;
    ByteString ComandoLogo() override;

    // Whether the printer got its configuration command on the current activation.
    bool Configurado() const { return FConfigurado; }

    // ESC 0xC6, 30 "X", the option byte, 9 "X".
    static ByteString ComandoConfiguracao(char AOpcao);

private:
    bool FConfigurado = false;
};

// The command set for ppEscDaruma.
std::unique_ptr<TPosPrinterClass> CriarEscDaruma(TPosPrinter& AOwner);

}  // namespace mesaflux::posprinter
