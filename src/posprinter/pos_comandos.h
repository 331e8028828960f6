// The fixed command table of one printer model and the width ratios of its fonts.
// Filled by a command set's constructor; read-only afterwards. Plain values.
#pragma once

#include "common/byte_string.h"

namespace mesaflux::posprinter {

struct TPosComandos {
    ByteString Zera;
    ByteString EspacoEntreLinhas;  // the spacing byte follows it
    ByteString EspacoEntreLinhasPadrao;
    ByteString LigaNegrito, DesligaNegrito;
    ByteString LigaExpandido, DesligaExpandido;
    ByteString LigaAlturaDupla, DesligaAlturaDupla;
    ByteString LigaSublinhado, DesligaSublinhado;
    ByteString LigaItalico, DesligaItalico;
    ByteString LigaCondensado, DesligaCondensado;
    ByteString LigaInvertido, DesligaInvertido;
    ByteString FonteNormal;
    ByteString FonteA, FonteB;
    ByteString AlinhadoEsquerda, AlinhadoDireita, AlinhadoCentro;
    ByteString Beep;
    ByteString CorteTotal, CorteParcial;
    ByteString PuloDeLinha = "\r\n";
    ByteString LigaModoPagina, DesligaModoPagina;
    ByteString ImprimePagina;
};

// How much narrower condensed and wider expanded characters are than normal ones.
struct TPosRazaoColunaFonte {
    double Condensada = 0.75;
    double Expandida = 2.0;
};

}  // namespace mesaflux::posprinter
