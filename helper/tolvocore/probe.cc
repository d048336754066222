// ProbeXray: a TLS handshake with a host on a connection through the proxy engine.
#include <fcntl.h>
#include <fmt/format.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "base/ip.h"
#include "tolvocore/engines.h"
#include "tolvocore/handshake.h"

namespace tolvocore {
namespace {

struct CtxFree {
  void operator()(SSL_CTX* c) const { SSL_CTX_free(c); }
};
struct SslFree {
  void operator()(SSL* s) const { SSL_free(s); }
};

// Takes the oldest entry off this thread's OpenSSL error queue, or a fixed text when the queue is
// empty. A message too long for the buffer is cut and still ends in NUL.
std::string OpenSslError() {
  const unsigned long code = ERR_get_error();
  if (code == 0) return "handshake failed";
  char text[256];
  ERR_error_string_n(code, text, sizeof(text));
  return text;
}

}  // namespace

// Drives a non-blocking SSL_connect with poll until it succeeds, fails or the context ends. The
// socket stays the caller's: OpenSSL does not close a descriptor given through SSL_set_fd. It is
// left in non-blocking mode.
base::Result<void> Handshake(const base::Context& ctx, int fd, const std::string& host,
                             const std::string& roots) {
  // An empty name would turn the name check off altogether.
  if (host.empty() || host.find('\0') != std::string::npos)
    return base::Fail("tls: no server name");
  std::unique_ptr<SSL_CTX, CtxFree> c(SSL_CTX_new(TLS_client_method()));
  if (!c) return base::Fail("tls: " + OpenSslError());
  SSL_CTX_set_min_proto_version(c.get(), TLS1_2_VERSION);
  const int loaded = roots.empty() ? SSL_CTX_set_default_verify_paths(c.get())
                                   : SSL_CTX_load_verify_locations(c.get(), roots.c_str(), nullptr);
  if (loaded != 1) return base::Fail("tls: trusted roots: " + OpenSslError());
  // With this mode a client aborts on a bad certificate, so success from SSL_connect means the
  // chain and the name or address both passed.
  SSL_CTX_set_verify(c.get(), SSL_VERIFY_PEER, nullptr);

  std::unique_ptr<SSL, SslFree> s(SSL_new(c.get()));
  if (!s) return base::Fail("tls: " + OpenSslError());
  // An address is compared with the IP entries of the certificate and is not sent as a server
  // name, which TLS allows for DNS names only.
  if (base::Addr::Parse(host)) {
    X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(s.get()), host.c_str());
  } else {
    // SSL_set_tlsext_host_name without its C cast.
    SSL_ctrl(s.get(), SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name,
             const_cast<char*>(host.c_str()));
    SSL_set1_host(s.get(), host.c_str());
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  if (SSL_set_fd(s.get(), fd) != 1) return base::Fail("tls: " + OpenSslError());

  // A stop wakes the wait below at once.
  std::stop_callback wake(ctx.Token(), [fd] { ::shutdown(fd, SHUT_RDWR); });
  for (;;) {
    // Checked on each turn, because the shutdown made by a stop looks to poll like ordinary
    // readiness.
    if (ctx.Done()) return std::unexpected(ctx.Err());
    // SSL_get_error looks at the error queue, so an entry left by earlier work on this thread
    // could make a mere wait look like a failure.
    ERR_clear_error();
    errno = 0;
    const int r = SSL_connect(s.get());
    if (r == 1) return {};
    const int e = SSL_get_error(s.get(), r);
    if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) {
      // Waits a second at most, less near the deadline. Rounding up turns 250.3 ms into 251, so
      // the last fraction is not spent spinning on zero timeouts; a deadline already past gives 0.
      int wait = 1000;
      if (const auto d = ctx.Deadline()) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(*d - base::Context::Clock::now()).count();
        wait = static_cast<int>(std::clamp<long long>(left, 0, 1000));
      }
      // OpenSSL says which way it is blocked, and waiting for the other could sleep while progress
      // is possible.
      pollfd p{fd, static_cast<short>(e == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT), 0};
      if (::poll(&p, 1, wait) < 0 && errno != EINTR) {
        return std::unexpected(base::Errno("tls: poll"));
      }
      continue;
    }
    // A stop shuts the socket down, so the failure may be its effect; the context's reason is then
    // the one to report.
    if (ctx.Done()) return std::unexpected(ctx.Err());
    // Looked at before the queue, because the verify result names the reason, such as an expired
    // certificate.
    if (const long v = SSL_get_verify_result(s.get()); v != X509_V_OK) {
      return base::Fail(std::string("tls: certificate: ") + X509_verify_cert_error_string(v));
    }
    // An empty queue leaves errno as the cause. It was zeroed before the call, so zero here means
    // the peer just closed.
    if (e == SSL_ERROR_SYSCALL && ERR_peek_error() == 0) {
      return base::Fail(errno != 0 ? std::string("tls: ") + std::strerror(errno)
                                   : std::string("tls: connection closed during the handshake"));
    }
    return base::Fail("tls: " + OpenSslError());
  }
}

// The port is checked before the cast, which would turn 65979 into 443. One context limits both
// the dial and the handshake, and `conn` keeps the socket open throughout.
base::Result<void> Engines::ProbeXray(const std::string& host, int port, std::int64_t ms) {
  if (port < 1 || port > 65535) return base::Fail(fmt::format("tolvocore: bad port {}", port));
  auto run = RunningXray(ms);
  if (!run) return std::unexpected(run.error());
  auto conn = run->instance->Dial(run->ctx, host, static_cast<std::uint16_t>(port));
  if (!conn) return std::unexpected(conn.error());
  return Handshake(run->ctx, conn->Get(), host, options_.roots);
}

}  // namespace tolvocore
