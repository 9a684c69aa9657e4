// HuffmanEncode: the HE3 encoder's pieces (he3_encoder.h) in a row, with the
// checkpoints of each pass in between.
//
// 1. Count the byte values (checkpoint every 1000 bytes).
// 2. Plan the block: code tree, codes, form.
// 3. Stored form: the bytes unchanged behind "HE0" CR. Coded form: the check byte's
//    pass (checkpoint every 10000 bytes; its value came with the counting), the head,
//    then the codes of the input bytes (checkpoint every 10000 bytes).
//
// Memory: the block is sized exactly before packing, so nothing beyond the input and
// the block is held.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/he3.h"
#include "engine/he3_encoder.h"
#include "engine/he3_format.h"
#include "platform/runtime_error.h"

namespace crds {

namespace {

// Returns false when cancelled.
bool CountValues(const std::uint8_t* data, std::int32_t n, CryptControl& control,
                 He3Encoder& encoder) {
    for (std::int32_t i = 0; i < n; i += he3::kCountCheckpointInterval) {
        if (control.CheckpointCancelled(3.0 * i / n))
            return false;
        const std::int32_t size = std::min(he3::kCountCheckpointInterval, n - i);
        encoder.Count(data + i, static_cast<std::size_t>(size));
    }
    return true;
}

void MakeStoredForm(std::vector<std::uint8_t>& data, std::int32_t n) {
    const auto size = static_cast<std::size_t>(n);
    if (data.capacity() >= size + he3::kIdSize) {
        data.resize(size + he3::kIdSize);
        std::memmove(data.data() + he3::kIdSize, data.data(), size);
        std::memcpy(data.data(), he3::kStoredId, he3::kIdSize);
        return;
    }
    // Growing in place would double the capacity; an exact block holds only what it must.
    std::vector<std::uint8_t> block(size + he3::kIdSize);
    std::memcpy(block.data(), he3::kStoredId, he3::kIdSize);
    std::memcpy(block.data() + he3::kIdSize, data.data(), size);
    data = std::move(block);
}

// The check byte's own pass. Its value came with the counting; the pass keeps its
// checkpoints, so the host sees the same pumping, progress and cancelling.
bool CheckBytePass(std::int32_t n, CryptControl& control) {
    for (std::int32_t i = 0; i < n; i += he3::kPassCheckpointInterval) {
        if (control.CheckpointCancelled(3.0 * i / n + 3.0))
            return false;
    }
    return true;
}

// Returns false when cancelled.
bool PackData(const std::uint8_t* data, std::int32_t n, CryptControl& control,
              He3Encoder::Packer& packer) {
    for (std::int32_t i = 0; i < n; i += he3::kPassCheckpointInterval) {
        if (control.CheckpointCancelled(44.0 * i / n + 6.0))
            return false;
        const std::int32_t size = std::min(he3::kPassCheckpointInterval, n - i);
        packer.Pack(data + i, static_cast<std::size_t>(size));
    }
    packer.Finish();
    return true;
}

}  // namespace

void HuffmanEncode(std::vector<std::uint8_t>& data, std::int32_t length, CryptControl& control) {
    if (length < 0 || static_cast<std::size_t>(length) > data.size())
        RaiseSubscriptOutOfRange();
    const std::int32_t n = length;
    if (n == 0) {
        data.assign(std::begin(he3::kStoredId), std::end(he3::kStoredId));
        return;
    }

    He3Encoder encoder;
    if (!CountValues(data.data(), n, control, encoder))
        return;
    encoder.Plan(n);
    if (encoder.Stored()) {
        MakeStoredForm(data, n);
        return;
    }
    if (!CheckBytePass(n, control))
        return;

    const std::size_t blockSize = encoder.BlockSize();
    // Spare bytes take the bit writer's last word stores; they are cut off again
    // before the block is handed over.
    std::vector<std::uint8_t> block(blockSize + He3Encoder::kPackSlack);
    encoder.WriteHead(block.data());
    He3Encoder::Packer packer(encoder, block.data());
    if (!PackData(data.data(), n, control, packer))
        return;

    block.resize(blockSize);  // shrinks in place: no copy
    data = std::move(block);
}

}  // namespace crds
