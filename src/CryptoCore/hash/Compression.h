/*
 * Declares the block functions among which Hash::compress chooses by hash type. They update the
 * state in place and know nothing of padding or message length, which Hash handles. MD5 uses four
 * state words, SHA-1 and HAS-160 five, the others eight.
 */
#pragma once

// The compression functions. Each takes `count` whole blocks straight from the caller's data.

#include <array>

#include "CryptoCore/hash/Hash.h"

namespace Halyard {

void md5Compress(u32* state, const u8* blocks, size_t count);
void has160Compress(u32* state, const u8* blocks, size_t count);
void sha1Compress(u32* state, const u8* blocks, size_t count);
void sha256Compress(u32* state, const u8* blocks, size_t count);
void sha512Compress(u64* state, const u8* blocks, size_t count);

#if defined(__x86_64__)
// sha1Compress asks this on each call before it hands over to sha1CompressX86.
bool hasShaExtensions();
void sha1CompressX86(u32* state, const u8* blocks, size_t count);
void sha256CompressX86(u32* state, const u8* blocks, size_t count);
void sha512CompressAvx2(u64* state, const u8* blocks, size_t count);
void sha512CompressAvx512(u64* state, const u8* blocks, size_t count);
#endif

extern const std::array<u32, 64> kSha256RoundConstants;
extern const std::array<u64, 80> kSha512RoundConstants;

}  // namespace Halyard
