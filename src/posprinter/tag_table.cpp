/*
 * Fills a processor's tag table with the tag language in a fixed order: six grouped AddTags calls,
 * each pairing a list of names with the help text of the same index and one kind for the whole
 * group, then a table of single entries whose kind changes from one entry to the next. Entries are
 * appended in the order of the calls, which is the order RetornarTags lists them in. Simple tags
 * (kind false) are replaced through the simple handler. Block tags (kind true) take the content up
 * to their closing form.
 */
#include "posprinter/tag_table.h"

#include "posprinter/tag_processor.h"

namespace mesaflux::posprinter {

// Many names written as "</x>" are standalone actions registered as simple tags, not the closing
// halves of blocks. For example, "</corte>" and "</logo>" are simple tags of their own. The blocks
// "<ad>", "<ae>" and "<ce>" are distinct names from the simple "</ad>", "</ae>" and "</ce>".
void PreencherTabelaTags(TTagProcessor& AProcessor) {
    // Character effects.
    AProcessor.AddTags({"<e>", "</e>", "<a>", "</a>", "<n>", "</n>", "<s>", "</s>", "<c>", "</c>", "<i>", "</i>",
                        "</fn>"},
                       {"Liga Expandido", "Desliga Expandido", "Liga Altura Dupla", "Desliga Altura Dupla",
                        "Liga Negrito", "Desliga Negrito", "Liga Sublinhado", "Desliga Sublinhado",
                        "Liga Condensado", "Desliga Condensado", "Liga Italico", "Desliga Italico", "Fonte Normal"},
                       false);
    // Fonts, reverse print and printer alignment.
    AProcessor.AddTags({"</fa>", "</fb>", "<in>", "</in>", "</ae>", "</ce>", "</ad>"},
                       {"Liga Fonte Tipo A (normal)", "Liga Fonte Tipo B (condensada)",
                        "Liga Fonte Invertida (Fundo Preto)", "Desliga Fonte Invertida",
                        "Liga Alinhamento a Esquerda", "Liga Alinhamento ao Centro", "Liga Alinhamento a Direita"},
                       false);
    // Lines.
    AProcessor.AddTags({"</linha_simples>", "</linha_dupla>", "</pular_linhas>"},
                       {"Imprime Linha Simples", "Imprime Linha Dupla",
                        "Pula N Linhas de acordo com propriedade do componente"},
                       false);
    // Printer actions.
    AProcessor.AddTags(
        {"</logo>", "</corte>", "</corte_parcial>", "</corte_total>", "</abre_gaveta>", "</beep>", "</zera>", "</lf>",
         "</cr>", "</reset>"},
        {"Imprime Logotipo já gravado na Impressora (use utilitário do fabricante)",
         "Efetua Corte, conforme configuração de \"TipoCorte\"",
         "Efetua Corte Parcial no Papel (não disponivel em alguns modelos)", "Efetua Corte Total no papel",
         "Aciona a abertura da Gaveta de Dinheiro", "Emite um Beep na Impressora (não disponivel em alguns modelos)",
         "Reseta as configurações de Fonte Alinhamento.<LF>Ajusta Página de Código e Espaço entre Linhas",
         "Pula para a própxima linha", "Retorna para o Inicio da Linha", "Reseta as configurações de Fonte Alinhamento"},
        false);
    // Text alignment blocks.
    AProcessor.AddTags({"<ad>", "<ae>", "<ce>"},
                       {"Texto Alinhado a Direita", "Texto Alinhado a Esquerda", "Texto Centralizado"}, true);
    // Barcodes.
    AProcessor.AddTags(
        {"<ean8>", "<ean13>", "<std>", "<inter>", "<code11>", "<code39>", "<code93>", "<code128>", "<upca>", "<upce>",
         "<codabar>", "<msi>", "<code128a>", "<code128b>", "<code128c>", "<qrcode>"},
        {"Cod.Barras EAN8 - 7 numeros e 1 dig.verificador", "Cod.Barras EAN13 - 12 numeros e 1 dig.verificador",
         "Cod.Barras \"Standard 2 of 5\" - apenas números, tamanho livre",
         "Cod.Barras \"Interleaved 2 of 5\" - apenas números, tamanho PAR",
         "Cod.Barras Code11 - apenas números, tamanho livre",
         "Cod.Barras Code39 - Aceita: 0..9,A..Z, ,$,%,*,+,-,.,/, tamanho livre",
         "Cod.Barras Code93 - Aceita: 0..9,A..Z,-,., ,$,/,+,%, tamanho livre",
         "Cod.Barras Code128 - Todos os caracteres ASCII, tamanho livre",
         "Cod.Barras UPCA - 11 numeros e 1 dig.verificador", "Cod.Barras UPCE - 11 numeros e 1 dig.verificador",
         "Cod.Barras CodaBar - Aceita: 0..9,A..D,a..d,$,+,-,.,/,:, tamanho livre",
         "Cod.Barra MSI - Apenas números, 1 dígito verificador", "Cod.Barras Code128 - Subtipo A",
         "Cod.Barras Code128 - Subtipo B (padrão) = <code128>",
         "Cod.Barras Code128 - Subtipo C (informar valores em BCD)", "Cod.Barras QrCode"},
        true);

    // The rest, one by one.
    struct Item {
        // Passed through SetNome, so the case and any missing angle brackets are normalised there.
        const char* Nome;
        // True makes the processor treat the text up to the matching closing tag as this tag's
        // content.
        bool Bloco;
        const char* Ajuda;
    };
    // "<qrcode>" also appears among the barcode blocks above. Look-up keeps the first entry of a
    // name, so this second entry only changes what a listing shows, not how the tag is translated.
    static const Item kAvulsas[] = {
        {"<abre_gaveta>", true, "Abertura de Gaveta Específica (1 ou 2)"},
        {"<barra_mostrar>", true, "Configura se deve exibir conteudo abaixo do Cod.Barras: 0-NAO; 1-SIM"},
        {"<barra_largura>", true, "Configura a Largura das Barras do Cod.Barras: 0 a 5. (0=default)"},
        {"<barra_altura>", true, "Configura a Altura do Cod.Barras: 0 a 255. (0=default)"},
        {"<qrcode>", true, "Imprime QRCode de acordo com \"ConfigQRCode\""},
        {"<qrcode_tipo>", true, "Configura o Tipo de QRCode: 1,2"},
        {"<qrcode_largura>", true, "Configura a Largura do QRCode: 1 a 16"},
        {"<qrcode_error>", true, "Configura o Error Level do QRCode: 0 a 3"},
        {"<bmp>", true,
         "Imprime Imagem BMP monocromática. Conteúdo pode ser: Path da Imagem, Stream em Base64 ou AscII Art (0 e 1)"},
        {"<mp>", false, "Liga Modo de Impressão em Página (em memória)"},
        {"</mp>", false, "Desliga Modo de Impressão Página (em memória)"},
        {"</mp_imprimir>", false, "Comanda a Impressão da Página na memória"},
        {"<mp_direcao>", true,
         "Direção Texto no Modo Página: 0-Esquerda/Direta, 1-Topo/Baixo, 2-Direita/Esquerda, 3-Baixo/Topo"},
        {"<mp_esquerda>", true, "Posição Inicial Horizontal Modo Página (Esquerda)"},
        {"<mp_topo>", true, "Posição Inicial Vertical Modo Página (Topo)"},
        {"<mp_largura>", true, "Largura da Região no Modo Página"},
        {"<mp_altura>", true, "Altura da Região no Modo Página"},
        {"<mp_espaco>", true, "Espaço entre Linhas na Região no Modo Página"},
        {"</mp_configurar>", false, "Envia a configuração de Coordenadas da Região e direção do Modo Página"},
        {"<logo_imprimir>", true, "Configura a Impressão ou não do Logo Tipo: 0-NÃO, 1-SIM (default = 1)"},
        {"<logo_kc1>", true, "Configura a posição KC1 do Logo a ser impresso. Ex: 0=48"},
        {"<logo_kc2>", true, "Configura a posição KC2 do Logo a ser impresso. Ex: 1=49"},
        {"<logo_fatorx>", true, "Configura o aumento Horizonal do Logo, de 1 a 4"},
        {"<logo_fatory>", true, "Configura o aumento Vertical do Logo, de 1 a 4"},
        {"<ignorar_tags>", true, "Ignora todas as Tags contidas no Bloco"},
    };
    // The entries are appended one by one rather than through AddTags because each one has its own
    // kind. On an empty table, with one entry per name from the six groups, the first item here is
    // numbered 53 and the last 77.
    for (const Item& item : kAvulsas) {
        // New appends the tag, sets its owner and gives it the new count as its Sequencia.
        TTag& tag = AProcessor.Tags().New();
        // The owner is already set by this point, so renaming after the append still marks the
        // look-up index for rebuilding.
        tag.SetNome(item.Nome);
        tag.SetEhBloco(item.Bloco);
        tag.SetAjuda(item.Ajuda);
    }
}

}  // namespace mesaflux::posprinter
