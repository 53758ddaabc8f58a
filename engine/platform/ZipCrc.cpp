#include "engine/platform/ZipCrc.h"

#include <zlib.h>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define BRIVANTA_CLMUL_CRC 1
#endif

namespace ZipCrc {
namespace {

#ifdef BRIVANTA_CLMUL_CRC
#define CLMUL_TARGET __attribute__((target("pclmul,sse4.1")))

CLMUL_TARGET inline __m128i load(const unsigned char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }

// One fold: the lane multiplied ahead by the key's two halves, added to the data it lands on.
CLMUL_TARGET inline __m128i step(__m128i x, __m128i key, __m128i next) {
    const __m128i low = _mm_clmulepi64_si128(x, key, 0x00);
    const __m128i high = _mm_clmulepi64_si128(x, key, 0x11);
    return _mm_xor_si128(_mm_xor_si128(low, high), next);
}

// Folding with the constants x^(k) mod P for the reflected zip polynomial (0xEDB88320): four lanes
// of 128 bits fold 512 bits ahead, one lane 128 bits ahead, then 128 -> 64 -> 32 bits and a Barrett
// reduction. Takes the CRC in its inverted running form; size is a multiple of 16, at least 64.
CLMUL_TARGET uint32_t fold(uint32_t crc, const unsigned char* p, size_t size) {
    alignas(16) static const uint64_t k1k2[] = {0x0154442bd4, 0x01c6e41596};
    alignas(16) static const uint64_t k3k4[] = {0x01751997d0, 0x00ccaa009e};
    alignas(16) static const uint64_t k5k0[] = {0x0163cd6124, 0x0000000000};
    alignas(16) static const uint64_t poly[] = {0x01db710641, 0x01f7011641};

    __m128i x1 = load(p), x2 = load(p + 16), x3 = load(p + 32), x4 = load(p + 48);
    x1 = _mm_xor_si128(x1, _mm_cvtsi32_si128(static_cast<int>(crc)));
    __m128i k = _mm_load_si128(reinterpret_cast<const __m128i*>(k1k2));
    p += 64;
    size -= 64;
    for (; size >= 64; p += 64, size -= 64) {
        x1 = step(x1, k, load(p));
        x2 = step(x2, k, load(p + 16));
        x3 = step(x3, k, load(p + 32));
        x4 = step(x4, k, load(p + 48));
    }
    k = _mm_load_si128(reinterpret_cast<const __m128i*>(k3k4));
    x1 = step(x1, k, x2);
    x1 = step(x1, k, x3);
    x1 = step(x1, k, x4);
    for (; size >= 16; p += 16, size -= 16) x1 = step(x1, k, load(p));

    // 128 -> 64 bits.
    const __m128i mask = _mm_setr_epi32(~0, 0, ~0, 0);
    __m128i x = _mm_clmulepi64_si128(x1, k, 0x10);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x);
    // 64 -> 32 bits.
    k = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(k5k0));
    x = _mm_srli_si128(x1, 4);
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, mask), k, 0x00), x);
    // Barrett reduction to the 32-bit remainder.
    k = _mm_load_si128(reinterpret_cast<const __m128i*>(poly));
    x = _mm_and_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, mask), k, 0x10), mask);
    x = _mm_clmulepi64_si128(x, k, 0x00);
    x1 = _mm_xor_si128(x1, x);
    return static_cast<uint32_t>(_mm_extract_epi32(x1, 1));
}

bool canFold() {
    static const bool yes = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return yes;
}
#endif

uint32_t zlibCrc(uint32_t crc, const unsigned char* data, size_t size) {
    return static_cast<uint32_t>(crc32_z(crc, data, size));
}

} // namespace

uint32_t update(uint32_t crc, const unsigned char* data, size_t size) {
#ifdef BRIVANTA_CLMUL_CRC
    if (size >= 64 && canFold()) {
        const size_t folded = size & ~static_cast<size_t>(15);
        crc = ~fold(~crc, data, folded);
        data += folded;
        size -= folded;
    }
#endif
    return size ? zlibCrc(crc, data, size) : crc;
}

} // namespace ZipCrc
