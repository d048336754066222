#include "maccore/nft_lib.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <cstdint>

namespace maccore {
namespace {

// The library's own ABI version of the symbols below.
constexpr char kVersion[] = "LIBNFTABLES_1";

struct Ctx;  // the library's struct nft_ctx

}  // namespace

struct NftLibrary::Api {
  void* handle = nullptr;
  Ctx* (*ctx_new)(std::uint32_t flags) = nullptr;
  void (*ctx_free)(Ctx*) = nullptr;
  int (*buffer_output)(Ctx*) = nullptr;
  int (*buffer_error)(Ctx*) = nullptr;
  const char* (*error_buffer)(Ctx*) = nullptr;
  const char* (*output_buffer)(Ctx*) = nullptr;
  int (*run)(Ctx*, const char* script) = nullptr;

  // The context is kept for the network namespace it was made in (its netlink socket
  // belongs there): closing that socket after a change waits until the kernel has freed
  // the rules the change replaced, tens of milliseconds on a busy machine.
  Ctx* ctx = nullptr;
  std::uint64_t ns_dev = 0;
  std::uint64_t ns_ino = 0;

  ~Api() {
    if (ctx != nullptr) ctx_free(ctx);
    if (handle != nullptr) ::dlclose(handle);
  }
};

namespace {

template <typename Fn>
bool Bind(void* handle, const char* name, Fn& out) {
  void* sym = ::dlvsym(handle, name, kVersion);
  if (sym == nullptr) return false;
  out = reinterpret_cast<Fn>(sym);
  return true;
}

}  // namespace

NftLibrary::NftLibrary(std::string soname) : soname_(std::move(soname)) {}
NftLibrary::~NftLibrary() = default;

base::Result<NftLibrary::Api*> NftLibrary::Load() {
  if (api_) return api_.get();
  if (tried_) return base::Fail("nft library: not available");
  tried_ = true;
  auto api = std::make_unique<Api>();
  api->handle = ::dlopen(soname_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (api->handle == nullptr) return base::Fail("nft library: not available");
  if (!Bind(api->handle, "nft_ctx_new", api->ctx_new) ||
      !Bind(api->handle, "nft_ctx_free", api->ctx_free) ||
      !Bind(api->handle, "nft_ctx_buffer_output", api->buffer_output) ||
      !Bind(api->handle, "nft_ctx_buffer_error", api->buffer_error) ||
      !Bind(api->handle, "nft_ctx_get_error_buffer", api->error_buffer) ||
      !Bind(api->handle, "nft_ctx_get_output_buffer", api->output_buffer) ||
      !Bind(api->handle, "nft_run_cmd_from_buffer", api->run)) {
    return base::Fail("nft library: not available");
  }
  api_ = std::move(api);
  return api_.get();
}

void NftLibrary::Unload() {
  std::lock_guard lock(mu_);
  api_.reset();
  tried_ = false;
}

base::Result<void> NftLibrary::Run(const std::string& script) {
  std::lock_guard lock(mu_);
  auto loaded = Load();
  if (!loaded) return std::unexpected(loaded.error());
  Api& api = **loaded;
  struct stat ns {};
  if (::stat("/proc/thread-self/ns/net", &ns) != 0) return base::Fail("nft library: no namespace");
  if (api.ctx != nullptr && (api.ns_dev != ns.st_dev || api.ns_ino != ns.st_ino)) {
    api.ctx_free(api.ctx);
    api.ctx = nullptr;
  }
  if (api.ctx == nullptr) {
    api.ctx = api.ctx_new(0);
    if (api.ctx == nullptr) return base::Fail("nft library: no context");
    // Kept in buffers, so nothing reaches the daemon's own output.
    api.buffer_output(api.ctx);
    api.buffer_error(api.ctx);
    api.ns_dev = ns.st_dev;
    api.ns_ino = ns.st_ino;
  }
  const bool ok = api.run(api.ctx, script.c_str()) == 0;
  // Reading a buffer empties it for the next script.
  (void)api.output_buffer(api.ctx);
  const char* error = api.error_buffer(api.ctx);
  if (!ok) {
    return base::Fail(std::string("nft library: ") +
                      (error != nullptr && *error != '\0' ? error : "refused"));
  }
  return {};
}

}  // namespace maccore
