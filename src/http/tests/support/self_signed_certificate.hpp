#pragma once
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>

namespace ruvel::testing {

struct X509Free {
  void operator()(X509* cert) const { X509_free(cert); }
};
struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};

struct KeyAndCertificate {
  std::unique_ptr<EVP_PKEY, KeyFree> key;
  std::unique_ptr<X509, X509Free> certificate;
};

// A certificate for 127.0.0.1 signed by its own key: no store trusts it.
KeyAndCertificate make_self_signed_loopback_certificate();

}  // namespace ruvel::testing
