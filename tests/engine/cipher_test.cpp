/*
 * Checks the fast Cipher against ReferenceCipher, a plain step-by-step copy, over random and
 * skewed keys and inputs, pinned outputs, mixes of buffer and single-byte calls on one stream, key
 * reach and failing key schedules. The reference chains three swap-based generators over tables of
 * 463, 251 and 181 entries: key A shuffles the first, a 17-byte key folded from it shuffles the
 * second, and a 23-byte key folded from that and mixed with key B shuffles the third. Each
 * keystream byte also takes a feedback byte, the last cipher byte, so both directions must step in
 * the same order. InitKeystream comes before any other call.
 */
#include "engine/cipher.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/keys.h"
#include "platform/runtime_error.h"

namespace crds {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The cipher written out plainly, step by step with remainders, as the yardstick for
// the fast implementation.
class ReferenceCipher {
public:
    // Key A needs at least one byte, since its bytes are read as keyA[k % la]; key B may be empty.
    void InitKeystream(const Bytes& keyA, const Bytes& keyB) {
        const int la = static_cast<int>(keyA.size());
        const int lb = static_cast<int>(keyB.size());
        int key17[17] = {};
        int key23[23] = {};
        int j = 0;
        for (int k = 0; k < 463; ++k)
            p463_[k] = k;
        i1_ = j1_ = 0;
        // j carries over from one shuffle into the next and is never reset between the tables.
        for (int k = 0; k < 463; ++k) {
            j = (j + p463_[k] + keyA[k % la]) % 463;
            std::swap(p463_[k], p463_[j]);
        }
        // Folds every entry of the 463-table, taken mod 256, into 17 slots by XOR: entry 20 lands
        // in slot 3, as 20 % 17 = 3.
        for (int k = 0; k < 463; ++k)
            key17[k % 17] ^= p463_[k] % 256;
        for (int k = 0; k < 251; ++k)
            p251_[k] = k;
        i2_ = j2_ = 0;
        for (int k = 0; k < 251; ++k) {
            j = (j + p251_[k] + key17[k % 17]) % 251;
            std::swap(p251_[k], p251_[j]);
        }
        for (int k = 0; k < 251; ++k)
            key23[k % 23] ^= p251_[k] % 256;
        // Key B is XORed over the 23 bytes, repeating when shorter, so its bytes from index 23 on
        // never count; an empty key B leaves key23 as folded.
        if (lb > 0) {
            for (int k = 0; k < 23; ++k)
                key23[k] ^= keyB[k % lb];
        }
        for (int k = 0; k < 181; ++k)
            p181_[k] = k;
        for (int k = 0; k < 181; ++k) {
            j = (j + p181_[k] + key23[k % 23]) % 181;
            std::swap(p181_[k], p181_[j]);
        }
        // Every generator starts at i = 0 and j = 0, so its first step reads position 1 of its
        // table; feedback starts at 0.
        i2_ = j2_ = i3_ = j3_ = 0;
        feedback_ = 0;
    }

    // One step of all three generators: fb moves the first j, b1 moves the second, b2 the third.
    // b2 stays below 251 and b3 below 181, so the sum is taken mod 256: 200 + 240 + 170 = 610
    // gives 98.
    int NextKeystreamByte(int fb) {
        i1_ = (i1_ + 1) % 463;
        j1_ = (j1_ + p463_[i1_] + fb) % 463;
        std::swap(p463_[i1_], p463_[j1_]);
        const int b1 = p463_[(p463_[i1_] + p463_[j1_]) % 463] % 256;
        i2_ = (i2_ + 1) % 251;
        j2_ = (j2_ + p251_[i2_] + b1) % 251;
        std::swap(p251_[i2_], p251_[j2_]);
        const int b2 = p251_[(p251_[i2_] + p251_[j2_]) % 251];
        i3_ = (i3_ + 1) % 181;
        j3_ = (j3_ + p181_[i3_] + b2) % 181;
        std::swap(p181_[i3_], p181_[j3_]);
        const int b3 = p181_[(p181_[i3_] + p181_[j3_]) % 181];
        return (b1 + b2 + b3) % 256;
    }

    // Feedback becomes the cipher byte just produced.
    std::uint8_t EncryptByte(std::uint8_t p) {
        feedback_ = p ^ NextKeystreamByte(feedback_);
        return static_cast<std::uint8_t>(feedback_);
    }

    // The incoming cipher byte becomes the feedback, so both directions feed the same byte into
    // the next step.
    std::uint8_t DecryptByte(std::uint8_t q) {
        const int k = NextKeystreamByte(feedback_);
        feedback_ = q;
        return static_cast<std::uint8_t>(q ^ k);
    }

private:
    int p463_[463];
    int p251_[251];
    int p181_[181];
    int i1_, j1_, i2_, j2_, i3_, j3_;
    int feedback_;
};

Bytes Ascii(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

// Keeps only the low 8 bits of each generator output.
Bytes RandomBytes(std::mt19937& rng, std::size_t size) {
    Bytes out(size);
    for (auto& b : out)
        b = static_cast<std::uint8_t>(rng());
    return out;
}

Bytes BuiltInKeyA() {
    return Ascii("Quillmark");
}
Bytes BuiltInKeyB() {
    return Ascii("Completely Remove Documents From Storage Drives");
}

// Takes data by value, transforms that copy in place and returns it.
Bytes EncryptWith(const Bytes& keyA, const Bytes& keyB, Bytes data) {
    Cipher cipher;
    cipher.InitKeystream(keyA, keyB);
    cipher.EncryptBuffer(data.data(), data.size());
    return data;
}

Bytes DecryptWith(const Bytes& keyA, const Bytes& keyB, Bytes data) {
    Cipher cipher;
    cipher.InitKeystream(keyA, keyB);
    cipher.DecryptBuffer(data.data(), data.size());
    return data;
}

Bytes ReferenceEncrypt(const Bytes& keyA, const Bytes& keyB, const Bytes& plain) {
    ReferenceCipher ref;
    ref.InitKeystream(keyA, keyB);
    Bytes out;
    for (std::uint8_t b : plain)
        out.push_back(ref.EncryptByte(b));
    return out;
}

// The generator is seeded with a fixed value, so every run draws the same keys and inputs.
TEST(Cipher, MatchesReferenceOnRandomKeysAndInputs) {
    std::mt19937 rng(20240611);
    // Key A lengths include 1 and lengths past the 463 entries it can reach; key B
    // lengths include empty and lengths past the 23 bytes it can reach.
    const std::size_t keyALengths[] = {1, 2, 9, 16, 17, 462, 463, 464, 1000};
    const std::size_t keyBLengths[] = {0, 1, 16, 23, 24, 47, 300};
    // Data lengths cycle with the round number: the second key A length with an empty key B is
    // round 7 and encrypts 5000 bytes.
    const std::size_t dataLengths[] = {0, 1, 2, 3, 181, 251, 463, 5000, 70001};
    int round = 0;
    for (std::size_t la : keyALengths) {
        for (std::size_t lb : keyBLengths) {
            const Bytes keyA = RandomBytes(rng, la);
            const Bytes keyB = RandomBytes(rng, lb);
            const Bytes plain = RandomBytes(rng, dataLengths[round++ % std::size(dataLengths)]);
            const Bytes expected = ReferenceEncrypt(keyA, keyB, plain);
            ASSERT_EQ(EncryptWith(keyA, keyB, plain), expected) << la << " " << lb;
            // Deciphers the reference's output, so decryption is checked apart from the fast
            // encryption.
            ASSERT_EQ(DecryptWith(keyA, keyB, expected), plain) << la << " " << lb;
        }
    }
}

TEST(Cipher, MatchesReferenceOnSkewedInputs) {
    // Runs of one value and of extreme feedback bytes drive the index sums to their
    // largest values (j + 255, t[i] + t[j] near twice the size).
    std::mt19937 rng(7);
    const Bytes keyA = BuiltInKeyA();
    const Bytes keyB = BuiltInKeyB();
    for (std::uint8_t fill : {0x00, 0xFF, 0x80}) {
        const Bytes plain(100000, fill);
        EXPECT_EQ(EncryptWith(keyA, keyB, plain), ReferenceEncrypt(keyA, keyB, plain));
        // Deciphering a constant stream feeds the same byte back every step.
        ReferenceCipher ref;
        ref.InitKeystream(keyA, keyB);
        Bytes expected;
        for (std::uint8_t b : plain)
            expected.push_back(ref.DecryptByte(b));
        EXPECT_EQ(DecryptWith(keyA, keyB, plain), expected);
    }
    // Setting every third byte to 0xFF mixes the largest feedback into random text.
    Bytes mixed = RandomBytes(rng, 50000);
    for (std::size_t k = 0; k < mixed.size(); k += 3)
        mixed[k] = 0xFF;
    EXPECT_EQ(EncryptWith(keyA, keyB, mixed), ReferenceEncrypt(keyA, keyB, mixed));
}

TEST(Cipher, PinnedVectorsWithBuiltInKeys) {
    // Fixes the format: first keystream bytes with zero feedback, and the first cipher
    // bytes of a known text, under the built-in keys.
    Cipher cipher;
    // Sixteen steps, each given feedback 0 directly rather than the last cipher byte.
    cipher.InitKeystream(kKeyA, kKeyB);
    Bytes keystream;
    for (int k = 0; k < 16; ++k)
        keystream.push_back(cipher.NextKeystreamByte(0));
    EXPECT_EQ(keystream, (Bytes{0x67, 0xCC, 0x6B, 0xC8, 0x77, 0x26, 0x54, 0xCD, 0x95, 0xFB, 0xD6,
                                0x5A, 0x62, 0xEB, 0xF5, 0x79}));

    EXPECT_EQ(
        EncryptWith(BuiltInKeyA(), BuiltInKeyB(), Ascii("Hello, world!")),
        (Bytes{0x2F, 0xCB, 0xFF, 0x4B, 0xCE, 0x32, 0x23, 0x9F, 0x07, 0xCB, 0x37, 0xAB, 0xE0}));
    // Key B is empty, so the reference skips folding it in; zero plaintext turns each keystream
    // byte into the cipher byte.
    EXPECT_EQ(EncryptWith(Ascii("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F\x10"),
                          {}, Bytes(16, 0)),
              (Bytes{0xD0, 0xB5, 0x27, 0xA4, 0x28, 0x1E, 0xBA, 0x0F, 0x00, 0x80, 0x28, 0xE0, 0x9D,
                     0xA0, 0xCE, 0xD5}));
}

TEST(Cipher, StateAfterKeyScheduleStartsAtPositionOne) {
    // The first keystream byte follows from the tables alone with i = 1 and j = 0 in
    // each generator; the reference computes it from fresh tables.
    std::mt19937 rng(3);
    for (int round = 0; round < 20; ++round) {
        // Key A of 1 to 40 bytes, key B of 0 to 39, feedback anywhere from 0 to 255.
        const Bytes keyA = RandomBytes(rng, 1 + rng() % 40);
        const Bytes keyB = RandomBytes(rng, rng() % 40);
        const int fb = static_cast<int>(rng() % 256);
        ReferenceCipher ref;
        ref.InitKeystream(keyA, keyB);
        Cipher cipher;
        cipher.InitKeystream(keyA, keyB);
        EXPECT_EQ(cipher.NextKeystreamByte(static_cast<std::uint8_t>(fb)),
                  ref.NextKeystreamByte(fb));
        // FeedbackByte is 0: EncryptByte of 0 gives the keystream byte for feedback 0.
        Cipher fresh;
        fresh.InitKeystream(keyA, keyB);
        ReferenceCipher ref0;
        ref0.InitKeystream(keyA, keyB);
        EXPECT_EQ(fresh.EncryptByte(0), ref0.NextKeystreamByte(0));
    }
}

TEST(Cipher, SingleByteAndBufferFormsAgree) {
    std::mt19937 rng(11);
    const Bytes keyA = RandomBytes(rng, 9);
    const Bytes keyB = RandomBytes(rng, 47);
    const Bytes plain = RandomBytes(rng, 10000);

    // Interleave buffer calls of odd sizes with single-byte calls on one stream.
    Cipher bytewise;
    bytewise.InitKeystream(keyA, keyB);
    Bytes expected;
    for (std::uint8_t b : plain)
        expected.push_back(bytewise.EncryptByte(b));

    Cipher mixed;
    mixed.InitKeystream(keyA, keyB);
    Bytes data = plain;
    std::size_t pos = 0;
    while (pos < data.size()) {
        // n may be 0, so single-byte calls can follow each other directly; the last chunk is
        // clipped to what remains.
        const std::size_t n = std::min<std::size_t>(rng() % 700, data.size() - pos);
        mixed.EncryptBuffer(data.data() + pos, n);
        pos += n;
        if (pos < data.size()) {
            data[pos] = mixed.EncryptByte(data[pos]);
            ++pos;
        }
    }
    EXPECT_EQ(data, expected);

    Cipher decoder;
    decoder.InitKeystream(keyA, keyB);
    // The decoder draws fresh chunk sizes from the same generator, so its splits differ from the
    // encoder's; the result must not depend on where calls split the stream.
    pos = 0;
    while (pos < data.size()) {
        const std::size_t n = std::min<std::size_t>(rng() % 700, data.size() - pos);
        decoder.DecryptBuffer(data.data() + pos, n);
        pos += n;
        if (pos < data.size()) {
            data[pos] = decoder.DecryptByte(data[pos]);
            ++pos;
        }
    }
    EXPECT_EQ(data, plain);
}

TEST(Cipher, AnyMixOfOperationsOnOneStreamMatchesReference) {
    // The buffer forms keep their tables in different shapes internally; a stream that
    // switches between them must still step exactly like the reference.
    std::mt19937 rng(31);
    for (int stream = 0; stream < 4; ++stream) {
        const Bytes keyA = RandomBytes(rng, 1 + rng() % 30);
        const Bytes keyB = RandomBytes(rng, rng() % 30);
        Cipher cipher;
        cipher.InitKeystream(keyA, keyB);
        ReferenceCipher ref;
        ref.InitKeystream(keyA, keyB);
        for (int op = 0; op < 60; ++op) {
            // About one operation in three takes a long run of up to 5999 bytes, the rest fewer
            // than 40.
            const std::size_t n = rng() % 3 == 0 ? rng() % 6000 : rng() % 40;
            Bytes data = RandomBytes(rng, n);
            Bytes expected;
            switch (rng() % 5) {
                case 0:
                    for (std::uint8_t b : data)
                        expected.push_back(ref.EncryptByte(b));
                    cipher.EncryptBuffer(data.data(), data.size());
                    break;
                case 1:
                    for (std::uint8_t b : data)
                        expected.push_back(ref.DecryptByte(b));
                    cipher.DecryptBuffer(data.data(), data.size());
                    break;
                case 2:
                    for (auto& b : data) {
                        expected.push_back(ref.EncryptByte(b));
                        b = cipher.EncryptByte(b);
                    }
                    break;
                case 3:
                    for (auto& b : data) {
                        expected.push_back(ref.DecryptByte(b));
                        b = cipher.DecryptByte(b);
                    }
                    break;
                default:
                    // Raw steps with the data byte as feedback: in the reference they leave the
                    // stored feedback alone, so a later EncryptByte or DecryptByte still chains
                    // from the last cipher byte, and the Cipher must keep the same rule.
                    for (auto& b : data) {
                        expected.push_back(static_cast<std::uint8_t>(ref.NextKeystreamByte(b)));
                        b = cipher.NextKeystreamByte(b);
                    }
                    break;
            }
            ASSERT_EQ(data, expected) << "stream " << stream << " op " << op;
        }
    }
}

TEST(Cipher, RoundTripAndDeterminism) {
    std::mt19937 rng(5);
    const Bytes plain = RandomBytes(rng, 4096);
    const Bytes once = EncryptWith(BuiltInKeyA(), BuiltInKeyB(), plain);
    EXPECT_EQ(EncryptWith(BuiltInKeyA(), BuiltInKeyB(), plain), once);
    EXPECT_NE(once, plain);
    EXPECT_EQ(DecryptWith(BuiltInKeyA(), BuiltInKeyB(), once), plain);
    // A new key schedule discards the old stream entirely.
    Cipher cipher;
    cipher.InitKeystream(Ascii("other"), Ascii("keys"));
    Bytes scratch = plain;
    cipher.EncryptBuffer(scratch.data(), scratch.size());
    // A schedule rerun on a used cipher must give the same bytes as a fresh one.
    cipher.InitKeystream(BuiltInKeyA(), BuiltInKeyB());
    scratch = plain;
    cipher.EncryptBuffer(scratch.data(), scratch.size());
    EXPECT_EQ(scratch, once);
}

TEST(Cipher, OneFlippedCipherByteGarblesTheRest) {
    std::mt19937 rng(9);
    const Bytes plain = RandomBytes(rng, 2000);
    Bytes cipherText = EncryptWith(BuiltInKeyA(), BuiltInKeyB(), plain);
    const std::size_t at = 1000;
    // The flipped byte decrypts with an unchanged keystream byte, since that came from the earlier
    // feedback; from the next byte on the feedback differs and the stream diverges.
    cipherText[at] ^= 0x01;
    const Bytes back = DecryptWith(BuiltInKeyA(), BuiltInKeyB(), cipherText);
    EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + at, back.begin()));
    EXPECT_EQ(back[at], plain[at] ^ 0x01);
    std::size_t differing = 0;
    for (std::size_t k = at + 1; k < plain.size(); ++k)
        differing += back[k] != plain[k];
    // A byte matches by chance about once in 256, so more than nine in ten after the flip must
    // differ.
    EXPECT_GT(differing, (plain.size() - at) * 9 / 10);
}

TEST(Cipher, KeyReachIsLimited) {
    std::mt19937 rng(13);
    const Bytes plain = RandomBytes(rng, 3000);
    // Key B: characters 24 and beyond have no effect (23 are folded in).
    const Bytes keyB = BuiltInKeyB();
    Bytes keyBChanged = keyB;
    // Flips every key B byte from index 23 on; only indexes 0 to 22 are folded in.
    for (std::size_t k = 23; k < keyBChanged.size(); ++k)
        keyBChanged[k] ^= 0x55;
    EXPECT_EQ(EncryptWith(BuiltInKeyA(), keyB, plain),
              EncryptWith(BuiltInKeyA(), keyBChanged, plain));
    Bytes keyBPrefix = keyB;
    keyBPrefix[22] ^= 0x01;
    EXPECT_NE(EncryptWith(BuiltInKeyA(), keyB, plain),
              EncryptWith(BuiltInKeyA(), keyBPrefix, plain));

    // Key A: characters past 463 have no effect; character 463 does.
    Bytes longA = RandomBytes(rng, 600);
    Bytes longAChanged = longA;
    // Indexes 463 to 599 are never read: the 463 shuffle steps read keyA[k % 600] with k below
    // 463.
    for (std::size_t k = 463; k < longAChanged.size(); ++k)
        longAChanged[k] ^= 0x33;
    EXPECT_EQ(EncryptWith(longA, keyB, plain), EncryptWith(longAChanged, keyB, plain));
    // Index 462 is read by the last shuffle step, so changing it changes the output.
    longAChanged[462] ^= 0x01;
    EXPECT_NE(EncryptWith(longA, keyB, plain), EncryptWith(longAChanged, keyB, plain));
}

TEST(Cipher, KeysAreBytesAndTextKeysGoThroughTheCodePage) {
    const Bytes plain(64, 0x5A);
    // A zero byte is part of the key, not its end.
    const Bytes withZero = {'a', 0, 'b'};
    // The key goes in with its length, so a zero byte does not end it.
    EXPECT_NE(EncryptWith(withZero, {}, plain), EncryptWith(Ascii("a"), {}, plain));
    EXPECT_EQ(EncryptWith(withZero, {}, plain), ReferenceEncrypt(withZero, {}, plain));

    Cipher text;
    text.InitKeystream(std::u16string_view(u"a\0b\u20AC\u4E2D", 5), std::u16string_view(u"\u00E9"));
    Bytes viaText = plain;
    text.EncryptBuffer(viaText.data(), viaText.size());
    // The expected bytes show the text keys turned one character to one byte: é to 0xE9, the euro
    // sign to 0x80 and the last character to '?'.
    EXPECT_EQ(viaText, ReferenceEncrypt({'a', 0, 'b', 0x80, '?'}, {0xE9}, plain));
}

TEST(Cipher, EmptyKeyARaisesInvalidArgumentAndKeepsTheStream) {
    Cipher cipher;
    cipher.InitKeystream(BuiltInKeyA(), BuiltInKeyB());
    // Taken before the failing calls, to show that they leave the stream where it was.
    const std::uint8_t first = cipher.EncryptByte(0x41);
    try {
        cipher.InitKeystream(Bytes{}, BuiltInKeyB());
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), ErrorNumber::InvalidArgument);
        EXPECT_NE(e.description().find("key A"), std::string::npos);
    }
    // An empty text key A fails as well.
    EXPECT_THROW(cipher.InitKeystream(u"", u"x"), RuntimeError);
    // Nothing was touched: the stream goes on as if the call had not happened.
    ReferenceCipher ref;
    ref.InitKeystream(BuiltInKeyA(), BuiltInKeyB());
    EXPECT_EQ(ref.EncryptByte(0x41), first);
    // A matching second byte shows that the tables and the feedback survived both failures.
    EXPECT_EQ(cipher.EncryptByte(0x42), ref.EncryptByte(0x42));
}

}  // namespace
}  // namespace crds
