// The Basic user name and password hash of the server, and their check. The
// password is kept only as a salted argon2id hash; accepted pairs are remembered
// under a keyed digest so a steady client pays one hash, not one per request.
// Thread-safe: requests verify concurrently; at most two hashes run at once.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <semaphore>
#include <set>
#include <string>
#include <string_view>

namespace mesaflux::server {

class TBasicCredentials {
public:
    // `passwordHash` as produced by HashPassword.
    TBasicCredentials(std::string username, std::string passwordHash);

    // Exact comparison of both texts (letter case counts).
    bool Verify(std::string_view username, std::string_view password);

    const std::string& Username() const { return FUsername; }

    // A new salted argon2id hash of `password`; throws std::runtime_error when out of memory.
    static std::string HashPassword(std::string_view password);
    // Whether `hash` is a hash this class can verify.
    static bool IsHash(std::string_view hash);

private:
    using Digest = std::array<uint8_t, 32>;
    Digest Keyed(std::string_view a, std::string_view b) const;

    std::string FUsername;
    std::string FPasswordHash;
    std::array<uint8_t, 32> FKey{};
    Digest FUserDigest{};
    std::mutex FMutex;
    std::set<Digest> FAccepted;
    std::counting_semaphore<2> FHashSlots{2};
};

}  // namespace mesaflux::server
