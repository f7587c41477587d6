// The agreement form's address check takes what a mail server delivers to and nothing the
// pattern alone would let through: an empty part between dots, a domain label edged by a
// hyphen.

#include <gtest/gtest.h>

#include "QVBaseLib/QVCommon/QVRegex.h"

namespace {

TEST(QVRegexEmailTest, AnAddressAServerDeliversTo) {
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"a@x..com", false},          {".a@x.com", false},
        {"a.@x.com", false},          {"a..b@x.com", false},
        {"a@.x.com", false},          {"a@-x.com", false},
        {"a@x-.com", false},          {"a@x.-y.com", false},
        {"u@mail.c", false},          {"u ser@mail.com", false},
        {"user.name@mail.com", true}, {"li+bill%2@mail.example.com", true},
        {"a@x-y.cn", true},           {"u@mail.info", true},
    };
    for (const auto& c : cases) EXPECT_EQ(QVRegex::isValidateEmail(c.text), c.valid) << c.text;
}

}  // namespace
