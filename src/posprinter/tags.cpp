#include "posprinter/tags.h"

#include <cctype>

namespace mesaflux::posprinter {

namespace {

bool EhBranco(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Tag names are ASCII; other bytes are left as they are.
char Minuscula(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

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
        FIndice.clear();
        // First entry wins for duplicate names.
        for (const auto& tag : FItens) FIndice.emplace(tag->Nome(), tag.get());
        FIndiceValido = true;
    }
    char curto[32];
    std::string longo;
    std::string_view chave;
    if (NomeTag.size() <= sizeof(curto)) {
        for (std::size_t i = 0; i < NomeTag.size(); ++i) curto[i] = Minuscula(NomeTag[i]);
        chave = std::string_view(curto, NomeTag.size());
    } else {
        longo.reserve(NomeTag.size());
        for (char c : NomeTag) longo += Minuscula(c);
        chave = longo;
    }
    auto it = FIndice.find(chave);
    return it == FIndice.end() ? nullptr : it->second;
}

}  // namespace mesaflux::posprinter
