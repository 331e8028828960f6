// The command set of Bematech receipt printers (model ppEscBematech): its own command
// table, initialisation, code pages, drawer, QR codes, logos and status/information
// queries (GS 0xF8 / GS 0xF9). Same thread rules as the owning TPosPrinter.
#pragma once

#include "common/byte_string.h"
#include "posprinter/pos_printer_class.h"

#include <memory>
#include <string>

namespace mesaflux::posprinter {

class TEscBematech : public TPosPrinterClass {
public:
    explicit TEscBematech(TPosPrinter& AOwner);

    // Code 128 goes out without a code-set prefix.
    ByteString ComandoCodBarras(const std::string& ATag, const ByteString& ACodigo) override;
    // GS k Q; raises EPosPrinterException "QRCode muito grande" beyond the two-byte length.
    ByteString ComandoQrCode(const ByteString& ACodigo) override;
    ByteString ComandoPaginaCodigo(TPosPaginaCodigo APagCodigo) override;
    ByteString ComandoGaveta(int NumGaveta) override;
    // GS 0xF9 0x20 0 in front of the base initialisation.
    ByteString ComandoInicializa() override;
    // GS 0xF8 "1", 5 bytes; never raises: a failed read adds stErroLeitura.
    void LerStatus(TPosPrinterStatus& AStatus) override;
    // Model, serial, firmware and cutter; device errors pass through.
    std::string LerInfo() override;
    // Always ESC * column bands.
    ByteString ComandoImprimirImagemRasterStr(const ByteString& RasterStr, int AWidth, int AHeight) override;
    ByteString ComandoLogo() override;
    // Store and erase accept only KeyCode1 = 1, KeyCode2 = 0 (EPosPrinterException).
    ByteString ComandoGravarLogoRasterStr(const ByteString& RasterStr, int AWidth, int AHeight) override;
    ByteString ComandoApagarLogo() override;

protected:
    // Larger of the drawer's on and off times.
    std::uint8_t TempoGaveta() const;

private:
    void ExigirLogoUm() const;
};

// The command set for ppEscBematech.
std::unique_ptr<TPosPrinterClass> CriarEscBematech(TPosPrinter& AOwner);

}  // namespace mesaflux::posprinter
