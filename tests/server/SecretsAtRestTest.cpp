// What qv-server's state file holds of a user's secrets: ID and card numbers only sealed,
// payment secrets only as salted hashes, with older files rewritten so on start; the biometric
// credential gives way after a few wrong tries; the analytics collector keeps a bounded past.

#include <httplib.h>
#include <sqlite3.h>

#include <map>

#include "platform/foundation/Base64.h"
#include "platform/foundation/Gzip.h"
#include "server/Sealing.h"
#include "server/ServerSecrets.h"
#include "server/collector/CollectorRoutes.h"
#include "server/routes/PaymentPasswordRoutes.h"
#include "tests/server/ServerTestFixture.h"

namespace qvserver::fixture {
namespace {

// expectNoClearSecret searches the raw rows for these exact digits, so a test that stores a number
// should take it from here; a number written out elsewhere would not be looked for.
constexpr char kIdNumber[] = "11010119900307777X";
constexpr char kCardNumber[] = "6225880012345678";
constexpr char kBankPhone[] = "13911110000";
// Credit cards: one seeded to the card list, one only to the repayment page, one being added.
constexpr char kListedCredit[] = "6225880011112222";
// Ends in 4444 where the listed card ends in 2222, so the masked forms the pages return still tell
// the two cards apart.
constexpr char kRepayCredit[] = "4380880033334444";
constexpr char kAddedCredit[] = "6225880055556666";

// rawText and rawExec open the SQLite file under dir_ themselves, while the other helpers go
// through core_. A restart replaces core_, so tests fetch the store and the ledger from it anew at
// each use.
class SecretsAtRestTest : public ServerTest {
  protected:
    // Every text of the state file's rows, read past the server as a stolen copy would be.
    std::string rawText(const char* sql) {
        sqlite3* db = nullptr;
        std::string all;
        const std::string path = platform::FileUtil::join(dir_, "qv-server.sqlite");
        // Read-only, so looking at the file can neither change it nor create one where none
        // exists.
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            // SQLite usually hands back a handle even when opening fails, and it still has to be
            // closed; closing a null one does nothing.
            sqlite3_close(db);
            ADD_FAILURE() << "cannot open " << path;
            return all;
        }
        // sqlite3_exec runs each statement of a semicolon-separated string and calls the lambda
        // once per row. The lambda captures nothing, as a C callback requires, so the text to
        // append to arrives through the void pointer.
        sqlite3_exec(
            db, sql,
            [](void* out, int n, char** values, char**) {
                // SQLite passes a null pointer for a NULL column, which is skipped. The bar keeps
                // neighbouring columns from running together: a row of CMB, NULL and 0 adds
                // "CMB|0|".
                for (int i = 0; i < n; ++i)
                    if (values[i]) *static_cast<std::string*>(out) += std::string(values[i]) + "|";
                // Any other value would make SQLite stop the query at this row.
                return 0;
            },
            &all, nullptr);
        sqlite3_close(db);
        return all;
    }
    // Writes beneath the server, so values reach the file exactly as given, without the sealing
    // and hashing the store's own update applies.
    void rawExec(const std::string& sql) {
        sqlite3* db = nullptr;
        const std::string path = platform::FileUtil::join(dir_, "qv-server.sqlite");
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        // Stays null unless the statement fails, hence the test for null before it is printed.
        char* message = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK)
            << (message ? message : "");
        // SQLite allocated the text, so SQLite's own function has to release it; null is accepted.
        sqlite3_free(message);
        sqlite3_close(db);
    }
    void restart(std::optional<ServerSecrets> secrets = {}) {
        // The old core has to go first. Assigning over it would build the new one while the old
        // still had the same state directory open.
        core_.reset();
        core_ = std::make_unique<ServerCore>(
            ServerOptions{.stateDir = dir_, .secrets = std::move(secrets)});
        // The fixed time belongs to the core, so the new one needs it again, and before start so
        // that work done on start sees kNow too.
        core_->clock().setFixedMs(kNow);
        std::string error;
        ASSERT_TRUE(core_->start(&error)) << error;
    }
    // Calls the check directly, without a request. A wrong try is counted in the stored state, so
    // the order of calls within a test matters.
    PaymentSecretCheck check(const std::string& secret, PaymentSecretKind kind) {
        return checkPaymentSecret(core_->store(), user_.userId, secret, kind, kNow);
    }
    // Secrets in clear the file must not hold.
    void expectNoClearSecret(const std::string& raw) {
        for (const std::string& secret :
             {std::string(kIdNumber), md5Upper("135790"), md5Upper("touch"),
              std::string(kCardNumber), std::string(kBankPhone), std::string(kListedCredit),
              std::string(kRepayCredit), std::string(kAddedCredit)})
            EXPECT_EQ(raw.find(secret), std::string::npos) << secret;
    }
    nlohmann::json control(const HttpResponse& response) { return envelopeOf(response)["control"]; }
    // The verification's refusal message ("" when it issues a face-check order).
    std::string verifyCredit(const char* number) {
        auto reply = control(send(newRequest(HttpMethod::Post, "v2/creditCard/verify",
                                             {{"bankSimpleCode", "CMB"},
                                              {"bankCardNo", number},
                                              {"cardOwner", "张三"},
                                              {"identifierNo", kIdNumber}})));
        // A reply without an error field counts as refused, and a refusal without a message reads
        // "(none)", so neither passes for the empty string that means success.
        return reply.value("error", 1L) == 0 ? "" : reply.value("message", "(none)");
    }
    // The card numbers the credit-card pages show: the list's, then the repayment page's.
    std::vector<std::string> shownCreditNumbers() {
        // The repayment page adds one entry whether or not it has a number (a missing one gives an
        // empty string), so the result is one longer than the list.
        std::vector<std::string> shown;
        auto list = envelopeOf(send(newRequest(HttpMethod::Get, "v1/creditCard/list", {})));
        for (const auto& card : list["data"]["creditCardList"])
            shown.push_back(card.value("creditCardNo", ""));
        // r1 is the id under which the tests seed kRepayCredit.
        auto repay = envelopeOf(send(
            newRequest(HttpMethod::Get, "v2/creditCard/repay/info", {{"creditCardId", "r1"}})));
        shown.push_back(repay["data"]["creditCardInfo"].value("creditCardNo", ""));
        return shown;
    }
    CardRecord card() {
        CardRecord record;
        record.userId = user_.userId;
        record.bankCode = "CMB";
        record.bankName = "招商银行";
        record.cardNo = kCardNumber;
        record.phone = kBankPhone;
        return record;
    }
};

TEST_F(SecretsAtRestTest, TheFileHoldsNoClearNumberOrPaymentSecretAndTheServerStillReadsThem) {
    // The password's MD5 is stored as toHex writes it but checked below in the form md5Upper
    // gives, so the comparison cannot depend on the case of the letters.
    ASSERT_TRUE(core_->store().updateUserState(
        user_.userId, {{"identityCard", kIdNumber},
                       {"paymentPasswordStatus", 1},
                       {"paymentPasswordMd5", platform::toHex(platform::md5("135790"))},
                       {"toqloXpLdvVudGa2", md5Upper("touch")}}));
    ASSERT_NE(core_->ledger().addCard(card()), 0);
    // Read after both writes, so one search covers the user's state and the ledger's card row.
    expectNoClearSecret(rawText("SELECT * FROM users; SELECT * FROM cards"));

    EXPECT_EQ(core_->store().userById(user_.userId)->state.value("identityCard", ""), kIdNumber);
    EXPECT_EQ(check(md5Upper("135790"), PaymentSecretKind::PasswordMd5), PaymentSecretCheck::Passed)
        << "the MD5 the app sends, in either case";
    // One digit away from the stored password, to show that the pass above comes from the secret
    // and not from a check that lets everything through.
    EXPECT_EQ(check(md5Upper("135791"), PaymentSecretKind::PasswordMd5), PaymentSecretCheck::Wrong);
    EXPECT_EQ(check(md5Upper("touch"), PaymentSecretKind::Biometric), PaymentSecretCheck::Passed);
    // The card is found by its clear number although the search above showed that the rows no
    // longer hold it.
    auto cards = core_->ledger().cardsWithNumber(kCardNumber);
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0].cardNo, kCardNumber);
    EXPECT_EQ(cards[0].phone, kBankPhone);
}

// Card and holder numbers kept inside the user's state (pending orders, seeded cards) rest
// sealed wherever they sit, and a credit card leaves only a digest keyed outside the file; the
// pages show the numbers masked and the same card is still recognised.
TEST_F(SecretsAtRestTest, CardNumbersInsideTheUserStateRestSealed) {
    // The name and ID number are the ones verifyCredit posts as the card's owner.
    ASSERT_TRUE(core_->store().updateUserState(
        user_.userId, {{"userName", "张三"},
                       {"identityCard", kIdNumber},
                       {"bindCardPending",
                        {{"idNo", kIdNumber}, {"cardNo", kCardNumber}, {"phone", kBankPhone}}}}));
    std::string error;
    ASSERT_TRUE(core_->seedAccount(
        user_.userId,
        {{"creditCards", {{{"id", "cc1"}, {"bankSimpleCode", "CMB"}, {"cardNo", kListedCredit}}}},
         {"creditCardRepay",
          {{"cards",
            {{{"creditCardId", "r1"},
              {"bankName", "中国银行"},
              {"creditCardNo", kRepayCredit}}}}}}},
        &error))
        << error;
    // Done before the file is read, so whatever the verification leaves behind for the new card is
    // part of the text searched.
    EXPECT_EQ(verifyCredit(kAddedCredit), "");
    const std::string raw = rawText("SELECT * FROM users");
    expectNoClearSecret(raw);
    // Nor a digest that the file's own secrets let a guess be checked against.
    const std::string folderSecret = core_->store().secret("creditCardNumber");
    for (const char* number : {kListedCredit, kAddedCredit})
        EXPECT_EQ(raw.find(platform::sha256Hex(folderSecret + ":" + number)), std::string::npos)
            << number;

    // Refused as a duplicate, which means the listed card is recognised without its number being
    // in the file.
    EXPECT_EQ(verifyCredit(kListedCredit), "该信用卡已添加，请勿重复添加");
    // Two entries exactly: kAddedCredit has only been verified, which does not yet put it on the
    // list.
    EXPECT_EQ(shownCreditNumbers(),
              (std::vector<std::string>{"**** **** **** 2222", "**** **** **** 4444"}));
    // The store opens nested values as well, so code that reads a pending order gets the clear
    // number and phone.
    const auto state = core_->store().userById(user_.userId)->state;
    EXPECT_EQ(state["bindCardPending"].value("cardNo", ""), kCardNumber);
    EXPECT_EQ(state["bindCardPending"].value("phone", ""), kBankPhone);
}

// Clear rows are written beneath the running server, which is then restarted, as the rewriting
// happens on start. The UPDATE replaces the user's whole state, not single fields.
TEST_F(SecretsAtRestTest, AnOlderFileIsSealedOnStart) {
    // Rows as a server before sealing wrote them.
    rawExec("UPDATE users SET state = '{\"identityCard\":\"" + std::string(kIdNumber) +
            "\",\"paymentPasswordStatus\":1,\"paymentPasswordMd5\":\"" + md5Upper("135790") +
            "\",\"toqloXpLdvVudGa2\":\"" + md5Upper("touch") +
            "\",\"creditCardTable\":[{\"id\":\"cc1\",\"lastFour\":\"2222\",\"cardNo\":\"" +
            kListedCredit +
            "\"}],\"creditCardRepay\":{\"cards\":[{\"creditCardId\":\"r1\","
            "\"creditCardNo\":\"" +
            kRepayCredit + "\"}]}}' WHERE userId = '" + user_.userId + "'");
    // Goes around addCard, which would have sealed the number and phone before they reached the
    // file.
    rawExec(
        "INSERT INTO cards (userId, bankCode, bankName, cardNo, phone, status, createdMs, "
        "extra) VALUES ('" +
        user_.userId + "', 'CMB', '招商银行', '" + kCardNumber + "', '" + kBankPhone +
        "', 0, 0, '{}')");
    restart();
    // Checked before anything is read through the server, so the rewriting must come from the
    // start itself and not from a later request.
    expectNoClearSecret(rawText("SELECT * FROM users; SELECT * FROM cards"));
    EXPECT_EQ(core_->store().userById(user_.userId)->state.value("identityCard", ""), kIdNumber);
    EXPECT_EQ(check(md5Upper("135790"), PaymentSecretKind::PasswordMd5),
              PaymentSecretCheck::Passed);
    EXPECT_EQ(check(md5Upper("touch"), PaymentSecretKind::Biometric), PaymentSecretCheck::Passed);
    // Being sealed is not enough: the start must also leave a row that never went through addCard
    // findable by its number.
    ASSERT_EQ(core_->ledger().cardsWithNumber(kCardNumber).size(), 1u);
    EXPECT_EQ(core_->ledger().cards(user_.userId).at(0).phone, kBankPhone);
    EXPECT_EQ(shownCreditNumbers(),
              (std::vector<std::string>{"**** **** **** 2222", "**** **** **** 4444"}));

    // A second start finds nothing left to rewrite.
    const std::string sealed = rawText("SELECT * FROM users; SELECT * FROM cards");
    restart();
    EXPECT_EQ(rawText("SELECT * FROM users; SELECT * FROM cards"), sealed);
}

// An installation that moves to a new seal key names the old one as retired: on start every
// number it sealed is sealed again under the new one, so the old key can go; digests made
// when the lookup was keyed from the seal key itself rest wrapped under the lookup key.
TEST_F(SecretsAtRestTest, WhatARetiredKeySealedIsSealedAgainOnStart) {
    // The new set of secrets below names this seal key as retired and carries over its lookup and
    // face verdict keys.
    const ServerSecrets before = processTestSecrets();
    ASSERT_TRUE(core_->store().updateUserState(
        user_.userId, {{"userName", "张三"},
                       {"identityCard", kIdNumber},
                       {"bindCardPending", {{"cardNo", kCardNumber}, {"phone", kBankPhone}}}}));
    ASSERT_NE(core_->ledger().addCard(card()), 0);
    std::string error;
    ASSERT_TRUE(core_->seedAccount(
        user_.userId,
        {{"creditCards", {{{"id", "cc1"}, {"bankSimpleCode", "CMB"}, {"cardNo", kListedCredit}}}}},
        &error))
        << error;
    // A credit card as the installation before lookup keys recognised it.
    auto state = core_->store().userById(user_.userId)->state;
    // Indexing a missing key of a mutable JSON object creates it, and push_back would turn the
    // null into an array, so without this check a failed seed would go unnoticed.
    ASSERT_TRUE(state.contains("creditCardTable"));
    // A second old seal key. It sealed nothing in this file and serves only to derive the older
    // digest.
    const std::string retiredSeal(32, '\x5b');
    // The HMAC key is the SHA-256 of "lookup:" followed by the seal key, and the message is the
    // card number. A server that is given that seal key can therefore work out the same lookup
    // key.
    const std::string olderDigest =
        platform::hmacSha256Hex(platform::sha256("lookup:" + retiredSeal), kRepayCredit);
    // The entry holds no number, only its last four digits and the digest, so the digest is the
    // one way to recognise this card in full.
    state["creditCardTable"].push_back(
        {{"id", "cc2"}, {"bankSimpleCode", "BOC"}, {"lastFour", "4444"}, {"digest", olderDigest}});
    ASSERT_TRUE(core_->store().updateUserState(user_.userId,
                                               {{"creditCardTable", state["creditCardTable"]}}));
    // Taken after the older digest is in place, so both snapshots cover the same records.
    const std::string sealedBefore = rawText("SELECT * FROM users; SELECT * FROM cards");

    ServerSecrets moved = ServerSecrets::generate();
    // Kept because a digest cannot be turned back into its number. A sealed value can be opened
    // and sealed again, but digests made under another lookup key would no longer match.
    moved.lookupKey = before.lookupKey;
    moved.faceVerdictKey = before.faceVerdictKey;
    // The first key opens what the file holds sealed; the second accounts for the older digest.
    moved.retiredSealKeys = {before.sealKey, retiredSeal};
    restart(moved);
    const std::string sealedAfter = rawText("SELECT * FROM users; SELECT * FROM cards");
    EXPECT_NE(sealedAfter, sealedBefore);
    // The digest must not remain as it was: anyone holding the old seal key could test guessed
    // numbers against it.
    EXPECT_EQ(sealedAfter.find(olderDigest), std::string::npos)
        << "a digest the known key made stays in the file";
    expectNoClearSecret(sealedAfter);

    // The retired keys can go: everything opens under the new key alone.
    moved.retiredSealKeys.clear();
    // With no retired key named, each read below succeeds only if the previous start really sealed
    // that value under the new key.
    restart(moved);
    EXPECT_EQ(core_->store().userById(user_.userId)->state.value("identityCard", ""), kIdNumber);
    EXPECT_EQ(core_->store().userById(user_.userId)->state["bindCardPending"].value("cardNo", ""),
              kCardNumber);
    auto cards = core_->ledger().cardsWithNumber(kCardNumber);
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0].phone, kBankPhone);
    // This card's digest was made under the lookup key that was carried over, so recognising it
    // needs no retired key.
    EXPECT_EQ(verifyCredit(kListedCredit), "该信用卡已添加，请勿重复添加");
    // The wrapped digest still recognises its card while the old key is named retired.
    moved.retiredSealKeys = {retiredSeal};
    // A wrapped digest is matched by first computing the old digest from the offered number, which
    // takes the old seal key. The other retired key is not needed for that.
    restart(moved);
    EXPECT_EQ(verifyCredit(kRepayCredit), "该信用卡已添加，请勿重复添加");
}

// The lookup digest has a secret of its own: the seal key alone does not answer a guess.
TEST(SealingKeys, TheLookupDigestIsKeyedApartFromTheSealKey) {
    // Both sets share every key until the next line gives the second a lookup key of its own, so a
    // difference seen below can come only from that key.
    ServerSecrets one = ServerSecrets::generate(), two = one;
    two.lookupKey = ServerSecrets::generate().lookupKey;
    // seal, unseal and lookupDigest take no key argument; they use whatever set was installed
    // last, for the whole process.
    installServerSecrets(one);
    const std::string digest = lookupDigest(kCardNumber), sealed = seal(kCardNumber);
    installServerSecrets(two);
    EXPECT_NE(lookupDigest(kCardNumber), digest);
    // The seal key is the same in both sets, so changing the lookup key leaves sealed values
    // readable.
    EXPECT_EQ(unseal(sealed).value_or(""), kCardNumber);
    EXPECT_FALSE(lookupDigestMatches(digest, kCardNumber));
    // Puts the shared test keys back; otherwise later tests in the same process would run under
    // the second set.
    installServerSecrets(processTestSecrets());
}

TEST_F(SecretsAtRestTest, WrongBiometricCredentialsDropTheRegistration) {
    ASSERT_TRUE(core_->store().updateUserState(
        user_.userId, {{"paymentPasswordStatus", 1}, {"toqloXpLdvVudGa2", md5Upper("touch")}}));
    // Exactly as many wrong tries as allowed, and the last is still answered Wrong. The effect
    // shows on the next check.
    for (int i = 0; i < kBiometricTries; ++i)
        EXPECT_EQ(check(md5Upper("guess" + std::to_string(i)), PaymentSecretKind::Biometric),
                  PaymentSecretCheck::Wrong)
            << i;
    // Only a pass is ruled out, so the test does not depend on which refusal a dropped
    // registration gets.
    EXPECT_NE(check(md5Upper("touch"), PaymentSecretKind::Biometric), PaymentSecretCheck::Passed)
        << "the right credential after the guesses opens nothing";

    // Fewer wrong tries than the limit, then the right one: the count starts again.
    ASSERT_TRUE(
        core_->store().updateUserState(user_.userId, {{"toqloXpLdvVudGa2", md5Upper("touch")}}));
    // Two rounds show that a pass clears the count. With a limit of 3, two wrong tries a round
    // would make four without the reset, and the second round would lose the registration.
    for (int round = 0; round < 2; ++round) {
        // One try short of the limit.
        for (int i = 0; i + 1 < kBiometricTries; ++i)
            EXPECT_EQ(check(md5Upper("guess"), PaymentSecretKind::Biometric),
                      PaymentSecretCheck::Wrong);
        EXPECT_EQ(check(md5Upper("touch"), PaymentSecretKind::Biometric),
                  PaymentSecretCheck::Passed)
            << "round " << round;
    }
}

// ---- The analytics collector

httplib::Response serve(collector::CollectorService& service, const std::string& path,
                        const std::string& body) {
    // Hands the request to the service directly, with no socket. The sender's address is left
    // unset, so tests where it matters build their own request.
    httplib::Request request;
    request.method = "POST";
    request.path = path;
    request.body = body;
    httplib::Response response;
    service.serve(request, response);
    return response;
}

std::string batchField(const nlohmann::json& value) {
    // Gzip, then Base64, then percent-encoding, the last because Base64 may contain a plus sign,
    // which a form body reads as a space. If compression fails the field is empty.
    return platform::percentEncode(
        platform::base64Encode(platform::gzipCompress(value.dump()).value_or("")));
}

TEST(CollectorBoundsTest, KeepsTheNewestEventsUpToItsBound) {
    collector::CollectorOptions options;
    options.appKey = "key";
    options.keptEvents = 5;
    options.keptAccesses = 2;
    options.nowMs = [] { return kNow; };
    collector::CollectorService service(options);
    nlohmann::json ticket;
    for (int i = 0; i < 3; ++i) {
        // Three authentications against a bound of two kept records; the ticket of the last one is
        // used for the uploads.
        auto access = serve(service, "/report/access", "userid=&appKey=key&rid=0&version=2.3");
        ticket = nlohmann::json::parse(access.body);
    }
    EXPECT_EQ(service.accessRequests().size(), 2u);
    // An upload carries the ticket and the rid from the same access reply.
    const std::string form = "ticket=" + ticket["result"].value("ticket", "") +
                             "&rid=" + std::to_string(ticket.value("rid", 0)) + "&version=2.3";
    const std::string publicRecord = batchField({{"device", "x"}});
    for (int batch = 0; batch < 4; ++batch) {
        nlohmann::json events = nlohmann::json::array();
        // Numbers the events 0 to 7 across the four batches, so the numbers that remain show which
        // batches were dropped.
        for (int e = 0; e < 2; ++e) events.push_back({{"n", batch * 2 + e}});
        auto reply = serve(service, "/report/upload",
                           form + "&data=" + batchField(events) + "&public=" + publicRecord);
        ASSERT_EQ(nlohmann::json::parse(reply.body).value("status", 0), 1) << reply.body;
    }
    // Four batches of two: the oldest two went, the newest stay in order.
    const auto events = service.events();
    // Four, not the five allowed, because batches go whole: the third upload makes six events and
    // drops 0 and 1, the fourth makes six again and drops 2 and 3.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events.front().value("n", -1), 4);
    EXPECT_EQ(events.back().value("n", -1), 7);
    // Counts the uploads received, including those whose events have since been dropped.
    EXPECT_EQ(service.uploadRequestCount(), 4u);
}

// Bytes are bounded per ticket, per address and in all; a sender past a bound gives up its
// own oldest batches, so another installation's batch stays.
TEST(CollectorBoundsTest, KeepsWithinItsBytesPerTicketPerAddressAndInAll) {
    const nlohmann::json events = nlohmann::json::array({{{"n", std::string(1000, 'e')}}});
    const std::string publicRecord = batchField({{"device", "x"}});
    // One batch's bytes as the store counts them: its records' JSON, no page rows ("[]").
    const std::size_t batchBytes = events.dump().size() + nlohmann::json::array().dump().size() +
                                   nlohmann::json({{"device", "x"}}).dump().size();
    collector::CollectorOptions options;
    options.appKey = "key";
    // The three bounds, 10, 4 and 6 batches, are spaced so that each flood below runs into a
    // different one first.
    options.keptBytes = 10 * batchBytes;
    options.keptBytesPerTicket = 4 * batchBytes;
    options.keptBytesPerAddress = 6 * batchBytes;
    options.nowMs = [] { return kNow; };
    collector::CollectorService service(options);
    auto send = [&](const std::string& address, const std::string& form,
                    const nlohmann::json& data) {
        httplib::Request request;
        request.method = "POST";
        request.path = "/report/upload";
        request.remote_addr = address;
        request.body = form + "&data=" + batchField(data) + "&public=" + publicRecord;
        httplib::Response response;
        service.serve(request, response);
        return nlohmann::json::parse(response.body).value("status", 0);
    };
    // Each call authenticates afresh and so gives a new ticket; the address a batch is counted
    // under is the one send sets on the upload.
    auto ticketForm = [&] {
        auto access = nlohmann::json::parse(
            serve(service, "/report/access", "userid=&appKey=key&rid=0&version=2.3").body);
        return "ticket=" + access["result"].value("ticket", "") +
               "&rid=" + std::to_string(access.value("rid", 0)) + "&version=2.3";
    };
    // As long as the flood's record but of another letter, so batchBytes holds for both and the
    // owner's batch can be told from the rest.
    const auto owner = nlohmann::json::array({{{"n", std::string(1000, 'o')}}});
    ASSERT_EQ(send("10.0.0.1", ticketForm(), owner), 1);
    // Confirms that batchBytes matches the service's own count; the bounds above are multiples of
    // it.
    ASSERT_EQ(service.keptBytes(), batchBytes);
    struct Flood {
        const char* what;
        int tickets, addresses, batchesEach;
    };
    // The first sends 10 batches on one ticket, against 4. The second sends 9 from one address but
    // 3 per ticket, so only the address bound of 6 is passed. The third sends 18 with 3 per
    // address, so only the whole bound of 10 is.
    const Flood floods[] = {
        {"one ticket past its share", 1, 1, 10},
        {"tickets of one address past its share", 3, 1, 3},
        {"many addresses past the whole bound", 1, 6, 3},
    };
    int host = 2;
    for (const Flood& flood : floods) {
        for (int a = 0; a < flood.addresses; ++a, ++host) {
            const std::string address = "10.0.0." + std::to_string(host);
            for (int t = 0; t < flood.tickets; ++t) {
                const std::string form = ticketForm();
                for (int b = 0; b < flood.batchesEach; ++b)
                    ASSERT_EQ(send(address, form, events), 1) << flood.what;
            }
        }
        // Summed afresh from the kept batches, not taken from the service's own totals.
        std::map<std::string, std::size_t> byTicket, byAddress;
        for (const auto& batch : service.batches()) {
            byTicket[batch.ticket] += batch.bytes;
            byAddress[batch.address] += batch.bytes;
        }
        for (const auto& [ticket, bytes] : byTicket)
            EXPECT_LE(bytes, options.keptBytesPerTicket) << flood.what;
        for (const auto& [address, bytes] : byAddress)
            EXPECT_LE(bytes, options.keptBytesPerAddress) << flood.what;
        // The peak may pass the bound by one batch, which allows for a new batch being stored
        // before older ones make way.
        EXPECT_LE(service.peakKeptBytes(), options.keptBytes + batchBytes) << flood.what;
        EXPECT_LE(service.keptBytes(), options.keptBytes) << flood.what;
        // The owner's batch is the oldest of all and still first, even after the third flood,
        // where no sender passes its own share. Dropping simply the oldest batch overall would
        // fail here.
        EXPECT_EQ(service.events().front(), owner[0]) << flood.what;
    }
}

// Live tickets are bounded per address: a loop of authentications from one address drops
// that address's oldest tickets, never another address's.
TEST(CollectorBoundsTest, AnAddressLoopingAuthenticationsLosesOnlyItsOwnTickets) {
    collector::CollectorOptions options;
    options.appKey = "key";
    options.keptTicketsPerAddress = 4;
    options.nowMs = [] { return kNow; };
    collector::CollectorService service(options);
    // Unlike serve, sets the address on authentications as well as uploads, since tickets are
    // counted by the address that asked for them.
    auto call = [&](const std::string& path, const std::string& address, const std::string& body) {
        httplib::Request request;
        request.method = "POST";
        request.path = path;
        request.remote_addr = address;
        request.body = body;
        httplib::Response response;
        service.serve(request, response);
        return nlohmann::json::parse(response.body);
    };
    auto ticketForm = [&](const std::string& address) {
        auto access = call("/report/access", address, "userid=&appKey=key&rid=0&version=2.3");
        return "ticket=" + access["result"].value("ticket", "") +
               "&rid=" + std::to_string(access.value("rid", 0)) + "&version=2.3";
    };
    auto uploadStatus = [&](const std::string& address, const std::string& form) {
        return call("/report/upload", address,
                    form + "&data=" + batchField(nlohmann::json::array({{{"n", 1}}})) +
                        "&public=" + batchField({{"device", "x"}}))
            .value("status", 0);
    };
    const std::string owner = ticketForm("10.0.0.1");
    const std::string strangersFirst = ticketForm("10.0.0.2");
    std::string strangersLast;
    // With the first one, 101 tickets for an address that may keep four, so the first is long gone
    // and the last is among those kept.
    for (int i = 0; i < 100; ++i) strangersLast = ticketForm("10.0.0.2");
    // The owner's ticket is older than all the others, so a bound shared between addresses would
    // have dropped it.
    EXPECT_EQ(uploadStatus("10.0.0.1", owner), 1);
    EXPECT_EQ(uploadStatus("10.0.0.2", strangersLast), 1);
    // The upload is refused by its status inside the reply's JSON.
    EXPECT_EQ(uploadStatus("10.0.0.2", strangersFirst), -2) << "its own oldest went";
}

}  // namespace
}  // namespace qvserver::fixture
