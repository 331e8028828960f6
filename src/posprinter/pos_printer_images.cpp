// Image, logo and page-height operations of the printer component.
#include "posprinter/pos_printer.h"

#include <cmath>

namespace mesaflux::posprinter {

namespace {

std::string Num(int v) { return std::to_string(v); }

// "<tag>" + value + "</tag>".
std::string TagComValor(const std::string& ATag, int AValor) {
    // The closing tag drops the first character of ATag, which must begin with "<": ("<mp_topo>",
    // 5) gives "<mp_topo>5</mp_topo>".
    return ATag + Num(AValor) + "</" + ATag.substr(1);
}

// Characters of UTF-8 text (continuation bytes do not count).
int ContarCaracteres(const std::string& s) {
    // Counts each byte that is not of the form 10xxxxxx, so "ção", which is five bytes, counts as
    // 3.
    int n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

// A negative argument keeps the stored key code. Other values are narrowed to a byte, so 256
// stores 0 and 300 stores 44.
void TPosPrinter::AjustarKeyCodes(int AKC1, int AKC2) {
    if (AKC1 >= 0) FConfigLogo.SetKeyCode1(static_cast<std::uint8_t>(AKC1));
    if (AKC2 >= 0) FConfigLogo.SetKeyCode2(static_cast<std::uint8_t>(AKC2));
}

void TPosPrinter::ImprimirImagemStream(const ByteString& ABMPStream) {
    GravarLog("ImprimirBMP( " + std::to_string(ABMPStream.size()) + " bytes )");
    ImprimirCmd(FPosPrinterClass->ComandoImprimirImagemStream(ABMPStream));
}

void TPosPrinter::ImprimirImagemArquivo(const std::string& ArquivoBMP) {
    GravarLog("ImprimirBMP( " + ArquivoBMP + " )");
    ImprimirCmd(FPosPrinterClass->ComandoImprimirImagemArquivo(ArquivoBMP));
}

void TPosPrinter::ImprimirImagemRasterStr(const ByteString& ARasterStr, int AWidth, int AHeight) {
    GravarLog("ImprimirBMP( " + std::to_string(ARasterStr.size()) + " bytes, " + Num(AWidth) + ", " + Num(AHeight) +
              " )");
    ImprimirCmd(FPosPrinterClass->ComandoImprimirImagemRasterStr(ARasterStr, AWidth, AHeight));
}

// The key codes and factors are stored before ComandoLogo runs, because the builder reads them
// from FConfigLogo. Non-negative values stay set after the call.
void TPosPrinter::ImprimirLogo(int AKC1, int AKC2, int AFatorX, int AFatorY) {
    GravarLog("ImprimirLogo( " + Num(AKC1) + ", " + Num(AKC2) + ", " + Num(AFatorX) + ", " + Num(AFatorY) + " )");
    AjustarKeyCodes(AKC1, AKC2);
    if (AFatorX >= 0) FConfigLogo.SetFatorX(static_cast<std::uint8_t>(AFatorX));
    if (AFatorY >= 0) FConfigLogo.SetFatorY(static_cast<std::uint8_t>(AFatorY));
    ImprimirCmd(FPosPrinterClass->ComandoLogo());
}

// The key codes go into FConfigLogo first, so the command set's logo builders, which read the
// owner's ConfigLogo, see the chosen codes.
void TPosPrinter::GravarLogoStream(const ByteString& ABMPStream, int AKC1, int AKC2) {
    GravarLog("GravarLogo( " + std::to_string(ABMPStream.size()) + " bytes, " + Num(AKC1) + ", " + Num(AKC2) + " )");
    AjustarKeyCodes(AKC1, AKC2);
    ImprimirCmd(FPosPrinterClass->ComandoGravarLogoStream(ABMPStream));
}

void TPosPrinter::GravarLogoArquivo(const std::string& ArquivoBMP, int AKC1, int AKC2) {
    GravarLog("GravarLogo( " + ArquivoBMP + ", " + Num(AKC1) + ", " + Num(AKC2) + " )");
    AjustarKeyCodes(AKC1, AKC2);
    ImprimirCmd(FPosPrinterClass->ComandoGravarLogoArquivo(ArquivoBMP));
}

void TPosPrinter::ApagarLogo(int AKC1, int AKC2) {
    GravarLog("ApagarLogo( " + Num(AKC1) + ", " + Num(AKC2) + " )");
    AjustarKeyCodes(AKC1, AKC2);
    ImprimirCmd(FPosPrinterClass->ComandoApagarLogo());
}

// Each line counts as line spacing plus 2. With spacing 30, 10 lines give 320.
int TPosPrinter::CalcularAlturaTexto(int ALinhas) const { return ALinhas * (FEspacoEntreLinhas + 2); }

int TPosPrinter::CalcularLinhasAltura(int AAltura) const {
    // Halves round to even.
    return static_cast<int>(std::nearbyint(static_cast<double>(AAltura) / (FEspacoEntreLinhas + 2)));
}

// The side starts at 21 and grows by 4 for each limit the character count reaches. The first limit
// above the count gives (side + 10) * 8. For example, 19 characters give 248 and 25 characters
// give 280. A count of 600 or more throws.
int TPosPrinter::CalcularAlturaQRCodeAlfaNumM(const std::string& QRCodeData) const {
    static const int kLimites[] = {20, 38, 61, 90, 122, 154, 178, 221, 262, 311, 366, 419, 483, 528, 600};
    const int n = ContarCaracteres(QRCodeData);
    int lado = 21;
    for (int limite : kLimites) {
        if (n < limite) return (lado + 10) * 8;
        lado += 4;
    }
    throw EPosPrinterException("QRCode muito grande");
}

// Builds tag text rather than printer bytes, in the order the tag language needs. The setting
// blocks store their values in FConfigModoPagina before the closing </mp_configurar> builds the
// region from them, using the current line spacing.
std::string TPosPrinter::ConfigurarRegiaoModoPagina(int AEsquerda, int ATopo, int AAltura, int ALargura) const {
    return TagComValor("<mp_esquerda>", AEsquerda) + TagComValor("<mp_topo>", ATopo) +
           TagComValor("<mp_altura>", AAltura) + TagComValor("<mp_largura>", ALargura) +
           TagComValor("<mp_espaco>", FEspacoEntreLinhas) + "</mp_configurar>";
}

}  // namespace mesaflux::posprinter
