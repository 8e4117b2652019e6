/*
 * Runs a program to its end with its standard streams on files in the work directory, so large
 * output cannot block on a full pipe. The input is written before the spawn and the outputs are
 * read after the wait. The file names are fixed, so runs at the same time need separate work
 * directories.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "test_support.h"
#include "tool_run.h"

extern char** environ;

namespace wrenfold::testing_support {

ToolResult RunTool(const std::string& tool, const std::vector<std::string>& args, const std::string& input,
                   const std::string& workDir) {
    ToolResult result;
    const std::string inPath = workDir + "/.tool-in";
    const std::string outPath = workDir + "/.tool-out";
    const std::string errPath = workDir + "/.tool-err";
    WriteFile(inPath, input);
    const std::string program = BinDir() + "/" + tool;
    std::vector<char*> argv;
    std::vector<std::string> all = {program};
    all.insert(all.end(), args.begin(), args.end());
    // Pointers are taken only once the vector is complete, since growing it could move the
    // strings.
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Comes after the opens, so a relative workDir still resolves from the caller's directory.
    posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return result;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return result;
    // Death by signal maps above 128, as in a shell: SIGKILL (9) gives 137.
    result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.Out = ReadFile(outPath);
    result.Err = ReadFile(errPath);
    for (const std::string& path : {inPath, outPath, errPath}) unlink(path.c_str());
    return result;
}

}  // namespace wrenfold::testing_support
