/*
 * Checks that Verify accepts only the exact user and password pair, even when two threads share
 * one instance, and that HashPassword gives salted argon2id text that never holds the password,
 * that IsHash recognizes, and that refuses every login when it is corrupt.
 */
#include "server/basic_credentials.h"

#include "server_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace mesaflux::testing {
namespace {

TEST(BasicCredentials, ExactComparisonOfBothTextsUnderConcurrentUse) {
    server::TBasicCredentials creds(kUser, TestPasswordHash());
    // Each near miss differs from the accepted pair only by a trailing blank, letter case or
    // emptiness, so a comparison that trimmed or folded case would count as wrong.
    struct Case { const char* user; const char* password; bool ok; } cases[] = {
        {kUser, kPassword, true},  {kUser, "lufdag ", false}, {"userzelmor ", kPassword, false},
        {"USERZELMOR", kPassword, false}, {"", "", false},     {kUser, "", false},
    };
    // Both threads bump it, hence atomic; only the total is checked, after both joins.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&] {
            for (int round = 0; round < 2; ++round)
                for (const auto& c : cases)
                    if (creds.Verify(c.user, c.password) != c.ok) ++wrong;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(BasicCredentials, StoredFormIsASaltedArgon2idHash) {
    const std::string a = server::TBasicCredentials::HashPassword("lufdag");
    const std::string b = server::TBasicCredentials::HashPassword("lufdag");
    EXPECT_TRUE(server::TBasicCredentials::IsHash(a));
    // Two hashes of the same password differ, which shows each call draws a fresh salt.
    EXPECT_NE(a, b);
    EXPECT_EQ(a.find("lufdag"), std::string::npos);
    EXPECT_FALSE(server::TBasicCredentials::IsHash("lufdag"));
    // A corrupt stored hash refuses everything instead of failing open.
    server::TBasicCredentials broken(kUser, "$argon2id$garbage");
    EXPECT_FALSE(broken.Verify(kUser, "lufdag"));
}

}  // namespace
}  // namespace mesaflux::testing
