#pragma once
// A file layer that passes every call on to another one (the real files unless told
// otherwise), for tests that watch what the engine and the deletion sequence do to the
// disk or make one call fail. A test derives from ForwardingLayer and overrides only the
// calls it cares about; an open file is handed out through Wrap, which a test overrides
// to watch the file's own calls with a ForwardingFile of its own.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "platform/file_io.h"
#include "platform/folder_handle.h"
#include "platform/runtime_error.h"

namespace crds::test {

// One open file passed on to the real one, under the path it was opened by.
class ForwardingFile : public OpenFile {
public:
    ForwardingFile(std::unique_ptr<OpenFile> real, std::filesystem::path path)
        : real_(std::move(real)), path_(std::move(path)) {}

    std::uint64_t Size() override { return real_->Size(); }
    std::size_t Read(std::uint64_t offset, std::uint8_t* data, std::size_t count) override {
        return real_->Read(offset, data, count);
    }
    void Write(std::uint64_t offset, const std::uint8_t* data, std::size_t count) override {
        real_->Write(offset, data, count);
    }
    void Flush() override { real_->Flush(); }
    void StartWriteback(std::uint64_t offset, std::uint64_t count) override {
        real_->StartWriteback(offset, count);
    }
    void Truncate(std::uint64_t length) override { real_->Truncate(length); }
    void Close() override { real_->Close(); }
    NativeFile Native() override { return real_->Native(); }

    const std::filesystem::path& path() const { return path_; }

protected:
    OpenFile& real() { return *real_; }

private:
    std::unique_ptr<OpenFile> real_;
    std::filesystem::path path_;
};

class ForwardingLayer : public FileLayer {
public:
    explicit ForwardingLayer(std::shared_ptr<FileLayer> real = RealFileLayer())
        : real_(std::move(real)) {}

    EntryInfo Inspect(const std::filesystem::path& path) noexcept override {
        return real_->Inspect(path);
    }
    std::unique_ptr<OpenFile> OpenRead(const std::filesystem::path& path) override {
        return Wrap(real_->OpenRead(path), path, Opened::Read);
    }
    std::unique_ptr<OpenFile> OpenWrite(const std::filesystem::path& path) override {
        return Wrap(real_->OpenWrite(path), path, Opened::Write);
    }
    std::unique_ptr<OpenFile> OpenUpdate(const FolderHandle& folder,
                                         const std::filesystem::path& name) override {
        return Wrap(real_->OpenUpdate(folder, name), folder.PathOf(name), Opened::Update);
    }
    void RemoveAt(const FolderHandle& folder, const std::filesystem::path& name,
                  NativeFile open) override {
        real_->RemoveAt(folder, name, open);
    }
    void FlushFolder(const FolderHandle& folder) override { real_->FlushFolder(folder); }

protected:
    enum class Opened { Read, Write, Update };

    // The file as the caller gets it: the real one by default.
    virtual std::unique_ptr<OpenFile> Wrap(std::unique_ptr<OpenFile> file,
                                           const std::filesystem::path& /*path*/, Opened /*how*/) {
        return file;
    }

    FileLayer& real() { return *real_; }

private:
    std::shared_ptr<FileLayer> real_;
};

// Keeps every byte written through the files it opens for writing, in order.
class RecordingLayer final : public ForwardingLayer {
public:
    std::string written;

private:
    class File final : public ForwardingFile {
    public:
        File(std::string& sink, std::unique_ptr<OpenFile> real, std::filesystem::path path)
            : ForwardingFile(std::move(real), std::move(path)), sink_(sink) {}
        void Write(std::uint64_t offset, const std::uint8_t* data, std::size_t count) override {
            sink_.append(reinterpret_cast<const char*>(data), count);
            ForwardingFile::Write(offset, data, count);
        }

    private:
        std::string& sink_;
    };

    std::unique_ptr<OpenFile> Wrap(std::unique_ptr<OpenFile> file,
                                   const std::filesystem::path& path, Opened how) override {
        if (how == Opened::Read)
            return file;
        return std::make_unique<File>(written, std::move(file), path);
    }
};

// Makes the n-th flush of a folder fail, or the n-th removal of a name (each counted
// from 1, 0 for none), as a disk with an I/O error does; otherwise the real files.
class FailingFolderLayer final : public ForwardingLayer {
public:
    int failingFlush = 0;
    int failingRemoval = 0;
    std::string raised;  // what the last failure said

    void FlushFolder(const FolderHandle& folder) override {
        if (++flushes_ == failingFlush)
            Raise(folder.path());
        ForwardingLayer::FlushFolder(folder);
    }
    void RemoveAt(const FolderHandle& folder, const std::filesystem::path& name,
                  NativeFile open) override {
        if (++removals_ == failingRemoval)
            Raise(folder.PathOf(name));
        ForwardingLayer::RemoveAt(folder, name, open);
    }

private:
    void Raise(const std::filesystem::path& path) {
        raised = DescribeFileError("Device I/O error", path);
        throw RuntimeError(ErrorNumber::PathFileAccess, raised);
    }
    int flushes_ = 0;
    int removals_ = 0;
};

}  // namespace crds::test
