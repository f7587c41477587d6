#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <string>
#include <vector>

#include "platform/foundation/Base64.h"
#include "platform/foundation/Crypto.h"

using namespace platform;

namespace {

std::string hexBytes(std::string_view hex) { return platform::fromHex(hex).value_or(""); }

// Bytes i * 31 + 7: every byte value appears, and the known answers below were computed
// for it with independent tools.
std::string pattern(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 31 + 7) & 0xFF);
    return s;
}

struct LengthCase {
    std::size_t length;
    const char* md5;
    const char* sha256;
    const char* sha256OfBase64;
    const char* sha256OfAes128;  // key 00..0f, IV f0 e0 ... 00
};

const LengthCase kLengthCases[] = {
    {0, "d41d8cd98f00b204e9800998ecf8427e",
     "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
     "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
     "53b62045b651eb1812185fbb88b376d514843122e5cc4de4cdef44fb9e97175d"},
    {1, "89e74e640b8c46257a29de0616794d5d",
     "ca358758f6d27e6cf45272937977a748fd88391db679ceda7dc7bf1f005ee879",
     "6aef451400f4cff1ab3ec0140e2d500dfa07f6fb6ae11b99cc75fae266a78d63",
     "90943781a3d84f470391bae1774bce0b7b2b15df1853d7b440c7d9138b8bd914"},
    {15, "36852d9be5cdabd0d270f73fdb488e0a",
     "45d2755c5c700f214e3422972d36e5de4416645f498926ac719fae09605c09f4",
     "514c4f0dae7ff74d15aa5fc2856cc9b7ab464bc06213ec24bd92ebf197a72cc6",
     "d5d3c41b33864e0bd0d61dee7e963b39c02052222a7f919a2537f005b305427f"},
    {16, "54bd6d424250e89b7b13699f81f61520",
     "f087c7ff57988205ab8885ecbfca8a77c96e91b213bdaba91143fbcd62997713",
     "210f25b85a351bbf882f84128fe0c0ce1c874b6051df81f82ffd902e34dce6d9",
     "4f7b95d5de83d436241dcf4b8242d764e42557dbdbedf0d768aab594bbbf4082"},
    {17, "bf3f5be5a5de5f998aa62928bddb0ae0",
     "b6ff0191041cc77b1ef514adaed53fdd247fd43221a629d3d7c91d14e21038a3",
     "d488a164d009bf6b674da5b74ec5d0e1d9c22c6813e5a0c6f71f3a74399a211e",
     "747bb761043d8c64c4bbff48ea7432830e9c77c996b0504356f7fd65918ae82c"},
    {256, "fa38300ddda3160b19b8daa005c7cdb8",
     "c8c6e02d597fa6c407a5fec30c981c7bbad08972240eea89841b8f37e2fbf32c",
     "12ad89bb967fe3f5bcbe26b3879abab32a7207eae08f6daed34ec8795a12a2f6",
     "ca98239dc4c3792cd1a57dd752cb356c9c19570d66c79b7aea62d3a4b68bfa6b"},
    {65536, "f19c01fa0371e3c9070b45a85c696c48",
     "ef4636928161808e87035fa51983821677527ccd9661991c5d0126a778b2268a",
     "6af95fef8879e226eccbe2dd331c4bffaa468ae3a899ecb93828cd2e8d48c030",
     "e91c0373c98fb986a87cebfba98e72e91a1b989cffc48383dfd9bcb498e4cc3c"},
};

const std::string kKey128 = hexBytes("000102030405060708090a0b0c0d0e0f");
const std::string kIv = hexBytes("f0e0d0c0b0a090807060504030201000");

TEST(CryptoLengths, DigestsBase64AndAesMatchKnownAnswersAndRoundTrip) {
    for (const auto& c : kLengthCases) {
        SCOPED_TRACE(c.length);
        const std::string data = pattern(c.length);
        EXPECT_EQ(md5Hex(data), c.md5);
        EXPECT_EQ(sha256Hex(data), c.sha256);

        const std::string encoded = base64Encode(data);
        EXPECT_EQ(sha256Hex(encoded), c.sha256OfBase64);
        EXPECT_EQ(base64Decode(encoded), data);
        EXPECT_EQ(base64DecodeLenient(base64Encode(data, 64)), data);

        auto cipher = aesCbcEncrypt(data, kKey128, kIv);
        ASSERT_TRUE(cipher.ok());
        EXPECT_EQ(cipher.bytes.size(), (c.length / 16 + 1) * 16);
        EXPECT_EQ(sha256Hex(cipher.bytes), c.sha256OfAes128);
        auto plain = aesCbcDecrypt(cipher.bytes, kKey128, kIv);
        ASSERT_TRUE(plain.ok());
        EXPECT_EQ(plain.bytes, data);
    }
}

// NIST SP 800-38A, F.2.1 / F.2.3 / F.2.5 (CBC, four blocks). With PKCS#7 a full padding
// block follows the four known cipher blocks.
TEST(Aes, NistCbcVectorsForEveryKeySize) {
    const std::string iv = hexBytes("000102030405060708090a0b0c0d0e0f");
    const std::string plain = hexBytes(
        "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
        "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
    struct Case {
        const char* key;
        const char* cipher;
    } cases[] = {
        {"2b7e151628aed2a6abf7158809cf4f3c",
         "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
         "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7"},
        {"8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b",
         "4f021db243bc633d7178183a9fa071e8b4d9ada9ad7dedf4e5e738763f69145a"
         "571b242012fb7ae07fa9baac3df102e008b0e27988598881d920a9e64f5615cd"},
        {"603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
         "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
         "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        auto out = aesCbcEncrypt(plain, hexBytes(c.key), iv);
        ASSERT_TRUE(out.ok());
        ASSERT_EQ(out.bytes.size(), 80u);
        EXPECT_EQ(toHex(out.bytes.substr(0, 64)), c.cipher);
        EXPECT_EQ(aesCbcDecrypt(out.bytes, hexBytes(c.key), iv).bytes, plain);
    }
}

TEST(Aes, EmptyIvMeansAllZeroIv) {
    const std::string key = fitToLength("a 28-character reply key....", 32);
    auto implicitZero = aesCbcEncrypt("cached reply", key, "");
    auto explicitZero = aesCbcEncrypt("cached reply", key, std::string(16, '\0'));
    ASSERT_TRUE(implicitZero.ok());
    EXPECT_EQ(implicitZero.bytes, explicitZero.bytes);
}

TEST(Aes, FailuresAreReportedWithTheirStatus) {
    auto good = aesCbcEncrypt("some secret body", kKey128, kIv);
    ASSERT_TRUE(good.ok());
    struct Case {
        const char* name;
        CipherResult result;
        CryptoStatus expected;
    } cases[] = {
        {"key of 10 bytes", aesCbcEncrypt("x", std::string(10, 'k'), kIv),
         CryptoStatus::ParamError},
        {"IV of 8 bytes", aesCbcEncrypt("x", kKey128, std::string(8, 'i')),
         CryptoStatus::ParamError},
        {"cut cipher text", aesCbcDecrypt(good.bytes.substr(0, 17), kKey128, kIv),
         CryptoStatus::AlignmentError},
        {"empty cipher text", aesCbcDecrypt("", kKey128, kIv), CryptoStatus::DecodeError},
        {"wrong key", aesCbcDecrypt(good.bytes, fitToLength("another key", 16), kIv),
         CryptoStatus::DecodeError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result.status, c.expected);
        EXPECT_TRUE(c.result.bytes.empty());
    }
}

// Decoding and decrypting a piece at a time gives what the two steps one after the other
// give, whatever the length, and refuses what either step refuses.
TEST(Aes, DecryptingBase64InPiecesMatchesTheTwoSteps) {
    // Plain lengths whose Base64 ends before, on and after the 4096-character pieces.
    for (std::size_t n : {0u, 1u, 15u, 16u, 3055u, 3056u, 3071u, 3072u, 6143u, 10000u, 20000u}) {
        SCOPED_TRACE(n);
        const std::string text = base64Encode(aesCbcEncrypt(pattern(n), kKey128, kIv).bytes);
        auto fused = aesCbcDecryptBase64(text, kKey128, kIv);
        ASSERT_TRUE(fused.ok());
        EXPECT_EQ(fused.bytes, aesCbcDecrypt(*base64Decode(text), kKey128, kIv).bytes);
        EXPECT_EQ(fused.bytes, pattern(n));
    }
    const std::string good = base64Encode(aesCbcEncrypt(pattern(5000), kKey128, kIv).bytes);
    std::string paddedInside = good;
    paddedInside[4095] = '=';  // the last place of the first piece
    std::string badCharacter = good;
    badCharacter[5000] = '*';
    struct Case {
        const char* name;
        std::string text;
        std::string key;
        CryptoStatus expected;
    } cases[] = {
        {"padding inside the text", paddedInside, kKey128, CryptoStatus::DecodeError},
        {"a character outside the alphabet", badCharacter, kKey128, CryptoStatus::DecodeError},
        {"length not a multiple of four", good.substr(1), kKey128, CryptoStatus::DecodeError},
        {"empty text", "", kKey128, CryptoStatus::DecodeError},
        {"cipher cut off a block", base64Encode(*base64Decode(good) + "x"), kKey128,
         CryptoStatus::AlignmentError},
        {"wrong key", good, fitToLength("another key", 16), CryptoStatus::DecodeError},
        {"key of 10 bytes", good, std::string(10, 'k'), CryptoStatus::ParamError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = aesCbcDecryptBase64(c.text, c.key, kIv);
        EXPECT_EQ(result.status, c.expected);
        EXPECT_TRUE(result.bytes.empty());
    }
}

TEST(Aes, FitToLengthPadsWithZerosOrCuts) {
    EXPECT_EQ(fitToLength("abc", 6), std::string("abc\0\0\0", 6));
    EXPECT_EQ(fitToLength("0123456789abcdefXYZ", 16), "0123456789abcdef");
    EXPECT_EQ(fitToLength("", 2), std::string(2, '\0'));
}

TEST(Digest, RfcKnownAnswers) {
    // RFC 1321 appendix A.5.
    EXPECT_EQ(md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(md5Hex("message digest"), "f96b697d7cb7938d525a2f31aaf161d0");
    EXPECT_EQ(toHex(md5("abc"), true), "900150983CD24FB0D6963F7D28E17F72");
    // FIPS 180-2 examples.
    EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    EXPECT_EQ(sha256Hex(std::string(1000000, 'a')),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
    EXPECT_EQ(sha256("abc").size(), 32u);
    // Binary-safe: a zero byte is hashed like any other.
    EXPECT_NE(md5Hex(std::string("a\0b", 3)), md5Hex("a"));
    // RFC 4231 test cases 1 and 2.
    EXPECT_EQ(hmacSha256Hex(std::string(20, '\x0b'), "Hi There"),
              "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
    EXPECT_EQ(hmacSha256Hex("Jefe", "what do ya want for nothing?"),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    EXPECT_TRUE(constantTimeEquals("abc", "abc"));
    EXPECT_FALSE(constantTimeEquals("abc", "abd"));
    EXPECT_FALSE(constantTimeEquals("abc", "ab"));
}

TEST(SecureRandom, GivesTheRequestedNumberOfFreshBytes) {
    auto a = secureRandomBytes(32);
    auto b = secureRandomBytes(32);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->size(), 32u);
    EXPECT_NE(*a, *b);
    EXPECT_EQ(secureRandomBytes(0), std::string());
}

// ---- Base64

TEST(Base64, Rfc4648Vectors) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(base64Encode(plain), encoded);
        EXPECT_EQ(base64Decode(encoded), plain);
        EXPECT_EQ(base64DecodeLenient(encoded), plain);
    }
    EXPECT_EQ(base64Encode("\xfb\xff"), "+/8=");
}

TEST(Base64, LineBreaksAfterEveryFullLineButNotAtTheEnd) {
    EXPECT_EQ(base64Encode(pattern(48), 64).find('\r'), std::string::npos);  // exactly 64 chars
    std::string two = base64Encode(pattern(49), 64);
    EXPECT_EQ(two.size(), 64u + 2u + 4u);
    EXPECT_EQ(two.substr(64, 2), "\r\n");
    std::string lines76 = base64Encode(pattern(300), 76, "\n");
    EXPECT_EQ(lines76.find('\n'), 76u);
    EXPECT_NE(lines76.back(), '\n');
    // A 1024-bit RSA block: 172 characters in three lines.
    std::string rsaBlock = base64Encode(pattern(128), 64);
    EXPECT_EQ(rsaBlock.size(), 172u + 4u);
}

TEST(Base64, StrictDecodingRejectsMalformedText) {
    for (const char* bad :
         {"Zg=", "Z===", "=Zg=", "Zg==Zg==", "Zm9v!", "Zm 9v", "Zm9v\r\nZm9v", "Zg=a"}) {
        EXPECT_EQ(base64Decode(bad), std::nullopt) << bad;
    }
}

TEST(Base64, LenientDecodingSkipsForeignCharactersAndTakesShortGroups) {
    EXPECT_EQ(base64DecodeLenient("Zm9v\r\nYmFy"), "foobar");
    EXPECT_EQ(base64DecodeLenient("Zg"), "f");
    EXPECT_EQ(base64DecodeLenient("Zm8"), "fo");
    EXPECT_EQ(base64DecodeLenient(" Z m 9 v "), "foo");
    EXPECT_EQ(base64DecodeLenient("Zm9vY"), std::nullopt);  // one character cannot make a byte
    EXPECT_EQ(base64DecodeLenient(""), "");
}

// ---- RSA

struct KeyPair {
    std::string certificateDer;
    std::string certificatePem;
    std::string privateKeyPem;
    std::string privateKeyDer;
};

KeyPair makeSelfSigned(int bits) {
    KeyPair out;
    EVP_PKEY* key = EVP_RSA_gen(static_cast<unsigned>(bits));
    X509* cert = X509_new();
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), 0);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("test"), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    X509_sign(cert, key, EVP_sha256());

    unsigned char* der = nullptr;
    int length = i2d_X509(cert, &der);
    out.certificateDer.assign(reinterpret_cast<char*>(der), static_cast<std::size_t>(length));
    OPENSSL_free(der);

    auto bioText = [](BIO* bio) {
        char* data = nullptr;
        long n = BIO_get_mem_data(bio, &data);
        std::string s(data, static_cast<std::size_t>(n));
        BIO_free(bio);
        return s;
    };
    BIO* certBio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(certBio, cert);
    out.certificatePem = bioText(certBio);
    BIO* keyBio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(keyBio, key, nullptr, nullptr, 0, nullptr, nullptr);
    out.privateKeyPem = bioText(keyBio);
    unsigned char* keyDer = nullptr;
    int keyLength = i2d_PrivateKey(key, &keyDer);
    out.privateKeyDer.assign(reinterpret_cast<char*>(keyDer), static_cast<std::size_t>(keyLength));
    OPENSSL_free(keyDer);

    X509_free(cert);
    EVP_PKEY_free(key);
    return out;
}

class RsaTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { pair_ = new KeyPair(makeSelfSigned(1024)); }
    static void TearDownTestSuite() {
        delete pair_;
        pair_ = nullptr;
    }
    static KeyPair* pair_;
};
KeyPair* RsaTest::pair_ = nullptr;

TEST_F(RsaTest, CertificateEncryptionDecryptsWithTheMatchingPrivateKey) {
    auto publicKey = RsaPublicKey::fromCertificateDer(pair_->certificateDer);
    auto privateKey = RsaPrivateKey::fromPem(pair_->privateKeyPem);
    auto privateFromDer = RsaPrivateKey::fromDer(pair_->privateKeyDer);
    ASSERT_TRUE(publicKey && privateKey && privateFromDer);
    EXPECT_EQ(publicKey->blockSize(), 128u);

    auto cipher = publicKey->encrypt("13800138000");
    ASSERT_TRUE(cipher.ok());
    EXPECT_EQ(cipher.bytes.size(), 128u);
    EXPECT_EQ(privateKey->decrypt(cipher.bytes).bytes, "13800138000");
    EXPECT_EQ(privateFromDer->decrypt(cipher.bytes).bytes, "13800138000");
    // Random padding: the same text never gives the same block twice.
    EXPECT_NE(publicKey->encrypt("13800138000").bytes, cipher.bytes);

    auto viaPem = RsaPublicKey::fromCertificatePem(pair_->certificatePem);
    ASSERT_TRUE(viaPem);
    EXPECT_EQ(privateKey->decrypt(viaPem->encrypt("pem").bytes).bytes, "pem");
}

TEST_F(RsaTest, OneBlockHoldsAtMostKMinus11Bytes) {
    auto publicKey = RsaPublicKey::fromCertificateDer(pair_->certificateDer);
    auto privateKey = RsaPrivateKey::fromPem(pair_->privateKeyPem);
    ASSERT_TRUE(publicKey && privateKey);
    const std::string longest(117, 'x');
    auto fits = publicKey->encrypt(longest);
    ASSERT_TRUE(fits.ok());
    EXPECT_EQ(privateKey->decrypt(fits.bytes).bytes, longest);
    EXPECT_EQ(publicKey->encrypt(longest + "x").status, RsaStatus::InputTooLong);
}

TEST_F(RsaTest, MissingOrUnreadableCertificateFailsClosed) {
    const std::string& der = pair_->certificateDer;
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"garbage", "not a certificate at all"},
        {"cut short", der.substr(0, der.size() / 2)},
        {"PEM given as DER", pair_->certificatePem},
        {"private key given as certificate", pair_->privateKeyDer},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        auto result = rsaEncryptWithCertificate(bytes, "secret");
        EXPECT_EQ(result.status, RsaStatus::BadKey);
        EXPECT_TRUE(result.bytes.empty());
    }
    EXPECT_TRUE(rsaEncryptWithCertificate(der, "secret").ok());
}

TEST_F(RsaTest, DecryptionWithAnotherKeyOrDamagedBlockFails) {
    auto publicKey = RsaPublicKey::fromCertificateDer(pair_->certificateDer);
    ASSERT_TRUE(publicKey);
    auto cipher = publicKey->encrypt("secret");
    ASSERT_TRUE(cipher.ok());
    auto other = RsaPrivateKey::fromPem(makeSelfSigned(1024).privateKeyPem);
    ASSERT_TRUE(other);
    auto wrong = other->decrypt(cipher.bytes);
    EXPECT_FALSE(wrong.ok() && wrong.bytes == "secret");
    auto privateKey = RsaPrivateKey::fromPem(pair_->privateKeyPem);
    EXPECT_EQ(privateKey->decrypt(cipher.bytes.substr(1)).status, RsaStatus::CryptoFailure);
    EXPECT_EQ(
        RsaPrivateKey::fromPem("-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n"),
        std::nullopt);
}

}  // namespace

TEST(CryptoHex, HexDigitsReadBackAndAnythingElseIsRefused) {
    EXPECT_EQ(fromHex(toHex(pattern(256))).value_or(""), pattern(256));
    EXPECT_EQ(fromHex("00FfA0").value_or(""), std::string("\x00\xff\xa0", 3));
    EXPECT_EQ(fromHex("").value_or("x"), "");
    for (const char* bad : {"0", "abc", "0g", " 0", "0x"}) EXPECT_FALSE(fromHex(bad)) << bad;
}
