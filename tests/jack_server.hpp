#pragma once

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// A JACK server of the test's own on the dummy driver, under a name only these tests use, so
// that it can clash with nothing on the machine. The process's JACK clients find it through
// JACK_DEFAULT_SERVER, which is set before any of them opens. The server is stopped, and its
// shared memory files removed, when it goes.
class JackServer {
public:
    // Frames a period at 48 kHz; JACK hands messages over once a period. A server that is not
    // real-time misses a period now and then on a busy machine, and that period's messages are
    // lost: a long period makes it rare. The benchmarks set a short one to measure the pace.
    static inline int period_frames = 1024;

    // The server once it answers; nothing when jackd cannot start here, with the reason. One
    // name for every run: JACK's table has room for eight servers, and a server that was killed
    // keeps its place until one of the same name starts. The tests that start one hold ctest's
    // "jack" lock, so two never run at once.
    static std::unique_ptr<JackServer> start(std::string& why_not) {
        return start("sorvane-test", why_not);
    }

    static std::unique_ptr<JackServer> start(const std::string& name, std::string& why_not) {
        // libjack keeps the shared memory of the first server a process talks to for as long as
        // any client of the process is open, and the ports close on threads of their own: a
        // second server would be read through the first one's memory.
        static const std::string first_name = name;
        if (name != first_name) {
            why_not = "this process had a JACK server already; each test that needs one runs in "
                      "a process of its own, as ctest runs them";
            return nullptr;
        }
        auto server = std::unique_ptr<JackServer>(new JackServer);
        server->name_ = name;
        server->log_ = std::filesystem::temp_directory_path() / (server->name_ + ".log");
        ::setenv("JACK_DEFAULT_SERVER", server->name_.c_str(), 1);
        ::setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
        server->pid_ = spawn({"jackd", "-n", server->name_, "--no-realtime", "-d", "dummy", "-r",
                              "48000", "-p", std::to_string(period_frames)},
                             server->log_.string());
        if (server->pid_ < 0) {
            why_not = "no process could be started for jackd";
            return nullptr;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!server->answers()) {
            int status = 0;
            if (::waitpid(server->pid_, &status, WNOHANG) == server->pid_) {
                server->pid_ = -1;
                why_not = WIFEXITED(status) && WEXITSTATUS(status) == 127
                              ? "jackd could not be run (is jackd2 installed?)"
                              : "jackd stopped at once: " + server->logText();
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
            // A killed server keeps its place in JACK's table of servers, which has eight, and
            // its shared memory (some 100 MB). A server of the same name takes both over, and
            // gives them back when it stops cleanly.
            std::string why_not;
            JackServer::start(name_, why_not);
        }
    }
    JackServer(const JackServer&) = delete;
    JackServer& operator=(const JackServer&) = delete;

    // Kills the server as a crash would: its clients are not told.
    void crash() {
        stop(SIGKILL);
        crashed_ = true;
    }
    // Stops the server without ending it: its clients stay connected, and nothing answers them.
    void freeze() { signal(SIGSTOP); }
    void thaw() { signal(SIGCONT); }

private:
    JackServer() = default;

    // The child is told to stop when this process ends, even by a crash that runs no
    // destructor, so that no server is ever left behind.
    static pid_t spawn(const std::vector<std::string>& arguments, const std::string& output) {
        std::vector<char*> argv;
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        const pid_t parent = ::getpid();
        const pid_t pid = ::fork();
        if (pid == 0) { // only calls that are safe between fork and exec
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int in = ::open("/dev/null", O_RDONLY);
            if (::getppid() != parent || out < 0 || in < 0) {
                ::_exit(127);
            }
            ::dup2(in, STDIN_FILENO);
            ::dup2(out, STDOUT_FILENO);
            ::dup2(out, STDERR_FILENO);
            ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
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

    void signal(int number) const {
        if (pid_ > 0) {
            ::kill(pid_, number);
        }
    }

    void stop(int signal) {
        if (pid_ < 0) {
            return;
        }
        ::kill(pid_, SIGCONT); // a frozen server cannot stop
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
