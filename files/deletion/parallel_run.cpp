#include "files/deletion/parallel_run.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/engine.h"

namespace crds {

namespace fs = std::filesystem;

namespace {

// How often the caller's thread reports progress while files are under way.
constexpr std::chrono::milliseconds kProgressInterval{100};

std::vector<FileOutcome> DeleteOneByOne(const std::vector<fs::path>& files,
                                        const ParallelRun& run) {
    std::vector<FileOutcome> outcomes;
    outcomes.reserve(files.size());
    const double count = static_cast<double>(files.size());
    Engine engine;
    // Within a large file the share moves with the engine's own progress.
    if (run.progress) {
        engine.host.pumpEvents = [&] {
            run.progress((static_cast<double>(outcomes.size()) + engine.CryptProgress / 100.0) /
                         count);
        };
    }
    for (const auto& file : files) {
        if (run.stopRequested && run.stopRequested())
            break;
        outcomes.push_back(DeleteListedFile(engine, file));
        if (run.progress)
            run.progress(static_cast<double>(outcomes.size()) / count);
    }
    return outcomes;
}

// The state the threads share; everything but the progress of each job under the lock.
class Shared {
public:
    Shared(const std::vector<fs::path>& files, const ParallelRun& run, std::size_t jobs)
        : files_(files), run_(run), outcomes_(files.size()), percents_(jobs) {}

    // One job: files in list order until none is left or a stop was requested.
    void Work(std::size_t job) {
        try {
            Engine engine;
            engine.host.pumpEvents = [this, job, &engine] {
                percents_[job].store(engine.CryptProgress, std::memory_order_relaxed);
            };
            for (;;) {
                std::size_t index = 0;
                {
                    const std::lock_guard lock(mutex_);
                    if (stopped_ || next_ == files_.size())
                        break;
                    if (run_.stopRequested && run_.stopRequested()) {
                        stopped_ = true;
                        break;
                    }
                    index = next_++;
                }
                FileOutcome outcome = DeleteListedFile(engine, files_[index]);
                percents_[job].store(0, std::memory_order_relaxed);
                const std::lock_guard lock(mutex_);
                outcomes_[index] = std::move(outcome);
                ++done_;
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
        const double count = static_cast<double>(files_.size());
        std::unique_lock lock(mutex_);
        while (finishedJobs_ < jobs) {
            changed_.wait_for(lock, kProgressInterval);
            if (!run_.progress)
                continue;
            double share = static_cast<double>(done_);
            for (const auto& percent : percents_)
                share += percent.load(std::memory_order_relaxed) / 100.0;
            lock.unlock();
            run_.progress(std::min(share / count, 1.0));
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
            run_.progress(static_cast<double>(started.size()) / static_cast<double>(files_.size()));
        return started;
    }

private:
    const std::vector<fs::path>& files_;
    const ParallelRun& run_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::optional<FileOutcome>> outcomes_;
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

std::vector<FileOutcome> DeleteFiles(const std::vector<fs::path>& files, const ParallelRun& run) {
    const std::size_t jobs = std::min(std::max<std::size_t>(run.jobs, 1), files.size());
    if (jobs <= 1)
        return DeleteOneByOne(files, run);
    Shared shared(files, run, jobs);
    std::vector<std::thread> threads;
    threads.reserve(jobs);
    try {
        for (std::size_t job = 0; job < jobs; ++job)
            threads.emplace_back(&Shared::Work, &shared, job);
    } catch (const std::system_error&) {
        // Fewer threads than asked for still get through the list.
        if (threads.empty())
            return DeleteOneByOne(files, run);
    }
    shared.Watch(threads.size());
    for (auto& thread : threads)
        thread.join();
    return shared.Outcomes();
}

}  // namespace crds
