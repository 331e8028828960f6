// The printer component's side of the tag language: what each simple tag and each
// block produces with the current command set, and the state each one changes.
#include "posprinter/pos_printer.h"

#include "common/code_page.h"
#include "common/text_utils.h"
#include "posprinter/raster.h"
#include "posprinter/short_key_table.h"
#include "posprinter/tag_processor.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace mesaflux::posprinter {

namespace {

// Acao holds one action for each simple (non-block) tag, matching the cases of
// TPosPrinter::TraduzirTag.
enum class Acao {
    Fonte, FonteNormal, Zera, Reset, LinhaSimples, LinhaDupla, PularLinhas, CorteParcial, CorteTotal,
    Corte, AbreGaveta, Beep, Logo, Lf, Cr, AlinhaEsquerda, AlinhaDireita, AlinhaCentro, LigaModoPagina,
    DesligaModoPagina, ImprimePagina, ConfiguraModoPagina
};

// Fonte and Ligar are read only for Acao::Fonte; the other entries leave them at their defaults.
struct Simples {
    Acao Tipo;
    TPosTipoFonte Fonte = ftNormal;
    bool Ligar = false;
};

// The table is built once, on the first call. Effect tags come in on/off pairs. "</fb>" turns
// ftFonteB on and "</fa>" turns it off, so font A is the absence of ftFonteB. Page mode is
// switched on by the opening form "<mp>"; the other actions use only the closing form.
const TTabelaChaveCurta<Simples>& TabelaSimples() {
    static const TTabelaChaveCurta<Simples> tabela = [] {
        TTabelaChaveCurta<Simples> t;
        const std::pair<std::string_view, Simples> itens[] = {
        {"<e>", {Acao::Fonte, ftExpandido, true}},      {"</e>", {Acao::Fonte, ftExpandido, false}},
        {"<a>", {Acao::Fonte, ftAlturaDupla, true}},    {"</a>", {Acao::Fonte, ftAlturaDupla, false}},
        {"<n>", {Acao::Fonte, ftNegrito, true}},        {"</n>", {Acao::Fonte, ftNegrito, false}},
        {"<s>", {Acao::Fonte, ftSublinhado, true}},     {"</s>", {Acao::Fonte, ftSublinhado, false}},
        {"<c>", {Acao::Fonte, ftCondensado, true}},     {"</c>", {Acao::Fonte, ftCondensado, false}},
        {"<i>", {Acao::Fonte, ftItalico, true}},        {"</i>", {Acao::Fonte, ftItalico, false}},
        {"<in>", {Acao::Fonte, ftInvertido, true}},     {"</in>", {Acao::Fonte, ftInvertido, false}},
        {"</fb>", {Acao::Fonte, ftFonteB, true}},       {"</fa>", {Acao::Fonte, ftFonteB, false}},
        {"</fn>", {Acao::FonteNormal}},                 {"</zera>", {Acao::Zera}},
        {"</reset>", {Acao::Reset}},                    {"</linha_simples>", {Acao::LinhaSimples}},
        {"</linha_dupla>", {Acao::LinhaDupla}},         {"</pular_linhas>", {Acao::PularLinhas}},
        {"</corte_parcial>", {Acao::CorteParcial}},     {"</corte_total>", {Acao::CorteTotal}},
        {"</corte>", {Acao::Corte}},                    {"</abre_gaveta>", {Acao::AbreGaveta}},
        {"</beep>", {Acao::Beep}},                      {"</logo>", {Acao::Logo}},
        {"</lf>", {Acao::Lf}},                          {"</cr>", {Acao::Cr}},
        {"</ae>", {Acao::AlinhaEsquerda}},              {"</ad>", {Acao::AlinhaDireita}},
        {"</ce>", {Acao::AlinhaCentro}},                {"<mp>", {Acao::LigaModoPagina}},
        {"</mp>", {Acao::DesligaModoPagina}},           {"</mp_imprimir>", {Acao::ImprimePagina}},
        {"</mp_configurar>", {Acao::ConfiguraModoPagina}},
        };
        for (const auto& [nome, valor] : itens) t.Adicionar(nome, valor);
        return t;
    }();
    return tabela;
}

// Bloco holds one action for each tag that wraps content; TraduzirTagBlocoComponente receives the
// text between the tag and its closing.
enum class Bloco {
    AlinhaEsquerda, AlinhaDireita, Centraliza, AbreGaveta, QrCode, Bmp, QrTipo, QrLargura, QrError, MpDirecao,
    MpEsquerda, MpTopo, MpAltura, MpLargura, MpEspaco, BarraMostrar, BarraLargura, BarraAltura, LogoImprimir,
    LogoKc1, LogoKc2, LogoFatorX, LogoFatorY, CodBarras
};

// All barcode kinds share Bloco::CodBarras; the tag itself is passed on to pick the kind.
const TTabelaChaveCurta<Bloco>& TabelaBlocos() {
    static const TTabelaChaveCurta<Bloco> tabela = [] {
        TTabelaChaveCurta<Bloco> t;
        const std::pair<std::string_view, Bloco> itens[] = {
            {"<ae>", Bloco::AlinhaEsquerda}, {"<ad>", Bloco::AlinhaDireita}, {"<ce>", Bloco::Centraliza},
            {"<abre_gaveta>", Bloco::AbreGaveta}, {"<qrcode>", Bloco::QrCode}, {"<bmp>", Bloco::Bmp},
            {"<qrcode_tipo>", Bloco::QrTipo}, {"<qrcode_largura>", Bloco::QrLargura},
            {"<qrcode_error>", Bloco::QrError}, {"<mp_direcao>", Bloco::MpDirecao},
            {"<mp_esquerda>", Bloco::MpEsquerda}, {"<mp_topo>", Bloco::MpTopo}, {"<mp_altura>", Bloco::MpAltura},
            {"<mp_largura>", Bloco::MpLargura}, {"<mp_espaco>", Bloco::MpEspaco},
            {"<barra_mostrar>", Bloco::BarraMostrar}, {"<barra_largura>", Bloco::BarraLargura},
            {"<barra_altura>", Bloco::BarraAltura}, {"<logo_imprimir>", Bloco::LogoImprimir},
            {"<logo_kc1>", Bloco::LogoKc1}, {"<logo_kc2>", Bloco::LogoKc2}, {"<logo_fatorx>", Bloco::LogoFatorX},
            {"<logo_fatory>", Bloco::LogoFatorY},
            // Barcodes of every kind.
            {"<ean8>", Bloco::CodBarras}, {"<ean13>", Bloco::CodBarras}, {"<std>", Bloco::CodBarras},
            {"<inter>", Bloco::CodBarras}, {"<code11>", Bloco::CodBarras}, {"<code39>", Bloco::CodBarras},
            {"<code93>", Bloco::CodBarras}, {"<code128>", Bloco::CodBarras}, {"<upca>", Bloco::CodBarras},
            {"<upce>", Bloco::CodBarras}, {"<codabar>", Bloco::CodBarras}, {"<msi>", Bloco::CodBarras},
            {"<code128a>", Bloco::CodBarras}, {"<code128b>", Bloco::CodBarras}, {"<code128c>", Bloco::CodBarras},
        };
        for (const auto& [nome, valor] : itens) t.Adicionar(nome, valor);
        return t;
    }();
    return tabela;
}

// Whole number with optional leading blanks and sign, decimal or hexadecimal after "$" or
// "0x"; anything else (empty, trailing blanks, out of 32-bit range) is no number.
std::optional<int> ComoInteiro(std::string_view s) {
    // Examples: " -12" gives -12, "$1F" gives 31, "0x10" gives 16, "0" gives 0. "12 ", "1.5" and
    // "abc" give no number.
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool negativo = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negativo = s[i++] == '-';
    std::uint64_t base = 10;
    if (i < s.size() && s[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // If nothing follows the sign or prefix, as in "-", "$" or "0x", there is no number.
    if (i == s.size()) return std::nullopt;
    // A negative decimal may reach 2147483648, so "-2147483648" parses while "2147483648" does
    // not. Hexadecimal may use all 32 bits.
    const std::uint64_t limite = base == 16 ? 0xFFFFFFFFull : (negativo ? 2147483648ull : 2147483647ull);
    std::uint64_t v = 0;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        std::uint64_t d;
        if (c >= '0' && c <= '9')
            d = static_cast<std::uint64_t>(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = static_cast<std::uint64_t>(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = static_cast<std::uint64_t>(c - 'A' + 10);
        else
            return std::nullopt;
        v = v * base + d;
        // Checking after every digit keeps v at most 0xFFFFFFFF times 16 plus a digit, so the
        // 64-bit value never overflows.
        if (v > limite) return std::nullopt;
    }
    // Hexadecimal fills 32 bits ("$FFFFFFFF" is -1).
    std::int64_t valor = base == 16 ? static_cast<std::int32_t>(static_cast<std::uint32_t>(v))
                                    : static_cast<std::int64_t>(v);
    // Negation happens in 64 bits, so the decimal magnitude 2147483648 becomes -2147483648 before
    // it is narrowed to int.
    if (negativo) valor = -valor;
    return static_cast<int>(valor);
}

// Numbers come first: "0" is false and any other number, such as "2" or "$FF", is true. After that
// only "true" or "false" in any letter case count, with no blanks. Anything else gives no value,
// and the caller keeps its setting.
std::optional<bool> ComoBooleano(std::string_view s) {
    if (auto n = ComoInteiro(s)) return *n != 0;
    auto igual = [&](std::string_view palavra) {
        if (s.size() != palavra.size()) return false;
        for (std::size_t i = 0; i < s.size(); ++i) {
            char c = s[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != palavra[i]) return false;
        }
        return true;
    };
    if (igual("true")) return true;
    if (igual("false")) return false;
    return std::nullopt;
}

// What each barcode kind keeps of the content; then at most 255 characters.
ByteString FiltrarCodBarras(std::string_view tag, const ByteString& conteudo) {
    using namespace common;
    ByteString r;
    // UPC-A, EAN-13 and EAN-8 keep only the digits and pass them through CompletarEsquerda with
    // '0' to 11, 12 and 7 characters.
    if (tag == "<upca>")
        r = CompletarEsquerda(SomenteDigitos(conteudo), 11, '0');
    else if (tag == "<ean13>")
        r = CompletarEsquerda(SomenteDigitos(conteudo), 12, '0');
    else if (tag == "<ean8>")
        r = CompletarEsquerda(SomenteDigitos(conteudo), 7, '0');
    else if (tag == "<upce>" || tag == "<code128c>" || tag == "<std>" || tag == "<code11>" || tag == "<msi>")
        r = SomenteDigitos(conteudo);
    else if (tag == "<inter>") {
        r = SomenteDigitos(conteudo);
        // An odd digit count gets a leading '0', so "12345" becomes "012345".
        if (r.size() % 2 == 1) r.insert(r.begin(), '0');
    } else if (tag == "<code39>") {
        // Code 39 keeps space, "$%*+-./", digits and upper-case letters. Lower-case letters are
        // dropped, not converted, so "ab12" keeps "12".
        static const ConjuntoBytes kCode39 = Conjunto(" $%*+-./") | Conjunto('0', '9') | Conjunto('A', 'Z');
        r = SomenteCaracteres(conteudo, kCode39);
    } else if (tag == "<code93>") {
        // Code 93 keeps bytes 0 through 127.
        static const ConjuntoBytes kCode93 = Conjunto(0, 127);
        r = SomenteCaracteres(conteudo, kCode93);
    } else if (tag == "<codabar>") {
        static const ConjuntoBytes kCodabar =
            Conjunto("$+-./:") | Conjunto('0', '9') | Conjunto('A', 'D') | Conjunto('a', 'd');
        r = SomenteCaracteres(conteudo, kCodabar);
    } else {
        // Code 128 and its A and B variants keep the content unchanged.
        r = conteudo;
    }
    // Longer content keeps its first 255 bytes; for example, 300 digits become the first 255.
    if (r.size() > 255) r.resize(255);
    return r;
}

// A CR, an LF or a CR LF pair each ends one line. "a\r\nb\n" gives {"a", "b"} and "a\n\nb" gives
// {"a", "", "b"}. A final break adds no empty line, and empty text gives no lines.
std::vector<std::string> DividirLinhas(std::string_view texto) {
    std::vector<std::string> linhas;
    std::size_t inicio = 0;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        const char c = texto[i];
        if (c != '\r' && c != '\n') continue;
        linhas.emplace_back(texto.substr(inicio, i - inicio));
        if (c == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n') ++i;
        inicio = i + 1;
    }
    if (inicio < texto.size()) linhas.emplace_back(texto.substr(inicio));
    return linhas;
}

}  // namespace

// A tag missing from the table gives empty bytes and changes no state.
ByteString TPosPrinter::TraduzirTag(const ByteString& ATag) {
    ByteString r;
    TPosPrinterClass& cls = *FPosPrinterClass;
    const TPosComandos& cmd = cls.Cmd();
    const auto& tabela = TabelaSimples();
    if (const Simples* achado = tabela.Achar(ATag)) {
        const Simples& s = *achado;
        switch (s.Tipo) {
            case Acao::Fonte:
                // The command is built before the state changes: a command set may look at
                // the status before the tag.
                r = cls.ComandoFonte(s.Fonte, s.Ligar);
                if (s.Ligar)
                    FFonteStatus.Include(s.Fonte);
                else
                    FFonteStatus.Exclude(s.Fonte);
                break;
            // Sends the model's normal-font command and clears every effect in the font status.
            case Acao::FonteNormal:
                r = cmd.FonteNormal;
                LimparEfeitosFonte();
                break;
            // Sends the reset bytes, then the model's initialization (line spacing and code page),
            // and marks the printer initialized.
            case Acao::Zera:
                r = cmd.Zera + cls.ComandoInicializa();
                FInicializada = true;
                LimparEfeitosFonte();
                break;
            // Unlike "</zera>", this sends only the reset bytes and marks the printer not
            // initialized.
            case Acao::Reset:
                r = cmd.Zera;
                FInicializada = false;
                LimparEfeitosFonte();
                break;
            // Fills one row of Colunas() dashes; a negative column count gives empty bytes.
            case Acao::LinhaSimples: r.assign(static_cast<std::size_t>(std::max(0, Colunas())), '-'); break;
            case Acao::LinhaDupla: r.assign(static_cast<std::size_t>(std::max(0, Colunas())), '='); break;
            case Acao::PularLinhas: r = cls.ComandoPuloLinhas(FLinhasEntreCupons); break;
            case Acao::CorteParcial:
            case Acao::CorteTotal:
            // The explicit tags choose the cut. "</corte>" follows FTipoCorte. The feed of
            // FLinhasEntreCupons lines is always sent, and the cut is appended only when
            // FCortaPapel is set. For example, "</corte>" with ctParcial and FCortaPapel gives
            // feed plus CorteParcial.
            case Acao::Corte: {
                const bool parcial =
                    s.Tipo == Acao::CorteParcial || (s.Tipo == Acao::Corte && FTipoCorte == ctParcial);
                r = cls.ComandoPuloLinhas(FLinhasEntreCupons);
                if (FCortaPapel) r += parcial ? cmd.CorteParcial : cmd.CorteTotal;
                break;
            }
            // The simple tag always opens drawer 1; the "<abre_gaveta>" block chooses the drawer.
            case Acao::AbreGaveta: r = cls.ComandoGaveta(1); break;
            case Acao::Beep: r = cmd.Beep; break;
            case Acao::Logo:
                // IgnorarLogo is set by the "<logo_imprimir>" block with a false value.
                if (!FConfigLogo.IgnorarLogo()) r = cls.ComandoLogo();
                break;
            // Goes through ComandoPuloLinhas, so a model that overrides line feeds also shapes
            // "</lf>".
            case Acao::Lf: r = cls.ComandoPuloLinhas(1); break;
            case Acao::Cr: r = "\r"; break;
            case Acao::AlinhaEsquerda:
                r = cmd.AlinhadoEsquerda;
                FAlinhamento = alEsquerda;
                break;
            case Acao::AlinhaDireita:
                r = cmd.AlinhadoDireita;
                FAlinhamento = alDireita;
                break;
            case Acao::AlinhaCentro:
                r = cmd.AlinhadoCentro;
                FAlinhamento = alCentro;
                break;
            case Acao::LigaModoPagina:
                r = cmd.LigaModoPagina;
                FModoPagina = true;
                break;
            case Acao::DesligaModoPagina:
                // "</mp>" prints the pending page before leaving page mode, while "</mp_imprimir>"
                // prints it and stays in page mode.
                r = cmd.ImprimePagina + cmd.DesligaModoPagina;
                FModoPagina = false;
                break;
            case Acao::ImprimePagina: r = cmd.ImprimePagina; break;
            // Builds the region from FConfigModoPagina, which the "<mp_*>" setting blocks fill
            // before this tag.
            case Acao::ConfiguraModoPagina: r = cls.ComandoConfiguraModoPagina(); break;
        }
    }
    // The log text is only put together when logging is active.
    if (LogAtivo()) GravarLog("TraduzirTag(" + ATag + ") -> " + r, true);
    return r;
}

ByteString TPosPrinter::TraduzirTagBloco(const ByteString& ATag, const ByteString& ConteudoBloco) {
    // A model that handles the block itself says so by changing the content.
    ByteString r = FPosPrinterClass->TraduzirTagBloco(ATag, ConteudoBloco);
    // The base command set returns the content unchanged, so every block that a model does not
    // handle falls through to the component.
    if (r == ConteudoBloco) r = TraduzirTagBlocoComponente(ATag, ConteudoBloco);
    if (LogAtivo()) GravarLog("TraduzirTagBloco(" + ATag + ", " + ConteudoBloco + ") -> " + r, true);
    return r;
}

// An unknown block returns its content unchanged, so its text prints as is. Setting blocks return
// empty bytes and print nothing.
ByteString TPosPrinter::TraduzirTagBlocoComponente(const ByteString& ATag, const ByteString& C) {
    TPosPrinterClass& cls = *FPosPrinterClass;
    // Setting tags: the content as a number (or Boolean); a content that is none keeps the value.
    auto inteiro = [&](auto aplicar) {
        if (auto v = ComoInteiro(C)) aplicar(*v);
        return ByteString();
    };
    // Keeps the low 8 bits, so 300 becomes 44 and -1 becomes 255.
    auto byte = [](int v) { return static_cast<std::uint8_t>(v); };

    const Bloco* bloco = TabelaBlocos().Achar(ATag);
    if (!bloco) return C;
    switch (*bloco) {
        // The three alignment blocks pad or centre the content to Colunas() characters.
        case Bloco::AlinhaEsquerda: return common::CompletarDireita(C, Colunas());
        case Bloco::AlinhaDireita: return common::CompletarEsquerda(C, Colunas());
        case Bloco::Centraliza: return common::Centralizar(C, Colunas());
        // "<abre_gaveta>2</abre_gaveta>" opens drawer 2; empty or non-numeric content opens drawer
        // 1.
        case Bloco::AbreGaveta: return cls.ComandoGaveta(ComoInteiro(C).value_or(1));
        case Bloco::QrCode: return cls.ComandoQrCode(C);
        case Bloco::Bmp: return ComandoImprimirImagemBloco(C);
        case Bloco::QrTipo: return inteiro([&](int v) { FConfigQRCode.SetTipo(v); });
        case Bloco::QrLargura: return inteiro([&](int v) { FConfigQRCode.SetLarguraModulo(v); });
        case Bloco::QrError: return inteiro([&](int v) { FConfigQRCode.SetErrorLevel(v); });
        case Bloco::MpDirecao:
            // Unlike the other settings, content that is not a number stores 0 here instead of
            // keeping the current direction.
            FConfigModoPagina.SetDirecao(static_cast<TPosDirecao>(ComoInteiro(C).value_or(0)));
            return {};
        case Bloco::MpEsquerda: return inteiro([&](int v) { FConfigModoPagina.SetEsquerda(v); });
        case Bloco::MpTopo: return inteiro([&](int v) { FConfigModoPagina.SetTopo(v); });
        case Bloco::MpAltura: return inteiro([&](int v) { FConfigModoPagina.SetAltura(v); });
        case Bloco::MpLargura: return inteiro([&](int v) { FConfigModoPagina.SetLargura(v); });
        case Bloco::MpEspaco: return inteiro([&](int v) { FConfigModoPagina.SetEspacoEntreLinhas(byte(v)); });
        case Bloco::BarraMostrar:
            if (auto b = ComoBooleano(C)) FConfigBarras.SetMostrarCodigo(*b);
            return {};
        case Bloco::BarraLargura: return inteiro([&](int v) { FConfigBarras.SetLarguraLinha(v); });
        case Bloco::BarraAltura: return inteiro([&](int v) { FConfigBarras.SetAltura(v); });
        case Bloco::LogoImprimir:
            // The sense is inverted: a false value sets IgnorarLogo, and a true value clears it.
            if (auto b = ComoBooleano(C)) FConfigLogo.SetIgnorarLogo(!*b);
            return {};
        case Bloco::LogoKc1: return inteiro([&](int v) { FConfigLogo.SetKeyCode1(byte(v)); });
        case Bloco::LogoKc2: return inteiro([&](int v) { FConfigLogo.SetKeyCode2(byte(v)); });
        case Bloco::LogoFatorX: return inteiro([&](int v) { FConfigLogo.SetFatorX(byte(v)); });
        case Bloco::LogoFatorY: return inteiro([&](int v) { FConfigLogo.SetFatorY(byte(v)); });
        // The content is filtered for the barcode kind and cut to 255 bytes before the model sees
        // it, together with the kind tag.
        case Bloco::CodBarras: return cls.ComandoCodBarras(ATag, FiltrarCodBarras(ATag, C));
    }
    return C;
}

// Trims bytes up to and including space from both ends, control bytes included. It then tries
// three forms in order: ASCII art judged on the first 10 characters, Base64 of a BMP file, and
// otherwise a file name.
ByteString TPosPrinter::ComandoImprimirImagemBloco(const ByteString& AConteudo) {
    std::size_t a = 0, b = AConteudo.size();
    while (a < b && static_cast<unsigned char>(AConteudo[a]) <= ' ') ++a;
    while (b > a && static_cast<unsigned char>(AConteudo[b - 1]) <= ' ') --b;
    const std::string_view conteudo(AConteudo.data() + a, b - a);
    if (conteudo.empty()) return {};
    TPosPrinterClass& cls = *FPosPrinterClass;

    if (common::EhBinario(conteudo.substr(0, 10))) {
        int w = 0, h = 0;
        const ByteString raster = AscIIParaRasterStr(DividirLinhas(conteudo), w, h);
        // If the conversion gives no raster or a size that is not positive, nothing is printed.
        if (raster.empty() || w <= 0 || h <= 0) return {};
        return cls.ComandoImprimirImagemRasterStr(raster, w, h);
    }
    if (common::EhBase64(conteudo)) return cls.ComandoImprimirImagemStream(common::DecodificarBase64(conteudo));

    // A file name: the ticket text is already in the printer's code page, the file system wants UTF-8.
    std::string nome(conteudo);
    // A name under pcNone or pcUTF8 is used unchanged. 437, 850, 852 and 860 use their own page,
    // and every other page is treated as kPaginaAnsi.
    if (FPaginaDeCodigo != pcNone && FPaginaDeCodigo != pcUTF8) {
        const int pagina = FPaginaDeCodigo == pc437   ? common::kPagina437
                           : FPaginaDeCodigo == pc850 ? common::kPagina850
                           : FPaginaDeCodigo == pc852 ? common::kPagina852
                           : FPaginaDeCodigo == pc860 ? common::kPagina860
                                                      : common::kPaginaAnsi;
        nome = common::ConverterCodificacao(nome, common::kPaginaUtf8, pagina);
    }
    return cls.ComandoImprimirImagemArquivo(nome);
}

// The tag list comes entirely from the tag processor; IncluiAjuda is passed through to it.
void TPosPrinter::RetornarTags(std::vector<std::string>& AStringList, bool IncluiAjuda) {
    FTagProcessor->RetornarTags(AStringList, IncluiAjuda);
}

// The list is loaded into FBuffer between "</zera><c><ignorar_tags>" and "</ignorar_tags>". The
// tags therefore print as literal text in condensed font, and a full cut follows.
void TPosPrinter::ImprimirTags() {
    std::vector<std::string> linhas;
    RetornarTags(linhas, true);
    linhas.insert(linhas.begin(), "</zera><c><ignorar_tags>");
    linhas.emplace_back("</ignorar_tags>");
    linhas.emplace_back("</corte_total>");
    FBuffer.Assign(linhas);
    Imprimir("", false, true, true, 1);
}

}  // namespace mesaflux::posprinter
