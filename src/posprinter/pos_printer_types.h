// Enumerations, 16-bit flag sets and callback types shared by the printer component,
// its command sets and its callers. Plain values: safe to copy between threads.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace mesaflux::posprinter {

// Declaration order is the ordinal order; persisted settings and hooks rely on it.
enum TPosPrinterModelo : int {
    ppTexto, ppEscPosEpson, ppEscBematech, ppEscDaruma, ppEscVox,
    ppEscDiebold, ppEscEpsonP2, ppCustomPos, ppEscPosStar
};

enum TPosPaginaCodigo : int { pcNone, pc437, pc850, pc852, pc860, pcUTF8, pc1252 };

enum TPosTipoCorte : int { ctTotal, ctParcial };

enum TPosTipoAlinhamento : int { alEsquerda, alCentro, alDireita };

enum TPosTipoFonte : int {
    ftNormal, ftCondensado, ftExpandido, ftNegrito, ftSublinhado,
    ftInvertido, ftItalico, ftFonteB, ftAlturaDupla
};

// A stored direction may lie outside 0..3 (taken from ticket text); command sets
// treat unknown values as left to right.
enum TPosDirecao : int {
    dirEsquerdaParaDireita, dirTopoParaBaixo, dirDireitaParaEsquerda, dirBaixoParaTopo
};

enum TPosTipoStatus : int {
    stErro, stNaoSerial, stPoucoPapel, stSemPapel, stGavetaAberta,
    stImprimindo, stOffLine, stTampaAberta, stErroLeitura
};

// A set of enumeration values kept as a 16-bit mask: member n is bit n.
template <typename E>
class TSet16 {
public:
    constexpr TSet16() = default;
    constexpr TSet16(std::initializer_list<E> values) {
        for (E v : values) Include(v);
    }
    static constexpr TSet16 FromBits(std::uint16_t bits) {
        TSet16 s;
        s.FBits = bits;
        return s;
    }

    constexpr bool Contains(E v) const { return (FBits >> static_cast<int>(v)) & 1u; }
    constexpr void Include(E v) { FBits = static_cast<std::uint16_t>(FBits | (1u << static_cast<int>(v))); }
    constexpr void Exclude(E v) { FBits = static_cast<std::uint16_t>(FBits & ~(1u << static_cast<int>(v))); }
    constexpr void Toggle(E v) { FBits = static_cast<std::uint16_t>(FBits ^ (1u << static_cast<int>(v))); }
    constexpr bool Empty() const { return FBits == 0; }
    constexpr std::uint16_t Bits() const { return FBits; }

    friend constexpr bool operator==(TSet16 a, TSet16 b) { return a.FBits == b.FBits; }

private:
    std::uint16_t FBits = 0;
};

using TPosFonte = TSet16<TPosTipoFonte>;
using TPosPrinterStatus = TSet16<TPosTipoStatus>;

// Trace-log sink and send takeover: set `Tratado` to say the line (or data) was handled.
using TGravarLog = std::function<void(const std::string& ALogLine, bool& Tratado)>;

// Names of the values as written in logs, settings files and the command line
// ("ppEscPosEpson", "stTampaAberta", ...). An out-of-range value gives "".
std::string_view NomeModelo(TPosPrinterModelo v);
std::string_view NomePaginaCodigo(TPosPaginaCodigo v);
std::string_view NomeTipoStatus(TPosTipoStatus v);
std::string_view NomeTipoFonte(TPosTipoFonte v);

// Reverse look-ups, letter case ignored; empty when no value has that name.
std::optional<TPosPrinterModelo> ModeloPorNome(std::string_view nome);
std::optional<TPosPaginaCodigo> PaginaCodigoPorNome(std::string_view nome);

// The names of the flags in `status`, each followed by ", ", in enumeration order.
std::string StatusParaTexto(TPosPrinterStatus status);

}  // namespace mesaflux::posprinter
