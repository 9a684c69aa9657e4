#pragma once
// The second thread of an overlapped scrambling. It reads and counts pieces of the
// source beside the caller, each thread taking the next piece not yet taken; packs the
// HE3 data in pieces once the caller has planned the block; and, when the file is
// scrambled in place, writes the container while the caller enciphers, over the file or
// into its recovery copy: the head at once, each enciphered piece as it is handed over,
// the old tail beyond the container with random bytes in between, and at the end the
// trailer, the flush and the cut.
//
// The caller's thread keeps the host's side (pumping events, the cancel flag, the
// progress): it waits for a stage with a time limit and pumps in between. Positions
// cross between the threads as atomics, everything else under one lock. A failure on
// this thread stops it and is raised again on the caller's thread at its next wait.

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "engine/container_format.h"
#include "engine/he3_encoder.h"
#include "platform/file_io.h"

namespace crds {

class ScrambleWorker {
public:
    // Starts the thread, which reads pieces of `piece` bytes of `input` (the caller's,
    // which must outlive the thread) into `content`, `size` bytes in all, and counts
    // them.
    ScrambleWorker(OpenFile& input, std::filesystem::path source, std::uint8_t* content,
                   std::size_t size, std::size_t piece);
    // Stops the thread and waits for it.
    ~ScrambleWorker();
    ScrambleWorker(const ScrambleWorker&) = delete;
    ScrambleWorker& operator=(const ScrambleWorker&) = delete;

    // The caller's share of reading and counting: takes the next piece not yet taken
    // (false when none is left), and reads it into the content.
    bool TakePiece(std::size_t& offset, std::size_t& count);
    void ReadPiece(std::size_t offset, std::size_t count);
    // Bytes the thread has counted so far.
    std::size_t CountedHere() const { return counted_.load(std::memory_order_relaxed); }

    // The waits: true once the stage is done or has reached `count`, false when
    // `limit` ran out first. A failure of the thread is raised here.
    bool WaitCounted(std::chrono::milliseconds limit);
    bool WaitPacked(std::size_t count, std::chrono::milliseconds limit);
    // The thread's counts, once WaitCounted said so.
    const He3Encoder& Counts() const { return counts_; }

    // Packs the content's codes into `block`, whose head the caller has written. With
    // no encoder the block is the stored form and is complete as it stands.
    void StartPacking(const He3Encoder* encoder, std::uint8_t* block, std::size_t blockSize);

    // Writes the container over `output` (the caller's, open until the thread is
    // stopped) as the block is enciphered: `head` is the banner and the enciphered header.
    void StartWriting(OpenFile& output, std::vector<std::uint8_t> head);
    // The block's first `count` bytes are enciphered (and no longer change).
    void Enciphered(std::size_t count);
    // All of the block is enciphered: the thread writes the rest and the trailer,
    // flushes, cuts a longer old file to the container's length and flushes again.
    void Finish(std::array<std::uint8_t, kTrailerSize> trailer);
    bool WaitWritten(std::chrono::milliseconds limit);

    // Stops the thread after the piece at hand and waits for it. Idempotent.
    void Stop();
    // After Stop: the output, when anything was written to it.
    OpenFile* Touched() { return touched_ ? output_ : nullptr; }

private:
    enum class Task { None, Pack, WriteHead, WriteBlock, WriteTail, Complete };

    void Run();
    void ReadAndCount();
    Task NextTask();  // under the lock
    void Do(Task task);
    bool WaitFor(const std::atomic<std::size_t>& position, std::size_t count,
                 std::chrono::milliseconds limit);
    void Publish(std::atomic<std::size_t>& position, std::size_t value);

    // Set at construction.
    OpenFile& input_;
    std::filesystem::path source_;
    std::uint8_t* content_;
    std::size_t size_;
    std::size_t piece_;

    std::mutex mutex_;
    std::condition_variable changed_;
    // Under the lock.
    bool stop_ = false;
    std::exception_ptr failure_;
    const He3Encoder* encoder_ = nullptr;
    std::uint8_t* block_ = nullptr;
    std::size_t blockSize_ = 0;
    bool packing_ = false;
    OpenFile* output_ = nullptr;  // set: writing
    std::vector<std::uint8_t> head_;
    std::array<std::uint8_t, kTrailerSize> trailer_{};
    bool finished_ = false;

    std::atomic<bool> stopping_{false};
    std::atomic<bool> failed_{false};
    std::atomic<bool> written_{false};
    std::atomic<std::size_t> nextPiece_{0};
    std::atomic<std::size_t> counted_{0};
    std::atomic<bool> countDone_{false};
    std::atomic<std::size_t> packed_{0};
    std::atomic<std::size_t> enciphered_{0};

    // The caller's own: where it last woke the thread about enciphered bytes.
    std::size_t nextWake_ = 0;

    // The thread's own (read by the caller only after the wait that says so).
    He3Encoder counts_;
    std::optional<He3Encoder::Packer> packer_;
    std::size_t packedInput_ = 0;
    bool headWritten_ = false;
    bool touched_ = false;
    std::uint64_t oldSize_ = 0;
    std::uint64_t length_ = 0;
    std::size_t blockWritten_ = 0;
    std::uint64_t tailFrom_ = 0;
    bool completed_ = false;

    std::thread thread_;  // last: starts once everything above is set up
};

}  // namespace crds
