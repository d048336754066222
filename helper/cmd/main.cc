// Entry point of tolvo-helper.
#include <iostream>
#include <string>
#include <vector>

#include "cmd/platform.h"
#include "cmd/verbs.h"
#include "sys/paths.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif
#ifdef __linux__
#include <sys/prctl.h>
#endif

int main(int argc, char** argv) {
#ifdef __linux__
  // Not dumpable: no debugger or core dump reads this process (the key material it may
  // hold), and the daemon's caller check counts it as hardened.
  ::prctl(PR_SET_DUMPABLE, 0);
#endif
#ifdef __GLIBC__
  // One heap for all threads. Each session's threads would otherwise leave arenas of their
  // own behind, most of them free but never handed back, about 0.7 MB after the first
  // session; the daemon allocates too little for threads to contend for one.
  ::mallopt(M_ARENA_MAX, 1);
#endif
  const std::vector<std::string> args(argv + 1, argv + argc);
  const sys::Paths paths;
  return cmd::Main(args, {paths.Socket(), std::cout, std::cerr, cmd::SystemActions()});
}
