// XrayFetch: one HTTPS exchange, redirects included, whose connections go through the proxy
// engine.
#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <memory>
#include <optional>

#include "base/ip.h"
#include "hosts/curl_lib.h"
#include "hosts/transfer.h"
#include "json/json.h"
#include "tolvocore/engines.h"
#include "tolvocore/fetch.h"
#include "tolvocore/relay.h"

namespace tolvocore {
namespace {

// The deleter carries the libcurl function table, so that a handle brings along what is needed to
// read and free it; the table must outlive the handle.
struct UrlFree {
  const hosts::CurlApi* api;
  void operator()(CURLU* u) const { api->url_cleanup(u); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlFree>;

// Copies one part out of the parsed URL. libcurl allocates the text, so it is given back through
// libcurl's own free. An absent part and an error both give none.
std::optional<std::string> Part(const UrlHandle& u, CURLUPart part, unsigned flags = 0) {
  const hosts::CurlApi& curl = *u.get_deleter().api;
  char* text = nullptr;
  if (curl.url_get(u.get(), part, &text, flags) != CURLUE_OK || text == nullptr) {
    return std::nullopt;
  }
  std::string out(text);
  curl.free(text);
  return out;
}

constexpr char kNeedsHttps[] = "tolvocore: XrayFetch needs an https URL";

// Request fields the client writes itself, from the URL and the body.
bool OwnField(std::string_view canonical) {
  // The comparison is exact, so the name must be canonical already: "Host" matches, "host" does
  // not.
  constexpr std::array<std::string_view, 4> kOwn = {"Host", "Content-Length", "Transfer-Encoding",
                                                    "Trailer"};
  return std::ranges::find(kOwn, canonical) != kOwn.end();
}

// Fields that carry the caller's credentials; they go to the first host only.
bool Credential(std::string_view canonical) {
  constexpr std::array<std::string_view, 4> kSecret = {"Authorization", "Www-Authenticate",
                                                       "Cookie", "Cookie2"};
  return std::ranges::find(kSecret, canonical) != kSecret.end();
}

bool SameHost(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::ranges::equal(a, b, [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

std::optional<FetchUrl> ParseFetchUrl(const std::string& text, const std::string& base) {
  auto loaded = hosts::Curl();
  if (!loaded) return std::nullopt;
  const hosts::CurlApi& curl = **loaded;
  UrlHandle u(curl.url(), UrlFree{&curl});
  if (!u) return std::nullopt;
  if (!base.empty() && curl.url_set(u.get(), CURLUPART_URL, base.c_str(), 0) != CURLUE_OK) {
    return std::nullopt;
  }
  // Any scheme parses, so that the caller can tell a URL of another scheme from no URL.
  if (curl.url_set(u.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
    return std::nullopt;
  }
  FetchUrl out;
  auto url = Part(u, CURLUPART_URL);
  auto scheme = Part(u, CURLUPART_SCHEME);
  if (!url || !scheme) return std::nullopt;
  out.url = std::move(*url);
  out.scheme = std::move(*scheme);
  // A URL of another scheme returns here with an empty host and port 0, so callers check the
  // scheme before they use either.
  if (out.scheme != "https") return out;
  auto host = Part(u, CURLUPART_HOST);
  auto port = Part(u, CURLUPART_PORT, CURLU_DEFAULT_PORT);
  if (!host || host->empty() || !port) return std::nullopt;
  // libcurl gives an IPv6 host in brackets; "[::1]" becomes "::1".
  if (host->size() > 2 && host->front() == '[' && host->back() == ']') {
    *host = host->substr(1, host->size() - 2);
  }
  out.host = std::move(*host);
  try {
    // The range is checked while the value is still an int, before the narrowing to 16 bits; stoi
    // throws on text it cannot convert, which also ends in none.
    const int p = std::stoi(*port);
    if (p < 1 || p > 65535) return std::nullopt;
    out.port = static_cast<std::uint16_t>(p);
  } catch (...) {
    return std::nullopt;
  }
  return out;
}

std::string CanonicalHeader(std::string_view name) {
  const auto token = [](char c) {
    constexpr std::string_view kMarks = "!#$%&'*+-.^_`|~";
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           kMarks.find(c) != std::string_view::npos;
  };
  // A name that is no token is left as it is (and refused when the request is made).
  if (name.empty() || !std::ranges::all_of(name, token)) return std::string(name);
  std::string out(name);
  // True at the start and after each "-", so "x-request-ID" becomes "X-Request-Id". The ranges are
  // plain ASCII, independent of the locale.
  bool upper = true;
  for (char& c : out) {
    if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    upper = c == '-';
  }
  return out;
}

// Checks the URL and the headers before it asks for the running engine, then makes one request per
// turn of the loop: dial, relay, transfer, and either follow a redirect or return. The result is
// JSON text with "status", "headers" and "body". A status such as 404 is an answer like any other;
// errors are kept for bad input, failed connections and refused redirects.
base::Result<std::string> Engines::XrayFetch(const std::string& method, const std::string& url,
                                             const std::string& headers, const std::string& body,
                                             std::int64_t ms) {
  auto target = ParseFetchUrl(url);
  if (!target || target->scheme != "https") return base::Fail(kNeedsHttps);

  std::map<std::string, std::string> fields;
  if (!headers.empty()) {
    auto v = json::ParseValue(headers);
    if (!v) return base::Fail("tolvocore: bad headersJSON: " + v.error().text);
    if (!v->is_object()) return base::Fail("tolvocore: bad headersJSON: json: want an object");
    for (const auto& [name, value] : v->items()) {
      if (!value.is_string()) {
        return base::Fail("tolvocore: bad headersJSON: json: " + name + " is not a text");
      }
      const std::string canonical = CanonicalHeader(name);
      // Spellings that differ in case share one entry: of "x-a" and "X-A", the one visited last
      // wins.
      if (!OwnField(canonical)) fields[canonical] = value.get<std::string>();
    }
  }

  auto running = RunningXray(ms);
  if (!running) return std::unexpected(running.error());
  // `run` and `ctx` refer into `running`, which has to live until the loop ends. One context spans
  // the whole chain of redirects.
  const Running& run = *running;
  const base::Context& ctx = run.ctx;

  hosts::Dialer dialer;
  dialer.roots = options_.roots;
  // Zero or a negative `ms` becomes 1 ms, and the top is 86,400,000 ms, one day.
  const auto limit = std::chrono::milliseconds(std::clamp<std::int64_t>(ms, 1, 86'400'000));
  dialer.timing = {.connect = limit, .handshake = limit, .margin = {}, .lookup = limit};

  // Kept for the whole chain, since credentials are tied to the host the caller named and not to
  // the previous hop.
  const std::string first_host = target->host;
  std::string verb = method.empty() ? "GET" : method;
  std::string payload = body;
  for (int made = 0;;) {
    hosts::detail::Exchange ex;
    ex.method = verb;
    ex.url = target->url;
    ex.body = payload;
    // A pointer, not a copy: each turn sends the fields as they stand after the redirects so far.
    ex.header = &fields;
    ex.limit = limit;
    ex.cap = kMaxFetchBody;
    ex.over_cap = "tolvocore: response body over 4 MiB";
    // Every connection goes through the engine, which also finds the host; the HTTP client
    // reaches it through a relay of this request's own.
    auto upstream = run.instance->Dial(ctx, target->host, target->port);
    if (!upstream) return std::unexpected(upstream.error());
    // The relay takes over the upstream connection, so each request, redirected or not, has a
    // connection and a relay of its own.
    auto relay = Relay::Start(std::move(*upstream));
    if (!relay) return std::unexpected(relay.error());
    ex.abstract_socket = (*relay)->Name();
    auto resp = hosts::detail::Transfer(ctx, dialer, ex);
    // Destroying the relay joins its thread, so no relay is still running when the next turn
    // dials.
    relay->reset();
    ++made;
    if (!resp) return std::unexpected(resp.error().error);

    const int s = resp->status;
    const std::string location = resp->Get("Location");
    // A redirect status without a Location is returned to the caller as an ordinary answer.
    if ((s == 301 || s == 302 || s == 303 || s == 307 || s == 308) && !location.empty()) {
      // Resolved against the URL just requested, not the first one, so relative redirects work
      // further down the chain.
      auto next = ParseFetchUrl(location, target->url);
      if (!next) return base::Fail("tolvocore: bad redirect location");
      if (next->scheme != "https") return base::Fail("tolvocore: redirect to non-https URL");
      // `made` counts the first request too. With a limit of N, N requests go out and a redirect
      // in the Nth response is refused.
      if (made >= kMaxFetchRequests) return base::Fail("tolvocore: too many redirects");
      // 307 and 308 repeat the request; the others turn it into a GET without a body.
      if (s != 307 && s != 308) {
        // HEAD stays HEAD; a POST answered with 302 goes on as GET.
        if (verb != "GET" && verb != "HEAD") verb = "GET";
        payload.clear();
      }
      // The fields are erased for good: in a chain from host A to B and back to A, the last
      // request goes without them. The port plays no part in the comparison.
      if (!SameHost(next->host, first_host))
        std::erase_if(fields, [](const auto& f) { return Credential(f.first); });
      target = std::move(next);
      continue;
    }

    json::Value answer = json::Value::object();
    answer["status"] = s;
    std::map<std::string, std::string> joined;
    for (const auto& [name, values] : resp->header) {
      std::string text;
      // Repeated fields are joined in order, so "a" and "b" become "a, b".
      for (const auto& value : values) text += (text.empty() ? "" : ", ") + value;
      joined[CanonicalHeader(name)] = std::move(text);
    }
    json::Value fields_out = json::Value::object();
    for (auto& [name, text] : joined) fields_out[name] = std::move(text);
    answer["headers"] = std::move(fields_out);
    answer["body"] = std::move(resp->body);
    return json::Dump(answer);
  }
}

}  // namespace tolvocore
