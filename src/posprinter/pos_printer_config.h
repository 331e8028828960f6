// Settings objects of the printer component: plain assignable values read by the
// command sets while they build bytes. Setters apply the clamping rules. Not locked.
#pragma once

#include "posprinter/pos_printer_types.h"

#include <algorithm>
#include <cstdint>

namespace mesaflux::posprinter {

class TConfigBarras {
public:
    bool MostrarCodigo() const { return FMostrarCodigo; }
    void SetMostrarCodigo(bool v) { FMostrarCodigo = v; }
    // Module width; 0 = the command set's default.
    int LarguraLinha() const { return FLarguraLinha; }
    void SetLarguraLinha(int v) { FLarguraLinha = v; }
    // Bar height in dots; 0 = the command set's default.
    int Altura() const { return FAltura; }
    void SetAltura(int v) { FAltura = v; }
    int Margem() const { return FMargem; }
    void SetMargem(int v) { FMargem = v; }

private:
    bool FMostrarCodigo = false;
    int FLarguraLinha = 0;
    int FAltura = 0;
    int FMargem = 0;
};

class TConfigQRCode {
public:
    // QR model: values up to 1 store 1, from 2 store 2.
    int Tipo() const { return FTipo; }
    void SetTipo(int v) { FTipo = v <= 1 ? 1 : 2; }
    // Module size 1..16.
    int LarguraModulo() const { return FLarguraModulo; }
    void SetLarguraModulo(int v) { FLarguraModulo = std::clamp(v, 1, 16); }
    // Error correction level 0..3.
    int ErrorLevel() const { return FErrorLevel; }
    void SetErrorLevel(int v) { FErrorLevel = std::clamp(v, 0, 3); }

private:
    int FTipo = 2;
    int FLarguraModulo = 4;
    int FErrorLevel = 0;
};

class TConfigLogo {
public:
    std::uint8_t KeyCode1() const { return FKeyCode1; }
    void SetKeyCode1(std::uint8_t v) { FKeyCode1 = v; }
    std::uint8_t KeyCode2() const { return FKeyCode2; }
    void SetKeyCode2(std::uint8_t v) { FKeyCode2 = v; }
    std::uint8_t FatorX() const { return FFatorX; }
    void SetFatorX(std::uint8_t v) { FFatorX = v; }
    std::uint8_t FatorY() const { return FFatorY; }
    void SetFatorY(std::uint8_t v) { FFatorY = v; }
    // When true the logo tag prints nothing.
    bool IgnorarLogo() const { return FIgnorarLogo; }
    void SetIgnorarLogo(bool v) { FIgnorarLogo = v; }

private:
    std::uint8_t FKeyCode1 = 32;
    std::uint8_t FKeyCode2 = 32;
    std::uint8_t FFatorX = 1;
    std::uint8_t FFatorY = 1;
    bool FIgnorarLogo = false;
};

class TConfigGaveta {
public:
    // Drawer pulse times, sent unchanged in the printer's units.
    std::uint8_t TempoON() const { return FTempoON; }
    void SetTempoON(std::uint8_t v) { FTempoON = v; }
    std::uint8_t TempoOFF() const { return FTempoOFF; }
    void SetTempoOFF(std::uint8_t v) { FTempoOFF = v; }
    // The drawer sensor reads inverted.
    bool SinalInvertido() const { return FSinalInvertido; }
    void SetSinalInvertido(bool v) { FSinalInvertido = v; }

private:
    std::uint8_t FTempoON = 50;
    std::uint8_t FTempoOFF = 200;
    bool FSinalInvertido = false;
};

// Page-mode print region, in the printer's motion units.
class TConfigModoPagina {
public:
    int Largura() const { return FLargura; }
    void SetLargura(int v) { FLargura = v; }
    int Altura() const { return FAltura; }
    void SetAltura(int v) { FAltura = v; }
    int Esquerda() const { return FEsquerda; }
    void SetEsquerda(int v) { FEsquerda = v; }
    int Topo() const { return FTopo; }
    void SetTopo(int v) { FTopo = v; }
    TPosDirecao Direcao() const { return FDirecao; }
    void SetDirecao(TPosDirecao v) { FDirecao = v; }
    std::uint8_t EspacoEntreLinhas() const { return FEspacoEntreLinhas; }
    void SetEspacoEntreLinhas(std::uint8_t v) { FEspacoEntreLinhas = v; }

private:
    int FLargura = 0;
    int FAltura = 0;
    int FEsquerda = 0;
    int FTopo = 0;
    TPosDirecao FDirecao = dirEsquerdaParaDireita;
    std::uint8_t FEspacoEntreLinhas = 0;
};

}  // namespace mesaflux::posprinter
