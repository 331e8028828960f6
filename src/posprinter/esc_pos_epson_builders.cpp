// Builders shared by the ESC/POS-like command sets: barcodes, ESC * column pictures and
// legacy FS q logos.
#include "posprinter/esc_pos_epson.h"

#include "common/text_utils.h"
#include "posprinter/pos_printer.h"
#include "posprinter/pos_printer_exception.h"
#include "posprinter/raster.h"

#include <algorithm>

namespace mesaflux::posprinter {

namespace {

using common::InteiroLE;

constexpr char GS = 0x1D;

// ESC/POS symbology byte of a barcode tag; 0 for a tag the printers cannot draw.
char Simbologia(const std::string& ATag) {
    if (ATag == "<upca>") return 0x41;
    if (ATag == "<upce>") return 0x42;
    if (ATag == "<ean13>") return 0x43;
    if (ATag == "<ean8>") return 0x44;
    if (ATag == "<code39>") return 0x45;
    if (ATag == "<inter>") return 0x46;
    if (ATag == "<codabar>") return 0x47;
    if (ATag == "<code93>") return 0x48;
    // All four Code128 tags share one symbology byte; Dados selects the code set by adding a "{A",
    // "{B" or "{C" prefix.
    if (ATag == "<code128>" || ATag == "<code128a>" || ATag == "<code128b>" || ATag == "<code128c>") return 0x49;
    if (ATag == "<msi>") return 0x52;
    return 0;
}

// Code128C packs two digits a byte; an odd count gets a leading "0".
ByteString Pares128C(const ByteString& ACodigo) {
    std::string digitos = common::SomenteDigitos(ACodigo);
    // Digits "12345" become "012345" and then the bytes 1, 23 and 45.
    if (digitos.size() % 2 != 0) digitos.insert(digitos.begin(), '0');
    ByteString out;
    out.reserve(digitos.size() / 2);
    for (std::size_t i = 0; i < digitos.size(); i += 2)
        out += static_cast<char>((digitos[i] - '0') * 10 + (digitos[i + 1] - '0'));
    return out;
}

ByteString Dados(const std::string& ATag, const ByteString& ACodigo) {
    // Tags other than Code128 keep their data unchanged, and plain "<code128>" gets "{B".
    if (Simbologia(ATag) != 0x49) return ACodigo;
    const char* prefixo = ATag == "<code128a>" ? "{A" : ATag == "<code128c>" ? "{C" : "{B";
    const ByteString dados = ATag == "<code128c>" ? Pares128C(ACodigo) : ACodigo;
    // Data that already starts with '{' keeps its own code-set prefix. For "<code128c>" the pair
    // bytes are at most 99 and '{' is 123, so the "{C" prefix is always added.
    if (!dados.empty() && dados[0] == '{') return dados;
    return prefixo + dados;
}

ByteString Montar(char m, const ByteString& dados, bool MostrarCodigo, int LarguraLinha, int Altura) {
    // GS k m k carries the count in one byte; a longer code would be cut by the printer
    // at the wrong place and the rest printed as text or taken as commands.
    if (dados.size() > 255)
        throw EPosPrinterException("Código de barras muito longo: " + std::to_string(dados.size()) +
                                   " bytes (máximo 255)");
    // 0 selects the default of 2, and other values are clamped to 1..4 (7 gives 4, -3 gives 1).
    // The height works the same way with a default of 50 and a range of 1..255 (300 gives 255).
    const int w = LarguraLinha == 0 ? 2 : std::clamp(LarguraLinha, 1, 4);
    const int h = Altura == 0 ? 50 : std::clamp(Altura, 1, 255);
    ByteString r;
    // 13 is the size of the fixed GS w, GS h, GS H and GS k header appended next.
    r.reserve(13 + dados.size());
    r += {GS, 'w', static_cast<char>(w), GS, 'h', static_cast<char>(h), GS, 'H', static_cast<char>(MostrarCodigo ? 2 : 0),
          GS, 'k', m, static_cast<char>(dados.size())};
    r += dados;
    return r;
}

}  // namespace

ByteString MontarCodBarrasEscPos(const std::string& ATag, const ByteString& ACodigo, bool MostrarCodigo,
                                 int LarguraLinha, int Altura) {
    const char m = Simbologia(ATag);
    // For a tag with no symbology the code is printed as plain text, with no barcode command.
    if (m == 0) return ACodigo;
    return Montar(m, Dados(ATag, ACodigo), MostrarCodigo, LarguraLinha, Altura);
}

ByteString MontarCodBarrasSemSubtipo(const std::string& ATag, const ByteString& ACodigo, bool MostrarCodigo,
                                     int LarguraLinha, int Altura) {
    const char m = Simbologia(ATag);
    if (m != 0x49) return MontarCodBarrasEscPos(ATag, ACodigo, MostrarCodigo, LarguraLinha, Altura);
    // Code128 is built as plain "<code128>", and then the first two bytes are stripped whenever
    // the data starts with '{'. "ABC" becomes "{BABC" and then "ABC"; "{C1234" stays as given and
    // then becomes "1234".
    ByteString dados = Dados("<code128>", ACodigo);
    if (!dados.empty() && dados[0] == '{') dados.erase(0, std::min<std::size_t>(2, dados.size()));
    return Montar(m, dados, MostrarCodigo, LarguraLinha, Altura);
}

ByteString ComandoImagemColunas(TPosPrinter& AOwner, const ByteString& RasterStr, int AWidth) {
    // Line spacing comes from the owner's current command set, which may differ from the one
    // calling this function.
    TPosPrinterClass& cls = AOwner.PosPrinter();
    const auto colunas = static_cast<std::size_t>(std::max(AWidth, 0));
    if (AWidth > 0xFFFF) throw EPosPrinterException("Imagem maior que 65535 pontos de largura");
    const std::vector<ByteString> faixas = RasterStrParaColunas(RasterStr, AWidth, 3);
    const ByteString cabecalho = ByteString("\x1B\x2A\x21", 3) + InteiroLE(AWidth, 2);

    // Spacing 16 is set before the bands, and the owner's own spacing is restored after them.
    ByteString r = cls.ComandoEspacoEntreLinhas(16);
    r.reserve(r.size() + faixas.size() * (cabecalho.size() + colunas * 3 + 1) + 8);
    for (const ByteString& faixa : faixas) {
        r += cabecalho;
        if (faixa.size() == colunas * 3) {
            r += faixa;
        } else {
            // A picture under 3 rows comes in bands of fewer bytes a column; ESC * 33
            // always takes 3, so each column is completed with blank dots.
            const std::size_t n = faixa.size() / std::max<std::size_t>(colunas, 1);
            for (std::size_t c = 0; c < colunas; ++c) {
                r.append(faixa, c * n, n);
                r.append(3 - n, '\0');
            }
        }
        // Each band is ended with a line feed.
        r += '\n';
    }
    r += cls.ComandoEspacoEntreLinhas(AOwner.EspacoEntreLinhas());
    return r;
}

ByteString ComandoGravarLogoLegado(const ByteString& RasterStr, int AWidth, int AHeight, int ANumero) {
    if (ANumero != 1)
        throw EPosPrinterException("PosPrinter gravando Logo em modo Legado (FS q), somente aceita a posição \"1\"");
    if (AWidth > 0xFFFF) throw EPosPrinterException("Imagem maior que 65535 pontos de largura");
    // Rows are counted in bytes of 8 dots, rounded up: a height of 20 gives 3. The single band
    // from RasterStrParaColunas holds the whole picture.
    const int y = (std::max(AHeight, 0) + 7) / 8;
    const std::vector<ByteString> faixas = RasterStrParaColunas(RasterStr, AWidth, y);
    ByteString colunas = faixas.empty() ? ByteString() : faixas.front();
    const std::size_t total = 8 * static_cast<std::size_t>(y) * static_cast<std::size_t>(AWidth);
    // Pads with zero bytes up to 8·y·AWidth; width 100 and height 20 give 2400 bytes.
    if (colunas.size() < total) colunas.append(total - colunas.size(), '\0');

    ByteString r("\x1C\x71\x01", 3);
    r += InteiroLE(AWidth, 2);
    r += InteiroLE(y, 2);
    r += colunas;
    return r;
}

int KeyCodeLegado(std::uint8_t AKeyCode) {
    // '1' gives 1, 'A' gives 65, and the raw byte 1 gives 1.
    if (AKeyCode >= '0' && AKeyCode <= '9') return AKeyCode - '0';
    return AKeyCode;
}

}  // namespace mesaflux::posprinter
