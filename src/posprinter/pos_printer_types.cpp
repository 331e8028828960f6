/*
 * Translates the printer enumerations to and from the names used in logs and settings, using four
 * name tables whose positions equal the enumerators' ordinals. Forward look-ups index a table
 * after a range check. Reverse look-ups scan a table without regard to letter case. A status set
 * becomes text by testing each status bit in table order.
 */
#include "posprinter/pos_printer_types.h"

#include <array>
#include <cctype>

namespace mesaflux::posprinter {

namespace {

// Position i holds the name of enumerator i, so any enumerator added or reordered in the header
// needs the same change here and in the array size.
constexpr std::array<std::string_view, 9> kModelos = {
    "ppTexto", "ppEscPosEpson", "ppEscBematech", "ppEscDaruma", "ppEscVox",
    "ppEscDiebold", "ppEscEpsonP2", "ppCustomPos", "ppEscPosStar"};
constexpr std::array<std::string_view, 7> kPaginas = {
    "pcNone", "pc437", "pc850", "pc852", "pc860", "pcUTF8", "pc1252"};
constexpr std::array<std::string_view, 9> kStatus = {
    "stErro", "stNaoSerial", "stPoucoPapel", "stSemPapel", "stGavetaAberta",
    "stImprimindo", "stOffLine", "stTampaAberta", "stErroLeitura"};
constexpr std::array<std::string_view, 9> kFontes = {
    "ftNormal", "ftCondensado", "ftExpandido", "ftNegrito", "ftSublinhado",
    "ftInvertido", "ftItalico", "ftFonteB", "ftAlturaDupla"};

template <std::size_t N>
std::string_view Nome(const std::array<std::string_view, N>& nomes, int v) {
    // A negative or too large value gives an empty view; for example, model 9 finds no entry among
    // the nine names.
    return (v >= 0 && static_cast<std::size_t>(v) < N) ? nomes[static_cast<std::size_t>(v)] : std::string_view{};
}

bool IguaisSemCaixa(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The unsigned char cast keeps bytes above 127 from reaching tolower as negative values,
        // which it does not accept.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

template <typename E, std::size_t N>
std::optional<E> PorNome(const std::array<std::string_view, N>& nomes, std::string_view nome) {
    for (std::size_t i = 0; i < N; ++i) {
        // The first matching position is the ordinal, cast straight to the enumeration.
        if (IguaisSemCaixa(nomes[i], nome)) return static_cast<E>(i);
    }
    return std::nullopt;
}

}  // namespace

std::string_view NomeModelo(TPosPrinterModelo v) { return Nome(kModelos, v); }
std::string_view NomePaginaCodigo(TPosPaginaCodigo v) { return Nome(kPaginas, v); }
std::string_view NomeTipoStatus(TPosTipoStatus v) { return Nome(kStatus, v); }
std::string_view NomeTipoFonte(TPosTipoFonte v) { return Nome(kFontes, v); }

std::optional<TPosPrinterModelo> ModeloPorNome(std::string_view nome) {
    return PorNome<TPosPrinterModelo>(kModelos, nome);
}

std::optional<TPosPaginaCodigo> PaginaCodigoPorNome(std::string_view nome) {
    return PorNome<TPosPaginaCodigo>(kPaginas, nome);
}

std::string StatusParaTexto(TPosPrinterStatus status) {
    std::string texto;
    for (std::size_t i = 0; i < kStatus.size(); ++i) {
        if (status.Contains(static_cast<TPosTipoStatus>(i))) {
            texto += kStatus[i];
            // The separator follows every name, the last one included: stSemPapel plus stOffLine
            // gives "stSemPapel, stOffLine, ", and an empty set gives "".
            texto += ", ";
        }
    }
    return texto;
}

}  // namespace mesaflux::posprinter
