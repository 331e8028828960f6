// The tag processor: finds formatting tags ("<n>", "</corte>", blocks such as
// "<qrcode>...</qrcode>") in printer bytes and replaces them through two handlers.
// Runs in time linear in the text times the number of block names, and recurses at
// most once per distinct block name. Not locked: one thread at a time.
#pragma once

#include "common/byte_string.h"
#include "posprinter/tags.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mesaflux::posprinter {

// Simple tag handler: fills `TagTraduzida` (initially empty).
using TTagOnTraduzirTag = std::function<void(const ByteString& ATag, ByteString& TagTraduzida)>;
// Block handler: `ConteudoBloco` is already translated; `BlocoTraduzido` starts as the raw content.
using TTagOnTraduzirTagBloco =
    std::function<void(const ByteString& ATag, const ByteString& ConteudoBloco, ByteString& BlocoTraduzido)>;

class TTagProcessor {
public:
    TTagProcessor() = default;
    TTagProcessor(const TTagProcessor&) = delete;
    TTagProcessor& operator=(const TTagProcessor&) = delete;

    TTags& Tags() { return FTags; }
    const TTags& Tags() const { return FTags; }
    // When false, DecodificarTagsFormatacao returns its input unchanged.
    bool TraduzirTags() const { return FTraduzirTags; }
    void SetTraduzirTags(bool v) { FTraduzirTags = v; }
    // When true, simple tags become nothing and blocks their raw content.
    bool IgnorarTags() const { return FIgnorarTags; }
    void SetIgnorarTags(bool v) { FIgnorarTags = v; }
    void SetOnTraduzirTag(TTagOnTraduzirTag h) { FOnTraduzirTag = std::move(h); }
    void SetOnTraduzirTagBloco(TTagOnTraduzirTagBloco h) { FOnTraduzirTagBloco = std::move(h); }

    // One tag per name, with the help text of the same index when there is one.
    void AddTags(const std::vector<std::string>& ArrayTags, const std::vector<std::string>& ArrayHelpTags,
                 bool TagEhBloco);

    // Replaces every known tag of `AString`. Unknown tags and a "<" without ">" stay;
    // a block without its closing tag loses only its opening tag. Handler errors propagate.
    ByteString DecodificarTagsFormatacao(const ByteString& AString);
    ByteString TraduzirTag(const ByteString& ATag);
    // Translates the content's own tags first, then hands it to the block handler.
    ByteString TraduzirTagBloco(const ByteString& ATag, const ByteString& ConteudoBloco);

    // One line per table entry: name, and with `IncluiAjuda` " - Bloco" for blocks
    // and " - " + help text.
    void RetornarTags(std::vector<std::string>& AStringList, bool IncluiAjuda) const;

private:
    struct Contexto;
    ByteString Decodificar(Contexto& ctx, std::size_t inicio, std::size_t fim);
    ByteString TraduzirBloco(Contexto& ctx, const ByteString& ATag, std::size_t inicio, std::size_t fim);

    TTags FTags;
    bool FTraduzirTags = true;
    bool FIgnorarTags = false;
    TTagOnTraduzirTag FOnTraduzirTag;
    TTagOnTraduzirTagBloco FOnTraduzirTagBloco;
};

}  // namespace mesaflux::posprinter
