/*
 * Creates a throwaway certificate authority and a server certificate with OpenSSL, and hands out
 * what each side of a TLS test needs. Both public functions go through one Authority object, built
 * on the first call and destroyed when the process exits. Its constructor makes the authority
 * first, signs the server certificate with it, then writes the authority's certificate to a
 * temporary folder for clients to load. A step tested with Check throws when it fails, so that
 * first call can throw.
 */
#include "tests/support/HttpTestTls.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace testsupport {

namespace {

void Check(bool ok, const char* what) {
    if (!ok) {
        throw std::runtime_error(std::string("test certificate: ") + what + " failed");
    }
}

EVP_PKEY* NewKey() {
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    Check(key != nullptr, "key generation");
    return key;
}

// value is in OpenSSL's configuration syntax, where a leading "critical," marks the extension
// critical. X509_add_ext stores a copy, so ext is freed here.
void AddExtension(X509* cert, X509V3_CTX* ctx, int nid, const char* value) {
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, ctx, nid, value);
    Check(ext != nullptr, "extension");
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// A null issuer makes a self-signed authority; otherwise the result is a server certificate signed
// with issuerKey. The caller owns the returned certificate.
X509* NewCertificate(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey,
                     long serial) {
    X509* cert = X509_new();
    Check(cert != nullptr, "certificate");
    // The field counts from zero: 2 means X.509 version 3, the one that allows extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
    // Valid from an hour ago, which tolerates a clock slightly behind, until seven days from now.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 7L * 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("Tarnwick tests"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    const bool isCa = issuer == nullptr;
    X509_set_issuer_name(cert, isCa ? name : X509_get_subject_name(issuer));
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // Gives the extension code both certificates: the "hash" identifier comes from the subject's
    // public key, so the key must be set by now, and "keyid" comes from the issuer's own
    // identifier.
    X509V3_set_ctx(&ctx, isCa ? cert : issuer, cert, nullptr, nullptr, 0);
    AddExtension(cert, &ctx, NID_subject_key_identifier, "hash");
    if (isCa) {
        AddExtension(cert, &ctx, NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(cert, &ctx, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        AddExtension(cert, &ctx, NID_authority_key_identifier, "keyid:always");
        AddExtension(cert, &ctx, NID_basic_constraints, "critical,CA:FALSE");
        AddExtension(cert, &ctx, NID_key_usage, "critical,digitalSignature,keyEncipherment");
        AddExtension(cert, &ctx, NID_ext_key_usage, "serverAuth");
        // Clients check an address against the IP entries and a host name against the DNS entries,
        // so a new test address has to be added here.
        AddExtension(cert, &ctx, NID_subject_alt_name, "IP:127.0.0.1,IP:127.0.0.2,DNS:localhost");
    }
    // The signature covers everything set above, so signing comes last. X509_sign returns the
    // signature's size, or 0 on failure.
    Check(X509_sign(cert, isCa ? key : issuerKey, EVP_sha256()) > 0, "signing");
    return cert;
}

struct Authority {
    Authority() {
        CaKey = NewKey();
        Ca = NewCertificate(CaKey, "Tarnwick test authority", nullptr, nullptr, 1);
        ServerKey = NewKey();
        Server = NewCertificate(ServerKey, "127.0.0.1", Ca, CaKey, 2);

        const char* tmp = std::getenv("TMPDIR");
        std::string pattern =
            std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/tarnwick-testca-XXXXXX";
        // mkdtemp overwrites the six X characters in place, so it needs a writable buffer ending
        // in a null.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        Check(mkdtemp(buffer.data()) != nullptr, "temporary folder");
        Folder = buffer.data();
        CaFile = Folder + "/ca.pem";
        FILE* file = std::fopen(CaFile.c_str(), "w");
        Check(file != nullptr, "writing the authority file");
        PEM_write_X509(file, Ca);
        std::fclose(file);
    }
    ~Authority() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(Folder, ec);
        X509_free(Server);
        EVP_PKEY_free(ServerKey);
        X509_free(Ca);
        EVP_PKEY_free(CaKey);
    }

    EVP_PKEY* CaKey = nullptr;
    X509* Ca = nullptr;
    EVP_PKEY* ServerKey = nullptr;
    X509* Server = nullptr;
    std::string Folder;
    std::string CaFile;
};

Authority& TheAuthority() {
    // The language runs this initialisation once even with several threads calling; if the
    // constructor throws, the next call tries again.
    static Authority authority;
    return authority;
}

} // namespace

const std::string& TestCaFile() {
    return TheAuthority().CaFile;
}

SSL_CTX* NewTestServerContext() {
    Authority& authority = TheAuthority();
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    Check(ctx != nullptr, "server context");
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    // The context takes its own references to certificate and key, so freeing it leaves the
    // authority's intact. With the certificate already loaded, the next call also checks that the
    // key belongs to it.
    Check(SSL_CTX_use_certificate(ctx, authority.Server) == 1, "server certificate");
    Check(SSL_CTX_use_PrivateKey(ctx, authority.ServerKey) == 1, "server key");
    // A write may report part of the data as sent, and a retry may pass the same bytes from
    // another address.
    SSL_CTX_set_mode(ctx, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    return ctx;
}

} // namespace testsupport
