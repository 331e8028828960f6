#include "server/basic_credentials.h"

#include <sodium.h>

#include <stdexcept>

namespace mesaflux::server {
namespace {

void InitSodium() {
    static const int ok = sodium_init();
    if (ok < 0) throw std::runtime_error("libsodium could not be initialised");
}

// Cached pairs are few (one per client password); past this the cache starts over.
constexpr size_t kMaxAccepted = 256;

// argon2id with 19 MiB and two passes: the common minimum for interactive logins, and
// small enough that the two hashes allowed at once stay within a POS box's memory.
constexpr unsigned long long kOpsLimit = 2;
constexpr size_t kMemLimit = 19 * 1024 * 1024;

}  // namespace

TBasicCredentials::TBasicCredentials(std::string username, std::string passwordHash)
    : FUsername(std::move(username)), FPasswordHash(std::move(passwordHash)) {
    InitSodium();
    randombytes_buf(FKey.data(), FKey.size());
    FUserDigest = Keyed(FUsername, {});
}

TBasicCredentials::Digest TBasicCredentials::Keyed(std::string_view a, std::string_view b) const {
    Digest out{};
    crypto_generichash_state st;
    crypto_generichash_init(&st, FKey.data(), FKey.size(), out.size());
    const uint64_t la = a.size();
    crypto_generichash_update(&st, reinterpret_cast<const unsigned char*>(&la), sizeof la);
    crypto_generichash_update(&st, reinterpret_cast<const unsigned char*>(a.data()), a.size());
    crypto_generichash_update(&st, reinterpret_cast<const unsigned char*>(b.data()), b.size());
    crypto_generichash_final(&st, out.data(), out.size());
    return out;
}

bool TBasicCredentials::Verify(std::string_view username, std::string_view password) {
    const Digest user = Keyed(username, {});
    const bool userOk = sodium_memcmp(user.data(), FUserDigest.data(), user.size()) == 0;
    const Digest pair = Keyed(username, password);
    {
        std::lock_guard<std::mutex> lock(FMutex);
        if (userOk && FAccepted.count(pair)) return true;
    }
    FHashSlots.acquire();
    struct Release {
        std::counting_semaphore<2>& s;
        ~Release() { s.release(); }
    } release{FHashSlots};
    {
        // Another request may have verified the same pair while this one waited.
        std::lock_guard<std::mutex> lock(FMutex);
        if (userOk && FAccepted.count(pair)) return true;
    }
    const bool passwordOk =
        crypto_pwhash_str_verify(FPasswordHash.c_str(), password.data(), password.size()) == 0;
    if (!userOk || !passwordOk) return false;
    std::lock_guard<std::mutex> lock(FMutex);
    if (FAccepted.size() >= kMaxAccepted) FAccepted.clear();
    FAccepted.insert(pair);
    return true;
}

std::string TBasicCredentials::HashPassword(std::string_view password) {
    InitSodium();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.data(), password.size(), kOpsLimit, kMemLimit) != 0)
        throw std::runtime_error("Sem memória para calcular o hash da senha");
    return out;
}

bool TBasicCredentials::IsHash(std::string_view hash) {
    return hash.rfind(crypto_pwhash_argon2id_STRPREFIX, 0) == 0;
}

}  // namespace mesaflux::server
