// The engine's stream cipher: three chained permutation generators of 463, 251 and
// 181 entries. Each step follows the RC4 output step on its own table size; the first
// generator mixes in the previous cipher byte, each later one the previous
// generator's output, and the keystream byte is the low byte of the three outputs'
// sum. Each table's key schedule follows the RC4 key schedule, with one mixing
// accumulator carried through all three and the later tables keyed by bytes folded
// from the earlier ones.
//
// Speed. Whole files go through here byte by byte.
// - Enciphering is one dependency chain per byte: the cipher byte is the next step's
//   feedback, and each generator adds two dependent table loads. The chained step
//   therefore puts nothing but those loads on the chain: each table is stored in
//   several consecutive copies, so "base + input" and "t[i] + t[j]" index the copies
//   as they stand, with no remainder, and every address is "row pointer + index
//   register", computed before the index arrives.
// - Deciphering knows every feedback byte in advance, so the steps of successive
//   bytes overlap and the limit is the work per byte. Its step finds the canonical j
//   with one table lookup and writes only the copies that are read, and the buffer
//   is done in two passes per block (the first two generators, then the third) so
//   that each pass keeps its positions in registers.
// - Remainders that remain are table lookups off the chain; nothing branches on
//   data, nothing is called or allocated per byte.

#include "engine/cipher.h"

#include <algorithm>
#include <array>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/codepage.h"
#include "platform/runtime_error.h"

namespace crds {
namespace {

// Hides where a value came from. Applied to a row pointer, it keeps "row[index]" as
// one load with the index in a register (reassociated, an add lands on the dependency
// chain). An empty asm emits no instruction.
template <typename T>
[[gnu::always_inline]] inline T Opaque(T v) {
#if defined(__GNUC__)
    asm("" : "+r"(v));
#endif
    return v;
}

// p[at + k * N] = v for every k in Ks, unrolled.
template <std::ptrdiff_t N, typename T, std::ptrdiff_t... Ks>
[[gnu::always_inline]] inline void StoreAt(T* p, std::ptrdiff_t at, T v,
                                           std::integer_sequence<std::ptrdiff_t, Ks...>) {
    ((p[at + Ks * N] = v), ...);
}

// One generator of N entries whose step inputs x stay below MaxX. Its table t holds
// copies of the permutation, copy 0 at t: reads use copies 0 .. R-1, where R is the
// smallest count with (N - 1) + (MaxX - 1) < R * N (the chained step reads
// t[base + x]). The copies 1-R .. 2R-2 exist so that the chained step can write
// around base + x (see Chained); only 0 .. R-1 are ever read.
template <std::size_t N, std::size_t MaxX, typename T>
struct Generator {
    static constexpr std::size_t kReadCopies = (N + MaxX - 2) / N + 1;
    static_assert(kReadCopies == 2 || kReadCopies == 3);
    static constexpr std::size_t kCopies = 3 * kReadCopies - 2;
    static constexpr std::size_t kOrigin = (kReadCopies - 1) * N;  // copy 0 in the storage
    static constexpr std::size_t kModSize = 2 * N + MaxX - 2;      // j + t[i] + x < this

    template <std::ptrdiff_t... Ks>
    using Seq = std::integer_sequence<std::ptrdiff_t, Ks...>;
    using ReadCopies = std::conditional_t<kReadCopies == 2, Seq<0, 1>, Seq<0, 1, 2>>;
    using Around = std::conditional_t<kReadCopies == 2, Seq<-1, 0, 1>, Seq<-2, -1, 0, 1, 2>>;

    // A generator's positions during a buffer: i is the position the next step uses
    // (already advanced), next the entry t[i]. Each step reads the following entry
    // before its own stores and corrects for the one they can change (t[j] when j is
    // that position): read after them, the load would wait on the store to t[j], whose
    // address comes late, or be run ahead of it and replayed.
    struct Position {
        std::size_t i, j, next;

        Position(const T* t, std::uint32_t lastI, std::uint32_t lastJ)
            : i(lastI + 1 == N ? 0 : lastI + 1), j(lastJ), next(t[i]) {}
        std::uint32_t LastI() const { return static_cast<std::uint32_t>(i == 0 ? N - 1 : i - 1); }
        std::uint32_t LastJ() const { return static_cast<std::uint32_t>(j); }
    };

    // The step for a chain: i = (i + 1) mod N; j = (j + t[i] + x) mod N; swap t[i] and
    // t[j]; return t[(t[i] + t[j]) mod N]. Only the load of t[base + x] and the output
    // load depend on x. The new t[j] is written at base + x and at every multiple of N
    // up to R - 1 either side, which covers the read copies wherever base + x lies, so
    // the stores need no reduced index and their addresses are known as soon as the
    // load's; the canonical j for the next step is looked up off the chain.
    [[gnu::always_inline]] static std::size_t Chained(T* t, Position& p, std::size_t x) {
        const std::size_t i = p.i;
        const std::size_t pi = p.next;
        const std::size_t base = mod[p.j + pi];
        const std::size_t pj = Opaque(t + base)[x];
        const std::size_t after = (i + 1 == N) ? 0 : i + 1;
        const std::size_t following = t[after];
        StoreAt<std::ptrdiff_t{N}>(t + i, 0, static_cast<T>(pj), ReadCopies{});
        StoreAt<std::ptrdiff_t{N}>(Opaque(t + base), static_cast<std::ptrdiff_t>(Opaque(x)),
                                   static_cast<T>(pi), Around{});
        const std::size_t j = Opaque(mod + base)[x];
        p.next = j == after ? pi : following;
        p.i = after;
        p.j = j;
        return Opaque(t + pi)[pj];
    }

    // The same step when x is known early: one lookup gives the canonical j, and only
    // the read copies are written.
    [[gnu::always_inline]] static std::size_t Known(T* t, Position& p, std::size_t x) {
        const std::size_t i = p.i;
        const std::size_t pi = p.next;
        const std::size_t j = Opaque(mod + pi + x)[p.j];
        const std::size_t pj = t[j];
        const std::size_t after = (i + 1 == N) ? 0 : i + 1;
        const std::size_t following = t[after];
        StoreAt<std::ptrdiff_t{N}>(t + i, 0, static_cast<T>(pj), ReadCopies{});
        StoreAt<std::ptrdiff_t{N}>(t + j, 0, static_cast<T>(pi), ReadCopies{});
        p.next = j == after ? pi : following;
        p.i = after;
        p.j = j;
        return Opaque(t + pi)[pj];
    }

    // mod[k] = k mod N for every sum j + t[i] + x.
    static constexpr std::array<T, kModSize> kMod = [] {
        std::array<T, kModSize> table{};
        for (std::size_t k = 0; k < kModSize; ++k)
            table[k] = static_cast<T>(k % N);
        return table;
    }();
    static constexpr const T* mod = kMod.data();

    static void Load(T* storage, const std::array<std::uint16_t, N>& perm) {
        for (std::size_t c = 0; c < kCopies; ++c) {
            std::copy(perm.begin(), perm.end(), storage + c * N);
        }
    }
};

// Inputs: the feedback byte (<= 255), b1 (a low byte, <= 255), b2 (an entry of the
// 251 table, <= 250).
using Gen1 = Generator<463, 256, std::uint16_t>;
using Gen2 = Generator<251, 256, std::uint8_t>;
using Gen3 = Generator<181, 251, std::uint8_t>;

// One table's key schedule (the RC4 pattern on a table of N entries). j is carried
// from one table's schedule into the next.
template <std::size_t N>
void MixTable(std::array<std::uint16_t, N>& perm, const std::uint8_t* key, std::size_t keyLength,
              std::uint32_t& j) {
    for (std::uint32_t k = 0; k < N; ++k)
        perm[k] = static_cast<std::uint16_t>(k);
    std::size_t keyPos = 0;
    for (std::uint32_t k = 0; k < N; ++k) {
        j = (j + perm[k] + key[keyPos]) % N;
        std::swap(perm[k], perm[j]);
        if (++keyPos == keyLength)
            keyPos = 0;
    }
}

template <std::size_t N, std::size_t M>
void Fold(const std::array<std::uint16_t, N>& perm, std::array<std::uint8_t, M>& key) {
    key.fill(0);
    for (std::size_t k = 0; k < N; ++k)
        key[k % M] ^= static_cast<std::uint8_t>(perm[k] & 0xFF);
}

}  // namespace

// The generators' positions held in locals for the length of one call, so that the
// stores into the byte tables (which may alias anything) do not force reloads.
struct Cipher::Generators {
    Cipher& c;
    Gen1::Position p1;
    Gen2::Position p2;
    Gen3::Position p3;

    explicit Generators(Cipher& cipher)
        : c(cipher),
          p1(c.perm463_ + Gen1::kOrigin, c.i1_, c.j1_),
          p2(c.perm251_ + Gen2::kOrigin, c.i2_, c.j2_),
          p3(c.perm181_ + Gen3::kOrigin, c.i3_, c.j3_) {}

    void Save() const {
        c.i1_ = p1.LastI();
        c.j1_ = p1.LastJ();
        c.i2_ = p2.LastI();
        c.j2_ = p2.LastJ();
        c.i3_ = p3.LastI();
        c.j3_ = p3.LastJ();
    }

    // One step of all three generators (forced inline: a call per byte costs a third
    // of the speed). Returns b1 + b2 + b3, whose low byte is the keystream byte.
    [[gnu::always_inline]] std::size_t NextChained(std::size_t fb) {
        const std::size_t b1 =
            static_cast<std::uint8_t>(Gen1::Chained(c.perm463_ + Gen1::kOrigin, p1, fb));
        const std::size_t b2 = Gen2::Chained(c.perm251_ + Gen2::kOrigin, p2, b1);
        const std::size_t b3 = Gen3::Chained(c.perm181_ + Gen3::kOrigin, p3, b2);
        return b1 + b2 + b3;
    }

    // The same when the feedback byte does not depend on the previous step's result.
    [[gnu::always_inline]] std::size_t NextKnown(std::size_t fb) {
        const std::size_t b1 =
            static_cast<std::uint8_t>(Gen1::Known(c.perm463_ + Gen1::kOrigin, p1, fb));
        const std::size_t b2 = Gen2::Known(c.perm251_ + Gen2::kOrigin, p2, b1);
        const std::size_t b3 = Gen3::Known(c.perm181_ + Gen3::kOrigin, p3, b2);
        return b1 + b2 + b3;
    }
};

void Cipher::InitKeystream(std::span<const std::uint8_t> keyA, std::span<const std::uint8_t> keyB) {
    if (keyA.empty()) {
        throw RuntimeError(ErrorNumber::InvalidArgument,
                           std::string(kInvalidArgumentText) + ": the cipher's key A is empty");
    }
    std::array<std::uint16_t, kSize1> perm1;
    std::array<std::uint16_t, kSize2> perm2;
    std::array<std::uint16_t, kSize3> perm3;
    std::array<std::uint8_t, 17> key17;
    std::array<std::uint8_t, 23> key23;
    std::uint32_t j = 0;  // one accumulator through all three schedules

    MixTable(perm1, keyA.data(), keyA.size(), j);
    Fold(perm1, key17);
    MixTable(perm2, key17.data(), key17.size(), j);
    Fold(perm2, key23);
    // Only the first 23 bytes of key B can reach the keystream.
    if (!keyB.empty()) {
        for (std::size_t k = 0; k < key23.size(); ++k)
            key23[k] ^= keyB[k % keyB.size()];
    }
    MixTable(perm3, key23.data(), key23.size(), j);

    static_assert(sizeof(perm463_) == Gen1::kCopies * kSize1 * 2);
    static_assert(sizeof(perm251_) == Gen2::kCopies * kSize2);
    static_assert(sizeof(perm181_) == Gen3::kCopies * kSize3);
    Gen1::Load(perm463_, perm1);
    Gen2::Load(perm251_, perm2);
    Gen3::Load(perm181_, perm3);
    i1_ = j1_ = i2_ = j2_ = i3_ = j3_ = 0;
    feedbackByte_ = 0;
}

void Cipher::InitKeystream(std::u16string_view keyA, std::u16string_view keyB) {
    const std::vector<std::uint8_t> a = ToAnsi(keyA);
    const std::vector<std::uint8_t> b = ToAnsi(keyB);
    InitKeystream(std::span<const std::uint8_t>(a), std::span<const std::uint8_t>(b));
}

std::uint8_t Cipher::NextKeystreamByte(std::uint8_t feedback) {
    Generators g(*this);
    const auto k = static_cast<std::uint8_t>(g.NextKnown(feedback));
    g.Save();
    return k;
}

std::uint8_t Cipher::EncryptByte(std::uint8_t plain) {
    const std::uint8_t c = plain ^ NextKeystreamByte(feedbackByte_);
    feedbackByte_ = c;
    return c;
}

std::uint8_t Cipher::DecryptByte(std::uint8_t cipher) {
    const std::uint8_t k = NextKeystreamByte(feedbackByte_);
    feedbackByte_ = cipher;
    return cipher ^ k;
}

void Cipher::EncryptBuffer(std::uint8_t* data, std::size_t count) {
    Generators g(*this);
    std::size_t fb = feedbackByte_;
    for (std::size_t n = 0; n < count; ++n) {
        fb = static_cast<std::uint8_t>(data[n] ^ g.NextChained(fb));
        data[n] = static_cast<std::uint8_t>(fb);
    }
    g.Save();
    feedbackByte_ = static_cast<std::uint8_t>(fb);
}

void Cipher::DecryptBuffer(std::uint8_t* data, std::size_t count) {
    // All feedback bytes are known, so the generators run in two passes over each
    // block: the first two together, then the third. One loop over all three runs out
    // of registers and spills its positions.
    constexpr std::size_t kBlock = 2048;
    std::uint8_t partial[kBlock];  // b1 + b2, low byte
    std::uint8_t second[kBlock];   // b2, the third generator's input
    Generators g(*this);
    std::uint8_t fb = feedbackByte_;
    for (std::size_t done = 0; done < count; done += kBlock) {
        const std::size_t n = std::min(kBlock, count - done);
        std::uint8_t* const block = data + done;
        {
            auto p1 = g.p1;
            auto p2 = g.p2;
            std::uint16_t* const t1 = perm463_ + Gen1::kOrigin;
            std::uint8_t* const t2 = perm251_ + Gen2::kOrigin;
            std::size_t x = fb;
            for (std::size_t k = 0; k < n; ++k) {
                const std::size_t b1 = static_cast<std::uint8_t>(Gen1::Known(t1, p1, x));
                const std::size_t b2 = Gen2::Known(t2, p2, b1);
                partial[k] = static_cast<std::uint8_t>(b1 + b2);
                second[k] = static_cast<std::uint8_t>(b2);
                x = block[k];
            }
            g.p1 = p1;
            g.p2 = p2;
        }
        fb = block[n - 1];
        {
            auto p3 = g.p3;
            std::uint8_t* const t3 = perm181_ + Gen3::kOrigin;
            for (std::size_t k = 0; k < n; ++k) {
                const std::size_t b3 = Gen3::Known(t3, p3, second[k]);
                block[k] ^= static_cast<std::uint8_t>(partial[k] + b3);
            }
            g.p3 = p3;
        }
    }
    g.Save();
    feedbackByte_ = fb;
}

}  // namespace crds
