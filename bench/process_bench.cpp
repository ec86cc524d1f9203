// Whole processes, timed the way a user or a script waits for them: each command is started
// (posix_spawn), run to its end and timed on the monotonic clock, many times in turn with its
// reference in the same run; the medians and their ratio are reported. These figures include what
// the in-process benchmarks (vlm_bench_midi_file and the others) leave out: loading the program and
// its libraries, starting the engine and the timer, and ending.
//
//   vlmtool import big.mid out.sng   against   midicsv big.mid /dev/null   (a 1.1 MB file)
//   vlmtool new out.sng              against   /bin/true
//   velmora to its first idle main window (vlm_bench_first_idle: the program's start-up to the
//   first idle moment after the main window's first paint) against a bare Qt main window with a
//   menu bar, timed the same way (vlm_bench_bare_qt_window: what Qt and its platform plugin take
//   by themselves), on an Xvfb server of its own when there is one, else on Qt's offscreen
//   platform
//
// The goals: import faster than midicsv, new under 10 ms, velmora under 100 ms; each line says
// whether its median met it in this run.
//
//   build-*/bench/vlm_bench_processes [RUNS]
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

double nowMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Runs `argv` with stdout and stderr on /dev/null; the wall time in ms, or -1 when it failed.
double timed(const std::vector<std::string>& args, std::string* out = nullptr) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int pipeFds[2] = {-1, -1};
  if (out && pipe(pipeFds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (out) {
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  const double start = nowMs();
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  if (out) {
    close(pipeFds[1]);
    char buffer[256];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) out->append(buffer, static_cast<std::size_t>(n));
    close(pipeFds[0]);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  const double ms = nowMs() - start;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return ms;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Pair {
  const char* name;
  const char* referenceName;
  std::vector<std::string> ours, reference;
  std::vector<std::string> cleanup;  // removed before each run of ours
  bool toFirstIdle;  // both print the monotonic time of their first idle moment: timed to it
  double goalMs;     // ours under this; 0: faster than the reference
};

// A format 1 file of 16 tracks, running status, one tick between events: 326,400 events.
void writeBigMidi(const std::string& path) {
  constexpr int TRACKS = 16, EVENTS = 20400;
  std::ofstream f(path, std::ios::binary);
  auto be = [&](std::uint32_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) f.put(static_cast<char>(v >> (8 * i)));
  };
  f.write("MThd", 4);
  be(6, 4);
  be(1, 2);
  be(TRACKS, 2);
  be(192, 2);
  for (int t = 0; t < TRACKS; ++t) {
    std::string body;
    for (int i = 0; i < EVENTS; ++i) {
      body += static_cast<char>(i == 0 ? 0 : 1);
      if (i == 0) body += static_cast<char>(0x90 | t % 16);
      body += static_cast<char>(36 + (i / 2) % 48);
      body += static_cast<char>(i % 2 == 0 ? 100 : 0);
    }
    body += std::string("\x00\xff\x2f\x00", 4);
    f.write("MTrk", 4);
    be(static_cast<std::uint32_t>(body.size()), 4);
    f.write(body.data(), static_cast<std::streamsize>(body.size()));
  }
}

bool startXvfb(pid_t& pid, std::string& display) {
  if (access("/usr/bin/Xvfb", X_OK) != 0) return false;
  display = ":" + std::to_string(100 + getpid() % 800);
  const std::string arg = display;
  char* argv[] = {const_cast<char*>("/usr/bin/Xvfb"), const_cast<char*>(arg.c_str()), const_cast<char*>("-screen"),
                  const_cast<char*>("0"), const_cast<char*>("1280x1024x24"), const_cast<char*>("-nolisten"),
                  const_cast<char*>("tcp"), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  const std::string socket = "/tmp/.X11-unix/X" + display.substr(1);
  for (int i = 0; i < 200; ++i) {
    if (access(socket.c_str(), F_OK) == 0) return true;
    usleep(20000);
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 21;
  char dirTemplate[] = "/tmp/vlm_bench_processes_XXXXXX";
  const char* dir = mkdtemp(dirTemplate);
  if (!dir) return 1;
  const std::string big = std::string(dir) + "/big.mid", out = std::string(dir) + "/out.sng";
  writeBigMidi(big);
  struct stat st {};
  stat(big.c_str(), &st);

  pid_t xvfb = -1;
  std::string display;
  const bool onXvfb = startXvfb(xvfb, display);
  if (onXvfb) {
    setenv("DISPLAY", display.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
  } else {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  if (chdir(dir) != 0) return 1;  // velmora keeps its settings file in the start-up directory
  // velmora runs once per user and keeps its lock in the runtime directory: where the session
  // names none, the benchmark's own folder serves, so that another velmora (a GUI test's) does not
  // turn its runs away.
  if (getenv("XDG_RUNTIME_DIR") == nullptr) setenv("XDG_RUNTIME_DIR", dir, 1);

  const std::vector<Pair> pairs = {
      {"vlmtool import big.mid out.sng", "midicsv big.mid /dev/null", {VLMTOOL_PATH, "import", big, out},
       {"/usr/bin/midicsv", big, "/dev/null"}, {out}, false, 0},
      {"vlmtool new out.sng", "/bin/true", {VLMTOOL_PATH, "new", out}, {"/bin/true"}, {out}, false, 10},
      {"velmora to its first idle main window", "a bare Qt main window, the same", {FIRST_IDLE_PATH},
       {BARE_QT_PATH}, {}, true, 100},
  };
  std::printf("Whole processes: start to exit, median of %d runs each, with the reference run in turn\n", runs);
  std::printf("(big.mid: %lld bytes, 326400 events; velmora on %s)\n", static_cast<long long>(st.st_size),
              onXvfb ? "an Xvfb server" : "the offscreen platform");
  int failures = 0;
  for (const Pair& p : pairs) {
    std::vector<double> ours, theirs, oursIdle, theirsIdle;
    for (int i = 0; i < runs; ++i) {
      for (const std::string& f : p.cleanup) unlink(f.c_str());
      std::string saidOurs, saidTheirs;
      const double startOurs = nowMs();
      const double a = timed(p.ours, p.toFirstIdle ? &saidOurs : nullptr);
      const double startTheirs = nowMs();
      const double b = timed(p.reference, p.toFirstIdle ? &saidTheirs : nullptr);
      if (a < 0 || b < 0) {
        ++failures;
        continue;
      }
      ours.push_back(a);
      theirs.push_back(b);
      if (p.toFirstIdle) {
        oursIdle.push_back(std::atof(saidOurs.c_str()) - startOurs);
        theirsIdle.push_back(std::atof(saidTheirs.c_str()) - startTheirs);
      }
    }
    if (ours.empty()) {
      std::printf("  %-40s failed\n", p.name);
      continue;
    }
    const double mine = p.toFirstIdle ? median(oursIdle) : median(ours);
    const double reference = p.toFirstIdle ? median(theirsIdle) : median(theirs);
    const bool met = p.goalMs > 0 ? mine < p.goalMs : mine < reference;
    char goal[64];
    if (p.goalMs > 0) std::snprintf(goal, sizeof goal, "under %.0f ms", p.goalMs);
    else std::snprintf(goal, sizeof goal, "faster than the reference");
    std::printf("  %-40s %8.2f ms   goal %s: %s\n  %-40s %8.2f ms   ratio %.2f\n", p.name, mine, goal,
                met ? "met" : "NOT met", p.referenceName, reference, mine / reference);
    if (p.toFirstIdle)
      std::printf("  %-40s %8.2f ms more than the reference (velmora's own start-up)\n"
                  "  %-40s %8.2f ms and %.2f ms to the end of the process\n",
                  "", mine - reference, "", median(ours), median(theirs));
  }
  if (failures) std::printf("%d runs failed and were left out\n", failures);
  if (xvfb > 0) {
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
  }
  unlink(big.c_str());
  unlink(out.c_str());
  for (const char* left : {"/VELMORA.SET", "/velmora.lock"}) unlink((std::string(dir) + left).c_str());
  rmdir((std::string(dir) + "/pulse").c_str());  // the audio library's, asked for its server
  rmdir(dir);
  return 0;
}
