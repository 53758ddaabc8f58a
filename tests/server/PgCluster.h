#pragma once
// A throw-away PostgreSQL cluster in a temporary folder, on a free loopback port, stopped (and removed)
// with the object, also when the test fails. initdb and pg_ctl refuse to run as root: as root they run as
// the unprivileged user "nobody".
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ServerProcess.h"

namespace TestServer {

class PgCluster {
public:
    ~PgCluster() { stop(); }

    // Where initdb lives, or empty when PostgreSQL is not installed.
    static std::string binDir() {
        std::error_code ec;
        std::string best;
        for (const auto& e : std::filesystem::directory_iterator("/usr/lib/postgresql", ec))
            if (std::filesystem::exists(e.path() / "bin/initdb") && e.path().string() > best) best = e.path().string();
        return best.empty() ? best : best + "/bin";
    }

    bool start() {
        bin_ = binDir();
        if (bin_.empty() || dir_.path().empty()) return false;
        data_ = dir_.path() + "/pg";
        if (geteuid() == 0) {
            passwd* pw = getpwnam("nobody");
            if (!pw) return false;
            uid_ = pw->pw_uid;
            gid_ = pw->pw_gid;
            if (chown(dir_.path().c_str(), uid_, gid_) != 0) return false;
        }
        port_ = freePort();
        if (!port_) return false;
        if (!run({bin_ + "/initdb", "-D", data_, "-A", "trust", "-U", "brivanta", "-E", "UTF8", "--no-sync"}))
            return false;
        started_ = run({bin_ + "/pg_ctl", "-D", data_, "-l", dir_.path() + "/pg.log", "-w", "-t", "60", "-o",
                        "-k " + dir_.path() + " -p " + std::to_string(port_) +
                            " -c listen_addresses=127.0.0.1 -c max_connections=40",
                        "start"});
        return started_;
    }

    void stop() {
        if (!started_) return;
        started_ = false;
        run({bin_ + "/pg_ctl", "-D", data_, "-m", "fast", "-w", "-t", "30", "stop"});
    }

    std::string uri() const { return "postgresql://brivanta@127.0.0.1:" + std::to_string(port_) + "/postgres"; }

private:
    static uint16_t freePort() {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        uint16_t port = 0;
        if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port = ntohs(a.sin_port);
        close(fd);
        return port;
    }

    // Runs a PostgreSQL tool (as the unprivileged user when needed) and waits; true on exit status 0.
    bool run(std::vector<std::string> args) const {
        pid_t pid = fork();
        if (pid == 0) {
            const std::string log = dir_.path() + "/tools.log";
            if (uid_ != 0 && (setgid(gid_) != 0 || setuid(uid_) != 0)) _exit(126);
            FILE* out = std::fopen(log.c_str(), "a");
            if (out) {
                dup2(fileno(out), 1);
                dup2(fileno(out), 2);
            }
            if (chdir(dir_.path().c_str()) != 0) _exit(126);
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    TempDir dir_;
    std::string bin_, data_;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
    uint16_t port_ = 0;
    bool started_ = false;
};

} // namespace TestServer
