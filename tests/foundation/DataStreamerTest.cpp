/*
 * Checks the object that saves and loads a data file on behalf of several registered parts. Each
 * part adds a writer, which appends text to a common string, and a reader, which is called with
 * the tags found in the file. Saving goes through a temporary file and keeps the previous content
 * as a backup, so the tests look at the files in a temporary folder as well as at the results. A
 * small sample part supplies records for the round trip, and plain lambdas drive the order,
 * failure and missing-file cases.
 */
#include "foundation/BWParseHTML.h"
#include "foundation/Logging.h"
#include "tests/support/TempHome.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const std::string& path) {
    // Binary mode keeps \r\n as it is, so comparisons see the exact bytes on disk.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteAll(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

// A part of the program that keeps some tags of one name in the data file.
struct Part {
    explicit Part(std::string tag_name) : name(std::move(tag_name)) {}

    std::string name;
    // Add hands out a raw pointer to a record; it stays valid when the vector grows, since only
    // the owning pointers move.
    std::vector<std::unique_ptr<TTag>> records;
    int writes = 0;

    void Register(TDataStreamer& streamer) {
        // The address of the part is the key of its entry, and both callbacks capture it, so the
        // part must not move or be destroyed while the streamer may still call it.
        streamer.AddItem(
            this,
            [this](TDataStreamer*, std::string& stream) {
                ++writes;
                // As the data files write records: opening and closing tag on
                // one line (the tokenizer knows no self-closing form).
                for (const auto& tag : records) {
                    stream += tag->OpeningToString() + tag->ClosingToString();
                }
            },
            [this](TDataStreamer*, TTag* tag) {
                // A reader gets the tags of other parts too and has to pick out its own by name.
                if (tag->Name() == name) {
                    auto copy = std::make_unique<TTag>();
                    // Takes a copy, so the record does not depend on how long the streamer keeps
                    // the tag it passed in.
                    copy->Assign(*tag);
                    records.push_back(std::move(copy));
                }
            });
    }
    TTag* Add() {
        records.push_back(std::make_unique<TTag>(name));
        return records.back().get();
    }
};

class DataStreamerTest : public ::testing::Test {
protected:
    // Must be declared before the file name, which is built from it. Names are appended directly,
    // so the folder has to end with a separator.
    std::string folder = testsupport::MakeTempFolder();
    std::string file = folder + "NewData.dat";
};

TEST_F(DataStreamerTest, TagsWrittenAndReadBackAreEqual) {
    Part schedules{"schedule"};
    TTag* first = schedules.Add();
    first->AddAttr("refno", "3", '\0', true);
    first->AddAttr("name", "Night & <day> runs", '"', true);
    first->AddAttr("icon", "say \"hi\"", '\'', true);
    first->AddAttr("note", "two\r\nlines\tand \xC3\xA9", '"', true);
    first->AddAttr("empty", "", '"', true);
    // An attribute without a value, which must stay distinct from the one above whose value is
    // present but empty.
    first->AddAttr("manual", "", '\0', false);
    // Two attributes share this name, so the check below compares by position; a lookup by name
    // could not tell them apart.
    first->AddAttr("day", "2", '\0', true);
    first->AddAttr("day", "6", '\0', true);
    schedules.Add()->AddAttr("refno", "9", '\0', true);

    TDataStreamer writer;
    writer.SetFileName(file);
    schedules.Register(writer);
    ASSERT_TRUE(writer.Save());

    TDataStreamer reader;
    reader.SetFileName(file);
    Part loaded{"schedule"};
    loaded.Register(reader);
    reader.Load();
    ASSERT_EQ(loaded.records.size(), 2u);
    for (std::size_t t = 0; t < 2; ++t) {
        const TTag& want = *schedules.records[t];
        const TTag& got = *loaded.records[t];
        ASSERT_EQ(got.Count(), want.Count());
        for (int i = 0; i < want.Count(); ++i) {
            SCOPED_TRACE(want.Attrs(i)->Name());
            EXPECT_EQ(got.Attrs(i)->Name(), want.Attrs(i)->Name());
            EXPECT_EQ(got.Attrs(i)->Value().AsString(), want.Attrs(i)->Value().AsString());
            EXPECT_EQ(got.Attrs(i)->HasValue(), want.Attrs(i)->HasValue());
            // A bare value is written in double quotes and read as such.
            const char quote = want.Attrs(i)->HasValue() && want.Attrs(i)->QuoteChar() == '\0'
                                   ? '"'
                                   : want.Attrs(i)->QuoteChar();
            EXPECT_EQ(got.Attrs(i)->QuoteChar(), quote);
        }
    }
    // Saving what was read gives the same file again.
    TDataStreamer again;
    again.SetFileName(folder + "Again.dat");
    loaded.Register(again);
    ASSERT_TRUE(again.Save());
    // The bare refno value 3 was written in double quotes the first time and carries them after
    // loading, so the second save yields the same bytes.
    EXPECT_EQ(ReadAll(folder + "Again.dat"), ReadAll(file));
}

TEST_F(DataStreamerTest, PartsWriteInRegistrationOrderAndReadersSeeEveryTag) {
    // Three opening tags, one of them never closed, plus a text and a closing tag; the readers are
    // called for the opening tags alone.
    WriteAll(file, "<other x=1>text</other><schedule refno=1><unknown>");
    TDataStreamer streamer;
    streamer.SetFileName(file);
    std::vector<std::string> seen_by_first;
    std::vector<std::string> seen_by_second;
    int owner_a = 0;
    int owner_b = 0;
    streamer.AddItem(
        &owner_a, [](TDataStreamer*, std::string& s) { s += "<a />\r\n"; },
        [&](TDataStreamer*, TTag* tag) { seen_by_first.push_back(tag->Name()); });
    streamer.AddItem(
        &owner_b, [](TDataStreamer*, std::string& s) { s += "<b />\r\n"; },
        [&](TDataStreamer*, TTag* tag) { seen_by_second.push_back(tag->Name()); });
    streamer.Load();
    const std::vector<std::string> all = {"other", "schedule", "unknown"};
    EXPECT_EQ(seen_by_first, all);
    EXPECT_EQ(seen_by_second, all);

    ASSERT_TRUE(streamer.Save());
    // The file holds just what the writers produce, so tags that were read but that no writer
    // gives back are gone after a save.
    EXPECT_EQ(ReadAll(file), "<a />\r\n<b />\r\n");
    // Removes the writer and the reader registered under this address; the value of the int plays
    // no part.
    streamer.RemoveItem(&owner_a);
    ASSERT_TRUE(streamer.Save());
    EXPECT_EQ(ReadAll(file), "<b />\r\n");
    EXPECT_EQ(streamer.Items().Count(), 1);
}

TEST_F(DataStreamerTest, FirstSaveHasNoBackupAndTheSecondKeepsTheFirst) {
    TDataStreamer streamer;
    streamer.SetFileName(file);
    std::string text = "<one />\r\n";
    // The lambda refers to the text variable, so changing it later changes what the next save
    // writes.
    streamer.AddItem(
        nullptr, [&](TDataStreamer*, std::string& s) { s += text; }, nullptr);
    ASSERT_TRUE(streamer.Save());
    EXPECT_EQ(ReadAll(file), "<one />\r\n");
    EXPECT_FALSE(fs::exists(folder + "NewData.bak"));
    text = "<two />\r\n";
    ASSERT_TRUE(streamer.Save());
    EXPECT_EQ(ReadAll(file), "<two />\r\n");
    EXPECT_EQ(ReadAll(folder + "NewData.bak"), "<one />\r\n");
    EXPECT_FALSE(fs::exists(folder + "NewData.tmp"));
}

TEST_F(DataStreamerTest, AFailingWriterLeavesTheFileAsItWasAndIsLogged) {
    GetLog().SetFileName(folder + "Log.log");
    WriteAll(file, "<good />\r\n");
    TDataStreamer streamer;
    streamer.SetFileName(file);
    bool later_writer_ran = false;
    streamer.AddItem(
        nullptr,
        [](TDataStreamer*, std::string& s) {
            // Appends half a tag before throwing, so the test would notice if an incomplete text
            // replaced the good file.
            s += "<half";
            throw std::runtime_error("disk on fire");
        },
        nullptr);
    streamer.AddItem(
        nullptr, [&](TDataStreamer*, std::string&) { later_writer_ran = true; }, nullptr);
    EXPECT_FALSE(streamer.Save());
    // One failing writer does not stop the others from being called, although the save as a whole
    // is given up.
    EXPECT_TRUE(later_writer_ran);
    EXPECT_EQ(ReadAll(file), "<good />\r\n");
    EXPECT_FALSE(fs::exists(folder + "NewData.tmp"));
    EXPECT_FALSE(fs::exists(folder + "NewData.bak"));
    EXPECT_EQ(ReadAll(folder + "Log.log"),
              "Error saving " + file + ": disk on fire; the file was kept as it was\r\n");
    // The log is shared by the whole process, so the file name is reset here; otherwise later
    // tests would go on logging into this folder.
    GetLog().SetFileName("");
}

TEST_F(DataStreamerTest, AFileThatCannotBeCreatedRaisesAndChangesNothing) {
    TDataStreamer streamer;
    streamer.SetFileName(folder + "missing/NewData.dat");
    try {
        streamer.Save();
        FAIL() << "no exception";
    } catch (const EDataStreamerError& error) {
        // The message names the .tmp file, because that is the one created first, next to the
        // target.
        EXPECT_EQ(error.Message(), "Cannot create file \"" + folder + "missing/NewData.tmp\"");
    }
    TDataStreamer unnamed;
    EXPECT_THROW(unnamed.Save(), EDataStreamerError);
}

TEST_F(DataStreamerTest, LoadingAMissingFileReadsNothingAndReaderErrorsPassOut) {
    TDataStreamer streamer;
    streamer.SetFileName(file);
    int tags = 0;
    streamer.AddItem(nullptr, nullptr, [&](TDataStreamer*, TTag*) {
        if (++tags == 2) {
            throw std::runtime_error("bad record");
        }
    });
    streamer.Load();
    EXPECT_EQ(tags, 0);
    WriteAll(file, "<a><b><c>");
    EXPECT_THROW(streamer.Load(), std::runtime_error);
    // The exception from the second tag ends the load, so the third tag never reaches the reader.
    EXPECT_EQ(tags, 2);
}

TEST(DataStreamer, OneProcessWideInstance) {
    EXPECT_EQ(&DataStreamer(), &DataStreamer());
}

} // namespace
