#include "files/deletion/parallel_run.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <thread>

#include "engine/engine.h"

namespace crds {

namespace {

// How often the caller's thread reports progress while files are under way.
constexpr std::chrono::milliseconds kProgressInterval{100};

std::vector<FileOutcome> DeleteOneByOne(std::size_t count, const DeleteOneFile& deleteOne,
                                        const ParallelRun& run) {
    std::vector<FileOutcome> outcomes;
    outcomes.reserve(count);
    const double total = static_cast<double>(count);
    CryptControl control;
    // Within a large file the share moves with the engine's own progress.
    if (run.progress) {
        control.pumpEvents = [&] {
            run.progress((static_cast<double>(outcomes.size()) + control.progress / 100.0) / total);
        };
    }
    Engine engine(control);
    for (std::size_t index = 0; index < count; ++index) {
        if (run.stopRequested && run.stopRequested())
            break;
        outcomes.push_back(deleteOne(engine, index, 0));
        if (run.progress)
            run.progress(static_cast<double>(outcomes.size()) / total);
    }
    return outcomes;
}

// The state the threads share; everything but the progress of each job under the lock.
class Shared {
public:
    Shared(std::size_t count, const DeleteOneFile& deleteOne, const ParallelRun& run,
           std::size_t jobs)
        : count_(count), deleteOne_(deleteOne), run_(run), outcomes_(count), percents_(jobs) {}

    // One job: files in list order until none is left or a stop was requested.
    void Work(std::size_t job) {
        try {
            CryptControl control;
            control.pumpEvents = [this, job, &control] {
                percents_[job].store(control.progress, std::memory_order_relaxed);
            };
            Engine engine(control);
            std::size_t index = 0;
            while (Take(index)) {
                std::optional<FileOutcome> outcome;
                try {
                    outcome = deleteOne_(engine, index, job);
                } catch (...) {
                    Done(index, std::nullopt);  // a job waiting for its turn goes on
                    throw;
                }
                percents_[job].store(0, std::memory_order_relaxed);
                Done(index, std::move(outcome));
            }
        } catch (...) {
            const std::lock_guard lock(mutex_);
            if (!failure_)
                failure_ = std::current_exception();
            stopped_ = true;
        }
        {
            const std::lock_guard lock(mutex_);
            ++finishedJobs_;
        }
        changed_.notify_all();
    }

    // On the caller's thread: reports progress until `jobs` jobs have finished.
    void Watch(std::size_t jobs) {
        const double total = static_cast<double>(count_);
        std::unique_lock lock(mutex_);
        while (finishedJobs_ < jobs) {
            changed_.wait_for(lock, kProgressInterval);
            if (!run_.progress)
                continue;
            double share = static_cast<double>(done_);
            for (const auto& percent : percents_)
                share += percent.load(std::memory_order_relaxed) / 100.0;
            lock.unlock();
            run_.progress(std::min(share / total, 1.0));
            lock.lock();
        }
    }

    // After every job has finished.
    std::vector<FileOutcome> Outcomes() {
        if (failure_)
            std::rethrow_exception(failure_);
        std::vector<FileOutcome> started;
        started.reserve(next_);
        for (std::size_t i = 0; i < next_; ++i)
            started.push_back(std::move(*outcomes_[i]));
        if (run_.progress)
            run_.progress(static_cast<double>(started.size()) / static_cast<double>(count_));
        return started;
    }

private:
    std::size_t TurnOf(std::size_t index) const {
        return index < run_.turns.size() ? run_.turns[index] : kNoTurns;
    }

    // The next file, once the name before it in its group has gone; false when none
    // is left or a stop was requested. A file taken is a file started.
    bool Take(std::size_t& index) {
        std::unique_lock lock(mutex_);
        if (stopped_ || next_ == count_)
            return false;
        if (run_.stopRequested && run_.stopRequested()) {
            stopped_ = true;
            return false;
        }
        index = next_++;
        const std::size_t turn = TurnOf(index);
        if (turn != kNoTurns) {
            // Files of one turn were taken in list order and go in that order.
            std::deque<std::size_t>& queue = waiting_[turn];
            queue.push_back(index);
            changed_.wait(lock, [&] {
                return busyTurns_.count(turn) == 0 && waiting_[turn].front() == index;
            });
            waiting_[turn].pop_front();
            busyTurns_.insert(turn);
        }
        return true;
    }

    void Done(std::size_t index, std::optional<FileOutcome>&& outcome) {
        {
            const std::lock_guard lock(mutex_);
            outcomes_[index] = std::move(outcome);
            ++done_;
            busyTurns_.erase(TurnOf(index));
        }
        changed_.notify_all();
    }

    const std::size_t count_;
    const DeleteOneFile& deleteOne_;
    const ParallelRun& run_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::optional<FileOutcome>> outcomes_;
    std::set<std::size_t> busyTurns_;
    std::map<std::size_t, std::deque<std::size_t>> waiting_;
    std::size_t next_ = 0;
    std::size_t done_ = 0;
    std::size_t finishedJobs_ = 0;
    bool stopped_ = false;
    std::exception_ptr failure_;
    std::vector<std::atomic<int>> percents_;
};

}  // namespace

std::size_t DefaultJobs() {
    return std::max(1u, std::thread::hardware_concurrency());
}

std::size_t JobsFor(std::size_t small, std::size_t other) {
    const std::size_t cores = DefaultJobs();
    if (small < 3 * other)
        return cores;
    return std::max(cores, kSmallFileJobs);
}

std::size_t JobsForSizes(const std::vector<std::uint64_t>& sizes) {
    const auto small = static_cast<std::size_t>(std::count_if(
        sizes.begin(), sizes.end(), [](std::uint64_t size) { return size <= kSmallFileBytes; }));
    return JobsFor(small, sizes.size() - small);
}

std::vector<FileOutcome> DeleteEach(std::size_t count, const DeleteOneFile& deleteOne,
                                    const ParallelRun& run) {
    const std::size_t jobs = std::min(std::max<std::size_t>(run.jobs, 1), count);
    if (jobs <= 1)
        return DeleteOneByOne(count, deleteOne, run);
    Shared shared(count, deleteOne, run, jobs);
    std::vector<std::thread> threads;
    threads.reserve(jobs);
    try {
        for (std::size_t job = 0; job < jobs; ++job)
            threads.emplace_back(&Shared::Work, &shared, job);
    } catch (const std::system_error&) {
        // Fewer threads than asked for still get through the list.
        if (threads.empty())
            return DeleteOneByOne(count, deleteOne, run);
    }
    shared.Watch(threads.size());
    for (auto& thread : threads)
        thread.join();
    return shared.Outcomes();
}

}  // namespace crds
