#include "parsing/OutputDocument.h"
#include "tests/support/FileText.h"
#include "tests/support/TempHome.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace {

using testsupport::MakeTempFolder;
using testsupport::ReadFileText;
using testsupport::WriteFileText;

// The document is handed over in pieces of three bytes, so that a stored
// copy can differ in the first piece, in a middle one or in the last.
void WriteInPieces(const std::string& FileName, const std::string& Document) {
    TOutputDocument Output(FileName);
    for (size_t At = 0; At < Document.size(); At += 3)
        Output.Write(std::string_view(Document).substr(At, 3));
    Output.Close();
}

struct TStored {
    const char* What;
    std::optional<std::string> Content; // none: no stored copy
    bool Kept;                          // the stored file is left as it was
};

TEST(OutputDocument, WritesTheDocumentUnlessTheStoredCopyHoldsItAlready) {
    const std::string Document = "<a href=\"x.html\">page</a>\n";
    const TStored Cases[] = {
        {"no stored copy", std::nullopt, false},
        {"the same", Document, true},
        {"differs at once", "<b" + Document.substr(2), false},
        {"differs in the middle", Document.substr(0, 10) + "Y" + Document.substr(11), false},
        {"differs in the last byte", Document.substr(0, Document.size() - 1) + "!", false},
        {"longer", Document + "more", false},
        {"shorter", Document.substr(0, 12), false},
        {"empty", "", false},
    };
    const std::string Folder = MakeTempFolder("output");
    for (const TStored& Case : Cases) {
        SCOPED_TRACE(Case.What);
        const std::string FileName = Folder + "/page.html";
        std::filesystem::remove(FileName);
        struct stat Before {};
        if (Case.Content) {
            WriteFileText(FileName, *Case.Content);
            ASSERT_EQ(stat(FileName.c_str(), &Before), 0);
        }
        WriteInPieces(FileName, Document);
        EXPECT_EQ(ReadFileText(FileName), Document);
        struct stat After {};
        ASSERT_EQ(stat(FileName.c_str(), &After), 0);
        // A file written anew is another file: the rename replaces it.
        EXPECT_EQ(Case.Content && Before.st_ino == After.st_ino, Case.Kept);
    }
    // Nothing is left beside the page.
    size_t Files = 0;
    for ([[maybe_unused]] const auto& Entry : std::filesystem::directory_iterator(Folder))
        ++Files;
    EXPECT_EQ(Files, 1u);
}

// What stands in the place of the page and is no plain file is replaced;
// a link's target is neither compared with nor written, and a pipe that no
// program writes to does not hold the rewrite.
TEST(OutputDocument, WhatIsNoPlainFileInThePlaceOfThePageIsReplaced) {
    const std::string Document = "<p>page</p>";
    const struct {
        const char* What;
        bool Link;
    } Cases[] = {{"a link", true}, {"a pipe", false}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        const std::string Folder = MakeTempFolder("output");
        const std::string Page = Folder + "/page.html";
        if (Case.Link) {
            WriteFileText(Folder + "/outside.txt", Document);
            std::filesystem::create_symlink(Folder + "/outside.txt", Page);
        } else {
            ASSERT_EQ(mkfifo(Page.c_str(), 0600), 0);
        }
        WriteInPieces(Page, Document);
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(Page)));
        EXPECT_EQ(ReadFileText(Page), Document);
        if (Case.Link) {
            EXPECT_EQ(ReadFileText(Folder + "/outside.txt"), Document);
        }
    }
}

} // namespace
