#pragma once
// Runs the built crds-cli (or any program) as a user would, with stdin from a file and
// stdout and stderr kept for the test to read.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/temp_folder.h"

extern char** environ;

namespace crds::test {

inline std::string CliPath() {
    const char* dir = std::getenv("CRDS_BIN_DIR");
    return (std::filesystem::path(dir != nullptr ? dir : "bin") / "crds-cli").string();
}

struct Result {
    int code = -1;
    std::string out, err;
};

// Runs a program with stdin from `input`, stdout and stderr kept in `scratch`, in
// `workingFolder` when one is given.
inline Result RunProgram(std::vector<std::string> args, const std::filesystem::path& scratch,
                         const std::string& input = "/dev/null",
                         const std::filesystem::path& workingFolder = {}) {
    const std::string out = (scratch / "stdout").string(), err = (scratch / "stderr").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (!workingFolder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    Result result;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    result.out = ReadAll(out);
    result.err = ReadAll(err);
    return result;
}

}  // namespace crds::test
