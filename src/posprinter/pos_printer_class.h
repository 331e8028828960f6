// The base command set (plain text model `ppTexto`): turns requests of the printer
// component into the byte strings of one printer model. Every model derives from it
// and overrides the virtual builders; a command set builds bytes and never sends.
// Owned by one TPosPrinter and used only on the thread that drives that component.
#pragma once

#include "common/byte_string.h"
#include "posprinter/pos_comandos.h"
#include "posprinter/pos_printer_types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace mesaflux::posprinter {

class TPosPrinter;

class TPosPrinterClass {
public:
    // `AOwner` outlives the command set; the builders read its settings.
    explicit TPosPrinterClass(TPosPrinter& AOwner);
    virtual ~TPosPrinterClass();
    TPosPrinterClass(const TPosPrinterClass&) = delete;
    TPosPrinterClass& operator=(const TPosPrinterClass&) = delete;

    // ---- Virtual builders, in slot order. Models override what they support. ----

    // 0. A model that handles a block itself returns something other than
    //    `ConteudoBloco`; the base returns it unchanged (the component then handles it).
    virtual ByteString TraduzirTagBloco(const ByteString& ATag, const ByteString& ConteudoBloco);
    // 1. Barcode of kind `ATag` ("<ean13>", "<code128c>", ...); base: the code as text.
    virtual ByteString ComandoCodBarras(const std::string& ATag, const ByteString& ACodigo);
    // 2. QR code from the owner's ConfigQRCode; base: empty.
    virtual ByteString ComandoQrCode(const ByteString& ACodigo);
    // 3. 0 = Cmd.EspacoEntreLinhasPadrao; else Cmd.EspacoEntreLinhas + the byte
    //    (empty when that prefix is empty).
    virtual ByteString ComandoEspacoEntreLinhas(std::uint8_t Espacos);
    // 4. Code page selection; base: empty.
    virtual ByteString ComandoPaginaCodigo(TPosPaginaCodigo APagCodigo);
    // 5. Drawer pulse from the owner's ConfigGaveta; base: empty.
    virtual ByteString ComandoGaveta(int NumGaveta);
    // 6. ComandoEspacoEntreLinhas(owner's EspacoEntreLinhas) + ComandoPaginaCodigo(owner's page).
    virtual ByteString ComandoInicializa();
    // 7. NLinhas times (space + Cmd.PuloDeLinha); empty for 0 or less.
    virtual ByteString ComandoPuloLinhas(int NLinhas);
    // 8. The on/off table field of the effect. Called BEFORE the owner's FonteStatus
    //    is updated, so an override can compute the status after the change.
    virtual ByteString ComandoFonte(TPosTipoFonte TipoFonte, bool Ligar);
    // 9. Page-mode region from the owner's ConfigModoPagina; base: empty.
    virtual ByteString ComandoConfiguraModoPagina();
    // 10. Runs once at each activation of the owner; base: nothing.
    virtual void Configurar();
    // 11. Adds the flags read from the printer (through the owner's TxRx); base: none.
    virtual void LerStatus(TPosPrinterStatus& AStatus);
    // 12. Printer information text (through the owner's TxRx); base: empty.
    virtual std::string LerInfo();
    // 13. Prints a raster string (rows from the top, ceil(w/8) bytes a row, MSB = left dot).
    virtual ByteString ComandoImprimirImagemRasterStr(const ByteString& RasterStr, int AWidth, int AHeight);
    // 14. Prints the stored logo of the owner's ConfigLogo; base: empty.
    virtual ByteString ComandoLogo();
    // 15. Stores a raster string as the logo of the owner's ConfigLogo; base: empty.
    virtual ByteString ComandoGravarLogoRasterStr(const ByteString& RasterStr, int AWidth, int AHeight);
    // 16. Erases the stored logo of the owner's ConfigLogo; base: empty.
    virtual ByteString ComandoApagarLogo();

    // ---- Non-virtual helpers shared by all models. ----

    // Loads an image file into a raster (dark dots printed, threshold 127). All outputs
    // are zero/empty first; a blank name does nothing more; a missing file raises
    // EPosPrinterException "Arquivo: <name> não encontrado".
    void ArquivoImagemToRasterStr(const std::string& ArquivoImagem, int& AWidth, int& AHeight,
                                  ByteString& ARasterStr);
    ByteString ComandoImprimirImagemArquivo(const std::string& ArquivoBMP);
    ByteString ComandoGravarLogoArquivo(const std::string& ArquivoBMP);
    // `ABMPStream` holds the bytes of a whole monochrome BMP file.
    ByteString ComandoImprimirImagemStream(const ByteString& ABMPStream);
    ByteString ComandoGravarLogoStream(const ByteString& ABMPStream);

    // ---- Data of the model. ----
    TPosComandos& Cmd() { return FCmd; }
    const TPosComandos& Cmd() const { return FCmd; }
    TPosRazaoColunaFonte& RazaoColunaFonte() { return FRazaoColunaFonte; }
    const TPosRazaoColunaFonte& RazaoColunaFonte() const { return FRazaoColunaFonte; }
    // Tag names ("<msi>") the model cannot print.
    const std::vector<std::string>& TagsNaoSuportadas() const { return FTagsNaoSuportadas; }
    // Display name of the model ("Texto" here).
    const std::string& ModeloStr() const { return FModeloStr; }
    TPosPrinter& PosPrinter() const { return FPosPrinter; }

protected:
    TPosPrinter& FPosPrinter;
    TPosComandos FCmd;
    TPosRazaoColunaFonte FRazaoColunaFonte;
    std::vector<std::string> FTagsNaoSuportadas;
    std::string FModeloStr = "Texto";
};

}  // namespace mesaflux::posprinter
