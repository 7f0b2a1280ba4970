#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "runner/vocabulary/siphash.hpp"

namespace runner {
namespace {

// The bytes 00 01 02 ... n-1.
std::string counting_bytes(std::size_t n) {
    std::string bytes;
    for (std::size_t i = 0; i < n; ++i) bytes.push_back(static_cast<char>(i));
    return bytes;
}

// Key 00 01 ... 0f, as the reference test vectors use it.
constexpr SipKey reference_key{0x0706050403020100ULL, 0x0f0e0d0c0b0a0908ULL};

TEST(SipHash, TwoFourMatchesTheReferenceVectors) {
    EXPECT_EQ(sip_hash(reference_key, 2, 4, ""), 0x726fdb47dd0e0e31ULL);
    EXPECT_EQ(sip_hash(reference_key, 2, 4, counting_bytes(1)), 0x74f839c593dc67fdULL);
    EXPECT_EQ(sip_hash(reference_key, 2, 4, counting_bytes(15)), 0xa129ca6149be45e5ULL);
}

struct Vector {
    std::size_t length;
    std::uint64_t hash;
};

// Derived with siphash_reference.py beside this file, an independent
// implementation that reproduces the SipHash-2-4 reference vectors and agrees
// with the Python interpreter's built-in SipHash-1-3 string hash. Lengths
// around the 8-byte block size exercise the tail handling.
TEST(SipHash, OneThreeWithTheReferenceKey) {
    const Vector vectors[] = {
        {0, 0xabac0158050fc4dcULL},  {1, 0xc9f49bf37d57ca93ULL},  {7, 0xd3927d989bb11140ULL},
        {8, 0x369095118d299a8eULL},  {9, 0x25a48eb36c063de4ULL},  {15, 0xd320d86d2a519956ULL},
        {16, 0xcc4fdd1a7d908b66ULL}, {63, 0x9d199062b7bbb3a8ULL},
    };
    for (const Vector& v : vectors)
        EXPECT_EQ(sip_hash(reference_key, 1, 3, counting_bytes(v.length)), v.hash) << v.length;
}

TEST(SipHash, OneThreeWithTheZeroKey) {
    EXPECT_EQ(sip_hash_1_3("a"), 0x407448d2b89b1813ULL);
    EXPECT_EQ(sip_hash_1_3("abc"), 0xc03bc3a0042630f2ULL);
    EXPECT_EQ(sip_hash_1_3(counting_bytes(7)), 0x2f098ab0c751325aULL);
    EXPECT_EQ(sip_hash_1_3(counting_bytes(8)), 0xead411e67ebe2eeaULL);
    EXPECT_EQ(sip_hash_1_3(counting_bytes(9)), 0x75927f9d95124362ULL);
    EXPECT_EQ(sip_hash_1_3(counting_bytes(63)), 0x385d3e39e5f37359ULL);
}

TEST(SipHash, IntegersAreFedLeastSignificantByteFirst) {
    std::string bytes;
    append_le64(bytes, 0x0807060504030201ULL);
    EXPECT_EQ(bytes, std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8));
}

}  // namespace
}  // namespace runner
