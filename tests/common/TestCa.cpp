/*
 * Builds X.509 certificates in memory with OpenSSL and writes them out as PEM files. Create makes
 * a self-signed root and keeps its key and certificate in the object; Issue signs host
 * certificates with that pair, so it fails until Create has made both. The two share one serial
 * counter, and each carries a single `ok` through its steps, so a failure skips the later ones and
 * ends in `why`.
 */
#include "tests/common/TestCa.h"

#include <arpa/inet.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>

namespace {

bool WritePem(const std::string& path, X509* cert, EVP_PKEY* key) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  bool ok = cert ? PEM_write_X509(f, cert) == 1
                 : PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
  // fclose runs even after a failed write, and its result counts because buffered bytes may only
  // reach the disk here.
  return std::fclose(f) == 0 && ok;
}

void SetName(X509_NAME* name, const std::string& commonName) {
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName.c_str()),
                             -1, -1, 0);
}

bool AddExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  // "hash" is computed from the subject's public key and "keyid" is taken from the issuer, so the
  // key must be set before extensions are added.
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
  bool ok = ext && X509_add_ext(cert, ext, -1) == 1;
  // X509_add_ext stored a copy, so this one is freed either way.
  X509_EXTENSION_free(ext);
  return ok;
}

}  // namespace

bool TestCa::Create(const std::string& dir, std::string& why) {
  dir_ = dir;
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = X509_new();
  // Stored before any check, so the destructor frees them even when a later step fails.
  key_ = key;
  cert_ = cert;
  bool ok = key && cert;
  if (ok) {
    // The field counts from zero: 2 means version 3, which extensions require.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial_++);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 2 * 86400);
    X509_set_pubkey(cert, key);
    SetName(X509_get_subject_name(cert), "Brondel Test CA");
    X509_set_issuer_name(cert, X509_get_subject_name(cert));
    ok = AddExtension(cert, cert, NID_basic_constraints, "critical,CA:TRUE") &&
         AddExtension(cert, cert, NID_key_usage, "critical,keyCertSign,cRLSign") &&
         AddExtension(cert, cert, NID_subject_key_identifier, "hash") &&
         X509_sign(cert, key, EVP_sha256()) > 0;
  }
  certFile_ = dir + "/ca.pem";
  ok = ok && WritePem(certFile_, cert, nullptr);
  if (!ok) why = "cannot make the test CA in " + dir;
  return ok;
}

TestCa::~TestCa() {
  X509_free(static_cast<X509*>(cert_));
  EVP_PKEY_free(static_cast<EVP_PKEY*>(key_));
}

bool TestCa::Issue(const std::string& stem, const std::vector<std::string>& names, long fromSeconds,
                   long untilSeconds, Issued& out, std::string& why) {
  auto* caKey = static_cast<EVP_PKEY*>(key_);
  auto* caCert = static_cast<X509*>(cert_);
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = X509_new();
  bool ok = caKey && caCert && key && cert && !names.empty();
  if (ok) {
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial_++);
    // Offsets from now in seconds: -60 and 86400 give a certificate valid since a minute ago and
    // for one more day.
    X509_gmtime_adj(X509_getm_notBefore(cert), fromSeconds);
    X509_gmtime_adj(X509_getm_notAfter(cert), untilSeconds);
    X509_set_pubkey(cert, key);
    SetName(X509_get_subject_name(cert), names.front());
    X509_set_issuer_name(cert, X509_get_subject_name(caCert));
    std::string alt;
    for (const auto& n : names) {
      in_addr ip{};
      alt += (alt.empty() ? "" : ",") + std::string(inet_pton(AF_INET, n.c_str(), &ip) == 1 ? "IP:" : "DNS:") + n;
    }
    ok = AddExtension(cert, caCert, NID_subject_alt_name, alt) &&
         AddExtension(cert, caCert, NID_basic_constraints, "critical,CA:FALSE") &&
         AddExtension(cert, caCert, NID_ext_key_usage, "serverAuth") &&
         AddExtension(cert, caCert, NID_authority_key_identifier, "keyid") &&
         X509_sign(cert, caKey, EVP_sha256()) > 0;
  }
  out.certFile = dir_ + "/" + stem + ".pem";
  out.keyFile = dir_ + "/" + stem + ".key";
  ok = ok && WritePem(out.certFile, cert, nullptr) && WritePem(out.keyFile, nullptr, key);
  X509_free(cert);
  EVP_PKEY_free(key);
  if (!ok) why = "cannot issue the certificate " + stem;
  return ok;
}
