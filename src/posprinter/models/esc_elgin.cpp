/*
 * Elgin command builders on top of the Bematech set. They build a QR code from the owner's QR
 * settings, a drawer pulse timed by the base TempoGaveta, and a one-byte ENQ status read whose
 * bits map to status flags.
 */
#include "posprinter/models/esc_elgin.h"

#include "posprinter/pos_printer.h"

#include <exception>
#include <stdexcept>

namespace mesaflux::posprinter {

namespace {

// Levels 1 to 3 give M, Q and H. Any other level, 0 included, gives L.
char LetraNivel(int AErrorLevel) {
    switch (AErrorLevel) {
        case 1: return 'M';
        case 2: return 'Q';
        case 3: return 'H';
        default: return 'L';
    }
}

}  // namespace

TEscElgin::TEscElgin(TPosPrinter& AOwner) : TEscBematech(AOwner) { FModeloStr = "EscElgin"; }

ByteString TEscElgin::ComandoQrCode(const ByteString& ACodigo) {
    const TConfigQRCode& c = FPosPrinter.ConfigQRCode();
    // The module width and the QR type from the settings each go out as one byte.
    ByteString r = Bytes({0x1D, 0x6F, 0x00, static_cast<unsigned char>(c.LarguraModulo()), 0x00,
                          static_cast<unsigned char>(c.Tipo()), 0x1D, 0x6B, 0x0B});
    r.reserve(r.size() + 3 + ACodigo.size() + 1);
    // After GS k 0x0B come the level letter, "A,", the data and a closing NUL.
    r += LetraNivel(c.ErrorLevel());
    r += "A,";
    r += ACodigo;
    r += '\0';
    return r;
}

// The drawer number is ignored.
ByteString TEscElgin::ComandoGaveta(int) { return Bytes({0x1B, 0x76, 0x6E, TempoGaveta()}); }

void TEscElgin::LerStatus(TPosPrinterStatus& AStatus) {
    try {
        const ByteString r = FPosPrinter.TxRx(Bytes({0x05}), 1, 500, false);
        if (r.empty()) throw std::runtime_error("Resposta incompleta da impressora");
        // Bits 0 and 3 have the inverted sense: a clear bit 0 means off line and a clear bit 3
        // means the cover is open.
        if (!BitLigado(r[0], 0)) AStatus.Include(stOffLine);
        if (BitLigado(r[0], 1)) AStatus.Include(stSemPapel);
        if (BitLigado(r[0], 2)) AStatus.Include(stGavetaAberta);
        if (!BitLigado(r[0], 3)) AStatus.Include(stTampaAberta);
        if (BitLigado(r[0], 4)) AStatus.Include(stPoucoPapel);
    } catch (const std::exception&) {
        AStatus.Include(stErroLeitura);
    }
}

std::unique_ptr<TPosPrinterClass> CriarEscElgin(TPosPrinter& AOwner) { return std::make_unique<TEscElgin>(AOwner); }

}  // namespace mesaflux::posprinter
