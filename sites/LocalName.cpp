#include "sites/LocalName.h"

#include "foundation/PathNames.h"
#include "foundation/StringUtil.h"
#include "platform/ByteText.h"

#include <algorithm>

std::string LocalFileOf(const PFileData& Item) {
    if (Item.StoredDestination().empty())
        return {};
    std::string Path = Item.Destination();
    if (Path.empty() || Path.back() == '/')
        return {};
    return Path;
}

bool AdjustLocalName(TFileList& FileList, std::string_view PostData, std::string& LocalName) {
    std::string_view Name = LocalName;
    // The path of a "file://" address is absolute: keep its first "/".
    if (Name.size() >= 5 && platform::AsciiSameText(Name.substr(0, 5), "file:")) {
        Name.remove_prefix(5);
        while (Name.size() >= 2 && Name[0] == '/' && Name[1] == '/')
            Name.remove_prefix(1);
    }
    Name = Name.substr(0, Name.find('#'));
    bool Numbered = false;
    std::string Result;
    if (Name.find('?') != std::string_view::npos || !PostData.empty()) {
        Result = std::string(Name.substr(0, Name.find('?')));
        // A folder's own page ("/s/?id=3") is its index page: a name of the
        // number alone would be a hidden file.
        if (Result.empty() || Result.back() == '/')
            Result += "index";
        Result += "." + std::to_string(FileList.Count()) + ".html";
        Numbered = true;
    } else {
        Result = std::string(Name);
    }
    Result = ReplaceString(Result, "%20", " ");
    std::replace(Result.begin(), Result.end(), '%', '$');
    // DEL is a control character too, though file names may hold it: it is
    // written as its digits like the others.
    LocalName = MakeValidFileName(ReplaceString(Result, "\x7F", "7F"));
    return Numbered;
}

std::string NumberedLocalName(std::string_view Name, int Number) {
    const std::size_t Slash = Name.rfind('/');
    const std::size_t Dot = Name.rfind('.');
    const bool HasExtension =
        Dot != std::string_view::npos && (Slash == std::string_view::npos || Dot > Slash);
    const std::size_t At = HasExtension ? Dot : Name.size();
    return std::string(Name.substr(0, At)) + "." + std::to_string(Number) +
           std::string(Name.substr(At));
}
