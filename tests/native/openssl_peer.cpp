#include "openssl_peer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "test_support.h"

extern char** environ;

namespace wrenfold::testing_support {

std::optional<std::string> OpensslProgram() {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        if (folder.empty()) continue;
        const std::string candidate = folder + "/openssl";
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

PeerResult RunPeer(const std::vector<std::string>& argv, const std::string& workDir) {
    PeerResult result;
    const std::string outPath = workDir + "/.peer-out";
    const std::string errPath = workDir + "/.peer-err";
    std::vector<std::string> all = argv;
    std::vector<char*> pointers;
    for (std::string& arg : all) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, all[0].c_str(), &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return result;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return result;
    result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.Out = ReadFile(outPath);
    result.Err = ReadFile(errPath);
    unlink(outPath.c_str());
    unlink(errPath.c_str());
    return result;
}

std::string RunOpenssl(const std::vector<std::string>& args, const std::string& workDir) {
    std::vector<std::string> argv = {OpensslProgram().value_or("openssl")};
    argv.insert(argv.end(), args.begin(), args.end());
    const PeerResult result = RunPeer(argv, workDir);
    std::string command;
    for (const std::string& arg : argv) command += " " + arg;
    EXPECT_EQ(result.Status, 0) << command << "\n" << result.Err;
    return result.Out;
}

}  // namespace wrenfold::testing_support
