/*
 * Fills the command table of ppEscEpsonP2 and lists the tags its printers cannot print: every
 * barcode tag, the QR code, the cuts, the logo, the drawer, the beep and several others. Only the
 * constructor differs from the base class, so every command builder behaves as in
 * TPosPrinterClass.
 */
#include "posprinter/models/esc_epson_p2.h"

namespace mesaflux::posprinter {

TEscEpsonP2::TEscEpsonP2(TPosPrinter& AOwner) : TPosPrinterClass(AOwner) {
    FModeloStr = "EscEpsonP2";
    FTagsNaoSuportadas = {"<ean8>",      "<ean13>",     "<std>",           "<inter>",        "<code11>",
                          "<code39>",    "<code93>",    "<code128>",       "<upca>",         "<upce>",
                          "<codabar>",   "<msi>",       "<code128a>",      "<code128b>",     "<code128c>",
                          "<qrcode>",    "<ad>",        "<ae>",            "<ce>",           "<in>",
                          "</in>",       "</corte_parcial>", "</corte_total>", "<logo_imprimir>", "</abre_gaveta>",
                          "<abre_gaveta>", "</beep>",   "<mp>"};

    // ESC @ is followed by the same byte as LigaCondensado.
    FCmd.Zera = Bytes({0x1B, 0x40, 0x0F});
    // LF alone replaces the table's CR LF default.
    FCmd.PuloDeLinha = Bytes({0x0A});
    FCmd.EspacoEntreLinhasPadrao = Bytes({0x1B, 0x32});
    FCmd.EspacoEntreLinhas = Bytes({0x1B, 0x30});
    FCmd.LigaNegrito = Bytes({0x1B, 0x47});
    FCmd.DesligaNegrito = Bytes({0x1B, 0x48});
    // Expanded takes the characters '1' and '0' as its argument, not the bytes 1 and 0.
    FCmd.LigaExpandido = Bytes({0x1B, 0x57, 0x31});
    FCmd.DesligaExpandido = Bytes({0x1B, 0x57, 0x30});
    FCmd.LigaSublinhado = Bytes({0x1B, 0x2D, 0x01});
    FCmd.DesligaSublinhado = Bytes({0x1B, 0x2D, 0x00});
    FCmd.LigaItalico = Bytes({0x1B, 0x34});
    FCmd.DesligaItalico = Bytes({0x1B, 0x35});
    FCmd.LigaCondensado = Bytes({0x0F});
    FCmd.DesligaCondensado = Bytes({0x12});
    // Normal font and font B both send the condensed-on byte, and font A sends the condensed-off
    // byte.
    FCmd.FonteNormal = FCmd.LigaCondensado;
    FCmd.FonteA = FCmd.DesligaCondensado;
    FCmd.FonteB = FCmd.LigaCondensado;
}

std::unique_ptr<TPosPrinterClass> CriarEscEpsonP2(TPosPrinter& AOwner) {
    return std::make_unique<TEscEpsonP2>(AOwner);
}

}  // namespace mesaflux::posprinter
