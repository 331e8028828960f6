#include "posprinter/tag_processor.h"
#include "posprinter/tag_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using mesaflux::ByteString;
using mesaflux::posprinter::PreencherTabelaTags;
using mesaflux::posprinter::TTag;
using mesaflux::posprinter::TTagProcessor;
using mesaflux::posprinter::TTags;

namespace {

// A processor with the real tag table whose handlers make every translation visible:
// simple tags become "[tag]", blocks "{tag:translated content}".
struct Marcador : ::testing::Test {
    Marcador() {
        PreencherTabelaTags(proc);
        proc.SetOnTraduzirTag([this](const ByteString& tag, ByteString& saida) {
            ++simples;
            saida = "[" + tag + "]";
        });
        proc.SetOnTraduzirTagBloco([this](const ByteString& tag, const ByteString& conteudo, ByteString& saida) {
            blocos.push_back(conteudo);
            saida = "{" + tag + ":" + conteudo + "}";
        });
    }
    ByteString T(const ByteString& s) { return proc.DecodificarTagsFormatacao(s); }

    TTagProcessor proc;
    int simples = 0;
    std::vector<ByteString> blocos;
};

}  // namespace

TEST_F(Marcador, TranslatesKnownTagsInAnyCaseAndLeavesEverythingElse) {
    struct Case { const char* in; const char* out; } cases[] = {
        {"<N>texto</N>", "[<n>]texto[</n>]"},
        {"<n>texto</n>", "[<n>]texto[</n>]"},
        {"<x>", "<x>"},
        {"<X>abc</X>", "<X>abc</X>"},
        {"5 < 6 > 4", "5 < 6 > 4"},
        {"a < b", "a < b"},
        {"a > b <", "a > b <"},
        {"<<n>", "<[<n>]"},           // the tag starts at the last "<" before ">"
        {"<a <n>b", "<a [<n>]b"},
        {"</qrcode>", "</qrcode>"},   // closing tag of a block, not in the table
        {"< n>", "< n>"},
        {"", ""},
        {"</ce>", "[</ce>]"},         // simple tag in its own right
        {"<ce>Total", "Total"},       // block without closing tag loses its opening tag
        {"<ce>A</CE>", "{<ce>:A}"},
        {"<CE>A</ce>", "{<ce>:A}"},
        {"<ignorar_tags><n></ignorar_tags>", "<n>"},  // raw, no handler call
        {"x<e><ce>X</ce></e>y", "x[<e>]{<ce>:X}[</e>]y"},
        {"<ce><n>A</n></ce>", "{<ce>:[<n>]A[</n>]}"},
        // blocks of the same name do not nest: the first closing tag ends the block
        {"<ce><ce>x</ce></ce>", "{<ce>:x}[</ce>]"},
        {"<qrcode>a<b</qrcode>", "{<qrcode>:a<b}"},
    };
    for (const auto& c : cases) EXPECT_EQ(T(c.in), c.out) << "input: " << c.in;
}

TEST_F(Marcador, BlockContentIsTranslatedBeforeTheBlockAndNeverRescanned) {
    // The handler output contains tag text; it must not be translated again.
    proc.SetOnTraduzirTag([](const ByteString&, ByteString& saida) { saida = "<n>"; });
    EXPECT_EQ(T("<e>x"), "<n>x");
    EXPECT_EQ(T("<ce><e>X</e></ce>"), "{<ce>:<n>X<n>}");
    ASSERT_EQ(blocos.size(), 1u);
    EXPECT_EQ(blocos[0], "<n>X<n>");
}

TEST_F(Marcador, IgnorarTagsDropsSimpleTagsAndKeepsRawBlockContent) {
    proc.SetIgnorarTags(true);
    EXPECT_EQ(T("<n>x</n><ce>y<e>z</ce>"), "xy<e>z");
    EXPECT_EQ(simples, 0);
    EXPECT_TRUE(blocos.empty());
}

TEST_F(Marcador, TraduzirTagsFalseReturnsTheTextByteForByte) {
    proc.SetTraduzirTags(false);
    const ByteString texto = "<ce><n>A\x1b\x00</n></ce>\xff";
    EXPECT_EQ(T(texto), texto);
    EXPECT_EQ(simples, 0);
}

TEST_F(Marcador, DirectCallsFollowTheirOwnRules) {
    EXPECT_EQ(proc.TraduzirTag(""), "");
    EXPECT_EQ(proc.TraduzirTag("<n>"), "[<n>]");
    EXPECT_EQ(proc.TraduzirTagBloco("<ce>", "<n>a"), "{<ce>:[<n>]a}");
    EXPECT_EQ(proc.TraduzirTagBloco("", "<n>a"), "<n>a");
    EXPECT_EQ(proc.TraduzirTagBloco("<ignorar_tags>", "<n>a"), "<n>a");
    proc.SetIgnorarTags(true);
    EXPECT_EQ(proc.TraduzirTag("<n>"), "");
    EXPECT_EQ(proc.TraduzirTagBloco("<ce>", "<n>a"), "<n>a");
}

TEST(TagProcessor, WithoutHandlersTagsVanishAndBlocksKeepTheirRawContent) {
    TTagProcessor proc;
    PreencherTabelaTags(proc);
    EXPECT_EQ(proc.DecodificarTagsFormatacao("<n>a</n><ce><e>b</ce>"), "a<e>b");
}

TEST_F(Marcador, DeepAndUnbalancedMarkupStaysLinearAndBounded) {
    // Thousands of nested blocks of one name: each inner opening tag has no closing tag
    // inside its parent, so nesting never goes deeper than the number of block names.
    const int n = 20000;
    ByteString profundo;
    for (int i = 0; i < n; ++i) profundo += "<ce>";
    profundo += "x";
    for (int i = 0; i < n; ++i) profundo += "</ce>";
    const ByteString r = T(profundo);
    EXPECT_EQ(r.substr(0, 8), "{<ce>:x}");
    EXPECT_EQ(simples, n - 1);

    // Every block name nested in turn, then thousands of unclosed openings of each.
    std::vector<std::string> nomes = {"<ce>", "<ad>", "<ae>", "<qrcode>", "<code128>", "<bmp>", "<mp_topo>",
                                      "<logo_kc1>", "<abre_gaveta>", "<ignorar_tags>"};
    ByteString aninhado;
    for (const auto& nome : nomes) aninhado += nome;
    aninhado += "z";
    for (auto it = nomes.rbegin(); it != nomes.rend(); ++it) aninhado += "</" + it->substr(1);
    EXPECT_EQ(T(aninhado), "{<ce>:{<ad>:{<ae>:{<qrcode>:{<code128>:{<bmp>:{<mp_topo>:{<logo_kc1>:"
                           "{<abre_gaveta>:z}}}}}}}}}");

    ByteString aberto;
    for (int i = 0; i < 100000; ++i) aberto += nomes[static_cast<std::size_t>(i) % nomes.size()];
    aberto += "<<<<<<<<<<";
    EXPECT_EQ(T(aberto), "<<<<<<<<<<");
}

TEST(TagTable, ListsTheWholeTableInOrderWithHelp) {
    TTagProcessor proc;
    PreencherTabelaTags(proc);
    std::vector<std::string> linhas{"lixo"};
    proc.RetornarTags(linhas, true);
    ASSERT_EQ(linhas.size(), 77u);
    EXPECT_EQ(linhas[0], "<e> - Liga Expandido");
    EXPECT_EQ(linhas[12], "</fn> - Fonte Normal");
    EXPECT_EQ(linhas[33], "<ad> - Bloco - Texto Alinhado a Direita");
    EXPECT_EQ(linhas[51], "<qrcode> - Bloco - Cod.Barras QrCode");
    EXPECT_EQ(linhas[56], "<qrcode> - Bloco - Imprime QRCode de acordo com \"ConfigQRCode\"");
    EXPECT_EQ(linhas[61], "<mp> - Liga Modo de Impressão em Página (em memória)");
    EXPECT_EQ(linhas[76], "<ignorar_tags> - Bloco - Ignora todas as Tags contidas no Bloco");

    proc.RetornarTags(linhas, false);
    ASSERT_EQ(linhas.size(), 77u);
    EXPECT_EQ(linhas[0], "<e>");
    EXPECT_EQ(linhas[76], "<ignorar_tags>");

    // The first "<qrcode>" entry is the one found; both carry their position.
    const TTag* qr = proc.Tags().AcharTag("<QRCODE>");
    ASSERT_NE(qr, nullptr);
    EXPECT_EQ(qr->Sequencia(), 52);
    EXPECT_EQ(proc.Tags()[56].Sequencia(), 57);
}

TEST(TagTable, NamesAreNormalisedWhenWritten) {
    TTags tags;
    TTag& a = tags.New();
    a.SetNome("  N ");
    TTag& b = tags.New();
    b.SetNome("</Corte>");
    TTag& c = tags.New();
    c.SetNome("x>");
    EXPECT_EQ(a.Nome(), "<n>");
    EXPECT_EQ(a.Tamanho(), 3);
    EXPECT_EQ(b.Nome(), "</corte>");
    EXPECT_EQ(c.Nome(), "<x>");
    EXPECT_EQ(c.Sequencia(), 3);
    EXPECT_EQ(tags.AcharTag("<N>"), &a);
    EXPECT_EQ(tags.AcharTag("n"), nullptr);
    // A renamed tag is found under its new name only.
    a.SetNome("<b>");
    EXPECT_EQ(tags.AcharTag("<n>"), nullptr);
    EXPECT_EQ(tags.AcharTag("<B>"), &a);
}
