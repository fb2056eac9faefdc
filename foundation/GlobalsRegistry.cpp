/*
 * Copies options between their variables and a per-user registry key, one table entry at a time.
 * Loading and saving both walk the first kRegistryOptionCount entries of OptionKeys(), so the
 * options kept here must stay at the front of that table. The entry's kind selects the variable's
 * type and the stored form. An exception from one entry becomes a line in Failures and the loop
 * goes on; the lines are logged together at the end.
 */
#include "foundation/GlobalsRegistry.h"

#include "foundation/GlobalNames.h"
#include "foundation/GlobalOptionTable.h"
#include "foundation/GlobalsDialUp.h"
#include "foundation/GlobalsMessage.h"
#include "foundation/ScramblePassword.h"
#include "platform/Registry.h"

#include <string_view>
#include <vector>

namespace {

// The kind alone picks the type given to OptionVariable, so it must match the variable behind the
// entry. Each value is read in full before it is assigned, which is why a read that raises leaves
// the option as it was.
void ReadValue(const platform::Registry& Reg, const TOptionKey& Option) {
    const std::string Name = Option.Name;
    switch (Option.Kind) {
    case TOptionKind::Integer:
        OptionVariable<int32_t>(Option) = Reg.ReadInteger(Name);
        break;
    case TOptionKind::Byte:
        // Keeps the low eight bits without raising: a stored 300 becomes 44, and -1 becomes 255.
        OptionVariable<uint8_t>(Option) = static_cast<uint8_t>(Reg.ReadInteger(Name) & 0xFF);
        break;
    case TOptionKind::Boolean:
        OptionVariable<bool>(Option) = Reg.ReadBool(Name);
        break;
    case TOptionKind::SharedBoolean:
        OptionVariable<std::atomic<bool>>(Option) = Reg.ReadBool(Name);
        break;
    case TOptionKind::Text:
        OptionVariable<std::string>(Option) = Reg.ReadString(Name);
        break;
    case TOptionKind::Password:
        OptionVariable<std::string>(Option) = ReadStoredPassword(Reg.ReadString(Name));
        break;
    case TOptionKind::LevelName:
        // When the stored name yields no level, the option keeps its value and no failure is
        // recorded.
        if (const auto Level = DialProtectionLevel(Reg.ReadString(Name))) {
            OptionVariable<std::atomic<int32_t>>(Option) = *Level;
        }
        break;
    case TOptionKind::Float:
    case TOptionKind::DateTime:
        throw EGlobalsError("not kept in the registry");
    }
}

void WriteValue(platform::Registry& Reg, const TOptionKey& Option) {
    const std::string Name = Option.Name;
    switch (Option.Kind) {
    case TOptionKind::Integer:
        Reg.WriteInteger(Name, OptionVariable<int32_t>(Option));
        break;
    case TOptionKind::Byte:
        Reg.WriteInteger(Name, OptionVariable<uint8_t>(Option));
        break;
    case TOptionKind::Boolean:
        Reg.WriteBool(Name, OptionVariable<bool>(Option));
        break;
    case TOptionKind::SharedBoolean:
        Reg.WriteBool(Name, OptionVariable<std::atomic<bool>>(Option).load());
        break;
    case TOptionKind::Text:
        Reg.WriteString(Name, OptionVariable<std::string>(Option));
        break;
    case TOptionKind::Password:
        // The password is converted before WriteString is called, so a conversion that raises
        // leaves the stored text untouched.
        Reg.WriteString(Name, ScramblePassword(OptionVariable<std::string>(Option)));
        break;
    case TOptionKind::LevelName:
        // A level that has no name writes nothing, and the text already in the key stays.
        if (const auto Level = DialProtectionName(OptionVariable<std::atomic<int32_t>>(Option))) {
            Reg.WriteString(Name, std::string(*Level));
        }
        break;
    case TOptionKind::Float:
    case TOptionKind::DateTime:
        throw EGlobalsError("not kept in the registry");
    }
}

} // namespace

void LoadGlobalsFromRegistry() {
    platform::Registry Reg(platform::RegistryRoot::CurrentUser);
    // Returning here also skips the dial-up check, since that runs only inside the loop.
    if (!Reg.OpenKeyReadOnly(kOptionsRegistryKey)) {
        return;
    }
    std::vector<std::string> Failures;
    const std::vector<TOptionKey>& Options = OptionKeys();
    for (std::size_t I = 0; I < kRegistryOptionCount; ++I) {
        try {
            ReadValue(Reg, Options[I]);
        } catch (const std::exception& Error) {
            Failures.push_back(OptionFailure(Options[I], Error));
        }
        // Placed after the catch, so the check runs even when reading UseDialup itself failed.
        if (std::string_view(Options[I].Name) == "UseDialup") {
            CheckDialUpConnection();
        }
    }
    ReportGlobalsFailures("Older registry settings incomplete: ", Failures, false);
}

void SaveGlobalsToRegistry() {
    std::vector<std::string> Failures;
    // This outer try covers opening and closing the key; Failures is declared before it so that
    // entries already collected are still reported.
    try {
        platform::Registry Reg(platform::RegistryRoot::CurrentUser);
        if (!Reg.OpenKey(kOptionsRegistryKey, true)) {
            return;
        }
        const std::vector<TOptionKey>& Options = OptionKeys();
        for (std::size_t I = 0; I < kRegistryOptionCount; ++I) {
            try {
                WriteValue(Reg, Options[I]);
            } catch (const std::exception& Error) {
                Failures.push_back(OptionFailure(Options[I], Error));
            }
        }
        Reg.CloseKey();
    } catch (const std::exception& Error) {
        Failures.emplace_back(Error.what());
    }
    ReportGlobalsFailures("Error writing the older registry settings: ", Failures, false);
}
