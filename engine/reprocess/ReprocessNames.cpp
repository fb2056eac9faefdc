/*
 * Works on names alone, without touching the disk, to turn a stored file's path into a document
 * kind or a guessed web address. The folder scan first drops the names that IsNumberedPartFile
 * accepts, then cuts the rest with NumberedNameBase and hands the result to ImportAddress. The
 * functions share no state, and the suffix tests made here ignore ASCII case.
 */
#include "engine/reprocess/ReprocessNames.h"

#include "foundation/PathContainment.h"
#include "foundation/UrlAddress.h"
#include "platform/ByteText.h"

#include <algorithm>
#include <array>

namespace {

// True for an empty text as well, so "file." is cut to "file" by NumberedNameBase, and
// IsNumberedPartFile has to test for a final dot itself.
bool AllDigits(std::string_view S) {
    return std::all_of(S.begin(), S.end(), [](char C) { return C >= '0' && C <= '9'; });
}

bool LooksLikeHost(std::string_view FirstFolder) {
    const std::size_t Dot = FirstFolder.rfind('.');
    if (Dot == std::string_view::npos)
        return false;
    const std::string Ending = platform::AsciiLowerCase(FirstFolder.substr(Dot));
    static constexpr std::array<std::string_view, 7> Generic = {".com", ".org", ".net", ".edu",
                                                                ".gov", ".int", ".mil"};
    return Ending.size() == 3 || std::find(Generic.begin(), Generic.end(), Ending) != Generic.end();
}

} // namespace

std::string WithoutTempExtension(std::string_view FileName) {
    constexpr std::string_view Temp = ".temp";
    if (FileName.size() >= Temp.size() &&
        platform::AsciiSameText(FileName.substr(FileName.size() - Temp.size()), Temp))
        FileName.remove_suffix(Temp.size());
    return std::string(FileName);
}

std::string NumberedNameBase(std::string_view FileName) {
    std::string Name = WithoutTempExtension(FileName);
    const std::size_t Start =
        Name.find_last_of('/') == std::string::npos ? 0 : Name.find_last_of('/') + 1;
    const std::size_t First = Name.find('.', Start);
    if (First == std::string::npos)
        return Name;
    const std::size_t Second = Name.find('.', First + 1);
    const std::size_t End = Second == std::string::npos ? Name.size() : Second;
    // With "file.3.html" the text between the dots is "3", so the name becomes "file" and loses
    // its extension too; "page.html.2.temp" has already lost ".temp" and is cut at its second dot
    // to "page.html".
    if (AllDigits(std::string_view(Name).substr(First + 1, End - First - 1)))
        Name.erase(First);
    else if (Second != std::string::npos)
        Name.erase(Second);
    return Name;
}

bool IsNumberedPartFile(std::string_view FileName) {
    const std::size_t Dot = FileName.rfind('.');
    if (Dot == std::string_view::npos || Dot + 1 == FileName.size() ||
        !AllDigits(FileName.substr(Dot + 1)))
        return false;
    const std::string_view Base = FileName.substr(0, Dot);
    constexpr std::string_view Temp = ".temp";
    return Base.size() > Temp.size() &&
           platform::AsciiSameText(Base.substr(Base.size() - Temp.size()), Temp);
}

std::string ImportAddress(std::string_view FileName, std::string_view SiteFolder,
                          std::string_view StartFolder) {
    if (SiteFolder.empty() || !IsPathInsideFolder(FileName, SiteFolder))
        return {};
    // The folder may come with or without its final slash: for "/s" and "/s/a.html" three
    // characters are skipped, leaving "a.html".
    std::size_t Skip = SiteFolder.size();
    if (SiteFolder.back() != '/')
        ++Skip;
    if (FileName.size() <= Skip)
        return {};
    const std::string_view Relative = FileName.substr(Skip);
    // Only a first folder can stand for a host; a file lying in the site
    // folder itself is a file of the start address's folder.
    const std::size_t Slash = Relative.find('/');
    if (Slash != std::string_view::npos && LooksLikeHost(Relative.substr(0, Slash)))
        return "http://" + std::string(Relative);
    // Joined as it is, so StartFolder must already end in a slash; when it is empty, the bare
    // relative path is returned.
    return std::string(StartFolder) + std::string(Relative);
}

// BeginPass counts its total by this answer and ParseNextRecord advances the position by it, so
// both must see the same kinds.
std::optional<TDocumentKind> StoredDocumentKind(std::string_view FileName) {
    if (IsHTMLPageURL(FileName))
        return TDocumentKind::Page;
    const std::string Lower = platform::AsciiLowerCase(FileName);
    if (Lower.ends_with(".js"))
        return TDocumentKind::Script;
    if (Lower.ends_with(".css"))
        return TDocumentKind::StyleSheet;
    return std::nullopt;
}
