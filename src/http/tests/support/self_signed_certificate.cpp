/*
 * Builds a short-lived P-256 certificate in memory and signs it with its own key. The names and
 * dates are filled in first and the signature comes last, because it covers them all. Failures in
 * the checked steps throw.
 */
#include "self_signed_certificate.hpp"

#include <openssl/x509v3.h>

#include <stdexcept>

namespace ruvel::testing {

KeyAndCertificate make_self_signed_loopback_certificate() {
  KeyAndCertificate made;
  made.key.reset(EVP_EC_gen("P-256"));
  made.certificate.reset(X509_new());
  if (!made.key || !made.certificate) {
    throw std::runtime_error("cannot make a test key");
  }
  X509* cert = made.certificate.get();
  constexpr long kOneDay = 24L * 60 * 60;
  // The field counts from zero, so 2 means version 3, which extensions require.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  // Starting a day back tolerates small clock differences.
  X509_gmtime_adj(X509_getm_notBefore(cert), -kOneDay);
  X509_gmtime_adj(X509_getm_notAfter(cert), kOneDay);
  X509_set_pubkey(cert, made.key.get());
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  X509_set_issuer_name(cert, name);
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* san =
      X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
  if (san == nullptr) {
    throw std::runtime_error("cannot name the test certificate");
  }
  // X509_add_ext stores a copy, so the original must still be freed.
  X509_add_ext(cert, san, -1);
  X509_EXTENSION_free(san);
  if (X509_sign(cert, made.key.get(), EVP_sha256()) == 0) {
    throw std::runtime_error("cannot sign the test certificate");
  }
  return made;
}

}  // namespace ruvel::testing
