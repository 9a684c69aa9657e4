/*
 * Keeps a record of a run's files in the state folder, so that a later run can find files an
 * interrupted run left behind. LookUpFiles takes each file's identity, birth time and scrambled
 * name before the run. RunRecord::Begin writes the record under a partial name, flushes it,
 * renames it and holds a lock on it. End then either replaces it with a record of the unfinished
 * files or removes it. KeptRunRecord wraps this and gathers renamed but undeleted files through
 * Add. FindLeftRuns locks records no living run holds, parses them and finds each file again.
 */
#include "files/deletion/run_record.h"

#include <algorithm>
#include <ctime>
#include <exception>
#include <map>
#include <sstream>
#include <utility>

#include "files/deletion/listed_path.h"
#include "files/deletion/scrambled_name.h"
#include "platform/file_birth.h"
#include "platform/path_text.h"
#include "platform/private_folder.h"
#include "platform/runtime_error.h"
#include "platform/state_folder.h"

namespace crds {

namespace fs = std::filesystem;

namespace {

// The first line of every record; ParseRecord rejects any text whose first line differs.
constexpr char kHeader[] = "crds run record 1";
constexpr char kPrefix[] = "run-";
constexpr char kSuffix[] = ".record";
// FindLeftRuns removes a record under this suffix, once it can lock it, without reading it.
constexpr char kPartial[] = ".partial";  // a record being written
// A record is a few lines per file; anything far larger is no record of ours.
constexpr std::size_t kMostRead = std::size_t{64} << 20;

// Two lowercase digits per byte, high nibble first: byte 0x3A becomes "3a". Names are stored this
// way so that spaces or line breaks in them cannot split the record's space-separated fields.
std::string Hex(const std::string& bytes) {
    constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        text.push_back(kDigits[c >> 4]);
        text.push_back(kDigits[c & 0x0F]);
    }
    return text;
}

// The inverse of Hex, taking lowercase digits only. "-" stands for an empty field. An odd length
// or any other character gives nothing, which makes ParseRecord reject the whole record.
std::optional<std::string> Unhex(const std::string& text) {
    if (text == "-")
        return std::string();
    if (text.size() % 2 != 0)
        return std::nullopt;
    std::string bytes;
    bytes.reserve(text.size() / 2);
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = digit(text[i]);
        const int low = digit(text[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.push_back(static_cast<char>(high * 16 + low));
    }
    return bytes;
}

// An empty path is written as "-" so that the field is still one word for ParseRecord's >> reads.
std::string PathField(const fs::path& path) {
    const std::string bytes = PathUtf8(path);
    return bytes.empty() ? std::string("-") : Hex(bytes);
}

// On Windows the bytes are read as UTF-8 through u8string. Elsewhere they are the native path as
// they stand.
fs::path PathFromBytes(const std::string& bytes) {
#ifdef _WIN32
    return fs::path(std::u8string(bytes.begin(), bytes.end()));
#else
    return fs::path(bytes);
#endif
}

// Caches one handle per folder path. operator[] makes an empty entry that the first use fills. If
// Open throws, the entry stays empty and the next call for that folder tries again.
std::shared_ptr<const FolderHandle> OpenFolder(
    const fs::path& folder, std::map<fs::path, std::shared_ptr<const FolderHandle>>& opened) {
    auto& handle = opened[folder];
    if (!handle)
        handle = FolderHandle::Open(folder);
    return handle;
}

// An empty result makes LookFor skip the scrambled-name check and compare every entry of the
// folder by identity.
fs::path ScrambledNameOf(const fs::path& name) {
    try {
        return fs::path(NativeName(ScrambledName(NameText(name.native()))));
    } catch (const std::exception&) {
        return {};  // found by its identity alone
    }
}

// A record made anew under a name no other run takes, written, flushed and held. It is
// written under a name of its own first and takes the record's name only when whole, so
// that a finder never takes a record cut short for one; one that a finder removed
// between its making and its lock is made again.
std::pair<fs::path, platform::FolderLock> CreateRecord(const FolderHandle& folder,
                                                       const std::string& text,
                                                       std::chrono::system_clock::time_point at) {
    // The stem joins microseconds since the epoch, the process id and the attempt number. Two runs
    // at once, or two records of one run, therefore take different names.
    const auto seconds =
        std::chrono::duration_cast<std::chrono::microseconds>(at.time_since_epoch()).count();
    std::string error;
    // Up to eight attempts. A name that cannot be made and locked, or a rename that fails, moves
    // on to the next attempt number. After eight, the last error is reported.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::string stem = kPrefix + std::to_string(seconds) + "-" +
                                 std::to_string(platform::ProcessId()) + "-" +
                                 std::to_string(attempt);
        const fs::path partial = stem + kPartial;
        const fs::path name = stem + kSuffix;
        std::optional<platform::FolderLock> lock;
        if (platform::FolderLock::Create(folder, partial, text, lock, error) !=
            platform::FolderLock::Result::Locked)
            continue;
        // A failed flush throws at once and leaves the partial file; FindLeftRuns removes partial
        // records it can lock.
        if (const std::string failure = lock->Flush(); !failure.empty()) {
            throw RuntimeError(ErrorNumber::PathFileAccess,
                               failure + ": " + PathUtf8(folder.PathOf(partial)));
        }
        // Until this rename the file carries the partial suffix, so FindLeftRuns never parses a
        // record that is still being written.
        if (std::string failure = lock->Rename(folder, partial, name); !failure.empty()) {
            error = std::move(failure);
            continue;
        }
        // Flushing the folder makes the rename itself durable before the run touches any listed
        // file.
        platform::FlushFolder(folder);
        return {name, std::move(*lock)};
    }
    throw RuntimeError(ErrorNumber::PathFileAccess, "Cannot make the run's record: " + error);
}

// Removes a record held by `lock`, then flushes its folder. Windows removes no file
// held open without sharing its deletion: the lock then goes first.
std::string RemoveRecord(const FolderHandle& folder, const fs::path& name,
                         std::optional<platform::FolderLock>& lock) {
    // Removal is tried first with the lock held. Only if that fails is the lock released and the
    // removal tried again.
    std::string failure = platform::RemoveFileIn(folder, name);
    if (!failure.empty() && lock) {
        lock->Release();
        failure = platform::RemoveFileIn(folder, name);
    }
    // The lock goes whether or not removal succeeded, leaving the optional empty. Later calls of
    // End or Remove then return at once.
    lock.reset();
    if (!failure.empty())
        return failure;
    try {
        // The folder is flushed only after a successful removal, so the record's absence survives
        // a crash.
        platform::FlushFolder(folder);
    } catch (const std::exception& error) {
        return error.what();
    }
    return {};
}

// Needs the prefix, the suffix and at least one character between them, so "run-.record" alone is
// not taken.
bool IsRecordName(const std::string& name, const std::string& suffix) {
    const std::string prefix = kPrefix;
    return name.size() > prefix.size() + suffix.size() &&
           name.compare(0, prefix.size(), prefix) == 0 &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A name matches only if it is not a folder and has the recorded device and object. Where a
// nonzero birth time was recorded, that must match too.
bool Matches(const FolderHandle& folder, const fs::path& name, const RecordedFile& file) {
    const std::optional<platform::EntryState> state = platform::LookAt(folder, name);
    return state && state->kind != EntryKind::Directory && state->identity == file.identity &&
           (file.born == 0 || platform::BirthTime(folder, name) == file.born);
}

// Looks in three places, in order. First the recorded name, giving Interrupted if started or
// NotStarted if not. Then the scrambled name, then any other non-folder entry with matching
// identity. A folder that cannot be opened or listed leaves the file Gone.
LeftFile LookFor(const RecordedFile& file,
                 std::map<fs::path, std::shared_ptr<const FolderHandle>>& opened) {
    LeftFile left{file, LeftState::Gone, {}};
    std::shared_ptr<const FolderHandle> folder;
    try {
        folder = OpenFolder(file.folder, opened);
    } catch (const std::exception&) {
        return left;
    }
    if (Matches(*folder, file.name, file)) {
        left.state = file.started ? LeftState::Interrupted : LeftState::NotStarted;
        left.now = file.Path();
        return left;
    }
    auto found = [&](const fs::path& name) {
        left.state = LeftState::Interrupted;
        left.now = file.folder / name;
        return left;
    };
    if (!file.scrambled.empty() && Matches(*folder, file.scrambled, file))
        return found(file.scrambled);
    // A file whose scrambled name was taken went under a fresh name of the same length.
    std::vector<platform::DirEntry> entries;
    try {
        entries = platform::ListFolderAt(*folder);
    } catch (const std::exception&) {
        return left;
    }
    for (const auto& entry : entries) {
        if (entry.name == file.name || entry.type == EntryKind::Directory)
            continue;
        // Only entries as long as the scrambled name are tried; with no scrambled name, every
        // non-folder entry is compared.
        if (!file.scrambled.empty() && entry.name.native().size() != file.scrambled.native().size())
            continue;
        if (Matches(*folder, entry.name, file))
            return found(entry.name);
    }
    return left;
}

}  // namespace

// Only files with `known` set are written. The start is stored in whole seconds, so ParseRecord
// gives it back truncated.
std::string RecordText(const std::vector<RecordedFile>& files,
                       std::chrono::system_clock::time_point started) {
    std::ostringstream text;
    text << kHeader << '\n'
         << "started "
         << std::chrono::duration_cast<std::chrono::seconds>(started.time_since_epoch()).count()
         << '\n';
    for (const auto& file : files) {
        if (!file.known)
            continue;
        // Fields in order: device, object, birth time, 1 or 0 for started, then folder, name and
        // scrambled name as hex or "-".
        text << "file " << file.identity.device << ' ' << file.identity.object << ' ' << file.born
             << ' ' << (file.started ? 1 : 0) << ' ' << PathField(file.folder) << ' '
             << PathField(file.name) << ' ' << PathField(file.scrambled) << '\n';
    }
    return text.str();
}

std::optional<std::pair<std::chrono::system_clock::time_point, std::vector<RecordedFile>>>
ParseRecord(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    // An unknown line kind, a bad field, an empty name or a missing started line rejects the whole
    // text. FindLeftRuns then skips that record and leaves it in place.
    if (!std::getline(lines, line) || line != kHeader)
        return std::nullopt;
    std::chrono::system_clock::time_point started;
    std::vector<RecordedFile> files;
    bool haveStart = false;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "started") {
            long long seconds = 0;
            if (!(words >> seconds))
                return std::nullopt;
            started = std::chrono::system_clock::time_point(std::chrono::seconds(seconds));
            haveStart = true;
        } else if (kind == "file") {
            RecordedFile file;
            std::string folder, name, scrambled;
            // Anything but exactly 0 or 1 here rejects the record.
            int begun = 0;
            if (!(words >> file.identity.device >> file.identity.object >> file.born >> begun >>
                  folder >> name >> scrambled) ||
                (begun != 0 && begun != 1))
                return std::nullopt;
            const auto folderBytes = Unhex(folder);
            const auto nameBytes = Unhex(name);
            const auto scrambledBytes = Unhex(scrambled);
            // The folder and scrambled name may be empty ("-"), the name may not.
            if (!folderBytes || !nameBytes || !scrambledBytes || nameBytes->empty())
                return std::nullopt;
            file.folder = PathFromBytes(*folderBytes);
            file.name = PathFromBytes(*nameBytes);
            file.scrambled = PathFromBytes(*scrambledBytes);
            file.started = begun == 1;
            file.known = true;
            files.push_back(std::move(file));
        } else {
            return std::nullopt;
        }
    }
    if (!haveStart)
        return std::nullopt;
    return std::make_pair(started, std::move(files));
}

// Local time to the minute as "YYYY-MM-DD HH:MM"; the buffer holds that with room to spare.
std::string LocalMinute(std::chrono::system_clock::time_point time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

// Gives one RecordedFile per listed file, known or not, at the same position. KeptRunRecord::Add
// relies on this to use the run's own indexes.
std::vector<RecordedFile> LookUpFiles(const std::vector<FileInFolder>& files) {
    std::vector<RecordedFile> recorded;
    recorded.reserve(files.size());
    std::map<fs::path, std::shared_ptr<const FolderHandle>> opened;
    for (const auto& item : files) {
        RecordedFile file;
        try {
            const ListedPath place = SplitListedPath(item.path);
            file.name = fs::path(place.name);
            // An empty folder part means the current folder. It is made absolute so that a later
            // run from another current folder still finds it.
            file.folder =
                fs::absolute(place.folder.empty() ? fs::path(".") : fs::path(place.folder))
                    .lexically_normal();
            // The folder without a separator at its end, unless it is a root.
            if (!file.folder.has_filename() && file.folder.has_relative_path())
                file.folder = file.folder.parent_path();
            // The listed file's own folder handle is used when it has one; otherwise the folder is
            // opened by path and cached.
            std::shared_ptr<const FolderHandle> folder =
                item.folder ? item.folder->Open() : OpenFolder(file.folder, opened);
            const std::optional<platform::EntryState> state = platform::LookAt(*folder, file.name);
            // A missing entry, a folder or a thrown lookup leaves the file unknown, so RecordText
            // leaves it out.
            if (state && state->kind != EntryKind::Directory) {
                file.identity = state->identity;
                file.born = platform::BirthTime(*folder, file.name);
                file.scrambled = ScrambledNameOf(file.name);
                file.known = true;
            }
        } catch (const std::exception&) {
            // not known: the run says what it cannot do with it
        }
        recorded.push_back(std::move(file));
    }
    return recorded;
}

RecordedFile LookUpFile(const fs::path& path) {
    return LookUpFiles({FileInFolder{nullptr, path.filename(), path}}).front();
}

// The file left under `name`: marked started, with the scrambled name worked out from that name.
// LookFor then checks `name` first and that scrambled name second.
RecordedFile LeftUnder(const RecordedFile& file, const fs::path& name) {
    RecordedFile left = file;
    left.name = name;
    left.started = true;
    left.scrambled = ScrambledNameOf(name);
    return left;
}

// Writes the list as it stands before anything is deleted and holds the lock as long as the object
// lives. Failures throw; KeptRunRecord catches them.
std::unique_ptr<RunRecord> RunRecord::Begin(const std::vector<RecordedFile>& files,
                                            std::chrono::system_clock::time_point started) {
    std::unique_ptr<RunRecord> record(new RunRecord());
    record->folder_ = platform::OpenStateFolder(true);
    record->started_ = started;
    auto [name, lock] = CreateRecord(*record->folder_, RecordText(files, started), started);
    record->name_ = std::move(name);
    record->lock_.emplace(std::move(lock));
    record->path_ = record->folder_->PathOf(record->name_);
    return record;
}

// With no unfinished files the record is removed. With some, a record of only those replaces it,
// and a failure to remove the old one is returned while the new one is still held.
std::string RunRecord::End(const std::vector<RecordedFile>& unfinished) {
    if (!lock_)
        return {};
    if (!unfinished.empty()) {
        // The new record is on the disk before the old one goes: a crash in between
        // leaves two records of the same files, which the finder takes one after the
        // other.
        try {
            // The text keeps the run's first start time, while the record's name takes the present
            // time.
            auto [name, lock] = CreateRecord(*folder_, RecordText(unfinished, started_),
                                             std::chrono::system_clock::now());
            std::string failure = RemoveRecord(*folder_, name_, lock_);
            name_ = std::move(name);
            lock_.emplace(std::move(lock));
            path_ = folder_->PathOf(name_);
            // Held until this object goes, as a run still living.
            return failure;
        } catch (const std::exception& error) {
            return error.what();  // the whole record stays
        }
    }
    return RemoveRecord(*folder_, name_, lock_);
}

RunRecord::~RunRecord() = default;

// The files are looked up before the record is written. A failure to begin is kept in failure_
// instead of thrown, and End then returns nothing.
KeptRunRecord::KeptRunRecord(const std::vector<FileInFolder>& files,
                             std::chrono::system_clock::time_point started)
    : files_(LookUpFiles(files)) {
    try {
        record_ = RunRecord::Begin(files_, started);
    } catch (const std::exception& error) {
        failure_ = error.what();
    }
}

KeptRunRecord::~KeptRunRecord() = default;

// Only files known at lookup that were renamed but not deleted carry over, under the last part of
// the scrambled path. An index out of range is ignored.
void KeptRunRecord::Add(std::size_t index, const FileOutcome& outcome) {
    if (index < files_.size() && files_[index].known && outcome.renamed && !outcome.deleted)
        unfinished_.push_back(LeftUnder(files_[index], outcome.scrambled.filename()));
}

std::string KeptRunRecord::End() {
    return record_ ? record_->End(unfinished_) : std::string();
}

fs::path KeptRunRecord::Path() const {
    return record_ ? record_->Path() : fs::path();
}

LeftRun::LeftRun(std::shared_ptr<const FolderHandle> folder, fs::path name,
                 platform::FolderLock lock)
    : folder_(std::move(folder)), name_(std::move(name)), lock_(std::move(lock)) {}
LeftRun::LeftRun(LeftRun&&) noexcept = default;
LeftRun& LeftRun::operator=(LeftRun&&) noexcept = default;
LeftRun::~LeftRun() = default;

std::size_t LeftRun::Count(LeftState state) const {
    return static_cast<std::size_t>(std::count_if(
        files.begin(), files.end(), [state](const LeftFile& file) { return file.state == state; }));
}

std::string LeftRun::Remove() {
    if (!lock_)
        return {};
    return RemoveRecord(*folder_, name_, lock_);
}

// Gives nothing when there is no state folder. Each record is taken with TryLock, so one held by a
// living run is skipped. The runs returned stay locked until the caller removes them, oldest
// first, with ties in listing order.
std::vector<LeftRun> FindLeftRuns() {
    std::vector<LeftRun> runs;
    std::shared_ptr<const FolderHandle> folder = platform::OpenStateFolder(false);
    if (!folder)
        return runs;
    std::map<fs::path, std::shared_ptr<const FolderHandle>> opened;
    for (const auto& entry : platform::ListFolderAt(*folder)) {
        const std::string name = PathUtf8(entry.name);
        const bool partial = IsRecordName(name, kPartial);
        // Only regular files whose names carry the prefix and one of the two suffixes are
        // considered.
        if (entry.type != EntryKind::Regular || (!partial && !IsRecordName(name, kSuffix)))
            continue;
        std::optional<platform::FolderLock> lock;
        std::string error;
        // Busy: its run is still going. Failed: gone meanwhile, or not this user's.
        if (platform::FolderLock::TryLock(*folder, entry.name, lock, error) !=
            platform::FolderLock::Result::Locked)
            continue;
        if (partial) {
            // A run that died writing its record had touched nothing yet.
            RemoveRecord(*folder, entry.name, lock);
            continue;
        }
        // Reads at most kMostRead bytes; a larger file is cut there and then fails to parse or
        // parses short.
        const auto parsed = ParseRecord(lock->Read(kMostRead));
        if (!parsed)
            continue;
        // The lock moves into the run, so the record stays held until the caller removes it or
        // drops the run.
        LeftRun run(folder, entry.name, std::move(*lock));
        run.started = parsed->first;
        for (const auto& file : parsed->second)
            run.files.push_back(LookFor(file, opened));
        runs.push_back(std::move(run));
    }
    std::stable_sort(runs.begin(), runs.end(),
                     [](const LeftRun& a, const LeftRun& b) { return a.started < b.started; });
    return runs;
}

}  // namespace crds
