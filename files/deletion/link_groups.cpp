#include "files/deletion/link_groups.h"

#include <map>
#include <optional>
#include <utility>

#include "platform/folder_entries.h"

namespace crds {

namespace {

std::optional<platform::EntryState> StateOf(const FileInFolder& file) {
    if (!file.folder)
        return platform::LookAtPath(file.path);
    try {
        return platform::LookAt(*file.folder->Open(), file.name);
    } catch (const RuntimeError&) {
        return std::nullopt;  // the deletion will say why the folder cannot be reached
    }
}

}  // namespace

std::vector<std::size_t> WholeLinkGroups(const std::vector<FileInFolder>& files) {
    std::vector<std::size_t> groups(files.size(), kNoGroup);
    struct Seen {
        std::size_t first;
        std::uint64_t links;
        std::vector<std::size_t> members;
    };
    std::map<std::pair<std::uint64_t, std::uint64_t>, Seen> byFile;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const FileInFolder& file = files[i];
        const std::optional<platform::EntryState> state = StateOf(file);
        if (!state || state->kind != EntryKind::Regular || state->links < 2)
            continue;
        const auto key = std::make_pair(state->identity.device, state->identity.object);
        auto [it, added] = byFile.try_emplace(key, Seen{i, state->links, {}});
        // A name listed twice is not a second name of the file.
        bool again = false;
        for (const std::size_t member : it->second.members)
            again = again || files[member].path == file.path;
        if (!again)
            it->second.members.push_back(i);
    }
    for (const auto& [key, seen] : byFile) {
        if (seen.members.size() != seen.links)
            continue;
        for (const std::size_t member : seen.members)
            groups[member] = seen.first;
    }
    return groups;
}

FileOutcome MergeNames(const std::vector<FileOutcome>& names) {
    FileOutcome merged = names.back();
    merged.listed = names.front().listed;
    bool earlierWent = true;
    for (std::size_t i = 0; i + 1 < names.size(); ++i) {
        const FileOutcome& name = names[i];
        earlierWent = earlierWent && name.deleted && name.rewrite == RewriteResult::OtherLinks;
        merged.errors.insert(merged.errors.end(), name.errors.begin(), name.errors.end());
    }
    merged.deleted = earlierWent && names.back().deleted;
    if (!earlierWent && merged.Overwritten())
        merged.rewrite = RewriteResult::Failed;  // a name is left: not the whole file
    return merged;
}

GroupedOutcomes::GroupedOutcomes(std::vector<std::size_t> groups,
                                 std::function<void(const FileOutcome&)> count)
    : groups_(std::move(groups)), count_(std::move(count)) {
    for (std::size_t i = 0; i < groups_.size(); ++i) {
        if (groups_[i] == kNoGroup || groups_[i] == i)
            ++files_;
        if (groups_[i] != kNoGroup)
            ++namesLeft_[groups_[i]];
    }
}

void GroupedOutcomes::Add(std::size_t index, FileOutcome outcome) {
    const std::size_t group = index < groups_.size() ? groups_[index] : kNoGroup;
    if (group == kNoGroup) {
        count_(outcome);
        return;
    }
    names_[group].push_back(std::move(outcome));
    if (--namesLeft_[group] == 0) {
        count_(MergeNames(names_[group]));
        names_.erase(group);
    }
}

void GroupedOutcomes::Finish() {
    // The names of a file cut short did not go as one file: each counts as a name listed
    // without the others (the ones run as what they came to, the rest as not started).
    for (const auto& [group, outcomes] : names_) {
        files_ += outcomes.size() + namesLeft_[group] - 1;
        for (const FileOutcome& outcome : outcomes)
            count_(outcome);
    }
    names_.clear();
}

}  // namespace crds
