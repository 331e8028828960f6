/*
 * Keeps tag names normalised and numbered as they are appended. A tag is found by name through a
 * short-key index, built lazily on the first look-up after any change. Names longer than the
 * index's key limit fall back to a linear scan in table order.
 */
#include "posprinter/tags.h"

#include <cctype>

namespace mesaflux::posprinter {

namespace {

// Every byte up to space counts as blank, control characters included. The unsigned cast keeps
// bytes from 0x80 upward from being counted as blank.
bool EhBranco(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Tag names are ASCII; other bytes are left as they are.
char Minuscula(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

// Example: " N " becomes "<n>", "b>" becomes "<b>", and an empty or all-blank value becomes "<>".
void TTag::SetNome(std::string_view AValue) {
    while (!AValue.empty() && EhBranco(AValue.front())) AValue.remove_prefix(1);
    while (!AValue.empty() && EhBranco(AValue.back())) AValue.remove_suffix(1);
    std::string nome;
    nome.reserve(AValue.size() + 2);
    for (char c : AValue) nome += Minuscula(c);
    if (nome.empty() || nome.front() != '<') nome.insert(nome.begin(), '<');
    if (nome.back() != '>') nome += '>';
    FNome = std::move(nome);
    if (FOwner) FOwner->Invalidar();
}

TTag& TTags::New() {
    return Add(std::make_unique<TTag>());
}

TTag& TTags::Add(std::unique_ptr<TTag> ATag) {
    ATag->FOwner = this;
    FItens.push_back(std::move(ATag));
    FItens.back()->SetSequencia(static_cast<int>(FItens.size()));
    Invalidar();
    return *FItens.back();
}

void TTags::Clear() {
    FItens.clear();
    Invalidar();
}

const TTag* TTags::AcharTag(std::string_view NomeTag) const {
    if (!FIndiceValido) {
        FIndice.Limpar();
        // First entry wins for duplicate names.
        for (const auto& tag : FItens) FIndice.Adicionar(tag->Nome(), tag.get());
        FIndiceValido = true;
    }
    if (const TTag* const* achado = FIndice.Achar(NomeTag)) return *achado;
    // A name within the key limit that the index misses is taken as absent. Only longer names
    // reach the scan, which also keeps the first match.
    if (NomeTag.size() <= TTabelaChaveCurta<const TTag*>::kMaxChave) return nullptr;
    // Names too long for the index are compared one by one.
    std::string nome(NomeTag);
    for (char& c : nome) c = Minuscula(c);
    for (const auto& tag : FItens)
        if (tag->Nome() == nome) return tag.get();
    return nullptr;
}

}  // namespace mesaflux::posprinter
