#include "sites/ReportTables.h"

#include "foundation/DateTime.h"
#include "foundation/DateUtil.h"
#include "foundation/PathNames.h"
#include "foundation/StringUtil.h"
#include "foundation/UrlAddress.h"
#include "foundation/UrlEscape.h"
#include "parsing/AbstractStripParser.h"
#include "platform/ReadFile.h"
#include "platform/SafeFile.h"
#include "sites/CopyPath.h"
#include "sites/FileList.h"
#include "sites/LocalName.h"
#include "sites/ParseReport.h"
#include "sites/SecretFilter.h"

#include <charconv>
#include <optional>

namespace {

std::string_view Trimmed(std::string_view S) {
    while (!S.empty() && static_cast<unsigned char>(S.front()) <= ' ')
        S.remove_prefix(1);
    while (!S.empty() && static_cast<unsigned char>(S.back()) <= ' ')
        S.remove_suffix(1);
    return S;
}

template <class T> T NumberOf(std::string_view Line) {
    const std::string_view Text = Trimmed(Line);
    T Value{};
    const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    if (Text.empty() || Error != std::errc() || End != Text.data() + Text.size())
        throw EReportError("'" + std::string(Text) + "' is not a valid number");
    return Value;
}

std::string_view ActionText(int Action) {
    switch (Action) {
    case 0:
        return "Download";
    case 1:
        return "Update";
    case 2:
        return "Resume Download";
    case 4:
        return "Resume Update";
    default:
        return "None";
    }
}

// The next line of Text from Pos (without its line break); nothing at the end.
std::optional<std::string_view> NextLine(std::string_view Text, std::size_t& Pos) {
    if (Pos >= Text.size())
        return std::nullopt;
    std::size_t End = Text.find('\n', Pos);
    if (End == std::string_view::npos)
        End = Text.size();
    const std::string_view Line = Text.substr(Pos, End - Pos);
    Pos = End + 1;
    return Line;
}

// A link to a local file, written into a double-quoted attribute.
std::string LocalHref(std::string_view Path) {
    return XMLEncode(EscapeLocalLink(Path));
}

std::string Cell(const std::string& Href, const std::string& Text) {
    return "<td><p><a href=\"" + Href + "\">" + XMLEncode(Text) + "</a></p></td>";
}

} // namespace

bool AllFilesFetched(TFileList& FileList) {
    const int Count = FileList.Count();
    for (int I = 0; I < Count; ++I) {
        const auto Item = FileList.GetItem(I);
        // The program's own requests (an icon, a name a script held) that
        // the site does not have are no error of the site.
        if (Item->Status() != TDownloadState::Success && !IsProgramsOwnRequest(*Item))
            return false;
    }
    return true;
}

std::string RunTable(const std::string& RunListFile) {
    std::string Table = "<tr><td>Date</td><td>Action</td><td></td><td></td></tr>\n";
    const std::optional<std::string> Text = platform::ReadFileBytes(RunListFile);
    if (!Text)
        return Table;
    std::size_t Pos = 0;
    for (;;) {
        const auto DateLine = NextLine(*Text, Pos);
        const auto ActionLine = NextLine(*Text, Pos);
        if (!DateLine || !ActionLine)
            break;
        const TDateTime When = NumberOf<double>(*DateLine);
        // Days of the years 1 to 9999, the dates a date text can show.
        if (!(When >= -693593.0 && When < 2958466.0))
            throw EReportError("'" + std::string(Trimmed(*DateLine)) + "' is not a valid date");
        const int Action = NumberOf<int>(*ActionLine);
        Table += "<tr><td>" + ShortDateStr(When) + " " + LongTimeStr(When) + "</td><td>" +
                 std::string(ActionText(Action)) + "</td></tr>\n";
    }
    return Table;
}

bool AddRunToList(const TCopyDataFolder& Data, TDateTime Began, TSiteAction Action) {
    try {
        if (!Data.Make())
            return false;
        const std::string Name = Data.File(RunListFileName);
        std::string Text = platform::ReadFileBytes(Name).value_or(std::string());
        if (!Text.empty() && Text.back() != '\n')
            Text += '\n';
        // The shortest text that reads back as the same number, whatever
        // the locale.
        char Number[64];
        const auto End = std::to_chars(Number, Number + sizeof Number, Began).ptr;
        Text.append(Number, End).append("\n");
        Text += std::to_string(static_cast<int>(Action)) + "\n";
        return platform::ReplaceFileSafely(Name, Text);
    } catch (const std::exception&) {
        return false;
    }
}

std::string FetchedFilesTable(TFileList& FileList, const std::string& ReportFile,
                              const TSecretFilter& Secrets) {
    std::string Table = "<tr><th>File Name</th><th>Folder</th><th>Web address</th></tr>\n";
    const int Count = FileList.Count();
    for (int I = 0; I < Count; ++I) {
        const auto Item = FileList.GetItem(I);
        // Only what this run fetched: an update or a continue keeps the
        // files it did not fetch again as they were, with their earlier
        // status. The run marks each file it takes until its completion.
        if (Item->Status() != TDownloadState::Success || !Item->NewFile() ||
            !Item->ContinueThisGo())
            continue;
        const std::string File = LocalFileOf(*Item);
        if (File.empty())
            continue;
        const std::string Folder = ExtractURLPath(File);
        const std::string URL = Secrets.Apply(Item->URL());
        Table += "<tr>";
        Table +=
            Cell(LocalHref(ExtractRelativeFilePath(File, ReportFile)), ExtractURLFileName(File));
        Table += Cell(LocalHref(ExtractRelativeFilePath(Folder, ReportFile)), Folder);
        // The link leads to the whole address; its text shows a long one
        // by its start and end. An address too long to show whole is not
        // linked either: tens of kilobytes each would make the page larger
        // than the site.
        if (IsWebAddress(URL) && URL.size() <= ShownTextMost)
            Table += Cell(XMLEncode(EncodeAddressForScript(URL)), ShortenedText(URL));
        else
            Table += "<td><p>" + XMLEncode(ShortenedText(URL)) + "</p></td>";
        Table += "</tr>\n";
    }
    return Table;
}
