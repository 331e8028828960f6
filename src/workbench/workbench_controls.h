// The settings controls of the printer workbench as plain values: their design values,
// the bounds of the spin edits, and one table that ties each control to its key in the
// settings file and to the printer property it feeds. Plain values: safe to copy anywhere.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mesaflux::workbench {

// Every control whose value or state the workbench keeps, settings first, then the
// signals that show the printer state.
enum class TControle {
    cbxModelo, cbxPorta, seColunas, seEspLinhas, seLinhasBuffer, seLinhasPular, edLog,
    cbControlePorta, cbCortarPapel, cbTraduzirTags, cbIgnorarTags, cbxPagCodigo,
    seBarrasLargura, seBarrasAltura, cbHRI,
    seQRCodeTipo, seQRCodeLarguraModulo, seQRCodeErrorLevel,
    seGavetaNum, seGavetaTempoON, seGavetaTempoOFF, cbGavetaSinalInvertido,
    seLogoKC1, seLogoKC2, seLogoFatorX, seLogoFatorY,
    // Not settings: the activate button, the serial button, the whole window, the event
    // memo and the fixed lists.
    bAtivar, btSerial, Janela, mLog, Listas,
};

// Values of the settings controls. A list index of -1 is no selection (the design state
// before the settings file is read). `DeviceParams` is no control: it is the device's
// parameter string as stored in the settings file.
struct TConfiguracoesBancada {
    int cbxModelo = -1;
    std::string cbxPorta;
    std::string DeviceParams;
    int seColunas = 48;
    int seEspLinhas = 0;
    int seLinhasBuffer = 0;
    int seLinhasPular = 0;
    bool cbCortarPapel = true;
    bool cbControlePorta = false;
    bool cbTraduzirTags = true;
    bool cbIgnorarTags = false;
    std::string edLog = "PosPrinter.log";
    int cbxPagCodigo = -1;
    int seBarrasLargura = 1;
    int seBarrasAltura = 0;
    bool cbHRI = false;
    int seQRCodeTipo = 2;
    int seQRCodeLarguraModulo = 4;
    int seQRCodeErrorLevel = 0;
    int seLogoKC1 = 32;
    int seLogoKC2 = 32;
    int seLogoFatorX = 4;
    int seLogoFatorY = 4;
    int seGavetaNum = 1;
    int seGavetaTempoON = 50;
    int seGavetaTempoOFF = 200;
    bool cbGavetaSinalInvertido = false;

    bool operator==(const TConfiguracoesBancada&) const = default;
};

// Bounds of a numeric control, both included.
struct TFaixa {
    int Min;
    int Max;
    // A spin edit shows a value out of bounds as the nearest bound.
    int Ajustar(int v) const { return v < Min ? Min : (v > Max ? Max : v); }
    bool Contem(int v) const { return v >= Min && v <= Max; }
};

enum class TTipoControle { Numero, Lista, Marcado, Texto };

struct TDefinicaoControle {
    TControle Controle;
    std::string_view Nome;  // "seColunas"
    TTipoControle Tipo;
    TFaixa Faixa;            // numbers and lists (index bounds)
    bool AoAlterar;          // its change handler copies the value into the printer at once
    bool AoAtivar;           // the activate button copies it into the printer
    std::string_view Secao;  // "" when not stored
    std::string_view Chave;
};

// The settings controls in the writing order of the settings file; "DeviceParams" sits
// between "Porta" and "Colunas" and has no entry here.
const std::vector<TDefinicaoControle>& DefinicoesControles();
// The entry of a settings control; std::invalid_argument for a signal control.
const TDefinicaoControle& Definicao(TControle c);

// Field access by control; std::invalid_argument when the control is not of that type.
int ValorNumero(const TConfiguracoesBancada& v, TControle c);
int& ValorNumero(TConfiguracoesBancada& v, TControle c);
bool ValorMarcado(const TConfiguracoesBancada& v, TControle c);
bool& ValorMarcado(TConfiguracoesBancada& v, TControle c);
const std::string& ValorTexto(const TConfiguracoesBancada& v, TControle c);
std::string& ValorTexto(TConfiguracoesBancada& v, TControle c);

}  // namespace mesaflux::workbench
