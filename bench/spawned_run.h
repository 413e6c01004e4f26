// A benchmark's run of another program, its standard output and errors in
// one file: started without a shell, so no path is ever parsed as a command,
// and timed from outside by the wall clock, with the child's CPU time.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

struct SpawnedRun {
    std::string mWhy;        // empty once the program started
    int mStatus = 0;         // as waitpid gives it
    double mWallSeconds = 0.0, mCpuSeconds = 0.0;
};

// Runs args[0] with args and the environment envp (the benchmark's own when
// null), writing its output to `out`, and waits for it.
inline SpawnedRun SpawnToFile(std::vector<std::string> args, const std::string& out, char* const* envp = nullptr) {
    SpawnedRun r;
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int err = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp ? envp : environ);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0) {
        r.mWhy = std::string("cannot start ") + argv[0] + ": " + std::strerror(err);
        return r;
    }
    rusage usage{};
    wait4(pid, &r.mStatus, 0, &usage);
    r.mWallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.mCpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                    double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    return r;
}

} // namespace bench
