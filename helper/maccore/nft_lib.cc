#include "maccore/nft_lib.h"

#include <dlfcn.h>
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
  int (*run)(Ctx*, const char* script) = nullptr;

  ~Api() {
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
      !Bind(api->handle, "nft_run_cmd_from_buffer", api->run)) {
    return base::Fail("nft library: not available");
  }
  api_ = std::move(api);
  return api_.get();
}

base::Result<void> NftLibrary::Run(const std::string& script) {
  std::lock_guard lock(mu_);
  auto api = Load();
  if (!api) return std::unexpected(api.error());
  // A context per script: it holds the netlink socket of the namespace it was made in.
  std::unique_ptr<Ctx, void (*)(Ctx*)> ctx((*api)->ctx_new(0), (*api)->ctx_free);
  if (!ctx) return base::Fail("nft library: no context");
  // Kept in buffers, so nothing reaches the daemon's own output.
  (*api)->buffer_output(ctx.get());
  (*api)->buffer_error(ctx.get());
  if ((*api)->run(ctx.get(), script.c_str()) != 0) {
    const char* error = (*api)->error_buffer(ctx.get());
    return base::Fail(std::string("nft library: ") + (error != nullptr ? error : "refused"));
  }
  return {};
}

}  // namespace maccore
