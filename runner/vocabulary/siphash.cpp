/*
 * Computes SipHash over a byte string with round counts chosen by the caller. sip_hash seeds four
 * 64-bit words from the key, mixes in the input eight bytes at a time through SipState::compress,
 * then folds the words into one result. Blocks are read little-endian and append_le64 writes in
 * the same order, so hashes agree between hosts.
 */
#include "runner/vocabulary/siphash.hpp"

#include <bit>
#include <cstddef>

namespace runner {
namespace {

struct SipState {
    std::uint64_t v0, v1, v2, v3;

    void round() {
        v0 += v1;
        v1 = std::rotl(v1, 13);
        v1 ^= v0;
        v0 = std::rotl(v0, 32);
        v2 += v3;
        v3 = std::rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = std::rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = std::rotl(v1, 17);
        v1 ^= v2;
        v2 = std::rotl(v2, 32);
    }

    void compress(std::uint64_t block, int rounds) {
        v3 ^= block;
        for (int i = 0; i < rounds; ++i) round();
        v0 ^= block;
    }
};

// Reads up to 8 bytes as a little-endian integer, whatever the host's byte order.
std::uint64_t load_le(std::string_view bytes) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        value |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
    return value;
}

}  // namespace

std::uint64_t sip_hash(SipKey key, int compression_rounds, int finalization_rounds, std::string_view bytes) {
    SipState state{key.k0 ^ 0x736f6d6570736575ULL, key.k1 ^ 0x646f72616e646f6dULL, key.k0 ^ 0x6c7967656e657261ULL,
                   key.k1 ^ 0x7465646279746573ULL};
    // The length rounded down to whole blocks: 19 bytes give 16 and leave 3.
    std::size_t full = bytes.size() - bytes.size() % 8;
    for (std::size_t at = 0; at < full; at += 8) state.compress(load_le(bytes.substr(at, 8)), compression_rounds);
    // The last block holds the remaining bytes and the message length in its top byte.
    std::uint64_t last = load_le(bytes.substr(full)) | (static_cast<std::uint64_t>(bytes.size()) << 56);
    // This block is compressed even when no bytes remain, so 16 bytes of input take three blocks.
    // At most 7 bytes remain, so they cannot overlap the length byte.
    state.compress(last, compression_rounds);
    state.v2 ^= 0xff;
    for (int i = 0; i < finalization_rounds; ++i) state.round();
    return state.v0 ^ state.v1 ^ state.v2 ^ state.v3;
}

void append_le64(std::string& bytes, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

}  // namespace runner
