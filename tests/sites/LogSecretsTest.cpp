#include "sites/LogSecrets.h"
#include "foundation/Logging.h"

#include <gtest/gtest.h>

#include <string>

// Lines that reach the event log while a site's run goes on keep its secrets
// out; an address's password is kept out always.
TEST(LogSecrets, TheEventLogNeverShowsTheSecretsOfARunningSite) {
    const std::string Line = "No local file for: http://ann:pw1@host/login?user=ann&pass=hunter2";
    {
        TSecretFilter Secrets;
        Secrets.AddValue("hunter2");
        const TLogSecrets Running(Secrets);
        GetLog().Add(Line);
        EXPECT_EQ(GetLog().LastMessage(),
                  "No local file for: http://ann:*****@host/login?user=ann&pass=*****");
    }
    GetLog().Add(Line);
    EXPECT_EQ(GetLog().LastMessage(),
              "No local file for: http://ann:*****@host/login?user=ann&pass=hunter2");
}
