#include "Verifier.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <thread>
#include <vector>

#include "replay/ReplayFile.h"
#include "runtime/String.h"

// The sanitizers reserve terabytes of address space up front: their builds cannot run under an
// address-space limit, so they go without one.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ORV_UNLIMITED_ADDRESS_SPACE 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ORV_UNLIMITED_ADDRESS_SPACE 1
#endif
#endif

extern char** environ;

namespace scoreserver {

namespace {

// A verdict is a few hundred bytes; a child that writes more is not a verifier.
constexpr size_t kMaxAnswerBytes = 64 << 10;
// The children's scheduling priority, below the server's.
constexpr int kChildNice = 10;
// How often a waiting parent looks at the clock and at Cancel.
constexpr int kTickMillis = 50;

using Clock = std::chrono::steady_clock;

VerifyOutcome Outcome(VerifyOutcome::Kind kind, std::string reason) {
    VerifyOutcome outcome;
    outcome.kind = kind;
    outcome.reason = std::move(reason);
    return outcome;
}

std::string SystemReason(const std::string& what) { return what + ": " + std::strerror(errno); }

std::string LateReason(int wallSeconds) {
    return "verification took too long (over " + std::to_string(wallSeconds) + " s)";
}

int MillisUntil(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, kTickMillis));
}

// A verdict's text on one line of its own.
std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

// What a verdict's texts may hold: UTF-8 without control characters, since the server stores the
// texts and serves them in its answers.
bool PlainText(std::string_view text) {
    return rt::IsValidUtf8(text) &&
           std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

const char* KindName(replay::VerdictKind kind) {
    switch (kind) {
        case replay::VerdictKind::Valid:
            return "valid";
        case replay::VerdictKind::Invalid:
            return "invalid";
        case replay::VerdictKind::Unreadable:
            break;
    }
    return "unreadable";
}

template <typename Number>
bool ReadNumber(std::string_view text, Number& value) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

Verifier::Verifier(VerifierConfig config) : config_(std::move(config)) {}

VerifyOutcome Verifier::Run(std::span<const std::uint8_t> replay) {
    if (cancelled_) return Outcome(VerifyOutcome::Kind::NotRun, "the server is stopping");
    // Everything the child needs is made here: between fork and exec a child of a threaded
    // process may only make async-signal-safe calls.
    std::string program = config_.program.empty() ? "/proc/self/exe" : config_.program;
    std::string flag(kVerifyFlag);
    char* argv[] = {program.data(), flag.data(), nullptr};
    rlimit cpu{static_cast<rlim_t>(config_.cpuSeconds), static_cast<rlim_t>(config_.cpuSeconds) + 1};
    [[maybe_unused]] rlimit memory{static_cast<rlim_t>(config_.memoryMiB) << 20, static_cast<rlim_t>(config_.memoryMiB)
                                                                                     << 20};
    rlimit noCore{0, 0};  // a crashing run leaves no core file behind
    sigset_t noSignals;
    sigemptyset(&noSignals);
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    int input[2], output[2];
    if (pipe2(input, O_CLOEXEC) != 0) return Outcome(VerifyOutcome::Kind::NotRun, SystemReason("pipe"));
    if (pipe2(output, O_CLOEXEC) != 0) {
        close(input[0]);
        close(input[1]);
        return Outcome(VerifyOutcome::Kind::NotRun, SystemReason("pipe"));
    }
    int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0) {
        // Killed with the server, should it die without stopping its children.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(127);
        // Out of the way of 0..2 first, whatever numbers the pipes got.
        int in = fcntl(input[0], F_DUPFD, 3), out = fcntl(output[1], F_DUPFD, 3), err = fcntl(quiet, F_DUPFD, 3);
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(127);
        close_range(3, ~0U, 0);
        setrlimit(RLIMIT_CPU, &cpu);
        setrlimit(RLIMIT_CORE, &noCore);
        // Behind the server's own threads for the processor: submissions must not wait for runs.
        setpriority(PRIO_PROCESS, 0, kChildNice);
#ifndef ORV_UNLIMITED_ADDRESS_SPACE
        setrlimit(RLIMIT_AS, &memory);
#endif
        // The server ignores SIGPIPE, and exec keeps what is ignored.
        sigaction(SIGPIPE, &defaultAction, nullptr);
        sigprocmask(SIG_SETMASK, &noSignals, nullptr);
        execve(argv[0], argv, environ);
        _exit(127);
    }
    int forkError = errno;
    close(input[0]);
    close(output[1]);
    if (quiet >= 0) close(quiet);
    if (pid < 0) {
        close(input[1]);
        close(output[0]);
        errno = forkError;
        return Outcome(VerifyOutcome::Kind::NotRun, SystemReason("fork"));
    }
    return Supervise(pid, input[1], output[0], replay);
}

VerifyOutcome Verifier::Supervise(int pid, int input, int output, std::span<const std::uint8_t> replay) {
    fcntl(input, F_SETFL, O_NONBLOCK);
    fcntl(output, F_SETFL, O_NONBLOCK);
    Clock::time_point deadline = Clock::now() + std::chrono::seconds(config_.wallSeconds);
    size_t written = 0;
    std::string answer;
    std::string failure;  // why the child was killed
    bool late = false;    // killed at the wall-clock deadline
    bool stopping = false;
    if (replay.empty()) input = (close(input), -1);
    while (output >= 0) {
        if (cancelled_) {
            stopping = true;
            break;
        }
        if (Clock::now() >= deadline) {
            failure = LateReason(config_.wallSeconds);
            late = true;
            break;
        }
        pollfd watched[2] = {{output, POLLIN, 0}, {input, POLLOUT, 0}};
        if (poll(watched, input >= 0 ? 2 : 1, MillisUntil(deadline)) < 0 && errno != EINTR) break;
        if (input >= 0 && (watched[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t count = write(input, replay.data() + written, replay.size() - written);
            if (count > 0) written += static_cast<size_t>(count);
            // A child that stops reading has read all it wants; its verdict says the rest.
            if (written == replay.size() || (count < 0 && errno != EAGAIN && errno != EINTR))
                input = (close(input), -1);
        }
        if (watched[0].revents & (POLLIN | POLLERR | POLLHUP)) {
            char buffer[4096];
            ssize_t count = read(output, buffer, sizeof buffer);
            if (count == 0 || (count < 0 && errno != EAGAIN && errno != EINTR)) {
                output = (close(output), -1);
            } else if (count > 0) {
                answer.append(buffer, static_cast<size_t>(count));
                if (answer.size() > kMaxAnswerBytes) {
                    failure = "the verifier's answer was too long";
                    break;
                }
            }
        }
    }
    if (input >= 0) close(input);
    if (output >= 0) close(output);

    // Its answer is complete; it gets what is left of the deadline to exit.
    int status = 0;
    rusage usage{};
    while (failure.empty() && !stopping) {
        pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid) break;
        if (done < 0 && errno != EINTR) {
            failure = SystemReason("wait");
        } else if (cancelled_) {
            stopping = true;
        } else if (Clock::now() >= deadline) {
            failure = LateReason(config_.wallSeconds);
            late = true;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
    }
    bool killed = !failure.empty() || stopping;
    if (killed) {
        kill(pid, SIGKILL);
        while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
        }
    }
    VerifyOutcome outcome;
    outcome.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    if (stopping) {
        outcome.reason = "the server is stopping";
        return outcome;
    }
    // Time on the clock depends on how loaded the machine is, not on the run: a run stopped by
    // the deadline is not judged, and comes again later.
    outcome.kind = late ? VerifyOutcome::Kind::NotRun : VerifyOutcome::Kind::Failed;
    if (killed) {
        outcome.reason = failure;
        return outcome;
    }
    if (WIFSIGNALED(status)) {
        int signal = WTERMSIG(status);
        // SIGXCPU at the soft CPU limit, SIGKILL at the hard one.
        if (signal == SIGXCPU || signal == SIGKILL)
            outcome.reason = "verification took too long (over " + std::to_string(config_.cpuSeconds) + " s of CPU)";
        else
            outcome.reason =
                std::string("the verifier crashed (SIG") + (sigabbrev_np(signal) ? sigabbrev_np(signal) : "?") + ")";
        return outcome;
    }
    std::optional<replay::Verdict> verdict = ParseVerdictLines(answer);
    if (verdict) {
        outcome.kind = VerifyOutcome::Kind::Verdict;
        outcome.verdict = std::move(*verdict);
    } else if (answer.empty() && WEXITSTATUS(status) == 127) {
        outcome.kind = VerifyOutcome::Kind::NotRun;
        outcome.reason = "the verifier could not be started: " +
                         (config_.program.empty() ? std::string("this program") : config_.program);
    } else {
        outcome.reason =
            "the verifier's answer was not understood (exit status " + std::to_string(WEXITSTATUS(status)) + ")";
    }
    return outcome;
}

int RunVerifyChild() {
    // The verdict has standard output to itself: whatever the game prints while playing goes
    // nowhere.
    int answer = dup(1);
    int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (answer < 0 || quiet < 0 || dup2(quiet, 1) < 0) return 2;
    close(quiet);
    const size_t most = replay::Limits{}.fileBytes;
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[1 << 16];
    while (bytes.size() <= most) {
        ssize_t count = read(0, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        bytes.insert(bytes.end(), buffer, buffer + count);
    }
    replay::Verdict verdict;
    if (bytes.size() > most)
        verdict.reason = "larger than " + std::to_string(most >> 20) + " MiB";
    else
        verdict = replay::Verify(bytes);
    std::fflush(stdout);
    std::string text = VerdictLines(verdict);
    for (size_t sent = 0; sent < text.size();) {
        ssize_t count = write(answer, text.data() + sent, text.size() - sent);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return 2;
        sent += static_cast<size_t>(count);
    }
    return replay::ExitStatusOf(verdict);
}

std::string VerdictLines(const replay::Verdict& verdict) {
    return std::string("kind ") + KindName(verdict.kind) + "\nother-version " + (verdict.otherVersion ? "1" : "0") +
           "\ndifficulty " + std::to_string(verdict.difficulty) + "\nscore " + std::to_string(verdict.score) +
           "\nawards " + std::to_string(verdict.awards) + "\nupdates " + std::to_string(verdict.updates) +
           "\nidentity " + std::to_string(verdict.idA) + " " + std::to_string(verdict.idB) + "\ngame-version " +
           OneLine(verdict.gameVersion) + "\nname " + OneLine(verdict.name) + "\nreason " + OneLine(verdict.reason) +
           "\n";
}

std::optional<replay::Verdict> ParseVerdictLines(std::string_view text) {
    std::map<std::string_view, std::string_view> fields;
    while (!text.empty()) {
        size_t end = text.find('\n');
        if (end == std::string_view::npos) return std::nullopt;
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        size_t space = line.find(' ');
        if (space == std::string_view::npos || !fields.emplace(line.substr(0, space), line.substr(space + 1)).second)
            return std::nullopt;
    }
    const char* const keys[] = {"kind",    "other-version", "difficulty",   "score", "awards",
                                "updates", "identity",      "game-version", "name",  "reason"};
    if (fields.size() != std::size(keys)) return std::nullopt;
    for (const char* key : keys)
        if (!fields.contains(key)) return std::nullopt;
    replay::Verdict verdict;
    std::string_view kind = fields["kind"];
    if (kind == "valid")
        verdict.kind = replay::VerdictKind::Valid;
    else if (kind == "invalid")
        verdict.kind = replay::VerdictKind::Invalid;
    else if (kind != "unreadable")
        return std::nullopt;
    std::string_view other = fields["other-version"];
    if (other != "0" && other != "1") return std::nullopt;
    verdict.otherVersion = other == "1";
    std::string_view identity = fields["identity"];
    size_t space = identity.find(' ');
    if (space == std::string_view::npos || !ReadNumber(identity.substr(0, space), verdict.idA) ||
        !ReadNumber(identity.substr(space + 1), verdict.idB) || !ReadNumber(fields["difficulty"], verdict.difficulty) ||
        !ReadNumber(fields["score"], verdict.score) || !ReadNumber(fields["awards"], verdict.awards) ||
        !ReadNumber(fields["updates"], verdict.updates))
        return std::nullopt;
    for (const char* text : {"game-version", "name", "reason"})
        if (!PlainText(fields[text])) return std::nullopt;
    verdict.gameVersion = fields["game-version"];
    verdict.name = fields["name"];
    verdict.reason = fields["reason"];
    return verdict;
}

}  // namespace scoreserver
