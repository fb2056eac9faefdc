// The generated site of the copy benchmark: served on 127.0.0.1, or written
// into a folder for another web server to serve.
#include "bench/sitegen/FolderSite.h"
#include "bench/sitegen/GeneratedSite.h"
#include "bench/sitegen/SiteServer.h"

#include <charconv>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

namespace {

// The text goes to stderr, so stdout stays free for the address or the summary. Status 2 tells a
// bad command line from status 1, which a failed write or load returns.
int Usage() {
    std::cerr << "usage: tarnwick_sitegen serve [--delay MS] [--sections N] [--pages N]\n"
                 "       tarnwick_sitegen serve [--delay MS] --folder FOLDER\n"
                 "       tarnwick_sitegen write FOLDER [--sections N] [--pages N]\n"
                 "serve prints the start address on its first line and answers until it is\n"
                 "interrupted (SIGINT or SIGTERM; SIGUSR1 prints the counts so far);\n"
                 "write stores the files under FOLDER; serve --folder answers with the files\n"
                 "under FOLDER instead of a generated site.\n";
    return 2;
}

// The whole text must be a number: for "12x" the parse stops at the x, End is not the end of the
// text and the result is false. Empty text, a leading "+" and a number too large for int fail as
// well, and "-5" parses but is refused as negative. Value may already be changed when the result
// is false.
bool ReadNumber(std::string_view Text, int& Value) {
    const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    return Error == std::errc() && End == Text.data() + Text.size() && Value >= 0;
}

int Write(const sitegen::GeneratedSite& Site, const std::filesystem::path& Folder) {
    for (const auto& [Path, File] : Site.Files) {
        // The leading "/" has to go, since joining a folder with an absolute path drops the
        // folder: "/s00/index.html" becomes "s00/index.html" under Folder.
        const std::filesystem::path Target = Folder / Path.substr(1);
        std::error_code Error;
        // Error is not looked at here; without its folder the stream below cannot open, and the
        // test of Out reports that file.
        std::filesystem::create_directories(Target.parent_path(), Error);
        std::ofstream Out(Target, std::ios::binary);
        Out.write(File.Body.data(), static_cast<std::streamsize>(File.Body.size()));
        if (!Out) {
            std::cerr << "tarnwick_sitegen: cannot write " << Target << "\n";
            return 1;
        }
    }
    std::cout << Site.Files.size() << " files, " << Site.Pages << " pages, " << Site.Bytes
              << " bytes in " << Folder.string() << "\n";
    return 0;
}

// Site is only referred to by the server, so it must live until this function returns.
int Serve(const sitegen::GeneratedSite& Site, int DelayMs) {
    // Blocked before the server's thread starts, so that it inherits the
    // mask and the signals reach sigwait below.
    sigset_t Stop;
    sigemptyset(&Stop);
    sigaddset(&Stop, SIGINT);
    sigaddset(&Stop, SIGTERM);
    sigaddset(&Stop, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &Stop, nullptr);
    sitegen::SiteServer Server(Site, std::chrono::milliseconds(DelayMs));
    // The flush of endl matters when stdout is a pipe: a script waiting for the address gets it at
    // once instead of when the process ends.
    std::cout << Server.Url("/index.html") << std::endl;
    std::cerr << "tarnwick_sitegen: " << Site.Files.size() << " files, " << Site.Pages << " pages, "
              << Site.Bytes << " bytes, " << DelayMs << " ms per answer\n";
    // SIGUSR1 reports the counts so far and goes on serving, so that a
    // script can tell what one client cost (connections opened above all).
    for (;;) {
        int Signal = 0;
        // The signal is taken in normal flow, not in a handler, so the code after it may lock,
        // allocate and use streams.
        sigwait(&Stop, &Signal);
        const auto Counts = Server.Answered();
        std::cerr << "tarnwick_sitegen: answered " << Counts.Full << " full, " << Counts.NotModified
                  << " not modified, " << Counts.Missing << " missing, " << Counts.BodyBytes
                  << " body bytes over " << Server.ConnectionCount() << " connections" << std::endl;
        if (Signal != SIGUSR1)
            return 0;
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return Usage();
    const std::string_view Command = argv[1];
    sitegen::SiteOptions Options;
    int DelayMs = 0;
    std::string Folder;
    std::string ServedFolder;
    int i = 2;
    if (Command == "write") {
        if (argc < 3)
            return Usage();
        // Moves i on to 3, so that the options are read from behind the folder name.
        Folder = argv[i++];
    } else if (Command != "serve") {
        return Usage();
    }
    for (; i < argc; ++i) {
        const std::string_view Name = argv[i];
        // Each option takes a value, so a name standing last is an error.
        if (i + 1 >= argc)
            return Usage();
        const std::string_view Value = argv[++i];
        // Stays false for an unknown name and for --delay or --folder given with write, so the one
        // test below catches these along with bad values.
        bool Read = false;
        if (Name == "--delay" && Command == "serve")
            Read = ReadNumber(Value, DelayMs);
        else if (Name == "--sections")
            Read = ReadNumber(Value, Options.Sections) && Options.Sections > 0;
        else if (Name == "--folder" && Command == "serve")
            Read = !(ServedFolder = Value).empty();
        else if (Name == "--pages")
            Read = ReadNumber(Value, Options.PagesPerSection) && Options.PagesPerSection > 0;
        if (!Read)
            return Usage();
    }
    // A served folder takes precedence, and --sections and --pages then have no effect.
    if (!ServedFolder.empty()) {
        try {
            // A temporary made for the argument lives until the full expression ends, hence for as
            // long as Serve runs.
            return Serve(sitegen::LoadFolderSite(ServedFolder), DelayMs);
        } catch (const std::exception& Error) {
            std::cerr << "tarnwick_sitegen: " << Error.what() << "\n";
            return 1;
        }
    }
    const sitegen::GeneratedSite Site = sitegen::GenerateSite(Options);
    return Command == "write" ? Write(Site, Folder) : Serve(Site, DelayMs);
}
