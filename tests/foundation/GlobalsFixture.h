#pragma once

#include "foundation/GlobalOptionTable.h"
#include "foundation/Globals.h"
#include "foundation/Logging.h"
#include "platform/DialUp.h"
#include "platform/ReadFile.h"
#include "tests/support/TempHome.h"

#include <charconv>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

// A dial-up service with a fixed list of connections.
class FakeDialUp : public platform::DialUp {
public:
    explicit FakeDialUp(std::vector<std::string> entries) : FEntries(std::move(entries)) {}
    std::vector<std::string> Entries() override { return FEntries; }
    std::vector<std::string> OpenConnections() override { return {}; }

private:
    std::vector<std::string> FEntries;
};

struct ShownMessage {
    std::string Text;
    TGlobalsMessageKind Kind;
};

// Options at their defaults, locations inside the test's home, the given
// dial-up connections, the event log in the home folder and every message
// to the user collected in Shown.
class GlobalsTest : public ::testing::Test {
protected:
    void SetUp() override { Reset({}); }

    void TearDown() override {
        OnGlobalsMessage = nullptr;
        platform::SetDialUp(nullptr);
        GetLog().SetFileName("");
    }

    void Reset(std::vector<std::string> dialUpEntries) {
        Shown.clear();
        platform::SetDialUp(std::make_unique<FakeDialUp>(std::move(dialUpEntries)));
        OnGlobalsMessage = [this](const std::string& text, TGlobalsMessageKind kind) {
            Shown.push_back({text, kind});
        };
        DataFolder = MakeTempFolder("data");
        ProgramFolder = MakeTempFolder("program");
        UserDocumentsFolder = CurrentHome() + "Documents/Siteloom/";
        GlobalsFileName = DataFolder + "Globals.dat";
        GetLog().SetFileName(CurrentHome() + "Log.log");
        SetGlobalDefaults();
    }

    // The lines the event log holds.
    static std::vector<std::string> LogLines() {
        std::vector<std::string> lines;
        const auto text = platform::ReadFileBytes(GetLog().FileName());
        std::string rest = text.value_or("");
        for (size_t end; (end = rest.find("\r\n")) != std::string::npos; rest.erase(0, end + 2)) {
            lines.push_back(rest.substr(0, end));
        }
        return lines;
    }

    static void WriteText(const std::string& fileName, const std::string& text) {
        std::ofstream file(fileName, std::ios::binary | std::ios::trunc);
        file << text;
        ASSERT_TRUE(file.good()) << fileName;
    }

    std::vector<ShownMessage> Shown;
};

// Every option's value as text, by key name, to compare whole sets.
inline std::map<std::string, std::string> OptionValues() {
    std::map<std::string, std::string> values;
    for (const TOptionKey& option : OptionKeys()) {
        values[option.Name] = std::visit(
            [](auto* variable) {
                using T = std::remove_pointer_t<decltype(variable)>;
                if constexpr (std::is_same_v<T, std::string>) {
                    return *variable;
                } else if constexpr (std::is_same_v<T, double>) {
                    char text[64];
                    const auto end = std::to_chars(text, text + sizeof text, *variable).ptr;
                    return std::string(text, end);
                } else if constexpr (std::is_same_v<T, std::atomic<bool>> ||
                                     std::is_same_v<T, std::atomic<int32_t>>) {
                    return std::to_string(variable->load());
                } else {
                    return std::to_string(+*variable);
                }
            },
            option.Target);
    }
    return values;
}

} // namespace testsupport
