#pragma once

#include <memory>
#include <string>
#include <vector>

// A certificate authority made for one test run (P-256 keys, SHA-256 signatures), so that TLS
// tests ship no key material: it writes its own certificate and issues host certificates,
// every file in `dir`.
class TestCa {
 public:
  // False with `why` when the keys or the certificate cannot be made or written.
  bool Create(const std::string& dir, std::string& why);
  ~TestCa();

  // The CA's certificate (PEM): what a client trusts.
  const std::string& certFile() const { return certFile_; }

  struct Issued {
    std::string certFile;  // the host's certificate followed by nothing else (the CA signs it directly)
    std::string keyFile;
  };
  // A certificate for `names` ("127.0.0.1" becomes an IP entry, anything else a DNS entry),
  // valid from `fromSeconds` to `untilSeconds` around now; files "<stem>.pem" and "<stem>.key".
  bool Issue(const std::string& stem, const std::vector<std::string>& names, long fromSeconds, long untilSeconds,
             Issued& out, std::string& why);

 private:
  std::string dir_;
  std::string certFile_;
  void* key_ = nullptr;   // EVP_PKEY*
  void* cert_ = nullptr;  // X509*
  long serial_ = 1;
};
