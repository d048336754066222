/*
 * Performs one HTTPS exchange with libcurl's multi interface on the calling thread. `Transfer`
 * checks the method and headers, sets up an easy handle, then alternates `multi_perform` with a
 * bounded `multi_poll`, keeping its own limits for connecting, the handshake and the answer. The
 * callbacks report through the `Run` on its stack: headers and body, the moment each phase was
 * reached, and errors from the sink or the socket hook. After the loop those errors are preferred
 * to curl's own code, and a failure before `OnPrereq` is marked unreached.
 */
#include "hosts/transfer.h"

#include <arpa/inet.h>
#include <fmt/format.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <mutex>

#include "hosts/curl_lib.h"

namespace hosts::detail {

namespace {

using Clock = base::Context::Clock;
using std::chrono::milliseconds;

// The deleters carry the function table because curl is called through it; the table must outlive
// the handles.
struct EasyFree {
  const CurlApi* api;
  void operator()(CURL* e) const { api->easy_cleanup(e); }
};
struct MultiFree {
  const CurlApi* api;
  void operator()(CURLM* m) const { api->multi_cleanup(m); }
};
struct ListFree {
  const CurlApi* api;
  void operator()(curl_slist* l) const { api->slist_free_all(l); }
};
using Easy = std::unique_ptr<CURL, EasyFree>;
using Multi = std::unique_ptr<CURLM, MultiFree>;
using List = std::unique_ptr<curl_slist, ListFree>;

bool Append(List& list, const std::string& line) {
  curl_slist* head = list.get_deleter().api->slist_append(list.get(), line.c_str());
  // On failure the old list is untouched and `list` still owns it.
  if (head == nullptr) return false;
  (void)list.release();  // the head stays the same once the list has one entry
  // Without the release above, `reset` would free the very list it is being given.
  list.reset(head);
  return true;
}

// RFC 9110 tokens: method and header names.
bool Token(std::string_view s) {
  constexpr std::string_view kMarks = "!#$%&'*+-.^_`|~";
  if (s.empty()) return false;
  return std::ranges::all_of(s, [&](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           kMarks.find(c) != std::string_view::npos;
  });
}

// A header value may not end the line early or carry a NUL.
bool FieldValue(std::string_view s) {
  // The length 3 keeps the NUL in the set; a plain literal would end before it.
  return s.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() &&
         (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) {
    s.remove_suffix(1);
  }
  return s;
}

bool HasField(const std::map<std::string, std::string>* header, std::string_view name) {
  if (header == nullptr) return false;
  // The caller's map is ordered by exact case, so a `find` for "Content-Type" would miss
  // "content-type"; two names are equal when neither is less.
  NoCaseLess less;
  return std::ranges::any_of(
      *header, [&](const auto& kv) { return !less(kv.first, name) && !less(name, kv.first); });
}

std::string AddressText(const curl_sockaddr& a) {
  sockaddr_storage ss{};
  // Copied out rather than cast, so that no more than `addrlen` bytes are read and the fields are
  // properly aligned.
  std::memcpy(&ss, &a.addr, std::min<std::size_t>(a.addrlen, sizeof ss));
  std::array<char, INET6_ADDRSTRLEN> ip{};
  if (a.family == AF_INET6) {
    sockaddr_in6 in6{};
    std::memcpy(&in6, &ss, sizeof in6);
    inet_ntop(AF_INET6, &in6.sin6_addr, ip.data(), ip.size());
    // The brackets keep the colons of an IPv6 address apart from the one before the port.
    return fmt::format("[{}]:{}", ip.data(), ntohs(in6.sin6_port));
  }
  sockaddr_in in4{};
  std::memcpy(&in4, &ss, sizeof in4);
  inet_ntop(AF_INET, &in4.sin_addr, ip.data(), ip.size());
  return fmt::format("{}:{}", ip.data(), ntohs(in4.sin_port));
}

// What the callbacks share with the loop; it lives on the stack of one Transfer.
struct Run {
  const CurlApi* api = nullptr;
  const Dialer* dialer = nullptr;
  const Exchange* ex = nullptr;
  CURL* easy = nullptr;
  Response resp;
  std::optional<Clock::time_point> tls_started;  // the TCP connection is up
  bool connected = false;                        // TLS too: ready for the request
  Clock::time_point connected_at;
  bool over_cap = false;
  // Kept here because curl reports only a general error code when a callback gives up.
  std::optional<base::Error> sink_error;
  std::optional<base::Error> hook_error;
};

// Callbacks are C entry points: nothing may be thrown through them.

size_t OnHeader(char* data, size_t size, size_t n, void* p) noexcept {
  auto* run = static_cast<Run*>(p);
  const size_t whole = size * n;
  try {
    std::string_view line = Trim(std::string_view(data, whole));
    if (line.starts_with("HTTP/")) {
      run->resp.header.clear();  // an interim answer (100) or the final one begins
      return whole;
    }
    auto colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return whole;
    // A repeated field adds to the same entry, in the order received.
    run->resp.header[std::string(line.substr(0, colon))].emplace_back(Trim(line.substr(colon + 1)));
    return whole;
  } catch (...) {
    // A count other than `whole` makes curl end the transfer, which turns an exception into an
    // ordinary failure.
    return 0;
  }
}

size_t OnBody(char* data, size_t size, size_t n, void* p) noexcept {
  auto* run = static_cast<Run*>(p);
  const size_t len = size * n;
  std::string_view chunk(data, len);
  try {
    // Only a 200 body is streamed; the body of any other status is collected below, so that an
    // error answer never reaches the sink.
    if (run->ex->sink != nullptr && *run->ex->sink) {
      long status = 0;
      run->api->easy_getinfo(run->easy, CURLINFO_RESPONSE_CODE, &status);
      if (status == 200) {
        if (auto r = (*run->ex->sink)(chunk); !r) {
          run->sink_error = r.error();
          return 0;
        }
        return len;
      }
    }
    auto& body = run->resp.body;
    // `body` never grows past the cap, so the subtraction cannot wrap, as adding `len` to the size
    // might. With a cap of 10, 8 bytes held and 5 arriving, 2 are appended and the transfer ends.
    if (len > run->ex->cap - body.size()) {
      body.append(chunk.substr(0, run->ex->cap - body.size()));
      run->over_cap = true;
      return 0;
    }
    body.append(chunk);
    return len;
  } catch (...) {
    return 0;
  }
}

// Called as the TLS handshake begins, so once the TCP connection is up.
CURLcode OnTlsStart(CURL* /*easy*/, void* /*ssl_ctx*/, void* p) noexcept {
  auto* run = static_cast<Run*>(p);
  // Only the first handshake starts the clock; a later call does not extend the limit.
  if (!run->tls_started) run->tls_started = Clock::now();
  return CURLE_OK;
}

// Called once the connection (TCP and TLS) is ready, before the request is sent.
int OnPrereq(void* p, char* primary_ip, char* /*local_ip*/, int /*primary_port*/,
             int /*local_port*/) noexcept {
  auto* run = static_cast<Run*>(p);
  // From here on the request may be on its way, so `failure` no longer reports the host as
  // unreached.
  run->connected = true;
  run->connected_at = Clock::now();
  try {
    // Gives an IPv4 address in its plain form even when it came mapped into IPv6; text that is no
    // IP address is kept as it is.
    if (primary_ip != nullptr) run->resp.addr = PlainIP(primary_ip).value_or(primary_ip);
  } catch (...) {
    return CURL_PREREQFUNC_ABORT;
  }
  return CURL_PREREQFUNC_OK;
}

curl_socket_t OnOpenSocket(void* p, curlsocktype /*purpose*/, curl_sockaddr* a) noexcept {
  auto* run = static_cast<Run*>(p);
  // Close-on-exec is set at creation, so a child process started from another thread cannot
  // inherit the socket.
  int fd = ::socket(a->family, a->socktype | SOCK_CLOEXEC, a->protocol);
  if (fd < 0) return CURL_SOCKET_BAD;
  try {
    std::string network = std::string(a->socktype == SOCK_DGRAM ? "udp" : "tcp") +
                          (a->family == AF_INET6 ? "6" : "4");
    // The hook sees the socket before curl connects it, with a network such as "tcp4" or "udp6"
    // and the address with its port.
    if (auto r = run->dialer->hook(network, AddressText(*a), fd); !r) {
      run->hook_error = r.error();
      ::close(fd);
      return CURL_SOCKET_BAD;
    }
  } catch (...) {
    ::close(fd);
    return CURL_SOCKET_BAD;
  }
  // curl owns the socket from here and closes it; on the paths above it never got it, so they
  // close it themselves.
  return fd;
}

// curl reads a timeout of 0 as "use the default" or "no limit", so the least value passed on is 1.
long Millis(milliseconds d) { return static_cast<long>(std::max<milliseconds::rep>(d.count(), 1)); }

}  // namespace

std::optional<std::string> PlainIP(std::string_view text) {
  const std::string s(text);
  std::array<char, INET6_ADDRSTRLEN> out{};
  in_addr v4{};
  if (inet_pton(AF_INET, s.c_str(), &v4) == 1) {
    return inet_ntop(AF_INET, &v4, out.data(), out.size());
  }
  in6_addr v6{};
  if (inet_pton(AF_INET6, s.c_str(), &v6) != 1) return std::nullopt;
  static constexpr std::array<unsigned char, 12> kMapped = {0, 0, 0, 0, 0,    0,
                                                            0, 0, 0, 0, 0xff, 0xff};
  // An IPv4 address mapped into IPv6 ("::ffff:" and four bytes) is returned as IPv4, so one host
  // has one spelling. The address itself is in bytes 12 to 15.
  if (std::memcmp(v6.s6_addr, kMapped.data(), kMapped.size()) == 0) {
    std::memcpy(&v4, v6.s6_addr + 12, 4);
    return inet_ntop(AF_INET, &v4, out.data(), out.size());
  }
  return inet_ntop(AF_INET6, &v6, out.data(), out.size());
}

SendResult<Response> Transfer(const base::Context& ctx, const Dialer& dialer, const Exchange& ex) {
  const auto start = Clock::now();
  const std::string where = fmt::format("{} {}", ex.method, ex.url);
  Run run;
  // Reads `run.connected` at the time of the call, so all the checks before the connection yield
  // an unreached failure.
  auto failure = [&](std::string_view detail) -> std::unexpected<SendError> {
    return std::unexpected(SendError{{fmt::format("{}: {}", where, detail)}, !run.connected});
  };

  if (ctx.Done()) return failure(ctx.Err().text);
  if (!Token(ex.method)) return failure("bad method");

  auto loaded = Curl();
  if (!loaded) return failure(loaded.error().text);
  const CurlApi& curl = **loaded;
  run.api = &curl;

  // Header lines; a value that could end the line early is refused, and curl's own
  // additions that the caller did not ask for are taken out.
  List lines(nullptr, ListFree{&curl});
  bool ok = true;
  if (ex.header != nullptr) {
    for (const auto& [name, value] : *ex.header) {
      if (!Token(name) || !FieldValue(value)) return failure(fmt::format("bad header {}", name));
      // To curl "Name;" means a header with an empty value, while "Name:" would remove the header.
      ok = ok && Append(lines, value.empty() ? name + ";" : name + ": " + value);
    }
  }
  // An empty GET and any HEAD go without a body; other methods send one even when it is empty, so
  // that a bare POST has a length of 0.
  const bool with_body = !(ex.method == "GET" && ex.body.empty()) && ex.method != "HEAD";
  if (with_body && !HasField(ex.header, "Content-Type")) ok = ok && Append(lines, "Content-Type:");
  // Otherwise curl may announce a larger body with "Expect: 100-continue" and wait for the server
  // before sending it.
  if (!HasField(ex.header, "Expect")) ok = ok && Append(lines, "Expect:");
  List pins(nullptr, ListFree{&curl});
  // Handed to CURLOPT_RESOLVE unchanged, so it must have curl's own form, host:port:address. curl
  // does not copy these lists; `lines` and `pins` are declared before `easy` and so are freed
  // after it.
  if (!ex.pin.empty()) ok = ok && Append(pins, ex.pin);
  if (!ok) return failure("out of memory");

  Easy easy(curl.easy_init(), EasyFree{&curl});
  Multi multi(curl.multi_init(), MultiFree{&curl});
  if (!easy || !multi) return failure("no HTTP client");
  CURL* e = easy.get();
  run.dialer = &dialer;
  run.ex = &ex;
  run.easy = e;

  std::array<char, CURL_ERROR_SIZE> error{};
  curl.easy_setopt(e, CURLOPT_ERRORBUFFER, error.data());
  curl.easy_setopt(e, CURLOPT_URL, ex.url.c_str());
  curl.easy_setopt(e, CURLOPT_PROTOCOLS_STR, "https");
  // Keeps curl from using signals for timeouts, which do not work well with several threads.
  curl.easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl.easy_setopt(e, CURLOPT_PROXY, "");  // never an environment proxy
  curl.easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  curl.easy_setopt(e, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2TLS));
  curl.easy_setopt(e, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  curl.easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl.easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!dialer.roots.empty()) {
    curl.easy_setopt(e, CURLOPT_CAINFO, dialer.roots.c_str());
    // Clears curl's default certificate directory, which would otherwise add its roots to the
    // given file.
    curl.easy_setopt(e, CURLOPT_CAPATH, nullptr);
  }
  curl.easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
  curl.easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);
  // curl has one limit for TCP and TLS together; the loop below holds each phase to its own share.
  curl.easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                   Millis(dialer.timing.connect + dialer.timing.handshake));
  curl.easy_setopt(e, CURLOPT_TIMEOUT_MS, Millis(ex.limit));
  if (pins) curl.easy_setopt(e, CURLOPT_RESOLVE, pins.get());
  if (lines) curl.easy_setopt(e, CURLOPT_HTTPHEADER, lines.get());
  if (ex.method == "HEAD") {
    curl.easy_setopt(e, CURLOPT_NOBODY, 1L);
  } else if (with_body) {
    // The explicit size lets a body contain NUL bytes. curl keeps only the pointer, so `ex.body`
    // must not change until the transfer ends.
    curl.easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(ex.body.size()));
    // A null pointer would make curl ask a read callback for the body, hence the empty literal.
    curl.easy_setopt(e, CURLOPT_POSTFIELDS, ex.body.empty() ? "" : ex.body.data());
    // Replaces only the method word; the request is otherwise still built as a POST.
    if (ex.method != "POST") curl.easy_setopt(e, CURLOPT_CUSTOMREQUEST, ex.method.c_str());
  } else {
    curl.easy_setopt(e, CURLOPT_HTTPGET, 1L);
  }
  curl.easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
  curl.easy_setopt(e, CURLOPT_HEADERDATA, &run);
  curl.easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
  curl.easy_setopt(e, CURLOPT_WRITEDATA, &run);
  curl.easy_setopt(e, CURLOPT_SSL_CTX_FUNCTION, OnTlsStart);
  curl.easy_setopt(e, CURLOPT_SSL_CTX_DATA, &run);
  curl.easy_setopt(e, CURLOPT_PREREQFUNCTION, OnPrereq);
  curl.easy_setopt(e, CURLOPT_PREREQDATA, &run);
  // The hook is left out for an abstract Unix socket: `AddressText` knows only IP addresses.
  if (!ex.abstract_socket.empty()) {
    curl.easy_setopt(e, CURLOPT_ABSTRACT_UNIX_SOCKET, ex.abstract_socket.c_str());
  } else if (dialer.hook) {
    curl.easy_setopt(e, CURLOPT_OPENSOCKETFUNCTION, OnOpenSocket);
    curl.easy_setopt(e, CURLOPT_OPENSOCKETDATA, &run);
  }

  // What is declared below unwinds in reverse: `wake` goes first, waiting for a callback that is
  // still running, then `detach`, then the handles. `multi_wakeup` therefore cannot meet a freed
  // handle.
  if (curl.multi_add_handle(multi.get(), e) != CURLM_OK) return failure("no HTTP client");
  // The easy handle leaves the multi handle before either is freed.
  struct Detach {
    const CurlApi& curl;
    CURLM* m;
    CURL* e;
    ~Detach() { curl.multi_remove_handle(m, e); }
  } detach{curl, multi.get(), e};
  // A stop wakes the loop at once rather than at its next poll.
  std::stop_callback wake(ctx.Token(), [&curl, m = multi.get()] { curl.multi_wakeup(m); });

  auto end = start + ex.limit;
  if (auto d = ctx.Deadline()) end = std::min(end, *d);
  std::optional<std::string> stopped;  // why the loop ended the exchange itself
  for (;;) {
    int running = 0;
    if (CURLMcode mc = curl.multi_perform(multi.get(), &running); mc != CURLM_OK) {
      stopped = curl.multi_strerror(mc);
      break;
    }
    // Checked before the stop and the time limits, so an exchange that finished in this round
    // counts even if its time has just run out.
    if (running == 0) break;
    const auto now = Clock::now();
    if (ctx.Done()) {
      stopped = ctx.Err().text;
      break;
    }
    if (now >= end) {
      stopped = "timed out";
      break;
    }
    // `next` becomes the earliest limit that applies now, so that the poll does not sleep past it.
    auto next = end;
    if (run.connected) {
      if (ex.after_connect) {
        const auto due = run.connected_at + *ex.after_connect;
        if (now >= due) {
          stopped = "no answer in time";
          break;
        }
        next = std::min(next, due);
      }
    } else {
      // Before the connection is ready: the TCP connection and the TLS handshake each
      // have their own limit.
      const auto due = run.tls_started ? *run.tls_started + dialer.timing.handshake
                                       : start + dialer.timing.connect;
      if (now >= due) {
        stopped = run.tls_started ? "TLS handshake timed out" : "connection timed out";
        break;
      }
      next = std::min(next, due);
    }
    // Rounding up and the minimum of 1 keep the loop from spinning: 0.4 ms left waits 1 ms, 5 s
    // left waits 1000 ms. Socket activity or a wakeup ends the wait early.
    const auto wait = std::clamp(std::chrono::ceil<milliseconds>(next - now), milliseconds(1),
                                 milliseconds(1000));
    curl.multi_poll(multi.get(), nullptr, 0, static_cast<int>(wait.count()), nullptr);
  }
  if (stopped) return failure(*stopped);

  CURLcode code = CURLE_OK;
  int left = 0;
  while (CURLMsg* msg = curl.multi_info_read(multi.get(), &left)) {
    if (msg->msg == CURLMSG_DONE) code = msg->data.result;
  }
  if (code != CURLE_OK) {
    // Passed on with the sink's own text. Part of the body had arrived, so the request must not
    // count as unreached.
    if (run.sink_error) return std::unexpected(SendError{*run.sink_error, false});
    // Looked at only when the whole exchange failed, since curl may have connected through another
    // address after a refusal.
    if (run.hook_error) return failure(run.hook_error->text);
    if (run.over_cap && !ex.over_cap.empty()) {
      return std::unexpected(SendError{{ex.over_cap}, false});
    }
    // A cut body without an `over_cap` text is no failure: it goes on to the normal return, cut at
    // the cap. For other errors curl's buffer is more exact than the code's general text, but may
    // be empty.
    if (!run.over_cap) return failure(error[0] != '\0' ? error.data() : curl.easy_strerror(code));
  }
  long status = 0;
  curl.easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
  run.resp.status = static_cast<int>(status);
  return std::move(run.resp);
}

}  // namespace hosts::detail
