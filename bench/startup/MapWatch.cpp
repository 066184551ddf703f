/*
 * Times a program's start by spawning it and waiting for the X server to announce a window that
 * belongs to it. The constructor subscribes to the root window's events and looks up the atom for
 * the process id property; Time then spawns the child and checks, in turn, the event queue, the
 * connection and the child itself. A match, a lost display and the time limit each go through
 * EndChild, while a child that ended by itself has been reaped by the check that noticed it.
 */
#include "MapWatch.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

extern char** environ;

namespace startup {
namespace {

using Clock = std::chrono::steady_clock;

// CPU time of the live threads of `pid` (the first field of each thread's
// schedstat, in nanoseconds), in milliseconds.
double CpuMs(pid_t pid) {
  double ns = 0;
  // With an error code the iterator comes out empty for a process that is already gone, and the
  // result is 0.
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream in(task.path() / "schedstat");
    double onCpu = 0;
    if (in >> onCpu) ns += onCpu;
  }
  return ns / 1e6;
}

// Ends the program as a session's end would; one that outlives that is killed.
void EndChild(pid_t pid) {
  kill(pid, SIGTERM);
  // Up to 200 waits of 10 ms, so about two seconds of grace before SIGKILL.
  for (int i = 0; i < 200; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    usleep(10000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

}  // namespace

MapWatch::MapWatch() {
  connection_ = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection_)) {
    // The destructor does not run when a constructor throws, and xcb wants even a failed
    // connection released.
    xcb_disconnect(connection_);
    throw std::runtime_error("cannot open the X display (DISPLAY unset or not answering)");
  }
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
  // Every top-level window mapped on the screen is reported to us.
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(connection_, screen->root, XCB_CW_EVENT_MASK, &mask);
  const char name[] = "_NET_WM_PID";
  // The 0 asks the server to create the atom if nobody has yet, and the length leaves out the
  // terminating zero. xcb allocates replies with malloc, hence the free.
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
      xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, sizeof name - 1, name), nullptr), &std::free);
  if (atom) pidAtom_ = atom->atom;
  xcb_flush(connection_);
}

MapWatch::~MapWatch() { xcb_disconnect(connection_); }

int MapWatch::WindowPid(xcb_window_t window) {
  std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
      xcb_get_property_reply(connection_, xcb_get_property(connection_, 0, window, pidAtom_, XCB_ATOM_CARDINAL, 0, 1),
                             nullptr),
      &std::free);
  // One 32-bit item was asked for, so four bytes is the only valid length. The -1 for a window
  // without the property cannot equal a child's pid.
  if (!reply || xcb_get_property_value_length(reply.get()) != 4) return -1;
  return static_cast<int>(*static_cast<uint32_t*>(xcb_get_property_value(reply.get())));
}

Start MapWatch::Time(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  // Maps left over from an earlier start are not this one's.
  while (xcb_generic_event_t* old = xcb_poll_for_event(connection_)) std::free(old);

  std::vector<std::string> environment(env);
  for (char** e = environ; *e; ++e) environment.emplace_back(*e);  // the first of a name wins
  std::vector<char*> args, envp;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  // These pointers go into the strings of environment, which must not change from here until the
  // spawn.
  for (const auto& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  args.push_back(nullptr);
  envp.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

  // Taken after the arguments are ready, so that preparing them is not counted.
  const auto t0 = Clock::now();
  pid_t pid = 0;
  // Does not search PATH, so argv[0] has to be a usable path. An error comes back as the return
  // value, not in errno.
  const int spawned = posix_spawn(&pid, args[0], &files, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&files);
  if (spawned != 0) throw std::runtime_error(argv[0] + ": cannot start: " + std::strerror(spawned));

  const int fd = xcb_get_file_descriptor(connection_);
  while (Clock::now() - t0 < std::chrono::seconds(20)) {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
      // The mask drops the bit that marks events sent by another client.
      if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
        const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
        // Read before CpuMs and the round trip in WindowPid, so that neither adds to the wall
        // time.
        const auto t1 = Clock::now();
        const double cpu = CpuMs(pid);
        const xcb_window_t window = map->window;
        // Windows such as menus and tooltips set override_redirect and do not count as the
        // program's window.
        const bool popup = map->override_redirect;
        std::free(event);
        if (!popup && WindowPid(window) == pid) {
          EndChild(pid);
          return {std::chrono::duration<double, std::milli>(t1 - t0).count(), cpu};
        }
        continue;
      }
      std::free(event);
    }
    if (xcb_connection_has_error(connection_)) {
      EndChild(pid);
      throw std::runtime_error("the X display went away");
    }
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      throw std::runtime_error(argv[0] + " ended before it mapped its window (status " + std::to_string(status) + ")");
    }
    pollfd watch{fd, POLLIN, 0};
    // Wakes at once for X traffic and otherwise after 5 ms, so that the child's exit is noticed
    // too. The queue has been emptied by then, which matters because events xcb has already read
    // no longer wake poll.
    poll(&watch, 1, 5);
  }
  EndChild(pid);
  throw std::runtime_error(argv[0] + " mapped no window within 20 seconds");
}

}  // namespace startup
