/*
 * Moves the options between their variables and the "Settings" section of the settings file.
 * ReadOption and WriteOption each switch on the kind of a row, and the two have to agree on the
 * stored form of every kind. LoadGlobals and SaveGlobals walk the table and collect failures: one
 * bad option does not stop the others, while a failure of the file itself ends the walk. Either
 * way the failures are reported together at the end. The defaults must be set before loading.
 */
#include "foundation/GlobalsFile.h"

#include "foundation/DateUtil.h"
#include "foundation/GlobalNames.h"
#include "foundation/GlobalOptionTable.h"
#include "foundation/GlobalOptions.h"
#include "foundation/GlobalsDialUp.h"
#include "foundation/GlobalsMessage.h"
#include "foundation/ScramblePassword.h"
#include "platform/IniFile.h"

#include <string_view>
#include <vector>

namespace {

const std::string kSection = "Settings";

// An absent key leaves its option unchanged: the plain kinds pass the current value as the
// fallback, and the others assign only after a successful conversion.
void ReadOption(const platform::IniFile& Ini, const TOptionKey& Option) {
    const std::string Name = Option.Name;
    switch (Option.Kind) {
    case TOptionKind::Integer: {
        int32_t& Value = OptionVariable<int32_t>(Option);
        Value = Ini.ReadInteger(kSection, Name, Value);
        break;
    }
    case TOptionKind::Byte: {
        uint8_t& Value = OptionVariable<uint8_t>(Option);
        // Keeps the low 8 bits, so a stored 257 becomes 1 and -1 becomes 255 rather than raising
        // an error.
        Value = static_cast<uint8_t>(Ini.ReadInteger(kSection, Name, Value) & 0xFF);
        break;
    }
    case TOptionKind::Boolean: {
        bool& Value = OptionVariable<bool>(Option);
        Value = Ini.ReadBool(kSection, Name, Value);
        break;
    }
    case TOptionKind::SharedBoolean: {
        std::atomic<bool>& Value = OptionVariable<std::atomic<bool>>(Option);
        // The load and the store are two separate atomic steps. That is enough because only the
        // main thread writes options; a second writer could have its change overwritten in
        // between.
        Value = Ini.ReadBool(kSection, Name, Value.load());
        break;
    }
    case TOptionKind::Text: {
        std::string& Value = OptionVariable<std::string>(Option);
        Value = Ini.ReadString(kSection, Name, Value);
        break;
    }
    case TOptionKind::Password:
        // The test keeps an absent key from being decoded as if it were a stored password. When
        // decoding throws, the assignment has not happened yet, so the variable keeps its earlier
        // value.
        if (Ini.ValueExists(kSection, Name)) {
            OptionVariable<std::string>(Option) =
                ReadStoredPassword(Ini.ReadString(kSection, Name, ""));
        }
        break;
    case TOptionKind::Float: {
        double& Value = OptionVariable<double>(Option);
        Value = Ini.ReadFloat(kSection, Name, Value);
        break;
    }
    case TOptionKind::DateTime:
        if (const auto Value = StoredStrToDateTime(Ini.ReadString(kSection, Name, ""))) {
            // TDateTime is held as a plain double, so this kind shares the pointer type of Float
            // and differs only in its stored text.
            OptionVariable<double>(Option) = *Value;
        }
        break;
    case TOptionKind::LevelName:
        // The name has to match exactly: "LowMed" sets level 2, while "lowmed" matches nothing and
        // leaves the level as it was, with no failure reported.
        if (const auto Level = DialProtectionLevel(Ini.ReadString(kSection, Name, ""))) {
            OptionVariable<std::atomic<int32_t>>(Option) = *Level;
        }
        break;
    }
}

void WriteOption(platform::IniFile& Ini, const TOptionKey& Option) {
    const std::string Name = Option.Name;
    switch (Option.Kind) {
    case TOptionKind::Integer:
        Ini.WriteInteger(kSection, Name, OptionVariable<int32_t>(Option));
        break;
    case TOptionKind::Byte:
        Ini.WriteInteger(kSection, Name, OptionVariable<uint8_t>(Option));
        break;
    case TOptionKind::Boolean:
        Ini.WriteBool(kSection, Name, OptionVariable<bool>(Option));
        break;
    case TOptionKind::SharedBoolean:
        Ini.WriteBool(kSection, Name, OptionVariable<std::atomic<bool>>(Option).load());
        break;
    case TOptionKind::Text:
        Ini.WriteString(kSection, Name, OptionVariable<std::string>(Option));
        break;
    case TOptionKind::Password:
        // The counterpart of ReadStoredPassword in ReadOption; a change to the stored form has to
        // be made on both sides.
        Ini.WriteString(kSection, Name, ScramblePassword(OptionVariable<std::string>(Option)));
        break;
    case TOptionKind::Float:
        Ini.WriteFloat(kSection, Name, OptionVariable<double>(Option));
        break;
    case TOptionKind::DateTime:
        Ini.WriteString(kSection, Name, DateTimeToStoredStr(OptionVariable<double>(Option)));
        break;
    case TOptionKind::LevelName:
        // A level outside 0 to 4 has no name, so nothing is written for the key and no failure is
        // recorded.
        if (const auto Level =
                DialProtectionName(OptionVariable<std::atomic<int32_t>>(Option).load())) {
            Ini.WriteString(kSection, Name, std::string(*Level));
        }
        break;
    }
}

} // namespace

void LoadGlobals(const std::string& FileName) {
    // Declared outside the try block so that the failures collected so far survive an exception
    // that ends the walk.
    std::vector<std::string> Failures;
    try {
        const platform::IniFile Ini(FileName);
        for (const TOptionKey& Option : OptionKeys()) {
            // Written for the program's pages only; every run starts with it on.
            if (std::string_view(Option.Name) == "ShowDeals") {
                continue;
            }
            // The inner try limits a failure to its own option, which keeps its default while the
            // walk goes on. The outer one catches what concerns the whole file, such as a failure
            // to open it.
            try {
                ReadOption(Ini, Option);
            } catch (const std::exception& Error) {
                Failures.push_back(OptionFailure(Option, Error));
            }
            // By now both values are known, as Connection has an earlier row. The check also runs
            // when reading UseDialup failed, and then works with its default.
            if (std::string_view(Option.Name) == "UseDialup") {
                CheckDialUpConnection();
            }
        }
    } catch (const std::exception& Error) {
        Failures.emplace_back(Error.what());
    }
    // Reached on every path, and also with an empty list when nothing failed.
    ReportGlobalsFailures("Error reading settings file: ", Failures, true);
}

void SaveGlobals(const std::string& FileName) {
    std::vector<std::string> Failures;
    try {
        platform::IniFile Ini(FileName);
        for (const TOptionKey& Option : OptionKeys()) {
            try {
                WriteOption(Ini, Option);
            } catch (const std::exception& Error) {
                Failures.push_back(OptionFailure(Option, Error));
            }
        }
        // Called once after the loop, so the options that could be written are still passed on
        // when others failed. An exception from here is added to the same list by the outer catch.
        Ini.UpdateFile();
    } catch (const std::exception& Error) {
        Failures.emplace_back(Error.what());
    }
    ReportGlobalsFailures("Error writing settings file: ", Failures, true);
}
