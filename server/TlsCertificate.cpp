/*
 * Makes an EC key and a certificate signed with that same key, then stores both as PEM files. The
 * steps depend on their order: subject and public key go in first, the extensions are built on
 * them, and the signature comes last because it covers all of these. Both PEM texts are made in
 * memory before either file is written, so a failure up to that point leaves the disk as it was.
 */
#include "server/TlsCertificate.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

#include "platform/foundation/Crypto.h"
#include "platform/foundation/FileUtil.h"

namespace qvserver {
namespace {

struct Free {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
    void operator()(X509* p) const { X509_free(p); }
    void operator()(BIO* p) const { BIO_free(p); }
    void operator()(X509_EXTENSION* p) const { X509_EXTENSION_free(p); }
};

// The certificate is both issuer and subject here. The identifier "hash" is computed from its
// public key, so X509_set_pubkey must have run before. X509_add_ext stores a copy, so ext still
// frees its own object.
bool addExtension(X509* cert, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    std::unique_ptr<X509_EXTENSION, Free> ext(X509V3_EXT_conf_nid(nullptr, &ctx, nid, value));
    return ext && X509_add_ext(cert, ext.get(), -1) == 1;
}

// Copies the text, since data points into the BIO's own buffer, which goes when the BIO is freed.
std::string bioText(BIO* bio) {
    char* data = nullptr;
    long size = BIO_get_mem_data(bio, &data);
    return size > 0 ? std::string(data, static_cast<std::size_t>(size)) : std::string();
}

}  // namespace

bool makeSelfSignedCertificate(const std::string& certPath, const std::string& keyPath,
                               std::string* error) {
    auto fail = [&](const char* what) {
        if (error) *error = what;
        return false;
    };
    std::unique_ptr<EVP_PKEY, Free> key(EVP_EC_gen("P-256"));
    if (!key) return fail("cannot make the TLS key");
    std::unique_ptr<X509, Free> cert(X509_new());
    if (!cert) return fail("cannot make the TLS certificate");

    // X.509 versions count from zero: 2 means v3, the one that has extensions.
    X509_set_version(cert.get(), 2);
    auto serial = platform::secureRandomBytes(8);
    std::uint64_t serialValue = 1;
    if (serial) {
        serialValue = 0;
        for (unsigned char b : *serial) serialValue = (serialValue << 8) | b;
        // Clears the top bit because DER integers are signed: a first byte of 0xff becomes 0x7f,
        // and the serial stays positive within eight bytes.
        serialValue &= 0x7fffffffffffffffULL;
    }
    ASN1_INTEGER_set_uint64(X509_get_serialNumber(cert.get()), serialValue);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -24L * 3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 365L * 24 * 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("qv-server"), -1, -1, 0);
    X509_set_issuer_name(cert.get(), name);
    if (!addExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE") ||
        !addExtension(cert.get(), NID_key_usage, "critical,digitalSignature,keyCertSign") ||
        !addExtension(cert.get(), NID_ext_key_usage, "serverAuth") ||
        !addExtension(cert.get(), NID_subject_key_identifier, "hash") ||
        !addExtension(cert.get(), NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost")) {
        return fail("cannot add the certificate's extensions");
    }
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0)
        return fail("cannot sign the TLS certificate");

    std::unique_ptr<BIO, Free> certBio(BIO_new(BIO_s_mem()));
    std::unique_ptr<BIO, Free> keyBio(BIO_new(BIO_s_mem()));
    if (!certBio || !keyBio || PEM_write_bio_X509(certBio.get(), cert.get()) != 1 ||
        PEM_write_bio_PrivateKey(keyBio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) !=
            1) {
        return fail("cannot write the TLS certificate");
    }
    // The key goes first: if it cannot be written, the certificate file is not touched.
    if (!platform::FileUtil::writeAtomically(keyPath, bioText(keyBio.get()), 0600) ||
        !platform::FileUtil::writeAtomically(certPath, bioText(certBio.get()), 0644)) {
        return fail("cannot store the TLS certificate");
    }
    return true;
}

}  // namespace qvserver
