// A small read-mostly hash table for short keys such as tag names, looked up with the key
// lower-cased on the fly (ASCII). Faster than std::unordered_map for the tag language's
// per-tag look-ups. Not locked; build once, then read from one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mesaflux::posprinter {

template <typename V>
class TTabelaChaveCurta {
public:
    // Longer keys are never found.
    static constexpr std::size_t kMaxChave = 64;

    // Adds `chave` (stored lower-cased); an existing key keeps its first value.
    void Adicionar(std::string_view chave, V valor) {
        std::string k = Minusculas(chave);
        if (Achar(k)) return;
        FItens.push_back(Item{std::move(k), std::move(valor)});
        Reconstruir();
    }
    void Limpar() {
        FItens.clear();
        FSlots.clear();
    }
    // The value of `chave` in any letter case, or nullptr.
    const V* Achar(std::string_view chave) const {
        if (FSlots.empty() || chave.size() > kMaxChave) return nullptr;
        char buf[kMaxChave];
        for (std::size_t i = 0; i < chave.size(); ++i) buf[i] = Minuscula(chave[i]);
        const std::string_view k(buf, chave.size());
        const std::uint32_t h = Hash(k);
        const std::size_t mascara = FSlots.size() - 1;
        for (std::size_t s = h & mascara;; s = (s + 1) & mascara) {
            const std::int32_t i = FSlots[s];
            if (i < 0) return nullptr;
            if (FItens[static_cast<std::size_t>(i)].Chave == k) return &FItens[static_cast<std::size_t>(i)].Valor;
        }
    }

private:
    struct Item {
        std::string Chave;
        V Valor;
    };

    static char Minuscula(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
    static std::string Minusculas(std::string_view s) {
        std::string r(s);
        for (char& c : r) c = Minuscula(c);
        return r;
    }
    // Length and the bytes at both ends and before the last: enough to spread tag names,
    // and independent of the name's length.
    static std::uint32_t Hash(std::string_view k) {
        const std::size_t n = k.size();
        if (n == 0) return 0;
        const auto b = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(k[i])); };
        const std::uint32_t h = static_cast<std::uint32_t>(n) * 0x9E3779B1u ^ b(n > 1 ? 1 : 0) * 0x85EBCA77u ^
                                b(n > 2 ? n - 2 : 0) * 0xC2B2AE3Du ^ b(n > 3 ? 2 : 0) * 0x27D4EB2Fu ^
                                b(n > 4 ? n - 3 : 0) * 0x165667B1u;
        return h ^ (h >> 15);
    }
    void Reconstruir() {
        std::size_t n = 16;
        while (n < FItens.size() * 4) n *= 2;
        FSlots.assign(n, -1);
        for (std::size_t i = 0; i < FItens.size(); ++i) {
            if (FItens[i].Chave.size() > kMaxChave) continue;
            for (std::size_t s = Hash(FItens[i].Chave) & (n - 1);; s = (s + 1) & (n - 1)) {
                if (FSlots[s] < 0) {
                    FSlots[s] = static_cast<std::int32_t>(i);
                    break;
                }
            }
        }
    }

    std::vector<Item> FItens;
    std::vector<std::int32_t> FSlots;
};

}  // namespace mesaflux::posprinter
