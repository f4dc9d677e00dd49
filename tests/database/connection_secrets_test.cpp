// The passwords of a connection, kept out of messages: in a keyword text,
// in a URI as written and as read, and in PGPASSWORD.
#include "host/sources/connection_secrets.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace sepfmt::host {
namespace {

struct SecretCase {
  const char *name;
  const char *connection;
  const char *message;
  const char *redacted;
};

void PrintTo(const SecretCase &c, std::ostream *os) {
  *os << c.name;
}

class Secrets : public testing::TestWithParam<SecretCase> {
 protected:
  void SetUp() override { unsetenv("PGPASSWORD"); }
};

TEST_P(Secrets, AreReplacedInMessages) {
  const SecretCase &c = GetParam();
  EXPECT_EQ(ConnectionSecrets(c.connection).redacted(c.message), c.redacted);
}

INSTANTIATE_TEST_SUITE_P(
    Connections, Secrets,
    testing::Values(
        SecretCase{"keyword_quoted", "host=db password='a \\'secret\\' phrase'",
                   "failed for a 'secret' phrase and a 'secret' phrase", "failed for *** and ***"},
        SecretCase{"uri_as_written_and_as_read", "postgresql://ann:p%40ss@db/shop",
                   "\"postgresql://ann:p%40ss@db/shop\" or p@ss",
                   "\"postgresql://ann:***@db/shop\" or ***"},
        SecretCase{"uri_parameter", "postgres://db/shop?password=zebra&user=ann", "zebra went by",
                   "*** went by"},
        SecretCase{"no_password", "host=db user=ann", "user ann refused", "user ann refused"}));

TEST(Secrets, FromTheEnvironmentToo) {
  setenv("PGPASSWORD", "hunter2", 1);
  EXPECT_EQ(ConnectionSecrets("").redacted("hunter2?"), "***?");
  unsetenv("PGPASSWORD");
}

TEST(Secrets, MalformedTextThatMayHoldAPasswordIsNotQuoted) {
  unsetenv("PGPASSWORD");
  // libpq cuts such a text at blanks, so a part of the password stands alone.
  const std::string withPassword =
      ConnectionSecrets("host=db password=two zebras")
          .malformedMessage("missing \"=\" after \"zebras\" in connection info string");
  EXPECT_EQ(withPassword.find("zebras"), std::string::npos) << withPassword;
  EXPECT_NE(ConnectionSecrets("host=db user")
                .malformedMessage("missing \"=\" after \"user\" in connection info string")
                .find("after \"user\""),
            std::string::npos);
}

}  // namespace
}  // namespace sepfmt::host
