/*
 * Holds the table of settings controls in the writing order of the settings file, along with
 * lookup by TControle and typed access to the matching TConfiguracoesBancada field. The workbench
 * uses the table to decide which controls are stored, clamped or range-checked and which reach the
 * printer. The accessors let one generic switch serve const reads and in-place writes.
 */
#include "workbench/workbench_controls.h"

#include <stdexcept>

namespace mesaflux::workbench {

namespace {

using C = TControle;
using T = TTipoControle;

// Checkbox and text rows take this range; their Faixa is never read.
constexpr TFaixa kSemFaixa{0, 0};
// Index bounds of the model list: reading the settings falls back to the default outside them, and
// AlterarNumero rejects such indices.
constexpr TFaixa kModelos{0, 8};
constexpr TFaixa kPaginas{0, 6};

// Writing order of the settings file.
const std::vector<TDefinicaoControle> kDefinicoes = {
    {C::cbxModelo, "cbxModelo", T::Lista, kModelos, true, true, "PosPrinter", "Modelo"},
    {C::cbxPorta, "cbxPorta", T::Texto, kSemFaixa, true, true, "PosPrinter", "Porta"},
    {C::seColunas, "seColunas", T::Numero, {1, 999}, true, true, "PosPrinter", "Colunas"},
    {C::seEspLinhas, "seEspLinhas", T::Numero, {0, 255}, true, true, "PosPrinter", "EspacoEntreLinhas"},
    {C::seLinhasBuffer, "seLinhasBuffer", T::Numero, {0, 255}, true, true, "PosPrinter", "LinhasBuffer"},
    {C::seLinhasPular, "seLinhasPular", T::Numero, {0, 255}, true, true, "PosPrinter", "LinhasPular"},
    {C::cbCortarPapel, "cbCortarPapel", T::Marcado, kSemFaixa, false, true, "PosPrinter", "CortarPapel"},
    {C::cbControlePorta, "cbControlePorta", T::Marcado, kSemFaixa, false, true, "PosPrinter", "ControlePorta"},
    {C::cbTraduzirTags, "cbTraduzirTags", T::Marcado, kSemFaixa, false, true, "PosPrinter", "TraduzirTags"},
    {C::cbIgnorarTags, "cbIgnorarTags", T::Marcado, kSemFaixa, false, true, "PosPrinter", "IgnorarTags"},
    {C::edLog, "edLog", T::Texto, kSemFaixa, false, true, "PosPrinter", "ArqLog"},
    {C::cbxPagCodigo, "cbxPagCodigo", T::Lista, kPaginas, true, true, "PosPrinter", "PaginaDeCodigo"},
    {C::seBarrasLargura, "seBarrasLargura", T::Numero, {0, 5}, true, true, "Barras", "Largura"},
    {C::seBarrasAltura, "seBarrasAltura", T::Numero, {0, 255}, true, true, "Barras", "Altura"},
    {C::cbHRI, "cbHRI", T::Marcado, kSemFaixa, false, true, "Barras", "HRI"},
    {C::seQRCodeTipo, "seQRCodeTipo", T::Numero, {1, 2}, true, true, "QRCode", "Tipo"},
    {C::seQRCodeLarguraModulo, "seQRCodeLarguraModulo", T::Numero, {1, 16}, true, true, "QRCode", "LarguraModulo"},
    {C::seQRCodeErrorLevel, "seQRCodeErrorLevel", T::Numero, {0, 3}, true, true, "QRCode", "ErrorLevel"},
    {C::seLogoKC1, "seLogoKC1", T::Numero, {0, 126}, true, true, "Logo", "KC1"},
    {C::seLogoKC2, "seLogoKC2", T::Numero, {0, 126}, true, true, "Logo", "KC2"},
    {C::seLogoFatorX, "seLogoFatorX", T::Numero, {1, 4}, true, true, "Logo", "FatorX"},
    {C::seLogoFatorY, "seLogoFatorY", T::Numero, {1, 4}, true, true, "Logo", "FatorY"},
    {C::seGavetaNum, "seGavetaNum", T::Numero, {1, 2}, false, false, "Gaveta", "Numero"},
    {C::seGavetaTempoON, "seGavetaTempoON", T::Numero, {50, 250}, true, false, "Gaveta", "TempoOn"},
    {C::seGavetaTempoOFF, "seGavetaTempoOFF", T::Numero, {50, 250}, true, false, "Gaveta", "TempoOff"},
    {C::cbGavetaSinalInvertido, "cbGavetaSinalInvertido", T::Marcado, kSemFaixa, false, false, "Gaveta",
     "SinalInvertido"},
};

// [[noreturn]] lets the accessors' default branches end without a return. For a signal control,
// Definicao throws its own message before this one is built.
[[noreturn]] void TipoErrado(TControle c) {
    throw std::invalid_argument("Controle de outro tipo: " + std::string(Definicao(c).Nome));
}

// One switch serves both overloads: a const V deduces const int&, a mutable V deduces int&, so
// callers can write a field in place.
template <typename V>
auto& Numero(V& v, TControle c) {
    switch (c) {
        // List indices are stored as int, so the two lists are numeric here.
        case C::cbxModelo: return v.cbxModelo;
        case C::seColunas: return v.seColunas;
        case C::seEspLinhas: return v.seEspLinhas;
        case C::seLinhasBuffer: return v.seLinhasBuffer;
        case C::seLinhasPular: return v.seLinhasPular;
        case C::cbxPagCodigo: return v.cbxPagCodigo;
        case C::seBarrasLargura: return v.seBarrasLargura;
        case C::seBarrasAltura: return v.seBarrasAltura;
        case C::seQRCodeTipo: return v.seQRCodeTipo;
        case C::seQRCodeLarguraModulo: return v.seQRCodeLarguraModulo;
        case C::seQRCodeErrorLevel: return v.seQRCodeErrorLevel;
        case C::seLogoKC1: return v.seLogoKC1;
        case C::seLogoKC2: return v.seLogoKC2;
        case C::seLogoFatorX: return v.seLogoFatorX;
        case C::seLogoFatorY: return v.seLogoFatorY;
        case C::seGavetaNum: return v.seGavetaNum;
        case C::seGavetaTempoON: return v.seGavetaTempoON;
        case C::seGavetaTempoOFF: return v.seGavetaTempoOFF;
        // Also catches check boxes, texts and signal controls.
        default: TipoErrado(c);
    }
}

template <typename V>
auto& Marcado(V& v, TControle c) {
    switch (c) {
        case C::cbCortarPapel: return v.cbCortarPapel;
        case C::cbControlePorta: return v.cbControlePorta;
        case C::cbTraduzirTags: return v.cbTraduzirTags;
        case C::cbIgnorarTags: return v.cbIgnorarTags;
        case C::cbHRI: return v.cbHRI;
        case C::cbGavetaSinalInvertido: return v.cbGavetaSinalInvertido;
        default: TipoErrado(c);
    }
}

template <typename V>
auto& Texto(V& v, TControle c) {
    switch (c) {
        case C::cbxPorta: return v.cbxPorta;
        case C::edLog: return v.edLog;
        default: TipoErrado(c);
    }
}

}  // namespace

// A reference to the static table, valid for the whole program.
const std::vector<TDefinicaoControle>& DefinicoesControles() { return kDefinicoes; }

// A linear scan of the table; signal controls such as bAtivar or Listas have no row, so they reach
// the throw.
const TDefinicaoControle& Definicao(TControle c) {
    for (const auto& d : kDefinicoes) {
        if (d.Controle == c) return d;
    }
    throw std::invalid_argument("Controle sem valor de configuração");
}

// The const overloads return int and bool by value and text by const reference into v, valid while
// v lives.
int ValorNumero(const TConfiguracoesBancada& v, TControle c) { return Numero(v, c); }
int& ValorNumero(TConfiguracoesBancada& v, TControle c) { return Numero(v, c); }
bool ValorMarcado(const TConfiguracoesBancada& v, TControle c) { return Marcado(v, c); }
bool& ValorMarcado(TConfiguracoesBancada& v, TControle c) { return Marcado(v, c); }
const std::string& ValorTexto(const TConfiguracoesBancada& v, TControle c) { return Texto(v, c); }
std::string& ValorTexto(TConfiguracoesBancada& v, TControle c) { return Texto(v, c); }

}  // namespace mesaflux::workbench
