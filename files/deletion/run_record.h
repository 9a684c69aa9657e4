#pragma once
// What a deletion run leaves for the next one when it is killed or the power goes: a
// small record in the user's state folder (platform/state_folder.h), written and
// flushed once before the run touches anything, naming each file by its folder, its
// name, the scrambled name it will take and its identity (device and inode, or volume
// serial and file ID). The record is made anew for each run (its name holds the pid and
// the time), readable by its owner alone, and locked for as long as the run lives, so
// that a finder passes over the record of a run that is still going. A run that ends
// with every file gone removes it; one that leaves files renamed and not deleted (a
// failed removal or flush) keeps a record of those alone.
//
// The next run finds the records that nobody holds and looks each file up by identity in
// its folder: still under its name (the run never reached it), under another name (the
// run was cut short in its sequence: renamed, perhaps partly overwritten), or gone. Only
// a file whose identity and birth time match is ever named as one to finish: a file made
// later may have been given the inode number of one that is gone.
//
// Record format, one line each, names as hexadecimal bytes (UTF-8 on Windows):
//   crds run record 1
//   started <seconds since 1970>
//   file <device> <object> <birth time> <started: 0 or 1> <folder> <name> <scrambled name>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "files/deletion/file_deletion.h"
#include "platform/file_in_folder.h"
#include "platform/folder_entries.h"
#include "platform/folder_handle.h"
#include "platform/folder_lock.h"

namespace crds {

struct RecordedFile {
    std::filesystem::path folder;     // where the file is, made absolute
    std::filesystem::path name;       // its name as the run began
    std::filesystem::path scrambled;  // the name it will take; empty when not known
    platform::FileIdentity identity;
    std::uint64_t born = 0;  // its birth time (platform/file_birth.h); 0 when not kept
    bool started = false;    // `name` is the one a run gave it: it is no longer whole
    bool known = false;      // it could be looked at: only such files are recorded

    std::filesystem::path Path() const { return folder / name; }
};

// The files as they are now, one for each, before anything is touched. A file that
// cannot be looked at is not known (and not recorded).
std::vector<RecordedFile> LookUpFiles(const std::vector<FileInFolder>& files);
RecordedFile LookUpFile(const std::filesystem::path& path);

// The same file after the run renamed it to `name` and left it there.
RecordedFile LeftUnder(const RecordedFile& file, const std::filesystem::path& name);

class RunRecord {
public:
    // Writes and flushes the record of a run over `files` (the known ones), started at
    // `started`, and holds it. Raises RuntimeError when it cannot be made or flushed.
    static std::unique_ptr<RunRecord> Begin(const std::vector<RecordedFile>& files,
                                            std::chrono::system_clock::time_point started);

    // The run is over, leaving `unfinished` (renamed and not deleted, under their new
    // names): with none the record is removed, otherwise a record of those alone takes
    // its place. Empty, or why the record could not be brought up to date.
    std::string End(const std::vector<RecordedFile>& unfinished);

    // A run that did not get to End leaves its record as it is.
    ~RunRecord();

    const std::filesystem::path& Path() const { return path_; }

private:
    RunRecord() = default;
    std::shared_ptr<const FolderHandle> folder_;
    std::filesystem::path name_;
    std::filesystem::path path_;
    std::optional<platform::FolderLock> lock_;
    std::chrono::system_clock::time_point started_;
};

// A run's record as a front end keeps it: begun over the listed files before the first
// is touched, told each file's outcome, ended after the last (every front end's run goes
// through here, so that each keeps the same record).
class KeptRunRecord {
public:
    // Looks the files up and writes the record; failure() says why none could be kept.
    KeptRunRecord(const std::vector<FileInFolder>& files,
                  std::chrono::system_clock::time_point started);
    ~KeptRunRecord();

    // Empty, or why the run has no record.
    const std::string& failure() const { return failure_; }
    // The outcome of the listed file at `index`: one left under its new name, not deleted,
    // stays in the record.
    void Add(std::size_t index, const FileOutcome& outcome);
    // The run is over: the record goes, or keeps the files left. Empty, or why not.
    std::string End();
    // Where the record is, for messages.
    std::filesystem::path Path() const;

private:
    std::vector<RecordedFile> files_;
    std::vector<RecordedFile> unfinished_;
    std::unique_ptr<RunRecord> record_;
    std::string failure_;
};

enum class LeftState {
    NotStarted,   // still under its name: the run never reached it
    Interrupted,  // under another name: renamed, perhaps partly overwritten
    Gone,         // nowhere in its folder (or the folder is no longer there)
};

struct LeftFile {
    RecordedFile recorded;
    LeftState state = LeftState::Gone;
    std::filesystem::path now;  // where it is now (folder and name), unless gone
};

// The record of a run that did not end, held (locked) while this object lives.
class LeftRun {
public:
    std::chrono::system_clock::time_point started;
    std::vector<LeftFile> files;

    std::size_t Count(LeftState state) const;
    // Removes the record: each of its files is accounted for. Empty, or why not.
    std::string Remove();

    LeftRun(std::shared_ptr<const FolderHandle> folder, std::filesystem::path name,
            platform::FolderLock lock);
    LeftRun(LeftRun&&) noexcept;
    LeftRun& operator=(LeftRun&&) noexcept;
    ~LeftRun();

private:
    std::shared_ptr<const FolderHandle> folder_;
    std::filesystem::path name_;
    std::optional<platform::FolderLock> lock_;
};

// The records of runs that did not end, oldest first: those of the running user that no
// living run holds, each file looked up. A record that cannot be read is passed over.
// Raises RuntimeError when the state folder cannot be used.
std::vector<LeftRun> FindLeftRuns();

// The record's text and back, for the tests; Parse returns nothing for a damaged one.
std::string RecordText(const std::vector<RecordedFile>& files,
                       std::chrono::system_clock::time_point started);
std::optional<std::pair<std::chrono::system_clock::time_point, std::vector<RecordedFile>>>
ParseRecord(const std::string& text);

// The local date and minute of a time, as the offers show it: "2026-12-13 14:02".
std::string LocalMinute(std::chrono::system_clock::time_point time);

}  // namespace crds
