/*
 * Runs the second thread of an overlapped scrambling and the caller-side calls that feed it. The
 * thread first reads and counts pieces alongside the caller, then loops choosing one task at a
 * time under the lock: packing, the head, enciphered block pieces, the old tail, and completion.
 * The caller hands over each stage through StartPacking, StartWriting, Enciphered and Finish. It
 * waits through WaitCounted, WaitPacked and WaitWritten, which rethrow any failure the thread
 * caught. Positions are stored as atomics, then an empty lock and notify_all, so a waiter between
 * its check and its sleep still wakes.
 */
#include "engine/scramble_worker.h"

#include <algorithm>

#include "platform/runtime_error.h"

namespace crds {

namespace fs = std::filesystem;

namespace {

// The old tail is overwritten a piece at a time between the block's pieces, so that
// a piece of enciphered data never waits long behind it.
constexpr std::uint64_t kTailPiece = std::uint64_t{1} << 20;

}  // namespace

// piece is raised to at least 1 so the piece-count division in TakePiece never divides by zero;
// thread_ is declared last, so Run starts only after every other member is initialised.
ScrambleWorker::ScrambleWorker(OpenFile& input, fs::path source, std::uint8_t* content,
                               std::size_t size, std::size_t piece)
    : input_(input),
      source_(std::move(source)),
      content_(content),
      size_(size),
      piece_(std::max<std::size_t>(piece, 1)),
      thread_(&ScrambleWorker::Run, this) {}

ScrambleWorker::~ScrambleWorker() {
    Stop();
}

void ScrambleWorker::Stop() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    // ReadAndCount checks only this atomic, not stop_, so this makes the reading loop end after
    // its current piece.
    stopping_.store(true, std::memory_order_relaxed);
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void ScrambleWorker::Publish(std::atomic<std::size_t>& position, std::size_t value) {
    position.store(value, std::memory_order_release);
    // Taking the lock orders the store before a waiter's check of its condition, so
    // the wake-up below is never lost.
    { const std::lock_guard lock(mutex_); }
    changed_.notify_all();
}

bool ScrambleWorker::WaitFor(const std::atomic<std::size_t>& position, std::size_t count,
                             std::chrono::milliseconds limit) {
    // Lock-free fast path; checking failed_ first keeps it from returning true past a failure,
    // which is then rethrown by the locked wait.
    if (!failed_.load(std::memory_order_acquire) &&
        position.load(std::memory_order_acquire) >= count) {
        return true;
    }
    std::unique_lock lock(mutex_);
    const bool reached = changed_.wait_for(lock, limit, [&] {
        return failure_ != nullptr || position.load(std::memory_order_acquire) >= count;
    });
    if (failure_)
        std::rethrow_exception(failure_);
    return reached;
}

bool ScrambleWorker::TakePiece(std::size_t& offset, std::size_t& count) {
    const std::size_t index = nextPiece_.fetch_add(1, std::memory_order_relaxed);
    // Rounds up: size 10 with piece 4 gives 3 pieces, and index 2 yields offset 8 and count min(4,
    // 2) = 2. fetch_add hands each index to one taker only, whichever thread asks.
    if (index >= (size_ + piece_ - 1) / piece_)
        return false;
    offset = index * piece_;
    count = std::min(piece_, size_ - offset);
    return true;
}

void ScrambleWorker::ReadPiece(std::size_t offset, std::size_t count) {
    for (std::size_t done = 0; done < count;) {
        const std::size_t got = input_.Read(offset + done, content_ + offset + done, count - done);
        // A zero read before count is reached means the file now ends before the size measured at
        // the start.
        if (got == 0) {
            throw RuntimeError(ErrorNumber::PathFileAccess,
                               DescribeFileError("File changed while being read", source_));
        }
        done += got;
    }
}

bool ScrambleWorker::WaitCounted(std::chrono::milliseconds limit) {
    if (!failed_.load(std::memory_order_acquire) && countDone_.load(std::memory_order_acquire))
        return true;
    std::unique_lock lock(mutex_);
    const bool done = changed_.wait_for(lock, limit, [&] {
        return failure_ != nullptr || countDone_.load(std::memory_order_acquire);
    });
    if (failure_)
        std::rethrow_exception(failure_);
    return done;
}

bool ScrambleWorker::WaitPacked(std::size_t count, std::chrono::milliseconds limit) {
    return WaitFor(packed_, count, limit);
}

void ScrambleWorker::StartPacking(const He3Encoder* encoder, std::uint8_t* block,
                                  std::size_t blockSize) {
    {
        const std::lock_guard lock(mutex_);
        encoder_ = encoder;
        block_ = block;
        blockSize_ = blockSize;
        packing_ = encoder != nullptr;
    }
    // With no encoder nothing is packed, so packed_ jumps straight to blockSize and
    // WaitPacked(blockSize) returns at once.
    if (encoder == nullptr)
        Publish(packed_, blockSize);
    else
        changed_.notify_all();
}

void ScrambleWorker::StartWriting(OpenFile& output, std::vector<std::uint8_t> head) {
    {
        const std::lock_guard lock(mutex_);
        head_ = std::move(head);
        output_ = &output;
    }
    changed_.notify_all();
}

void ScrambleWorker::Enciphered(std::size_t count) {
    enciphered_.store(count, std::memory_order_release);
    // Woken once a piece is ready, not after every run of the cipher.
    if (count >= nextWake_) {
        nextWake_ = count + piece_;
        { const std::lock_guard lock(mutex_); }
        changed_.notify_all();
    }
}

void ScrambleWorker::Finish(std::array<std::uint8_t, kTrailerSize> trailer) {
    {
        const std::lock_guard lock(mutex_);
        trailer_ = trailer;
        finished_ = true;
    }
    changed_.notify_all();
}

// No lock-free fast path here; the wait always takes the lock.
bool ScrambleWorker::WaitWritten(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    const bool done = changed_.wait_for(lock, limit, [&] {
        return failure_ != nullptr || written_.load(std::memory_order_acquire);
    });
    if (failure_)
        std::rethrow_exception(failure_);
    return done;
}

void ScrambleWorker::Run() {
    try {
        ReadAndCount();
        for (;;) {
            Task task = Task::None;
            {
                std::unique_lock lock(mutex_);
                // NextTask runs inside the predicate under the lock; stop_ wins over any pending
                // task, so a stopped thread leaves later tasks, Complete included, undone.
                changed_.wait(lock, [&] { return stop_ || (task = NextTask()) != Task::None; });
                if (stop_)
                    return;
            }
            Do(task);
            if (task == Task::Complete)
                return;
        }
    } catch (...) {
        {
            const std::lock_guard lock(mutex_);
            failure_ = std::current_exception();
        }
        failed_.store(true, std::memory_order_release);
        changed_.notify_all();
    }
}

void ScrambleWorker::ReadAndCount() {
    std::size_t offset = 0;
    std::size_t count = 0;
    while (!stopping_.load(std::memory_order_relaxed) && TakePiece(offset, count)) {
        ReadPiece(offset, count);
        counts_.Count(content_ + offset, count);
        counted_.fetch_add(count, std::memory_order_relaxed);
    }
    // Set even when stopped early, so WaitCounted does not hang after Stop.
    countDone_.store(true, std::memory_order_release);
    { const std::lock_guard lock(mutex_); }
    changed_.notify_all();
}

ScrambleWorker::Task ScrambleWorker::NextTask() {
    // Packing first: the cipher may be waiting for it.
    if (packing_ && packedInput_ < size_)
        return Task::Pack;
    if (output_ == nullptr)
        return Task::None;
    if (!headWritten_)
        return Task::WriteHead;
    const std::size_t enciphered = enciphered_.load(std::memory_order_acquire);
    // Block bytes go out only in whole pieces until Finish; then the shorter remainder is written
    // too.
    if (enciphered - blockWritten_ >= piece_ || (finished_ && blockWritten_ < blockSize_))
        return Task::WriteBlock;
    // The tail is overwritten only when no block piece is due, one kTailPiece at a time, so
    // enciphered data waits at most one tail piece.
    if (tailFrom_ < oldSize_)
        return Task::WriteTail;
    if (finished_ && !completed_)
        return Task::Complete;
    return Task::None;
}

void ScrambleWorker::Do(Task task) {
    switch (task) {
        case Task::None:
            break;
        case Task::Pack: {
            if (!packer_)
                packer_.emplace(*encoder_, block_);
            const std::size_t count = std::min(piece_, size_ - packedInput_);
            packer_->Pack(content_ + packedInput_, count);
            packedInput_ += count;
            if (packedInput_ == size_)
                packer_->Finish();
            Publish(packed_, packer_->Final());
            break;
        }
        case Task::WriteHead: {
            // oldSize_ is taken before anything is written, and tailFrom_ starts at the
            // container's end. touched_ is set before the write, so Touched reports the output
            // even if this first write throws.
            headWritten_ = true;
            oldSize_ = output_->Size();
            length_ = head_.size() + blockSize_ + kTrailerSize;
            tailFrom_ = length_;
            touched_ = true;
            output_->Write(0, head_.data(), head_.size());
            break;
        }
        case Task::WriteBlock: {
            const std::size_t enciphered = enciphered_.load(std::memory_order_acquire);
            const std::uint64_t offset = head_.size() + blockWritten_;
            const std::size_t count = enciphered - blockWritten_;
            output_->Write(offset, block_ + blockWritten_, count);
            output_->StartWriteback(offset, count);
            blockWritten_ = enciphered;
            break;
        }
        case Task::WriteTail: {
            // For example, with the container 1 MiB long and the old file 3.5 MiB, the tail goes
            // in pieces ending at 2, 3 and 3.5 MiB.
            const std::uint64_t to = std::min(oldSize_, tailFrom_ + kTailPiece);
            OverwriteWithRandom(*output_, tailFrom_, to);
            output_->StartWriteback(tailFrom_, to - tailFrom_);
            tailFrom_ = to;
            break;
        }
        case Task::Complete: {
            output_->Write(head_.size() + blockSize_, trailer_.data(), trailer_.size());
            // As in WriteInPlace: the overwritten tail reaches the disk before the cut.
            output_->Flush();
            // Only an old file longer than the container is cut; a shorter one already ends where
            // the trailer does.
            if (oldSize_ > length_) {
                output_->Truncate(length_);
                output_->Flush();
            }
            completed_ = true;
            written_.store(true, std::memory_order_release);
            { const std::lock_guard lock(mutex_); }
            changed_.notify_all();
            break;
        }
    }
}

}  // namespace crds
