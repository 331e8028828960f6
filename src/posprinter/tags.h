// The tag table of the tag language: one TTag per known tag (name, help text, kind)
// and the owning list TTags with its look-up by name. Built once by the printer
// component and read-only afterwards; not locked.
#pragma once

#include "posprinter/short_key_table.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace mesaflux::posprinter {

class TTags;

class TTag {
public:
    TTag() = default;
    TTag(const TTag&) = delete;
    TTag& operator=(const TTag&) = delete;

    const std::string& Nome() const { return FNome; }
    // Stored normalised: blanks trimmed, lower case, "<" in front and ">" at the end.
    void SetNome(std::string_view AValue);
    const std::string& Ajuda() const { return FAjuda; }
    void SetAjuda(std::string AValue) { FAjuda = std::move(AValue); }
    // Block tag: opening tag, content, closing tag "</...>".
    bool EhBloco() const { return FEhBloco; }
    void SetEhBloco(bool AValue) { FEhBloco = AValue; }
    // 1-based position in the table.
    int Sequencia() const { return FSequencia; }
    void SetSequencia(int AValue) { FSequencia = AValue; }
    int Tamanho() const { return static_cast<int>(FNome.size()); }

private:
    friend class TTags;
    std::string FNome;
    std::string FAjuda;
    bool FEhBloco = false;
    int FSequencia = 0;
    TTags* FOwner = nullptr;
};

class TTags {
public:
    TTags() = default;
    TTags(const TTags&) = delete;
    TTags& operator=(const TTags&) = delete;

    // Creates a tag, appends it and returns it.
    TTag& New();
    // Appends `ATag` (the list takes it) and sets its Sequencia to the new count.
    TTag& Add(std::unique_ptr<TTag> ATag);
    // The first tag whose name equals `NomeTag` lower-cased, or nullptr.
    const TTag* AcharTag(std::string_view NomeTag) const;

    std::size_t Count() const { return FItens.size(); }
    const TTag& operator[](std::size_t i) const { return *FItens[i]; }
    void Clear();

private:
    friend class TTag;
    void Invalidar() { FIndiceValido = false; }

    std::vector<std::unique_ptr<TTag>> FItens;
    mutable TTabelaChaveCurta<const TTag*> FIndice;
    mutable bool FIndiceValido = false;
};

}  // namespace mesaflux::posprinter
