// A certificate authority made at test time that only the tests trust.
#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <string>
#include <vector>

namespace hosts::testing {

struct KeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertFree {
  void operator()(X509* c) const { X509_free(c); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

// A server's key and certificate.
struct Identity {
  Key key;
  Cert cert;
};

class TestCa {
 public:
  explicit TestCa(const std::string& name);

  // A server certificate for `names`: IP addresses become IP entries, the rest DNS names.
  [[nodiscard]] Identity Issue(const std::vector<std::string>& names) const;
  [[nodiscard]] std::string Pem() const;

 private:
  Key key_;
  Cert cert_;
};

// This process's test authority, and a file holding its certificate (in a folder
// named after the process id, removed at exit) for the client to trust.
const TestCa& Authority();
const std::string& AuthorityFile();

}  // namespace hosts::testing
