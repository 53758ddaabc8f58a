#pragma once
// Starts brivanta-server on a free loopback port in a fresh folder and stops it at the end of the test
// (SIGTERM, then SIGKILL when it does not stop in time).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace TestServer {

// Starts the program args[0] with its output and errors going to logPath (appended or truncated);
// the child's pid, or -1.
inline pid_t spawnWithLog(std::vector<std::string> args, const std::string& logPath, bool append) {
    const pid_t pid = fork();
    if (pid == 0) {
        FILE* out = std::fopen(logPath.c_str(), append ? "a" : "w");
        if (out) {
            dup2(fileno(out), 1);
            dup2(fileno(out), 2);
        }
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "brivanta-test-XXXXXX").string();
        path_ = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

class ServerProcess {
public:
    ServerProcess() = default;
    ~ServerProcess() { stop(); }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Starts the server with --data dataDir plus extra arguments; waits (up to 20 s) for its port.
    bool start(const std::string& dataDir, std::vector<std::string> extra = {}) {
        dataDir_ = dataDir;
        const std::string portFile = dataDir + "/port";
        std::error_code ec;
        std::filesystem::create_directories(dataDir, ec);
        std::filesystem::remove(portFile, ec);
        std::vector<std::string> args = {BRIVANTA_SERVER_BIN, "--data", dataDir, "--listen", "127.0.0.1:0",
                                         "--port-file", portFile};
        args.insert(args.end(), extra.begin(), extra.end());
        pid_ = spawnWithLog(std::move(args), dataDir + "/server.log", true);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            std::ifstream in(portFile);
            unsigned p = 0;
            if (in >> p && p > 0) {
                port_ = uint16_t(p);
                return true;
            }
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // SIGTERM and wait; true when it exited by itself with status 0 within the time.
    bool stop() {
        if (pid_ <= 0) return false;
        kill(pid_, SIGTERM);
        const bool clean = waitExit(std::chrono::seconds(10));
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
        return clean;
    }

    // Kills the process at once, as a crash would.
    void crash() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    uint16_t port() const { return port_; }
    const std::string& dataDir() const { return dataDir_; }
    // The server's output so far, after how its last stop went wrong (if it did).
    std::string log() const {
        std::ifstream in(dataDir_ + "/server.log");
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        return ending_.empty() ? text : "server stop: " + ending_ + "\n" + text;
    }

private:
    bool waitExit(std::chrono::seconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
                ending_ = WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                            : "killed by signal " + std::to_string(WTERMSIG(status));
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ending_ = "still running after " + std::to_string(limit.count()) + " s";
        return false;
    }

    pid_t pid_ = -1;
    uint16_t port_ = 0;
    std::string dataDir_;
    std::string ending_;
};

} // namespace TestServer
