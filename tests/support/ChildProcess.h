// Test code that must run in a process of its own: to be killed at a chosen point, to survive what it
// provokes (a file size limit, a crash), or to run as an ordinary user.
#pragma once

#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace sp::testing {

// Kills the child if a failed assertion leaves the test early, so no writer outlives it.
class ChildGuard {
public:
    explicit ChildGuard(pid_t pid) : pid_(pid) {}
    ~ChildGuard() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    ChildGuard(const ChildGuard&) = delete;
    ChildGuard& operator=(const ChildGuard&) = delete;

    // The child's wait status.
    int Reap() {
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_;
};

// Runs each body in a child process of its own, `atOnce` of them at a time, and gives back what each
// returned, in order, or how its child ended. The children never return into the test framework.
inline std::vector<std::string> InChildren(const std::vector<std::function<std::string()>>& bodies,
                                           size_t atOnce) {
    struct Running {
        pid_t pid = -1;
        int fd = -1;
    };
    std::vector<std::string> reports(bodies.size());
    std::vector<Running> running(bodies.size());
    auto start = [&](size_t i) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_t pid = fork();
        if (pid < 0) {
            close(fds[0]);
            close(fds[1]);
            return;
        }
        if (pid == 0) {
            close(fds[0]);
            std::string report = bodies[i]();
            ssize_t sent = write(fds[1], report.data(), report.size());
            _exit(sent == static_cast<ssize_t>(report.size()) ? 0 : 4);
        }
        close(fds[1]);
        running[i] = {pid, fds[0]};
    };
    size_t started = 0;
    for (; started < bodies.size() && started < atOnce; ++started) start(started);
    for (size_t i = 0; i < bodies.size(); ++i) {
        if (running[i].pid < 0) {
            reports[i] = "no child";
        } else {
            // Read to the end before reaping, so a child writing a long report is never left blocked.
            ChildGuard child(running[i].pid);
            char buffer[4096];
            for (ssize_t got; (got = read(running[i].fd, buffer, sizeof buffer)) > 0;)
                reports[i].append(buffer, static_cast<size_t>(got));
            close(running[i].fd);
            int status = child.Reap();
            if (WIFSIGNALED(status))
                reports[i] = "child killed by signal " + std::to_string(WTERMSIG(status));
            else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
                reports[i] = "child ended with status " + std::to_string(status);
        }
        if (started < bodies.size()) start(started++);
    }
    return reports;
}

inline std::string InChild(const std::function<std::string()>& body) {
    return InChildren({body}, 1)[0];
}

// Blocks until the child says it got where it was going, then kills it there.
class KillPoint {
public:
    KillPoint() {
        if (pipe(fds_) != 0) fds_[0] = fds_[1] = -1;
    }
    ~KillPoint() {
        for (int fd : fds_)
            if (fd >= 0) close(fd);
    }
    // In the child: here.
    void Reached() {
        char done = 1;
        if (write(fds_[1], &done, 1) != 1) _exit(4);
        for (;;) pause();
    }
    // In the parent: waits for Reached() (false when the child died first), then SIGKILLs the child.
    bool KillWhenReached(pid_t pid) {
        close(fds_[1]);
        fds_[1] = -1;
        char done = 0;
        bool reached = read(fds_[0], &done, 1) == 1;
        kill(pid, SIGKILL);
        return reached;
    }

private:
    int fds_[2];
};

// Who may write what. Run as root, permissions bind no one, so the reader gives up root for an ordinary
// user that owns the save (the way a player owns theirs); otherwise the test's own user is that player.
constexpr uid_t kPlayer = 65534;

inline bool BecomePlayer() {
    if (geteuid() != 0) return true;
    return setgroups(0, nullptr) == 0 && setgid(kPlayer) == 0 && setuid(kPlayer) == 0;
}

// Whether a child can become the player: as root without the right to change user (some containers),
// read-only files cannot be tested at all.
inline bool PlayerAvailable() {
    return InChild([] { return std::string(BecomePlayer() ? "yes" : "no"); }) == "yes";
}

inline void GiveToPlayer(const std::filesystem::path& path) {
    if (geteuid() != 0) return;
    ASSERT_EQ(chown(path.c_str(), kPlayer, kPlayer), 0) << path;
}

}  // namespace sp::testing
