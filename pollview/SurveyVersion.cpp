/*
 * Finds the version that goes into the survey address. LookUpVersion picks one source and leaves
 * Config.Version alone unless that source gives a text. The file source first expands a folder
 * token in the name, then reads a small plain file; the registry source maps a root name to a root
 * and reads one value. Failures inside the readers are thrown as exceptions and turned into
 * messages by the two functions that call them, so a version problem does not stop the window from
 * opening.
 */
#include "pollview/SurveyVersion.h"

#include "platform/ByteText.h"
#include "platform/Registry.h"
#include "platform/UserFolders.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Blanks and control characters off both ends.
std::string Trim(const std::string& Text) {
    std::size_t First = 0;
    std::size_t Last = Text.size();
    // The cast matters where char is signed: bytes from 128 on, as in UTF-8 letters, would be
    // negative there and be cut off as if they were blanks.
    while (First < Last && static_cast<unsigned char>(Text[First]) <= ' ') {
        ++First;
    }
    while (Last > First && static_cast<unsigned char>(Text[Last - 1]) <= ' ') {
        --Last;
    }
    return Text.substr(First, Last - First);
}

std::string WithoutClosingSlash(std::string Folder) {
    // The size test keeps the root folder "/" from becoming an empty text.
    while (Folder.size() > 1 && Folder.back() == '/') {
        Folder.pop_back();
    }
    return Folder;
}

// The first entry of $XDG_DATA_DIRS, the folders of data shared by all users.
std::string SharedDataFolder() {
    const char* Dirs = std::getenv("XDG_DATA_DIRS");
    // A list that does not begin with an absolute path is passed over for the default below. With
    // "/usr/share:/opt/share" the result is "/usr/share"; without a ":" the whole text is taken.
    if (Dirs != nullptr && Dirs[0] == '/') {
        const std::string List(Dirs);
        return List.substr(0, List.find(':'));
    }
    return "/usr/local/share";
}

// The folder a token names; nothing for an unknown token; an empty text when
// the folder is not known here.
std::optional<std::string> FolderOfToken(const std::string& Token) {
    if (Token == "appdata" || Token == "local_appdata") {
        // A folder that cannot be found becomes an empty text, which ExpandFolderToken must be
        // able to tell from an unknown token.
        return platform::ApplicationDataFolder(true).value_or("");
    }
    if (Token == "personal") {
        return platform::DocumentsFolder(true).value_or("");
    }
    // Folders of the system are only named; a program run by a user neither
    // can nor should create them.
    if (Token == "common_appdata") {
        return SharedDataFolder();
    }
    if (Token == "program_files") {
        return "/opt";
    }
    if (Token == "program_files_common") {
        return "/usr/lib";
    }
    if (Token == "system") {
        return "/usr/bin";
    }
    if (Token == "windows") {
        return "/etc";
    }
    return std::nullopt;
}

// The text of a version file. Throws std::runtime_error with the reason.
std::string ReadVersionFile(const std::string& FileName) {
    // O_NONBLOCK keeps a named pipe from stalling the open; anything but a
    // plain file is refused before a byte is read.
    const int Handle = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (Handle < 0) {
        throw std::runtime_error("Cannot open file \"" + FileName + "\". " + std::strerror(errno));
    }
    // Closes the handle on every way out, including the exceptions thrown below.
    struct Closer {
        int Handle;
        ~Closer() { ::close(Handle); }
    } Close{Handle};
    struct stat Info {};
    // The open handle is examined, not the name, so the file checked is the very one that is read
    // even if the name is pointed elsewhere meanwhile.
    if (::fstat(Handle, &Info) != 0 || !S_ISREG(Info.st_mode)) {
        throw std::runtime_error("\"" + FileName + "\" is not a file");
    }
    std::string Text;
    char Buffer[1024];
    for (;;) {
        const ssize_t Count = ::read(Handle, Buffer, sizeof Buffer);
        if (Count < 0) {
            // A signal interrupted the read before any data came; trying again loses nothing.
            if (errno == EINTR) {
                continue;
            }
            throw std::runtime_error("Cannot read file \"" + FileName + "\". " +
                                     std::strerror(errno));
        }
        if (Count == 0) {
            break;
        }
        Text.append(Buffer, static_cast<std::size_t>(Count));
        // Checked after each block, so at most 4096 + 1024 = 5120 bytes are ever held. A file of
        // exactly 4096 bytes is accepted, one of 4097 is refused.
        if (Text.size() > MaxVersionFileSize) {
            throw std::runtime_error("File \"" + FileName + "\" is larger than " +
                                     std::to_string(MaxVersionFileSize) + " bytes");
        }
    }
    return Text;
}

void VersionFromFile(TSurveyConfig& Config, TSurveyMessages& Messages) {
    const std::string FileName = ExpandFolderToken(Config.VersionFilename, Config, Messages);
    try {
        // Trimming drops the line end that text editors add: "2.1" and a newline give "2.1". If
        // reading throws, the assignment is not reached and the earlier version stays.
        Config.Version = Trim(ReadVersionFile(FileName));
    } catch (const std::exception& Error) {
        Report(Config, Messages, std::string("ERROR opening version file: ") + Error.what());
    }
}

void VersionFromKeyStore(TSurveyConfig& Config, TSurveyMessages& Messages) {
    const std::string RootName = platform::AsciiUpperCase(Config.VersionRegistryRootKey);
    // The root used when the name is empty or matches none of those below; an unknown name is
    // reported and the lookup goes on here.
    platform::RegistryRoot Root = platform::RegistryRoot::CurrentUser;
    if (RootName == "HKEY_CLASSES_ROOT") {
        Root = platform::RegistryRoot::ClassesRoot;
    } else if (RootName == "HKEY_LOCAL_MACHINE") {
        Root = platform::RegistryRoot::LocalMachine;
    } else if (RootName == "HKEY_USERS") {
        Root = platform::RegistryRoot::Users;
    } else if (!RootName.empty() && RootName != "HKEY_CURRENT_USER") {
        Report(Config, Messages, "Unknown Root key: " + Config.VersionRegistryRootKey);
    }
    // Opening the store and reading the value may both throw; the version is assigned only once
    // the value has been read.
    try {
        platform::Registry Store(Root);
        if (Store.OpenKeyReadOnly(Config.VersionRegistryKey)) {
            Config.Version = Store.ReadString(Config.VersionRegistryName);
        } else {
            Report(Config, Messages,
                   "ERROR: Unable to open registry key: " + Config.VersionRegistryKey);
        }
    } catch (const std::exception& Error) {
        Report(Config, Messages, std::string("ERROR processing registry: ") + Error.what());
    }
}

} // namespace

std::string ExpandFolderToken(const std::string& Text, const TSurveyConfig& Config,
                              TSurveyMessages& Messages) {
    // Lower-casing ASCII letters keeps the length, so positions found in Lower also hold in Text.
    // The token is taken from Lower for comparing, the rest from Text to keep its case.
    const std::string Lower = platform::AsciiLowerCase(Text);
    const std::size_t Start = Lower.find('%');
    if (Start == std::string::npos) {
        return Text;
    }
    const std::size_t End = Lower.find('%', Start + 1);
    if (End == std::string::npos) {
        Report(Config, Messages, "Error in %CSIDL%");
        return Text;
    }
    // In "%appdata%/App/v.txt" Start is 0 and End is 8, so the token is the 7 characters from
    // position 1, "appdata".
    const std::string Token = Lower.substr(Start + 1, End - Start - 1);
    const std::optional<std::string> Folder = FolderOfToken(Token);
    if (!Folder) {
        Report(Config, Messages, "Unknown CSIDL: " + Token);
        return Text;
    }
    if (Folder->empty()) {
        return Text;
    }
    // With the folder "/home/u/data/" that example becomes "/home/u/data/App/v.txt". Only the
    // first token is replaced; a later "%" stays as it is.
    return Text.substr(0, Start) + WithoutClosingSlash(*Folder) + Text.substr(End + 1);
}

// Call this after both the settings file and the command line have been read, and before
// SurveyAddress, which puts "UNKNOWN" in place of a version still empty.
void LookUpVersion(TSurveyConfig& Config, TSurveyMessages& Messages) {
    if (!Config.ParamVersion.empty()) {
        Config.Version = Config.ParamVersion;
        return;
    }
    const std::string& Location = Config.VersionLocation;
    // Nothing to look up: Config.Version already holds what the settings file gave, possibly an
    // empty text.
    if (Location.empty() || Location == "ini_file" || Location == "parameters") {
        return;
    }
    if (Location == "file") {
        VersionFromFile(Config, Messages);
    } else if (Location == "registry") {
        VersionFromKeyStore(Config, Messages);
    } else {
        Report(Config, Messages, "WARNING: Unknown version location: " + Location);
    }
}
