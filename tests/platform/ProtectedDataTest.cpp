/*
 * Checks the stored form of secrets: a mark followed by Base64 of an encrypted blob, made with a
 * key file in the user's home. Protect makes that key when there is none, while Unprotect only
 * reads it and answers nullopt for whatever it cannot turn back. The tests depend on the current
 * home, so changing it stands for another user, and the key file is inspected or damaged directly.
 */
#include "platform/ProtectedData.h"

#include "platform/ReadFile.h"
#include "platform/SafeFile.h"
#include "tests/support/ByteValues.h"
#include "tests/support/TempHome.h"

#include <QByteArray>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

TEST(ProtectedData, RoundTripsAnyBytes) {
    for (const std::string& plain : {std::string(), std::string("secret"),
                                     testsupport::AllByteValues(), std::string(10000, '\xFF')}) {
        const std::string stored = platform::Protect(plain);
        EXPECT_TRUE(platform::IsProtectedForm(stored));
        // An empty string is found in any text, so for the empty value the byte 0x01 is looked for
        // instead.
        EXPECT_EQ(stored.find(plain.empty() ? "\x01" : plain), std::string::npos);
        EXPECT_EQ(platform::Unprotect(stored), plain);
    }
}

TEST(ProtectedData, TheMarkIsNeverPartOfTheDecimalForm) {
    const std::string mark = platform::kProtectedMark;
    // The decimal form consists of digits and # alone; one other character in the mark is enough
    // to tell the two apart.
    EXPECT_NE(mark.find_first_not_of("0123456789#"), std::string::npos);
    EXPECT_FALSE(platform::IsProtectedForm("115#99#"));
    EXPECT_FALSE(platform::IsProtectedForm(""));
    EXPECT_EQ(platform::Unprotect("115#99#"), std::nullopt);
}

TEST(ProtectedData, EachValueGetsItsOwnNonce) {
    EXPECT_NE(platform::Protect("same"), platform::Protect("same"));
}

TEST(ProtectedData, KeyFileIsMadeOnceAndPrivate) {
    // Must run in a home where nothing has been protected yet, as the next check needs the key to
    // be absent.
    const std::string keyFile = platform::ProtectionKeyFileName();
    EXPECT_EQ(keyFile, testsupport::CurrentHome() + ".config/Brackwater/ProtectedData.key");
    EXPECT_FALSE(std::filesystem::exists(keyFile));
    EXPECT_EQ(platform::Unprotect(platform::kProtectedMark + std::string("AAAA")), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(keyFile)) << "reading must not make a key";

    const std::string stored = platform::Protect("x");
    struct stat info {};
    ASSERT_EQ(stat(keyFile.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 32);
    ASSERT_EQ(stat((testsupport::CurrentHome() + ".config/Brackwater").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    const auto key = platform::ReadFileBytes(keyFile);
    platform::Protect("y");
    // The second Protect must reuse the key; a new one would make stored unreadable.
    EXPECT_EQ(platform::ReadFileBytes(keyFile), key);

    // A key file left readable by others is made private again on use.
    chmod(keyFile.c_str(), 0644);
    EXPECT_EQ(platform::Unprotect(stored), "x");
    ASSERT_EQ(stat(keyFile.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(ProtectedData, AnotherKeyCannotTurnItBack) {
    const std::string stored = platform::Protect("proxy password");
    {
        // From here to the end of the block another home is current. The first Unprotect there
        // meets no key at all, the second a different key.
        testsupport::TempHome otherUser;
        EXPECT_EQ(platform::Unprotect(stored), std::nullopt);
        platform::Protect("makes this user's own key");
        EXPECT_EQ(platform::Unprotect(stored), std::nullopt);
    }
    EXPECT_EQ(platform::Unprotect(stored), "proxy password");
}

TEST(ProtectedData, TamperingIsDetected) {
    const std::string mark = platform::kProtectedMark;
    const std::string stored = platform::Protect("site login");
    const QByteArray blob =
        QByteArray::fromBase64(QByteArray::fromStdString(stored.substr(mark.size())));
    // The 10 in the middle is the length of "site login"; the blob is 38 bytes in all.
    ASSERT_EQ(blob.size(), 12 + 10 + 16);
    // These are the first and last byte of each of the three parts: 0 to 11, 12 to 21 and 22 to
    // 37. Flipping one bit in any of these places must be noticed.
    for (const qsizetype at : {qsizetype(0), qsizetype(11), qsizetype(12), qsizetype(21),
                               qsizetype(22), blob.size() - 1}) {
        QByteArray changed = blob;
        changed[at] = static_cast<char>(changed[at] ^ 0x01);
        EXPECT_EQ(platform::Unprotect(mark + changed.toBase64().toStdString()), std::nullopt)
            << "byte " << at;
    }
    EXPECT_EQ(platform::Unprotect(mark + blob.left(blob.size() - 1).toBase64().toStdString()),
              std::nullopt);
    // 27 is one byte less than 12 + 16 = 28, the size of a blob for an empty value.
    EXPECT_EQ(platform::Unprotect(mark + blob.left(27).toBase64().toStdString()), std::nullopt);
    // A character outside the Base64 alphabet must fail the value, not be skipped.
    EXPECT_EQ(platform::Unprotect(stored + "!"), std::nullopt);
    EXPECT_EQ(platform::Unprotect("protected:v2:" + stored.substr(mark.size())), std::nullopt);
}

TEST(ProtectedData, ADamagedKeyIsNeitherUsedNorReplaced) {
    const std::string stored = platform::Protect("x");
    const std::string keyFile = platform::ProtectionKeyFileName();
    platform::ReplaceFileSafely(keyFile, "short");
    EXPECT_EQ(platform::Unprotect(stored), std::nullopt);
    // Protect throws instead of making a fresh key, since replacing the file would end all hope of
    // reading older values.
    EXPECT_THROW(platform::Protect("y"), platform::ProtectedDataError);
    EXPECT_EQ(platform::ReadFileBytes(keyFile), "short");
}

} // namespace
