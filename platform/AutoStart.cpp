/*
 * Adds and removes a desktop entry in the user's autostart folder, which makes the session start a
 * program at login. Writing an entry first turns the program and its arguments into one Exec line,
 * then creates the folder and commits the file. Both directions work out the path from the same
 * name, so an entry is removed only under the name it was written with. Failures are thrown as
 * AutoStartError.
 */
#include "platform/AutoStart.h"

#include "platform/SafeFile.h"
#include "platform/UserFolders.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace platform {

namespace {

// Characters that make an argument need quotes (freedesktop.org Desktop Entry
// "The Exec key").
constexpr std::string_view Reserved = " \t\n\"'\\><~|&;$*?#()`";

bool IsUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        int follow = 0;
        char32_t code = 0;
        if (byte < 0x80) {
            ++i;
            continue;
        } else if ((byte & 0xE0) == 0xC0) {
            follow = 1;
            code = byte & 0x1F;
        } else if ((byte & 0xF0) == 0xE0) {
            follow = 2;
            code = byte & 0x0F;
        } else if ((byte & 0xF8) == 0xF0) {
            follow = 3;
            code = byte & 0x07;
        } else {
            return false;
        }
        // The last byte of the sequence stands at i + follow, so that index must lie inside the
        // text. A text of just E2 82 gives 0 + 2 >= 2 and is refused before the loop could read
        // past its end.
        if (i + follow >= text.size()) {
            return false;
        }
        for (int k = 1; k <= follow; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values beyond Unicode are not UTF-8.
        static constexpr char32_t least[] = {0, 0x80, 0x800, 0x10000};
        // The bytes C0 80 decode to 0, below the 0x80 that a two-byte form must reach, and ED A0
        // 80 decodes to the surrogate 0xD800; both are refused.
        if (code < least[follow] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += follow + 1;
    }
    return true;
}

} // namespace

// The folder is joined without a separator, so it has to end in a slash. An empty result means no
// folder is known: writing treats that as an error, removing as nothing to do.
std::string AutoStartEntryPath(const std::string& name) {
    const std::string config = XdgConfigHome();
    return config.empty() ? std::string() : config + "autostart/" + name + ".desktop";
}

std::string DesktopExecArgument(std::string_view argument, bool alwaysQuote) {
    if (argument.empty()) {
        throw AutoStartError("An empty argument cannot be started");
    }
    if (!IsUtf8(argument)) {
        throw AutoStartError("The path is not UTF-8: " + std::string(argument));
    }
    for (const char c : argument) {
        const auto byte = static_cast<unsigned char>(c);
        // Line feed, tab and carriage return pass because the second step below has an escape for
        // each of them.
        if ((byte < 0x20 && c != '\n' && c != '\t' && c != '\r') || byte == 0x7F) {
            throw AutoStartError("The path holds a control character");
        }
    }
    const bool quote = alwaysQuote || argument.find_first_of(Reserved) != std::string_view::npos;
    // First the argument as the Exec rules want it...
    std::string exec;
    if (quote) {
        exec += '"';
    }
    for (const char c : argument) {
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) {
            exec += '\\';
        }
        exec += c;
        // A single % would start a field code in an Exec line, so it is doubled, with or without
        // quotes.
        if (c == '%') {
            exec += '%';
        }
    }
    if (quote) {
        exec += '"';
    }
    // ...then the escapes of a string value of the file, which are undone
    // before the Exec rules are applied.
    std::string value;
    // A backslash in the argument ends up as four: the quoting step made it two, and each of those
    // is doubled here. Likewise a$b becomes "a\$b" above and "a\\$b" here.
    for (const char c : exec) {
        switch (c) {
        case '\\':
            value += "\\\\";
            break;
        case '\n':
            value += "\\n";
            break;
        case '\t':
            value += "\\t";
            break;
        case '\r':
            value += "\\r";
            break;
        default:
            value += c;
        }
    }
    return value;
}

void WriteAutoStartEntry(const std::string& name, const std::string& displayName,
                         const std::string& program, const std::vector<std::string>& arguments) {
    const std::string path = AutoStartEntryPath(name);
    if (path.empty()) {
        throw AutoStartError("No home folder is known");
    }
    // The whole line is built before the disk is touched, so an argument that is refused leaves an
    // existing entry as it was.
    std::string exec = DesktopExecArgument(program, true);
    for (const std::string& argument : arguments) {
        exec += ' ' + DesktopExecArgument(argument, false);
    }
    const std::string content = "[Desktop Entry]\n"
                                "Type=Application\n"
                                "Name=" +
                                displayName +
                                "\n"
                                "Exec=" +
                                exec + "\n";
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (ec) {
        throw AutoStartError("Cannot create the autostart folder: " + ec.message());
    }
    // No backup beside it: the session would not read one, and the folder is
    // the user's, not ours.
    SafeFileWriter writer(path, FileAccess::Shared, FileRole::SiteFile);
    writer.Write(content);
    if (!writer.Commit()) {
        throw AutoStartError("Cannot write " + path);
    }
}

void RemoveAutoStartEntry(const std::string& name) {
    const std::string path = AutoStartEntryPath(name);
    if (path.empty()) {
        return;
    }
    // An entry that is already gone counts as removed, so calling this twice does no harm.
    if (std::remove(path.c_str()) != 0 && errno != ENOENT) {
        const std::error_code error(errno, std::generic_category());
        throw AutoStartError("Cannot delete " + path + ": " + error.message());
    }
}

} // namespace platform
