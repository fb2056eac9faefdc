/*
 * Turns the argument list into a TCopyOptions in one pass from left to right, and holds the usage
 * text. The first argument that does not fit ends the pass with a message in Error and no options.
 * Options may stand before, between or after the address and the folder, while a setting must
 * follow both. Whether a setting's name exists is not checked here; the pairs are only collected
 * in order.
 */
#include "bench/copy/CopyOptions.h"

#include "foundation/StringUtil.h"
#include "platform/ByteText.h"

#include <filesystem>

const char* CopyUsage() {
    return "usage: tarnwick_copy [options] START-ADDRESS FOLDER [name=value ...]\n"
           "Copies one site into FOLDER with the download engine, without a window.\n"
           "  --slots N      connection slots, 1 to 40 (default 8)\n"
           "  --depth N      link depth on the start server (-1: no limit)\n"
           "  --update       update the copy made before in FOLDER\n"
           "  --continue     continue an interrupted copy (with --update: an update)\n"
           "  --site FILE    take the site's settings from a stored site text first\n"
           "  --quiet        no progress line each second\n"
           "  name=value     any setting of the site record by its stored attribute name,\n"
           "                 e.g. otherdepth=1 maxfilesize=500000 username=me\n"
           "                 advancedfiltering=yes advancedexpression=...\n"
           "A copy made before in FOLDER (its Siteloom/Siteloom.dat) gives the site's\n"
           "settings; the command line changes them. An interrupt (Ctrl-C) pauses the\n"
           "copy, keeping what was fetched, and --continue goes on later; a second one\n"
           "ends the program at once. Exit status: 0 copied, 1 the run failed or was\n"
           "interrupted, 2 wrong arguments.\n";
}

namespace {

// Both bounds are allowed values. Value is written only on success, so a refused number leaves the
// caller's default in place.
bool ReadInt(const std::string& Text, int Low, int High, int& Value) {
    const std::optional<std::int32_t> Number = TryStrToInt(Text);
    if (!Number || *Number < Low || *Number > High)
        return false;
    Value = *Number;
    return true;
}

// Makes a relative folder independent of later changes of the working directory: "out" given in
// /home/me becomes "/home/me/out/". If the path cannot be resolved, the folder is used as given.
std::string AbsoluteFolder(const std::string& Folder) {
    std::error_code Error;
    std::string Path = std::filesystem::absolute(Folder, Error).lexically_normal().string();
    if (Error)
        Path = Folder;
    // Callers append names such as "Siteloom/" directly, so the slash must be there, and only
    // once.
    if (Path.empty() || Path.back() != '/')
        Path += '/';
    return Path;
}

} // namespace

std::optional<TCopyOptions> ParseCopyOptions(const std::vector<std::string>& Arguments,
                                             std::string& Error) {
    TCopyOptions Options;
    std::vector<std::string> Positional;
    for (std::size_t i = 0; i < Arguments.size(); ++i) {
        const std::string& Argument = Arguments[i];
        // Takes the next argument as the option's value and moves i past it, so the loop does not
        // see it again. It is taken whatever it looks like, even when it starts with "--".
        auto Value = [&](std::string& Out) {
            if (i + 1 >= Arguments.size()) {
                Error = Argument + " needs a value";
                return false;
            }
            Out = Arguments[++i];
            return true;
        };
        std::string Text;
        if (Argument == "--slots") {
            if (!Value(Text))
                return std::nullopt;
            if (!ReadInt(Text, 1, 40, Options.Slots)) {
                Error = "--slots takes a number from 1 to 40, not " + Text;
                return std::nullopt;
            }
        } else if (Argument == "--depth") {
            // Options.Depth is an optional that must stay empty unless the option is given, so the
            // number is read into a plain int first.
            int Depth = 0;
            if (!Value(Text))
                return std::nullopt;
            if (!ReadInt(Text, -1, 1000000, Depth)) {
                Error = "--depth takes a number (-1 for no limit), not " + Text;
                return std::nullopt;
            }
            Options.Depth = Depth;
        } else if (Argument == "--update") {
            Options.Update = true;
        } else if (Argument == "--continue") {
            Options.Continue = true;
        } else if (Argument == "--quiet") {
            Options.Quiet = true;
        } else if (Argument == "--site") {
            if (!Value(Options.SiteFile))
                return std::nullopt;
        } else if (Argument.starts_with("--")) {
            Error = "unknown option " + Argument;
            return std::nullopt;
        } else if (Positional.size() >= 2 && Argument.find('=') != std::string::npos) {
            // The first "=" divides name from value, so "loginurl=a=b" sets loginurl to "a=b". An
            // empty value is accepted, an empty name is not.
            const std::size_t Equals = Argument.find('=');
            if (Equals == 0) {
                Error = "a setting needs a name: " + Argument;
                return std::nullopt;
            }
            // The stored form's reader sees attribute names lower-cased.
            Options.Settings.emplace_back(platform::AsciiLowerCase(Argument.substr(0, Equals)),
                                          Argument.substr(Equals + 1));
        } else if (Positional.size() < 2) {
            Positional.push_back(Argument);
        } else {
            Error = "a setting is written name=value, not " + Argument;
            return std::nullopt;
        }
    }
    // Can only be judged after the loop, since options may follow the address and the folder.
    if (Positional.size() < 2) {
        Error = "a start address and a folder are needed";
        return std::nullopt;
    }
    Options.StartURL = Positional[0];
    Options.Folder = AbsoluteFolder(Positional[1]);
    return Options;
}
