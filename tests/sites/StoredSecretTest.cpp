#include "foundation/ScramblePassword.h"
#include "platform/ProtectedData.h"
#include "sites/Site.h"
#include "sites/WebAction.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

// The value of the first attribute of that name in a site tag, quotes and
// all.
std::string Attribute(const std::string& Tag, const std::string& Name) {
    const std::size_t At = Tag.find(" " + Name + "=");
    if (At == std::string::npos)
        return {};
    const std::size_t End = Tag.find(' ', At + 1);
    return Tag.substr(At, End - At);
}

} // namespace

// The protection key cannot be read while the sites are loaded and saved:
// the secrets read as empty, are written back as they were stored, and read
// again once the key is back.
TEST(StoredSecret, ASecretThatCannotBeReadNowIsKeptAsStored) {
    int Told = 0;
    SetUnreadableSecretHandler([&] { ++Told; });
    TSite Written(nullptr, 1);
    Written.SetName("locked");
    Written.SetStartURL("http://example.com/");
    Written.StartURLs().Items(0)->SetPostData("pass=post+secret");
    Written.SetPassword("s3cret");
    auto Filler = std::make_unique<TWAFormFiller>();
    Filler->Name = "fill";
    Filler->Add("pass", "action secret");
    Written.WebActionList().Add(std::move(Filler));
    std::string Stored;
    Written.WriteTag(Stored);

    const std::string Key = platform::ProtectionKeyFileName();
    ASSERT_TRUE(std::filesystem::exists(Key));
    std::filesystem::rename(Key, Key + ".away");
    TSite Read(nullptr, 2);
    Read.ReadFromTagText(Stored);
    EXPECT_EQ(Read.Password(), "");
    EXPECT_EQ(Told, 1);
    // A dialog that sets the same empty value again keeps it.
    Read.SetPassword("");
    std::string Saved;
    Read.WriteTag(Saved);
    for (const std::string Name : {"key", "postdata", "actionkey"}) {
        ASSERT_NE(Attribute(Stored, Name), "") << Name;
        EXPECT_EQ(Attribute(Saved, Name), Attribute(Stored, Name)) << Name;
    }

    std::filesystem::rename(Key + ".away", Key);
    TSite Again(nullptr, 3);
    Again.ReadFromTagText(Saved);
    EXPECT_EQ(Again.Password(), "s3cret");
    EXPECT_EQ(Again.StartURLs().Items(0)->PostData(), "pass=post+secret");
    auto* Action = dynamic_cast<TWAFormFiller*>(Again.WebActionList().Items(0));
    ASSERT_NE(Action, nullptr);
    EXPECT_EQ(Action->Values, std::vector<std::string>{"action secret"});
    EXPECT_EQ(Told, 1);

    // A new value entered replaces the kept one.
    Read.SetPassword("new one");
    Saved.clear();
    Read.WriteTag(Saved);
    Again.ReadFromTagText(Saved);
    EXPECT_EQ(Again.Password(), "new one");
}
