// A caller in a process of its own for the identity tests: connects to the socket,
// sends one line and prints what comes back. With "hardened" it first makes itself
// non-dumpable, as a release build of the app is. With a user id after that, it takes that
// effective user once connected, before it writes.
//   macsock_probe <socket> <line> [hardened|plain [euid]]
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  if (argc > 3 && std::strcmp(argv[3], "hardened") == 0 && ::prctl(PR_SET_DUMPABLE, 0) != 0) {
    return 3;
  }
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, argv[1], sizeof(addr.sun_path) - 1);
  if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) != 0) {
    std::perror("connect");
    return 4;
  }
  if (argc > 4 && ::seteuid(static_cast<uid_t>(std::stoul(argv[4]))) != 0) return 6;
  const std::string line = std::string(argv[2]) + "\n";
  // A refused caller may be answered and closed before it writes; the answer still waits to
  // be read.
  ::signal(SIGPIPE, SIG_IGN);
  if (::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()) &&
      errno != EPIPE) {
    return 5;
  }
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof(buf));
    if (n <= 0) break;
    std::fwrite(buf, 1, static_cast<std::size_t>(n), stdout);
  }
  return 0;
}
