#pragma once
// A file layer over the real one that counts its calls and fails the n-th call of a
// kind on request. Safe to use from several threads at once: the engine reads and
// writes on its second thread while the test looks on from the first.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/forwarding_layer.h"
#include "platform/file_io.h"
#include "platform/folder_handle.h"
#include "platform/runtime_error.h"

namespace crds::test {

class FaultFileLayer final : public ForwardingLayer {
public:
    enum Call { kOpenRead, kOpenWrite, kRead, kWrite, kFlush, kTruncate, kCallKinds };

    // The n-th call of `call` (from 1) fails with "what: path"; with `andLater`, every
    // later one too.
    void FailAt(Call call, int n, std::string what, bool andLater = false) {
        const std::lock_guard lock(mutex_);
        faults_.push_back(Fault{call, n, std::move(what), andLater});
    }

    int Count(Call call) const { return counts_[call].load(); }

    // Flushes do nothing: where only the bytes matter, a disk commit per file is time lost.
    bool skipFlushes = false;

    std::unique_ptr<OpenFile> OpenRead(const std::filesystem::path& path) override {
        Enter(kOpenRead, path);
        return std::make_unique<File>(*this, real().OpenRead(path), path);
    }
    std::unique_ptr<OpenFile> OpenWrite(const std::filesystem::path& path) override {
        Enter(kOpenWrite, path);
        return std::make_unique<File>(*this, real().OpenWrite(path), path);
    }
    // Counted as an open for writing.
    std::unique_ptr<OpenFile> OpenUpdate(const FolderHandle& folder,
                                         const std::filesystem::path& name) override {
        Enter(kOpenWrite, folder.PathOf(name));
        return std::make_unique<File>(*this, real().OpenUpdate(folder, name), folder.PathOf(name));
    }
    // The recovery copy of a run in place, counted as an open for writing too; with
    // `sparesCopies`, neither counted nor failed.
    bool sparesCopies = false;
    std::unique_ptr<OpenFile> CreateNew(const std::filesystem::path& path) override {
        if (sparesCopies)
            return real().CreateNew(path);
        Enter(kOpenWrite, path);
        return std::make_unique<File>(*this, real().CreateNew(path), path);
    }

private:
    struct Fault {
        Call call;
        int n;
        std::string what;
        bool andLater;
    };

    // Counts the call and raises the fault armed for it, if any.
    void Enter(Call call, const std::filesystem::path& path) {
        const int n = ++counts_[call];
        const std::lock_guard lock(mutex_);
        for (const auto& fault : faults_) {
            if (fault.call == call && (n == fault.n || (fault.andLater && n > fault.n)))
                throw RuntimeError(ErrorNumber::PathFileAccess,
                                   DescribeFileError(fault.what.c_str(), path));
        }
    }

    class File final : public ForwardingFile {
    public:
        File(FaultFileLayer& layer, std::unique_ptr<OpenFile> real, std::filesystem::path path)
            : ForwardingFile(std::move(real), std::move(path)), layer_(layer) {}
        std::size_t Read(std::uint64_t offset, std::uint8_t* data, std::size_t count) override {
            layer_.Enter(kRead, path());
            return ForwardingFile::Read(offset, data, count);
        }
        void Write(std::uint64_t offset, const std::uint8_t* data, std::size_t count) override {
            layer_.Enter(kWrite, path());
            ForwardingFile::Write(offset, data, count);
        }
        void Flush() override {
            layer_.Enter(kFlush, path());
            if (!layer_.skipFlushes)
                ForwardingFile::Flush();
        }
        void Truncate(std::uint64_t length) override {
            layer_.Enter(kTruncate, path());
            ForwardingFile::Truncate(length);
        }

    private:
        FaultFileLayer& layer_;
    };

    std::atomic<int> counts_[kCallKinds] = {};
    mutable std::mutex mutex_;
    std::vector<Fault> faults_;
};

}  // namespace crds::test
