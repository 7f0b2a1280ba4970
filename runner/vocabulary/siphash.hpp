#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace runner {

// The two 64-bit halves of a SipHash key.
struct SipKey {
    std::uint64_t k0 = 0;
    std::uint64_t k1 = 0;
};

// SipHash-c-d of `bytes`: c compression rounds per 8-byte block and d
// finalization rounds, 64-bit output.
std::uint64_t sip_hash(SipKey key, int compression_rounds, int finalization_rounds, std::string_view bytes);

// SipHash-1-3 with both key halves zero: the hash behind the shuffle order.
inline std::uint64_t sip_hash_1_3(std::string_view bytes) { return sip_hash(SipKey{}, 1, 3, bytes); }

// Appends `value` as 8 bytes, least significant first, the way integers are
// fed to the hash.
void append_le64(std::string& bytes, std::uint64_t value);

}  // namespace runner
