#pragma once

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ; // NOLINT: POSIX names it so

// A JACK server of the test's own on the dummy driver, under a name no other process uses, so
// that it can clash with nothing on the machine. The process's JACK clients find it through
// JACK_DEFAULT_SERVER, which is set before any of them opens. The server is stopped, and its
// shared memory files removed, when it goes.
class JackServer {
public:
    // The server once it answers; nothing when jackd cannot start here, with the reason.
    static std::unique_ptr<JackServer> start(std::string& why_not) {
        static int started = 0;
        auto server = std::unique_ptr<JackServer>(new JackServer);
        server->name_ =
            "sorvane-test-" + std::to_string(::getpid()) + "-" + std::to_string(++started);
        server->log_ = std::filesystem::temp_directory_path() / (server->name_ + ".log");
        ::setenv("JACK_DEFAULT_SERVER", server->name_.c_str(), 1);
        ::setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
        // A short period, so that messages go through in a few milliseconds.
        server->pid_ = spawn({"jackd", "-n", server->name_, "--no-realtime", "-d", "dummy", "-r",
                              "48000", "-p", "128"},
                             server->log_.string());
        if (server->pid_ < 0) {
            why_not = "jackd could not be run";
            return nullptr;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!server->answers()) {
            int status = 0;
            if (::waitpid(server->pid_, &status, WNOHANG) == server->pid_) {
                server->pid_ = -1;
                why_not = "jackd stopped at once: " + server->logText();
                return nullptr;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                why_not = "jackd did not answer within 10 seconds: " + server->logText();
                return nullptr;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return server;
    }

    ~JackServer() {
        stop(SIGTERM);
        std::error_code ignored;
        std::filesystem::remove(log_, ignored);
        if (crashed_) {
            // The shared memory a killed server held (some 100 MB) stays until another server
            // starts, which takes it over, and stops cleanly, which gives it back.
            std::string why_not;
            JackServer::start(why_not);
        }
    }
    JackServer(const JackServer&) = delete;
    JackServer& operator=(const JackServer&) = delete;

    // Kills the server as a crash would: its clients are not told.
    void crash() {
        stop(SIGKILL);
        crashed_ = true;
    }

private:
    JackServer() = default;

    static pid_t spawn(const std::vector<std::string>& arguments, const std::string& output) {
        std::vector<char*> argv;
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        pid_t pid = -1;
        if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }

    // jack_lsp connects as a client and lists the ports: it succeeds once the server answers.
    bool answers() const {
        const pid_t lister = spawn({"jack_lsp", "-s", name_}, "/dev/null");
        int status = 0;
        return lister > 0 && ::waitpid(lister, &status, 0) == lister && WIFEXITED(status) &&
               WEXITSTATUS(status) == 0;
    }

    std::string logText() const {
        std::ifstream file(log_);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    void stop(int signal) {
        if (pid_ < 0) {
            return;
        }
        ::kill(pid_, signal);
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        pid_ = -1;
        removeSharedMemory();
    }

    // A server that was killed leaves its socket and semaphores, named after it.
    void removeSharedMemory() const {
        std::error_code ignored;
        const std::string mark = "_" + name_ + "_";
        for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", ignored)) {
            if (entry.path().filename().string().find(mark) != std::string::npos) {
                std::filesystem::remove(entry.path(), ignored);
            }
        }
    }

    pid_t pid_ = -1;
    std::string name_;
    std::filesystem::path log_;
    bool crashed_ = false;
};

// Each test on a JACK server of its own, or skipped with the reason when jackd cannot start.
class JackServerTest : public testing::Test {
protected:
    void SetUp() override {
        std::string why_not;
        server = JackServer::start(why_not);
        if (!server) {
            GTEST_SKIP() << "No JACK server for this test: " << why_not;
        }
    }

    std::unique_ptr<JackServer> server; // the first member: it stops after the test's clients
};
