/*
 * Checks the hashing, salting, AES and RSA helpers against known digests, direct calls to the
 * platform cipher and decryption with the server's private key. The AES tests pin down key length,
 * padding and error reporting, and the RSA tests pin down block limits and the exact Base64
 * layout. RSA results are decrypted before they are compared, because the padding is random and
 * the same text encrypts differently on each call. A failed operation shows up as an empty
 * optional.
 */
#include <gtest/gtest.h>

#include "QVBaseLib/QVSecurity/QVAppSign.h"
#include "QVBaseLib/QVSecurity/QVRSASign.h"
#include "QVBuildSettings.h"
#include "QVCoreTestEnvironment.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Crypto.h"

namespace {

class QVAppSignTest : public QVCoreTest {
  protected:
    static std::optional<platform::RsaPrivateKey> serverKey() {
        auto pem = platform::FileUtil::readFile(std::string(KQVServerKeysDir) + "/private_key.pem");
        if (!pem) return std::nullopt;
        return platform::RsaPrivateKey::fromPem(*pem);
    }
    // Undoes the line-broken Base64 and the RSA block with the server's key.
    static std::optional<std::string> serverDecrypt(const std::string& base64) {
        auto key = serverKey();
        auto cipher = platform::base64DecodeLenient(base64);
        // A missing key, unreadable Base64 and a failed decryption all give nullopt, so a failed
        // comparison does not tell which step broke.
        if (!key || !cipher) return std::nullopt;
        auto plain = key->decrypt(*cipher);
        if (!plain.ok()) return std::nullopt;
        return plain.bytes;
    }
};

TEST_F(QVAppSignTest, Md5IsUpperCaseHexOfUtf8UpToFirstZero) {
    EXPECT_EQ(QVAppSign::md5Hash("abc"), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(QVAppSign::md5Hash(""), "D41D8CD98F00B204E9800998ECF8427E");
    // The explicit length 7 keeps the zero byte and "def" in the string; built from the literal
    // alone it would already end at "abc" and prove nothing.
    EXPECT_EQ(QVAppSign::md5Hash(std::string("abc\0def", 7)), QVAppSign::md5Hash("abc"));
}

TEST_F(QVAppSignTest, SaltedSignsAppendTheBuildSalts) {
    // The result is the input followed by the salt, with no hashing in between.
    EXPECT_EQ(QVAppSign::appSign("13800000000"), std::string("13800000000") + KQVAppSignSalt);
    EXPECT_EQ(QVAppSign::appJSEncrypt("QUJD"), std::string("QUJD") + KQVAppJSSalt);
}

TEST_F(QVAppSignTest, BodyCipherAddsOneBlockOfPaddingAndRoundTrips) {
    // The sizes sit on both sides of a block edge. Padding is added even to whole blocks: 15 bytes
    // give 16, 16 give 32 and 1024 give 1040.
    for (std::size_t n : {0u, 1u, 15u, 16u, 17u, 1024u}) {
        std::string plain(n, 'x');
        auto cipher = QVAppSign::encryptAES128Data(plain);
        ASSERT_TRUE(cipher);
        EXPECT_EQ(cipher->size(), (n / 16 + 1) * 16) << n;
        EXPECT_EQ(QVAppSign::decryptAES128Data(*cipher), plain);
    }
    // The body key and IV are the build settings, zero-padded to 16 bytes.
    auto expected = platform::aesCbcEncrypt("{}", platform::fitToLength(KQVBodyAESKey, 16),
                                            platform::fitToLength(KQVBodyAESIV, 16));
    // A round trip would pass with any key, so the output is also compared with a direct AES-CBC
    // call.
    EXPECT_EQ(QVAppSign::encryptAES128Data("{}"), expected.bytes);
}

TEST_F(QVAppSignTest, BodyDecryptionFailsOnDamagedInput) {
    auto cipher = *QVAppSign::encryptAES128Data("hello");
    EXPECT_FALSE(QVAppSign::decryptAES128Data(cipher.substr(0, 15)));  // not whole blocks
    // "hello" fills a single block, so changing one cipher byte scrambles all 16 decrypted bytes,
    // padding included, while the length stays valid.
    cipher.back() ^= 0x5A;
    EXPECT_FALSE(QVAppSign::decryptAES128Data(cipher));  // bad padding
}

TEST_F(QVAppSignTest, DecryptStringAcceptsLineBrokenBase64) {
    // The text is 73 bytes in UTF-8, which pads to 80 and encodes to 108 Base64 characters, enough
    // for two lines of at most 64.
    std::string plain = "姓名 and a long enough text to need more than one Base64 line of output";
    auto cipher = *QVAppSign::encryptAES128Data(plain);
    std::string lines = platform::base64Encode(cipher, 64, "\r\n");
    // Guards the test itself: with a shorter text there would be no line break and the next check
    // would prove little.
    ASSERT_NE(lines.find("\r\n"), std::string::npos);
    EXPECT_EQ(QVAppSign::decryptAES128String(lines), plain);
    EXPECT_FALSE(QVAppSign::decryptAES128String("not base64 of a cipher"));
}

TEST_F(QVAppSignTest, FileCipherKeyLengthFollowsKeyText) {
    struct Case {
        std::string keyText;
        std::size_t aesKeyLength;
    };
    // The length of the key text picks the AES key size: under 16 characters gives 16 bytes, under
    // 24 gives 24, anything longer gives 32. A text of exactly 16 therefore moves up to a 24-byte
    // key, and one of 40 is cut to 32.
    const Case cases[] = {
        {std::string(10, 'k'), 16}, {std::string(15, 'k'), 16}, {std::string(16, 'k'), 24},
        {std::string(20, 'k'), 24}, {std::string(24, 'k'), 32}, {std::string(28, 'k'), 32},
        {std::string(40, 'k'), 32}, {KQVUserInfoFileKey, 32},   {KQVLocalCacheFileKey, 32},
    };
    for (const auto& c : cases) {
        auto expected = platform::aesCbcEncrypt(
            "payload", platform::fitToLength(c.keyText, c.aesKeyLength), {});
        ASSERT_TRUE(expected.ok());
        platform::Error error;
        EXPECT_EQ(QVAppSign::encryptedAES256Data("payload", c.keyText, &error), expected.bytes)
            << c.keyText.size();
        EXPECT_EQ(QVAppSign::decryptedAES256Data(expected.bytes, c.keyText, &error), "payload");
    }
}

TEST_F(QVAppSignTest, FileCipherReportsFailuresInCommonCryptoDomain) {
    // The error is filled in beforehand so the test can tell "not written" from "written".
    platform::Error error{"untouched", 1, ""};
    EXPECT_FALSE(QVAppSign::encryptedAES256Data("", KQVUserInfoFileKey, &error));
    EXPECT_FALSE(QVAppSign::decryptedAES256Data("", KQVUserInfoFileKey, &error));
    EXPECT_EQ(error.domain, "untouched");  // empty input is no error

    auto cipher = *QVAppSign::encryptedAES256Data("a session file of more than two blocks",
                                                  KQVUserInfoFileKey);
    // 17 bytes is one block and one byte, which fails on length before padding matters.
    EXPECT_FALSE(QVAppSign::decryptedAES256Data(cipher.substr(0, 17), KQVUserInfoFileKey, &error));
    EXPECT_EQ(error.domain, KQVCommonCryptoErrorDomain);
    EXPECT_EQ(error.code, static_cast<long>(platform::CryptoStatus::AlignmentError));

    auto wrong = QVAppSign::decryptedAES256Data(cipher, KQVLocalCacheFileKey, &error);
    // CBC does not authenticate its data, so a wrong key can by chance produce valid padding and
    // return garbage without an error. The error is therefore checked only when there is no
    // result.
    if (!wrong) {  // a wrong key nearly always breaks the padding
        EXPECT_EQ(error.code, static_cast<long>(platform::CryptoStatus::DecodeError));
        EXPECT_NE(error.message.find("Decode Error"), std::string::npos);
    }
}

TEST_F(QVAppSignTest, RsaEncryptsOneBlockInLineBrokenBase64) {
    auto key = QVRSASign::getPublicKey();
    ASSERT_TRUE(key);
    // PKCS#1 v1.5 padding takes at least 11 bytes of the block; a 128-byte block, for example,
    // would leave 117 for text.
    std::size_t limit = key->blockSize() - 11;

    auto exact = QVAppSign::encryptWithRSA(std::string(limit, 'a'));
    ASSERT_TRUE(exact);
    EXPECT_EQ(serverDecrypt(*exact), std::string(limit, 'a'));
    EXPECT_FALSE(QVAppSign::encryptWithRSA(std::string(limit + 1, 'a')));
    EXPECT_FALSE(QVAppSign::encryptWithRSA(""));

    // Lines of 64 characters joined by CRLF, nothing after the last line.
    std::size_t base64Length = (key->blockSize() + 2) / 3 * 4;
    std::string expected;
    // A 128-byte block would give 172 characters, in lines of 64, 64 and 44.
    for (std::size_t i = 0; i < base64Length; i += 64) {
        if (i) expected += "\r\n";
        expected += std::string(std::min<std::size_t>(64, base64Length - i), '.');
    }
    // The characters change from call to call, so they are replaced by dots and just the line
    // layout is compared.
    std::string shape = *exact;
    for (char& c : shape) {
        if (c != '\r' && c != '\n') c = '.';
    }
    EXPECT_EQ(shape, expected);
}

TEST_F(QVAppSignTest, RsaFailsClosedWithoutCertificate) {
    platform::Sandbox::setResourcesPath(home_);  // no public_key.der here
    EXPECT_FALSE(QVRSASign::getPublicKey());
    EXPECT_FALSE(QVAppSign::encryptWithRSA("6222020000000000"));

    std::string fake = platform::FileUtil::join(home_, "public_key.der");
    // Now the file exists but cannot be parsed, and both RSA entry points must still return no
    // value.
    ASSERT_TRUE(platform::FileUtil::writeAtomically(fake, std::string_view("not a certificate")));
    EXPECT_FALSE(QVRSASign::encrypotoDataWithRSA("6222020000000000"));
    EXPECT_FALSE(QVRSASign::encryptWithRSA("6222020000000000"));
}

TEST_F(QVAppSignTest, ChunkedRsaConcatenatesPiecesOfEightyCharacters) {
    std::string text(200, '7');  // pieces of 80, 80 and 40
    auto chunked = QVRSASign::encryptWithRSA(text);
    ASSERT_TRUE(chunked);
    auto key = QVRSASign::getPublicKey();
    std::size_t pieceLength = (key->blockSize() + 2) / 3 * 4;
    // For a 128-byte block this is 172 characters and two line breaks, 176 in all. The pieces are
    // joined with no separator, so a reader has to cut them by this length.
    pieceLength += (pieceLength - 1) / 64 * 2;  // line breaks inside each piece
    ASSERT_EQ(chunked->size(), 3 * pieceLength);
    std::string joined;
    // A piece is a complete RSA block of its own, so it is decrypted separately before the texts
    // are joined.
    for (int i = 0; i < 3; ++i)
        joined += *serverDecrypt(chunked->substr(i * pieceLength, pieceLength));
    EXPECT_EQ(joined, text);
}

}  // namespace
