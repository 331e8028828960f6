// The command set of Epson ESC/POS receipt printers (model ppEscPosEpson): the command
// table, combined print modes, code pages, drawer, barcodes, QR codes, page mode, NV and
// legacy logos, raster pictures, and the status and information queries. The free
// builders below are shared with the other ESC/POS-like model sets.
// Same thread rules as the owning TPosPrinter; the free builders are pure functions.
#pragma once

#include "common/byte_string.h"
#include "posprinter/pos_printer_class.h"

#include <cstdint>
#include <memory>
#include <string>

namespace mesaflux::posprinter {

class TEscPosEpson : public TPosPrinterClass {
public:
    explicit TEscPosEpson(TPosPrinter& AOwner);

    ByteString ComandoCodBarras(const std::string& ATag, const ByteString& ACodigo) override;
    // Raises EPosPrinterException "QRCode muito grande" for data beyond the two-byte length.
    ByteString ComandoQrCode(const ByteString& ACodigo) override;
    ByteString ComandoPaginaCodigo(TPosPaginaCodigo APagCodigo) override;
    ByteString ComandoGaveta(int NumGaveta) override;
    // Bold, condensed, double width/height and underline go out as one ESC ! for the
    // status after the change (read from the owner before it updates FonteStatus).
    ByteString ComandoFonte(TPosTipoFonte TipoFonte, bool Ligar) override;
    ByteString ComandoConfiguraModoPagina() override;
    // DLE EOT 1, 2 and 4 through the owner's TxRx; never raises: any error adds
    // stErroLeitura and ends the reading.
    void LerStatus(TPosPrinterStatus& AStatus) override;
    // GS I B, A, C, D and 2 through the owner's TxRx; device errors pass through.
    std::string LerInfo() override;
    // GS 8 L + GS ( L when ConfigLogo.KeyCode2 is not 0, else ESC * bands.
    ByteString ComandoImprimirImagemRasterStr(const ByteString& RasterStr, int AWidth, int AHeight) override;
    ByteString ComandoLogo() override;
    ByteString ComandoGravarLogoRasterStr(const ByteString& RasterStr, int AWidth, int AHeight) override;
    ByteString ComandoApagarLogo() override;

    // Both key codes of ConfigLogo must lie in 32..126 (EPosPrinterException otherwise).
    virtual void VerificarKeyCodes();

protected:
    // ESC ! for the font status after the change, followed by the commands that keep
    // the effects ESC ! cannot carry. `ItalicoNoModo`: italic is bit 6 of ESC ! itself.
    ByteString ComandoModoImpressao(TPosTipoFonte TipoFonte, bool Ligar, bool ItalicoNoModo);
};

// The command set for ppEscPosEpson.
std::unique_ptr<TPosPrinterClass> CriarEscPosEpson(TPosPrinter& AOwner);

// GS w, GS h, GS H and GS k for the barcode tag `ATag` ("<ean13>", "<code128c>", ...);
// for a tag without an ESC/POS symbology the code itself. Raises EPosPrinterException
// when the data does not fit the one-byte count.
ByteString MontarCodBarrasEscPos(const std::string& ATag, const ByteString& ACodigo, bool MostrarCodigo,
                                 int LarguraLinha, int Altura);
// The same for printers without Code128 code-set selection: every Code128 tag is built
// as "<code128>" and a leading "{" with the byte after it is taken out of the data.
ByteString MontarCodBarrasSemSubtipo(const std::string& ATag, const ByteString& ACodigo, bool MostrarCodigo,
                                     int LarguraLinha, int Altura);

// The raster as ESC * 33 bands of 24 dots, between line spacing 16 and the owner's own
// spacing, both built by the owner's current command set.
ByteString ComandoImagemColunas(TPosPrinter& AOwner, const ByteString& RasterStr, int AWidth);

// FS q 1: stores the raster as legacy logo `ANumero`, which must be 1
// (EPosPrinterException otherwise).
ByteString ComandoGravarLogoLegado(const ByteString& RasterStr, int AWidth, int AHeight, int ANumero);

// A legacy logo key code: an ASCII digit stands for its number, any other byte for itself.
int KeyCodeLegado(std::uint8_t AKeyCode);

}  // namespace mesaflux::posprinter
