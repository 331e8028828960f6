#include "posprinter/tag_processor.h"

#include <cstring>

namespace mesaflux::posprinter {

namespace {

constexpr std::string_view kIgnorarTags = "<ignorar_tags>";

char Minuscula(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

// State of one translation: every block content is a piece of the same root text,
// and scanning only moves forward through it, so the next position of each closing
// tag can be remembered instead of searched again for every opening tag.
struct TTagProcessor::Contexto {
    explicit Contexto(std::string_view raiz) : Texto(raiz) {}

    struct Fechamento {
        std::string Nome;
        std::size_t De = std::string::npos;   // where the remembered search started
        std::size_t Pos = std::string::npos;  // first occurrence at or after De
    };

    // Position of `fechamento` (lower case) inside [inicio, fim), any letter case; npos if none.
    std::size_t ProcurarFechamento(std::string_view fechamento, std::size_t inicio, std::size_t fim) {
        Fechamento* f = nullptr;
        for (auto& c : Cache) {
            if (c.Nome == fechamento) {
                f = &c;
                break;
            }
        }
        if (!f) {
            Cache.push_back(Fechamento{std::string(fechamento)});
            f = &Cache.back();
        }
        const bool valido = f->De != std::string::npos && f->De <= inicio &&
                            (f->Pos == std::string::npos || f->Pos >= inicio);
        if (!valido) {
            f->De = inicio;
            f->Pos = Procurar(fechamento, inicio);
        }
        if (f->Pos == std::string::npos || f->Pos + fechamento.size() > fim) return std::string::npos;
        return f->Pos;
    }

    // First occurrence of `alvo` (lower case, starting with "<") at or after `de`, any letter case.
    std::size_t Procurar(std::string_view alvo, std::size_t de) const {
        const std::size_t n = alvo.size();
        while (de + n <= Texto.size()) {
            const void* achado = std::memchr(Texto.data() + de, alvo[0], Texto.size() - n + 1 - de);
            if (!achado) break;
            const std::size_t p = static_cast<std::size_t>(static_cast<const char*>(achado) - Texto.data());
            std::size_t i = 1;
            while (i < n && Minuscula(Texto[p + i]) == alvo[i]) ++i;
            if (i == n) return p;
            de = p + 1;
        }
        return std::string::npos;
    }

    std::string_view Texto;
    std::vector<Fechamento> Cache;
};

void TTagProcessor::AddTags(const std::vector<std::string>& ArrayTags, const std::vector<std::string>& ArrayHelpTags,
                            bool TagEhBloco) {
    for (std::size_t i = 0; i < ArrayTags.size(); ++i) {
        TTag& tag = FTags.New();
        tag.SetNome(ArrayTags[i]);
        if (i < ArrayHelpTags.size()) tag.SetAjuda(ArrayHelpTags[i]);
        tag.SetEhBloco(TagEhBloco);
    }
}

ByteString TTagProcessor::DecodificarTagsFormatacao(const ByteString& AString) {
    if (!FTraduzirTags) return AString;
    Contexto ctx(AString);
    return Decodificar(ctx, 0, AString.size());
}

ByteString TTagProcessor::Decodificar(Contexto& ctx, std::size_t inicio, std::size_t fim) {
    const std::string_view texto = ctx.Texto;
    ByteString resultado;
    resultado.reserve(fim - inicio + 64);
    std::size_t copiado = inicio;  // text before this is already in `resultado`
    std::size_t pos = inicio;
    std::string tag;
    std::string fechamento;
    while (pos < fim) {
        // The next tag: from a "<" to the first ">" after it, starting at the last "<" between.
        const std::size_t abre = texto.substr(0, fim).find('<', pos);
        if (abre == std::string_view::npos) break;
        const std::size_t fecha = texto.substr(0, fim).find('>', abre + 1);
        if (fecha == std::string_view::npos) break;
        const std::size_t p = texto.substr(0, fecha).rfind('<');
        std::size_t n = fecha - p + 1;

        tag.assign(texto.substr(p, n));
        for (char& c : tag) c = Minuscula(c);
        const TTag* entrada = FTags.AcharTag(tag);
        if (!entrada) {
            pos = p + n;  // unknown tags stay as written
            continue;
        }

        ByteString substituto;
        if (entrada->EhBloco()) {
            fechamento.assign("</");
            fechamento.append(tag, 1, std::string::npos);
            const std::size_t q = ctx.ProcurarFechamento(fechamento, p + n, fim);
            if (q != std::string::npos) {
                substituto = TraduzirBloco(ctx, tag, p + n, q);
                n = q + fechamento.size() - p;
            }
            // Without its closing tag the opening tag is dropped and the rest read as text.
        } else {
            substituto = TraduzirTag(tag);
        }
        resultado.append(texto.substr(copiado, p - copiado));
        resultado.append(substituto);
        copiado = pos = p + n;
    }
    resultado.append(texto.substr(copiado, fim - copiado));
    return resultado;
}

ByteString TTagProcessor::TraduzirTag(const ByteString& ATag) {
    ByteString traduzida;
    if (ATag.empty() || FIgnorarTags || !FOnTraduzirTag) return traduzida;
    FOnTraduzirTag(ATag, traduzida);
    return traduzida;
}

ByteString TTagProcessor::TraduzirTagBloco(const ByteString& ATag, const ByteString& ConteudoBloco) {
    Contexto ctx(ConteudoBloco);
    return TraduzirBloco(ctx, ATag, 0, ConteudoBloco.size());
}

ByteString TTagProcessor::TraduzirBloco(Contexto& ctx, const ByteString& ATag, std::size_t inicio, std::size_t fim) {
    ByteString resultado(ctx.Texto.substr(inicio, fim - inicio));
    if (ATag.empty() || FIgnorarTags || ATag == kIgnorarTags) return resultado;
    // Tags inside a block are translated before the block itself.
    const ByteString traduzido = FTraduzirTags ? Decodificar(ctx, inicio, fim) : resultado;
    if (FOnTraduzirTagBloco) FOnTraduzirTagBloco(ATag, traduzido, resultado);
    return resultado;
}

void TTagProcessor::RetornarTags(std::vector<std::string>& AStringList, bool IncluiAjuda) const {
    AStringList.clear();
    AStringList.reserve(FTags.Count());
    for (std::size_t i = 0; i < FTags.Count(); ++i) {
        const TTag& tag = FTags[i];
        std::string linha = tag.Nome();
        if (IncluiAjuda) {
            if (tag.EhBloco()) linha += " - Bloco";
            linha += " - ";
            linha += tag.Ajuda();
        }
        AStringList.push_back(std::move(linha));
    }
}

}  // namespace mesaflux::posprinter
