/*
 * Gives the base command set that each printer model builds on. Most methods return an empty
 * command or pass their input through. Spacing, line feeds, fonts and initialisation are built
 * from the FCmd byte table. The image helpers turn a BMP file or stream into raster bytes with
 * width and height, then pass them to the raster print or logo-store command of the same object.
 */
#include "posprinter/pos_printer_class.h"

#include "posprinter/pos_printer.h"
#include "posprinter/pos_printer_exception.h"
#include "posprinter/raster.h"
#include "posprinter/raster_bitmap.h"

#include <filesystem>
#include <system_error>

namespace mesaflux::posprinter {

namespace {

// Any byte up to and including space counts as blank, control bytes included. Bytes above 7F are
// compared unsigned and are never blank.
bool EhBranco(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string Aparar(const std::string& s) {
    std::size_t a = 0, b = s.size();
    while (a < b && EhBranco(s[a])) ++a;
    while (b > a && EhBranco(s[b - 1])) --b;
    return s.substr(a, b - a);
}

}  // namespace

TPosPrinterClass::TPosPrinterClass(TPosPrinter& AOwner) : FPosPrinter(AOwner) {}

TPosPrinterClass::~TPosPrinterClass() = default;

// Block tags with no command-set handling print their content unchanged.
ByteString TPosPrinterClass::TraduzirTagBloco(const ByteString&, const ByteString& ConteudoBloco) {
    return ConteudoBloco;
}

ByteString TPosPrinterClass::ComandoCodBarras(const std::string&, const ByteString& ACodigo) { return ACodigo; }

ByteString TPosPrinterClass::ComandoQrCode(const ByteString&) { return {}; }

ByteString TPosPrinterClass::ComandoEspacoEntreLinhas(std::uint8_t Espacos) {
    // Zero selects the printer's default spacing. If the table has no spacing command, nothing is
    // sent. Otherwise the command is followed by one byte holding the value: 30 gives the command
    // plus byte 30.
    if (Espacos == 0) return FCmd.EspacoEntreLinhasPadrao;
    if (FCmd.EspacoEntreLinhas.empty()) return {};
    return FCmd.EspacoEntreLinhas + static_cast<char>(Espacos);
}

ByteString TPosPrinterClass::ComandoPaginaCodigo(TPosPaginaCodigo) { return {}; }

ByteString TPosPrinterClass::ComandoGaveta(int) { return {}; }

ByteString TPosPrinterClass::ComandoInicializa() {
    // The init sequence is spacing then code page. EnviarStringDevice both searches for this exact
    // sequence and prepends it.
    return ComandoEspacoEntreLinhas(FPosPrinter.EspacoEntreLinhas()) +
           ComandoPaginaCodigo(FPosPrinter.PaginaDeCodigo());
}

ByteString TPosPrinterClass::ComandoPuloLinhas(int NLinhas) {
    ByteString r;
    if (NLinhas <= 0) return r;
    // Each fed line is a space followed by the model's line feed. Three lines with an LF feed give
    // " \n \n \n". Zero or fewer gives an empty command.
    const ByteString linha = " " + FCmd.PuloDeLinha;
    r.reserve(linha.size() * static_cast<std::size_t>(NLinhas));
    for (int i = 0; i < NLinhas; ++i) r += linha;
    return r;
}

ByteString TPosPrinterClass::ComandoFonte(TPosTipoFonte TipoFonte, bool Ligar) {
    switch (TipoFonte) {
        case ftCondensado: return Ligar ? FCmd.LigaCondensado : FCmd.DesligaCondensado;
        case ftExpandido: return Ligar ? FCmd.LigaExpandido : FCmd.DesligaExpandido;
        case ftNegrito: return Ligar ? FCmd.LigaNegrito : FCmd.DesligaNegrito;
        case ftSublinhado: return Ligar ? FCmd.LigaSublinhado : FCmd.DesligaSublinhado;
        case ftInvertido: return Ligar ? FCmd.LigaInvertido : FCmd.DesligaInvertido;
        case ftItalico: return Ligar ? FCmd.LigaItalico : FCmd.DesligaItalico;
        case ftAlturaDupla: return Ligar ? FCmd.LigaAlturaDupla : FCmd.DesligaAlturaDupla;
        case ftFonteB: return Ligar ? FCmd.FonteB : FCmd.FonteA;
        case ftNormal: break;
    }
    // ftNormal has no command of its own and gives empty bytes.
    return {};
}

ByteString TPosPrinterClass::ComandoConfiguraModoPagina() { return {}; }

void TPosPrinterClass::Configurar() {}

void TPosPrinterClass::LerStatus(TPosPrinterStatus&) {}

std::string TPosPrinterClass::LerInfo() { return {}; }

ByteString TPosPrinterClass::ComandoImprimirImagemRasterStr(const ByteString&, int, int) { return {}; }

ByteString TPosPrinterClass::ComandoLogo() { return {}; }

ByteString TPosPrinterClass::ComandoGravarLogoRasterStr(const ByteString&, int, int) { return {}; }

ByteString TPosPrinterClass::ComandoApagarLogo() { return {}; }

void TPosPrinterClass::ArquivoImagemToRasterStr(const std::string& ArquivoImagem, int& AWidth, int& AHeight,
                                                ByteString& ARasterStr) {
    // Outputs are reset first, so a blank name returns with 0 by 0 and no raster bytes.
    AWidth = 0;
    AHeight = 0;
    ARasterStr.clear();
    const std::string nome = Aparar(ArquivoImagem);
    if (nome.empty()) return;
    // Only regular files: a device or a pipe named in a ticket must not block the job.
    std::error_code ec;
    // The name's bytes are read as UTF-8 for the path. A filesystem error reported through ec
    // counts as not found and does not throw a filesystem exception.
    if (!std::filesystem::is_regular_file(std::filesystem::path(std::u8string(nome.begin(), nome.end())), ec))
        throw EPosPrinterException("Arquivo: " + nome + " não encontrado");
    const TBitmap bitmap = CarregarBitmap(nome);
    // The bitmap conversion also fills in the width and height that go with the raster.
    ARasterStr = BitmapParaRasterStr(bitmap, true, 127, AWidth, AHeight);
}

ByteString TPosPrinterClass::ComandoImprimirImagemArquivo(const std::string& ArquivoBMP) {
    int w = 0, h = 0;
    ByteString raster;
    ArquivoImagemToRasterStr(ArquivoBMP, w, h, raster);
    // The file becomes raster bytes, which the print-raster command then wraps. A blank name
    // reaches that command with an empty 0 by 0 raster.
    return ComandoImprimirImagemRasterStr(raster, w, h);
}

ByteString TPosPrinterClass::ComandoGravarLogoArquivo(const std::string& ArquivoBMP) {
    int w = 0, h = 0;
    ByteString raster;
    ArquivoImagemToRasterStr(ArquivoBMP, w, h, raster);
    return ComandoGravarLogoRasterStr(raster, w, h);
}

ByteString TPosPrinterClass::ComandoImprimirImagemStream(const ByteString& ABMPStream) {
    int w = 0, h = 0;
    // The stream is taken as a monochrome BMP. The conversion fills width and height before the
    // raster command is built.
    const ByteString raster = BMPMonoStreamParaRasterStr(ABMPStream, true, w, h);
    return ComandoImprimirImagemRasterStr(raster, w, h);
}

ByteString TPosPrinterClass::ComandoGravarLogoStream(const ByteString& ABMPStream) {
    int w = 0, h = 0;
    const ByteString raster = BMPMonoStreamParaRasterStr(ABMPStream, true, w, h);
    return ComandoGravarLogoRasterStr(raster, w, h);
}

}  // namespace mesaflux::posprinter
