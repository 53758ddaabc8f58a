/*
 * Makes a certificate and its key for local use when either file is missing. The key comes first,
 * then a certificate with a random serial that names itself as issuer, then both go to disk as
 * PEM. One flag, ok, runs through the steps, so a failed step skips the later ones and still
 * reaches the shared error text and frees.
 */
#include "server/Tls.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>

namespace Server {

namespace {

// The value uses OpenSSL's configuration syntax. The certificate stands as both issuer and subject
// because it signs itself. X509_add_ext stores a copy, so ext is still freed here.
bool addExtension(X509* cert, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext) return false;
    const bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

} // namespace

bool ensureSelfSignedCertificate(const std::string& certPath, const std::string& keyPath, std::string& error) {
    // One file alone does not count: key and certificate must match, so both are made anew.
    if (std::filesystem::exists(certPath) && std::filesystem::exists(keyPath)) return true;
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    bool ok = key && cert;
    if (ok) {
        unsigned char serial[16];
        FILE* urandom = std::fopen("/dev/urandom", "rb");
        ok = urandom && std::fread(serial, 1, sizeof serial, urandom) == sizeof serial;
        if (urandom) std::fclose(urandom);
        // With the top bit clear the serial stays below 2^127, and its DER form needs no leading
        // zero byte.
        serial[0] &= 0x7f;
        BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
        ok = ok && bn && BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert));
        BN_free(bn);
    }
    if (ok) {
        // Versions count from zero: 2 means X.509 v3, which extensions require.
        X509_set_version(cert, 2);
        // Starts an hour back, so a client whose clock runs slightly behind still accepts it.
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 10L * 365 * 24 * 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1,
                                   0);
        X509_set_issuer_name(cert, name);
        // Signing comes last because the signature covers the extensions.
        ok = addExtension(cert, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1") &&
             addExtension(cert, NID_basic_constraints, "critical,CA:FALSE") && X509_sign(cert, key, EVP_sha256()) > 0;
    }
    if (ok) {
        // The key is written first, readable by the owner only.
        const mode_t old = umask(077);
        // fopen asks for 0666; the mask 077 leaves 0600 on a newly created file. The mask belongs
        // to the whole process, so it is put back right after.
        FILE* f = std::fopen(keyPath.c_str(), "wb");
        umask(old);
        ok = f && PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
        // fclose writes out the buffer, so a full disk may show only in its result.
        if (f) ok = std::fclose(f) == 0 && ok;
        FILE* c = ok ? std::fopen(certPath.c_str(), "wb") : nullptr;
        ok = ok && c && PEM_write_X509(c, cert) == 1;
        if (c) ok = std::fclose(c) == 0 && ok;
    }
    if (!ok) error = "cannot make a self-signed certificate in " + std::filesystem::path(certPath).parent_path().string();
    X509_free(cert);
    EVP_PKEY_free(key);
    return ok;
}

} // namespace Server
