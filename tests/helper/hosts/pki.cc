#include "pki.h"

#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace hosts::testing {

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "test PKI: %s failed\n", what);
    std::abort();
  }
}

Key NewKey() {
  Key k(EVP_EC_gen("P-256"));
  Check(k != nullptr, "key");
  return k;
}

void AddExt(X509* cert, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
  Check(ext != nullptr, "extension");
  Check(X509_add_ext(cert, ext, -1) == 1, "add extension");
  X509_EXTENSION_free(ext);
}

Cert NewCert(EVP_PKEY* key, const std::string& cn) {
  static long serial = 1;
  Cert c(X509_new());
  Check(c != nullptr, "certificate");
  X509_set_version(c.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(c.get()), serial++);
  X509_gmtime_adj(X509_getm_notBefore(c.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(c.get()), 86400);
  X509_set_pubkey(c.get(), key);
  X509_NAME_add_entry_by_txt(X509_get_subject_name(c.get()), "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(cn.c_str()), -1, -1, 0);
  return c;
}

bool IsIP(const std::string& s) {
  return s.find_first_not_of("0123456789.") == std::string::npos ||
         s.find(':') != std::string::npos;
}

}  // namespace

TestCa::TestCa(const std::string& name) : key_(NewKey()), cert_(NewCert(key_.get(), name)) {
  X509* c = cert_.get();
  X509_set_issuer_name(c, X509_get_subject_name(c));
  AddExt(c, c, NID_basic_constraints, "critical,CA:TRUE");
  AddExt(c, c, NID_key_usage, "critical,keyCertSign,cRLSign");
  AddExt(c, c, NID_subject_key_identifier, "hash");
  Check(X509_sign(c, key_.get(), EVP_sha256()) > 0, "sign authority");
}

Identity TestCa::Issue(const std::vector<std::string>& names) const {
  Identity id{NewKey(), nullptr};
  id.cert = NewCert(id.key.get(), names.empty() ? "server" : names.front());
  X509* c = id.cert.get();
  X509_set_issuer_name(c, X509_get_subject_name(cert_.get()));
  std::string san;
  for (const auto& n : names) {
    if (!san.empty()) san += ",";
    san += (IsIP(n) ? "IP:" : "DNS:") + n;
  }
  AddExt(c, cert_.get(), NID_basic_constraints, "CA:FALSE");
  AddExt(c, cert_.get(), NID_key_usage, "critical,digitalSignature");
  AddExt(c, cert_.get(), NID_ext_key_usage, "serverAuth");
  AddExt(c, cert_.get(), NID_authority_key_identifier, "keyid:always");
  if (!san.empty()) AddExt(c, cert_.get(), NID_subject_alt_name, san);
  Check(X509_sign(c, key_.get(), EVP_sha256()) > 0, "sign server");
  return id;
}

std::string TestCa::Pem() const {
  BIO* bio = BIO_new(BIO_s_mem());
  Check(PEM_write_bio_X509(bio, cert_.get()) == 1, "PEM");
  char* data = nullptr;
  long len = BIO_get_mem_data(bio, &data);
  std::string pem(data, static_cast<std::size_t>(len));
  BIO_free(bio);
  return pem;
}

const TestCa& Authority() {
  static const TestCa ca("Tolvo test authority");
  return ca;
}

const std::string& AuthorityFile() {
  struct Folder {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tolvo-hosts-test-" + std::to_string(getpid()));
    std::string file = (dir / "roots.pem").string();
    Folder() {
      std::filesystem::create_directories(dir);
      std::ofstream(file) << Authority().Pem();
    }
    ~Folder() {
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    }
  };
  static const Folder folder;
  return folder.file;
}

}  // namespace hosts::testing
