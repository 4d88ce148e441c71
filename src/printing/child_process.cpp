/*
 * Runs a program with posix_spawnp and exchanges data with it through pipes, under one deadline
 * for the whole run. One function collects standard output; the other feeds standard input while
 * collecting standard error. Both close the child's pipe ends in the parent right after the spawn,
 * poll until the streams are finished, then wait for the exit with whatever time is left. When
 * time runs out, the child's process group is killed and the child is reaped before returning.
 */
#include "printing/child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <thread>

extern char** environ;  // NOLINT: POSIX global

namespace ruvel::printing {
namespace {

using Clock = std::chrono::steady_clock;

std::string system_text(int error) { return std::strerror(error); }

// Sole owner of one descriptor, with −1 for none. Copying is deleted because two owners would
// close the same number twice.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }
  [[nodiscard]] int get() const { return fd_; }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

struct Pipe {
  Fd read;
  Fd write;
  bool open() {
    std::array<int, 2> ends{};
    // Close-on-exec keeps the original ends out of the child; the copies made by dup2 lack the
    // flag and survive. Without it the child would hold the write end of its own input and never
    // see it end.
    if (::pipe2(ends.data(), O_CLOEXEC) != 0) return false;
    read.reset(ends[0]);
    write.reset(ends[1]);
    return true;
  }
};

std::vector<char*> argument_pointers(const std::vector<std::string>& argv) {
  std::vector<char*> pointers;
  pointers.reserve(argv.size() + 1);
  // The pointers borrow from argv's strings, so argv must stay alive and unchanged until the spawn
  // returns. The closing null marks the end of the list.
  for (const auto& arg : argv) pointers.push_back(const_cast<char*>(arg.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// The child starts with default signal handling and an empty mask, whatever the host set.
class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attributes_);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    // An ignored signal stays ignored across exec, so a host that ignores SIGPIPE would pass that
    // on to the child without this.
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes_, &none);
    posix_spawnattr_setsigdefault(&attributes_, &defaults);
    // A group of its own, so a time-out can end the program and whatever it started.
    posix_spawnattr_setpgroup(&attributes_, 0);
    // Each attribute set above takes effect only if its flag is given here.
    posix_spawnattr_setflags(
        &attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attributes_);
  }
  posix_spawn_file_actions_t* actions() { return &actions_; }
  posix_spawnattr_t* attributes() { return &attributes_; }

 private:
  posix_spawn_file_actions_t actions_{};
  posix_spawnattr_t attributes_{};
};

int milliseconds_left(Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  // A passed deadline gives 0, which makes poll return at once; a negative number would make it
  // wait without limit.
  return static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
}

enum class Ending { kEnded, kTimedOut, kWaitFailed };

// Waits for the child until the deadline; kWaitFailed leaves errno set.
Ending wait_until(pid_t pid, int& status, Clock::time_point deadline) {
  for (;;) {
    const pid_t got = ::waitpid(pid, &status, WNOHANG);
    if (got == pid) return Ending::kEnded;
    if (got < 0) {
      if (errno == EINTR) continue;
      return Ending::kWaitFailed;
    }
    // Checked after waitpid, so a child that has already ended is reported as ended even when the
    // deadline has passed.
    if (Clock::now() >= deadline) return Ending::kTimedOut;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void kill_and_reap(pid_t pid) {
  ::kill(-pid, SIGKILL);
  // The negative pid above addresses the whole group, whose id equals the child's pid because it
  // was spawned with group 0. SIGKILL cannot be caught, so a wait without a time limit is
  // acceptable, and it keeps the child from staying a zombie.
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

// Does a single read, so call it when poll has reported the descriptor. End of file or a real
// error clears `open`; EINTR and EAGAIN leave it set, and the caller's next poll tries again.
void append_available(int fd, std::string& out, bool& open) {
  std::array<char, 4096> buffer{};
  const ssize_t got = ::read(fd, buffer.data(), buffer.size());
  if (got > 0) {
    out.append(buffer.data(), static_cast<std::size_t>(got));
  } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
    open = false;
  }
}

// Writing to a pipe whose reader has gone raises SIGPIPE, which would end the whole host.
// Block it on this thread while writing and swallow one that arrived.
class SigpipeGuard {
 public:
  SigpipeGuard() {
    sigset_t pipe_only;
    sigemptyset(&pipe_only);
    sigaddset(&pipe_only, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_only, &previous_);
  }
  SigpipeGuard(const SigpipeGuard&) = delete;
  SigpipeGuard& operator=(const SigpipeGuard&) = delete;
  ~SigpipeGuard() {
    sigset_t pipe_only;
    sigemptyset(&pipe_only);
    sigaddset(&pipe_only, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    // A SIGPIPE is swallowed only if the thread did not block it before. If it did, a pending one
    // may be the caller's and is left alone.
    if (sigismember(&pending, SIGPIPE) == 1 && sigismember(&previous_, SIGPIPE) == 0) {
      const timespec no_wait{};
      sigtimedwait(&pipe_only, nullptr, &no_wait);
    }
    // Must come last: unblocking while the signal is still pending would deliver it.
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }

 private:
  sigset_t previous_{};
};

}  // namespace

std::optional<CapturedOutput> run_capturing_output(const std::vector<std::string>& argv,
                                                   std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  Pipe out;
  if (!out.open()) return std::nullopt;
  SpawnSetup setup;
  posix_spawn_file_actions_addopen(setup.actions(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(setup.actions(), out.write.get(), STDOUT_FILENO);
  auto pointers = argument_pointers(argv);
  pid_t pid = 0;
  if (posix_spawnp(&pid, pointers[0], setup.actions(), setup.attributes(), pointers.data(),
                   environ) != 0) {
    return std::nullopt;
  }
  // While the parent holds a write end, the read end never reports end of file and the loop below
  // would run to the deadline.
  out.write.reset();

  CapturedOutput captured;
  bool open = true;
  // Ends when every holder of the write end has closed it. A background process that inherited
  // standard output therefore keeps the loop going, even after the child itself has exited.
  while (open) {
    pollfd readable{out.read.get(), POLLIN, 0};
    const int ready = ::poll(&readable, 1, milliseconds_left(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) break;
    if (ready == 0) {
      // Output read so far stays in the result, so callers need to look at the flags before using
      // it.
      kill_and_reap(pid);
      captured.timed_out = true;
      return captured;
    }
    append_available(out.read.get(), captured.output, open);
  }
  int status = 0;
  switch (wait_until(pid, status, deadline)) {
    case Ending::kEnded:
      // A child ended by a signal has no exit status and does not count as clean.
      captured.exited_cleanly = WIFEXITED(status) && WEXITSTATUS(status) == 0;
      break;
    case Ending::kTimedOut:
      kill_and_reap(pid);
      captured.timed_out = true;
      break;
    case Ending::kWaitFailed:
      break;
  }
  return captured;
}

FeedResult run_feeding_input(const std::vector<std::string>& argv,
                             std::span<const std::uint8_t> input, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  FeedResult result;
  Pipe in;
  Pipe err;
  if (!in.open() || !err.open()) {
    result.failure = FeedResult::Failure::kStart;
    result.system_text = system_text(errno);
    return result;
  }
  SpawnSetup setup;
  posix_spawn_file_actions_adddup2(setup.actions(), in.read.get(), STDIN_FILENO);
  posix_spawn_file_actions_adddup2(setup.actions(), err.write.get(), STDERR_FILENO);
  auto pointers = argument_pointers(argv);
  pid_t pid = 0;
  // posix_spawnp returns its error number instead of setting errno.
  const int spawn_error = posix_spawnp(&pid, pointers[0], setup.actions(), setup.attributes(),
                                       pointers.data(), environ);
  if (spawn_error != 0) {
    result.failure = FeedResult::Failure::kStart;
    result.system_text = system_text(spawn_error);
    return result;
  }
  // With the parent's copies closed, a write fails once no process reads the input, and standard
  // error reports its end when the last writer closes it.
  in.read.reset();
  err.write.reset();
  ::fcntl(in.write.get(), F_SETFL, O_NONBLOCK);

  // Feed the input and drain standard error together, so a chatty child cannot stall us.
  // A write that fails is only reported if the program then ends well: when it ends with
  // a failure, its own words say why far better than "Broken pipe".
  std::string write_error;
  {
    const SigpipeGuard guard;
    std::size_t written = 0;
    bool err_open = true;
    while (err_open || in.write.get() >= 0) {
      // Closing is what tells the child that the input is complete. Empty input lands here in the
      // first round.
      if (in.write.get() >= 0 && written == input.size()) {
        in.write.reset();
        continue;
      }
      // poll skips negative descriptors, so a closed input needs no special case. Standard error
      // stays open after its end and is masked by the next line.
      std::array<pollfd, 2> fds{{{in.write.get(), POLLOUT, 0}, {err.read.get(), POLLIN, 0}}};
      if (!err_open) fds[1].fd = -1;
      const int ready = ::poll(fds.data(), fds.size(), milliseconds_left(deadline));
      if (ready < 0 && errno == EINTR) continue;
      if (ready < 0) break;
      if (ready == 0) {
        kill_and_reap(pid);
        result.failure = FeedResult::Failure::kTimeout;
        return result;
      }
      if (fds[1].revents != 0) append_available(err.read.get(), result.error_output, err_open);
      // Also true for an error or hang-up; the write then fails with EPIPE, which stops the
      // feeding while standard error is still drained.
      if (fds[0].revents != 0) {
        const ssize_t sent =
            ::write(in.write.get(), input.data() + written, input.size() - written);
        if (sent >= 0) {
          // The non-blocking pipe takes what fits: of 100000 bytes a first write may accept 65536,
          // leaving 34464 for later rounds.
          written += static_cast<std::size_t>(sent);
        } else if (errno != EINTR && errno != EAGAIN) {
          write_error = system_text(errno);
          in.write.reset();
        }
      }
    }
  }
  in.write.reset();
  err.read.reset();

  int status = 0;
  switch (wait_until(pid, status, deadline)) {
    case Ending::kTimedOut:
      kill_and_reap(pid);
      result.failure = FeedResult::Failure::kTimeout;
      return result;
    case Ending::kWaitFailed:
      result.failure = FeedResult::Failure::kWait;
      result.system_text = system_text(errno);
      return result;
    case Ending::kEnded:
      break;
  }
  // Tested before write_error so that the exit wins; death by a signal is reported as kExit too.
  if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
    result.failure = FeedResult::Failure::kExit;
  } else if (!write_error.empty()) {
    result.failure = FeedResult::Failure::kWrite;
    result.system_text = write_error;
  }
  return result;
}

}  // namespace ruvel::printing
