// One request line as a caller's connection delivered it, with the processes that wrote it.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "base/error.h"
#include "sys/conn.h"

namespace macsock {

struct Message {
  std::string line;  // the newline included
  // Each process that wrote part of the line, once, in the order they wrote.
  std::vector<sys::Conn::Sender> writers;
};

// Reads up to and including the first newline, at most ipc::kMaxLine bytes, within the
// connection's deadline; nothing is decoded. Fails with "macsock: writer" when the kernel did
// not say who wrote a part (a socket without SO_PASSCRED).
base::Result<Message> ReadMessage(sys::Conn& conn);

// Whether a whole short request line waits on `conn`, unread. When none has come yet, waits
// up to `wait` for the first bytes and looks once more.
bool Arrived(const sys::Conn& conn, std::chrono::milliseconds wait = {});

}  // namespace macsock
