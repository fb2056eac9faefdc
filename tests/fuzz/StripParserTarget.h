#pragma once

#include "foundation/GlobalOptions.h"
#include "foundation/PathContainment.h"
#include "foundation/TextScan.h"
#include "foundation/UrlAddress.h"
#include "parsing/FastStripParser.h"
#include "parsing/TagStripParser.h"
#include "platform/ByteText.h"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

// Fuzz entry points of the two link rewriters. The first byte of an input
// chooses the document kind (page, script file, style sheet), the
// dial-protection level, the page's address and whether https links are
// rewritten as http; the rest is the document. Properties:
// - find mode: every local name reported lies inside the site folder, and
//   every address reported is an http or https address;
// - rewrite mode: every local name handed to the owner lies inside the site
//   folder, and rewriting the written document again gives identical bytes.
// The owner answers "stored" for a fixed selection of local names, as the
// engine finds a stored file by its local name when the address differs.
namespace testsupport {

enum class TStripFuzzRewriter { Fast, Tag };
enum class TStripFuzzMode { Find, Rewrite };

namespace stripfuzz {

// Where the page of a run comes from and where its copy is stored.
struct TPage {
    const char* URL;
    const char* LocalName;
};

inline constexpr TPage Pages[] = {
    {"http://site.test/dir/page.html", "dir/page.html"},
    {"http://site.test/page.html", "page.html"},
    {"http://other.test/a/page.html", "other.test/a/page.html"},
};

inline uint64_t Hash(std::string_view S) {
    uint64_t H = 14695981039346656037ull;
    for (const char C : S)
        H = (H ^ static_cast<unsigned char>(C)) * 1099511628211ull;
    return H;
}

// A site folder of its own for the life of the process.
class TSiteFolder {
public:
    TSiteFolder() {
        // Stored pages are synced to disk as they are written: in memory
        // that costs nothing, and a fuzzer runs many times faster.
        std::error_code Error;
        const std::filesystem::path Memory = "/dev/shm";
        const std::filesystem::path Parent = std::filesystem::is_directory(Memory, Error)
                                                 ? Memory
                                                 : std::filesystem::temp_directory_path();
        FPath = (Parent / ("tarnwick-stripfuzz-" + std::to_string(::getpid()))).string() + "/site/";
        std::filesystem::create_directories(FPath + "dir");
        std::filesystem::create_directories(FPath + "other.test/a");
        std::filesystem::create_directories(FPath + "Siteloom");
    }
    ~TSiteFolder() {
        std::error_code Ignored;
        std::filesystem::remove_all(std::filesystem::path(FPath).parent_path().parent_path(),
                                    Ignored);
    }
    TSiteFolder(const TSiteFolder&) = delete;
    TSiteFolder& operator=(const TSiteFolder&) = delete;

    const std::string& Path() const { return FPath; }

private:
    std::string FPath;
};

inline const std::string& Root() {
    static const TSiteFolder Folder;
    return Folder.Path();
}

// The owner's answer for a local name: the same on every run, wherever the
// site folder is.
inline bool IsStored(std::string_view LocalName) {
    std::string_view Name = LocalName;
    if (Name.starts_with("file://"))
        Name.remove_prefix(7);
    if (Name.starts_with(Root()))
        Name.remove_prefix(Root().size());
    return Hash(Name) % 3 != 0;
}

inline void WriteText(const std::string& Name, std::string_view Text) {
    std::ofstream(Name, std::ios::binary | std::ios::trunc)
        .write(Text.data(), static_cast<std::streamsize>(Text.size()));
}

inline std::string ReadText(const std::string& Name) {
    std::ifstream File(Name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>());
}

inline std::string_view WithoutFileScheme(std::string_view Name) {
    if (AsciiStartsText(Name, "file://"))
        Name.remove_prefix(7);
    return Name;
}

// One rewriter of each kind, reused as the program reuses them, with an
// owner that records what it was handed.
class TRun {
public:
    explicit TRun(TStripFuzzRewriter Which) {
        if (Which == TStripFuzzRewriter::Fast)
            FRewriter = std::make_unique<TFastStripParser>();
        else
            FRewriter = std::make_unique<TTagStripParser>();
        FRewriter->SetLocalRoot(Root());
        FRewriter->SetRemoteRoot("http://site.test/");
        FRewriter->SetProtectedPage(Root() + "Siteloom/protected.html");
        FRewriter->SetOnFoundLink([this](TAbstractStripParser*, const std::string& URL,
                                         const std::string&, const std::string& LocalName, int,
                                         bool, uint8_t, const std::string&) {
            if (!IsWebAddress(URL))
                Note("an address that is not http or https was reported: " + URL);
            Check(LocalName);
        });
        FRewriter->SetOnTranslateLink([this](TAbstractStripParser*, const std::string&,
                                             const std::string&, std::string& LocalName,
                                             bool& Downloaded) {
            Check(LocalName);
            Downloaded = IsStored(LocalName);
        });
    }

    // The problem of the last document, empty when there was none.
    std::string Run(std::string_view Document, TDocumentKind Kind, const TPage& Page, int Mode) {
        FProblem.clear();
        const std::string Output = Root() + Page.LocalName;
        const std::string Input = Output + ".temp";
        WriteText(Input, Document);
        try {
            // The entry the program finishes a downloaded file through.
            FRewriter->Parse(Mode, Input, Output, Page.URL, 0, Kind);
        } catch (const std::exception& Error) {
            Note(std::string("the rewriter raised: ") + Error.what());
        }
        return FProblem;
    }

    TAbstractStripParser& Rewriter() { return *FRewriter; }

private:
    void Note(const std::string& Problem) {
        if (FProblem.empty())
            FProblem = Problem;
    }
    void Check(const std::string& LocalName) {
        if (!IsPathInsideFolder(WithoutFileScheme(LocalName), Root()))
            Note("a local name outside the site folder: " + LocalName);
    }

    std::unique_ptr<TAbstractStripParser> FRewriter;
    std::string FProblem;
};

inline TRun& RunOf(TStripFuzzRewriter Which) {
    static TRun Fast(TStripFuzzRewriter::Fast);
    static TRun Tag(TStripFuzzRewriter::Tag);
    return Which == TStripFuzzRewriter::Fast ? Fast : Tag;
}

} // namespace stripfuzz

// One input; returns what broke, empty when every property held.
inline std::string FuzzStripParser(std::string_view Data, TStripFuzzRewriter Which,
                                   TStripFuzzMode Mode) {
    using namespace stripfuzz;
    if (Data.empty())
        return {};
    const auto Choice = static_cast<unsigned char>(Data.front());
    Data.remove_prefix(1);
    const auto Kind = static_cast<TDocumentKind>(Choice % 3);
    const int32_t Level = Choice / 3 % 5;
    const TPage& Page = Pages[Choice / 15 % std::size(Pages)];
    TRun& Run = RunOf(Which);
    Run.Rewriter().RewriteHTTPS = Choice / 45 % 2 != 0;
    const int32_t SavedLevel = DialProtection.load();
    DialProtection = Level;
    const std::string Where = " (kind " + std::to_string(Choice % 3) + ", level " +
                              std::to_string(Level) + ", page " + Page.URL + ")";
    std::string Problem;
    if (Mode == TStripFuzzMode::Find) {
        Problem = Run.Run(Data, Kind, Page, TAbstractStripParser::ModeFind);
    } else {
        const std::string Output = Root() + Page.LocalName;
        Problem = Run.Run(Data, Kind, Page, TAbstractStripParser::ModeRewrite);
        const std::string First = ReadText(Output);
        if (Problem.empty())
            Problem = Run.Run(First, Kind, Page, TAbstractStripParser::ModeRewrite);
        const std::string Second = ReadText(Output);
        if (Problem.empty() && Second != First)
            Problem = "rewriting again changed the document:\n" + First + "\nbecame\n" + Second;
    }
    DialProtection = SavedLevel;
    return Problem.empty() ? Problem : Problem + Where;
}

} // namespace testsupport
