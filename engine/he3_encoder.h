#pragma once
// The HE3 encoder in pieces: count the input a piece at a time, plan the block (code
// tree, codes, sizes, form), write the block's head, then pack the input's codes a
// piece at a time. HuffmanEncode runs the pieces in a row with its checkpoints in
// between; the overlapped scrambling runs them beside the cipher, so that a piece of
// the block can be enciphered while the next is packed. Either way the block's bytes
// are the same: only where the work stops and resumes differs.

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/he3_bits.h"
#include "engine/he3_tree.h"

namespace crds {

class He3Encoder {
public:
    // Counts `size` more input bytes and folds them into the check byte. Any split of
    // the input gives the same counts.
    void Count(const std::uint8_t* data, std::size_t size);

    // Adds what `other` counted of another part of the same input, so that two threads
    // can count one input between them.
    void Merge(const He3Encoder& other);

    // After the whole input of n bytes (n > 0) was counted: builds the code tree and the
    // codes and sizes the block.
    void Plan(std::int32_t n);

    // The stored form: the input itself behind "HE0" CR (one value repeated, or codes
    // that would not save a byte).
    bool Stored() const { return stored_; }
    // Number of distinct byte values in the input.
    int ValueCount() const { return valueCount_; }
    // The value of a one-value input (valid when ValueCount() is 1).
    std::uint8_t OnlyValue() const { return onlyValue_; }
    // The whole block, and where the coded form's packed data starts in it.
    std::size_t BlockSize() const { return blockSize_; }
    std::size_t DataOffset() const { return dataOffset_; }
    std::uint8_t CheckByte() const { return check_; }

    // Room the packer needs past the block's end for its last word stores.
    static constexpr std::size_t kPackSlack = 8;

    // Coded form: writes the header, the table and the code bits, block[0, DataOffset()).
    // Its last word store may reach kPackSlack bytes past that, which packing overwrites.
    void WriteHead(std::uint8_t* block) const;

    // Packs the codes of the input into a coded block's data section, a piece at a
    // time and in input order.
    class Packer {
    public:
        Packer(const He3Encoder& encoder, std::uint8_t* block);
        void Pack(const std::uint8_t* data, std::size_t size);
        // Bytes of the block, from its start, that no later packing changes: up to the
        // byte that still waits for more bits. Words are stored only at or past it.
        std::size_t Final() const { return static_cast<std::size_t>(writer_.Position() - block_); }
        // Writes the last partial byte; afterwards Final() is BlockSize().
        void Finish();

    private:
        const He3Encoder& encoder_;
        std::uint8_t* block_;
        he3::BitWriter writer_;
    };

private:
    std::uint32_t tables_[4][256] = {};
    std::uint64_t xorWords_ = 0;
    std::uint8_t xorTail_ = 0;

    std::int32_t n_ = 0;
    SymbolCodes codes_{};
    // The codes up to 56 bits and all the lengths, in tables of their own: packing
    // loads each as it is used, with no unpacking of a shared entry.
    std::array<std::uint64_t, 256> codeBits_{};
    std::array<std::uint8_t, 256> codeLengths_{};
    int maxLength_ = 0;
    int valueCount_ = 0;
    std::uint8_t onlyValue_ = 0;
    std::uint8_t check_ = 0;
    bool stored_ = false;
    std::size_t tableEnd_ = 0;
    std::size_t dataOffset_ = 0;
    std::size_t blockSize_ = 0;
};

}  // namespace crds
