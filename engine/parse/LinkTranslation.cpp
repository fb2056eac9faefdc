#include "engine/parse/LinkTranslation.h"

#include "foundation/TextScan.h"
#include "sites/FileList.h"
#include "sites/LinkAddress.h"
#include "sites/LocalName.h"

#include <memory>
#include <optional>

namespace {

// The key an address is listed under, as the link intake keys it.
std::string ListKey(std::string_view Address, bool IgnoreQuery) {
    std::string Key = EscapeURL(Address);
    if (IgnoreQuery)
        Key.erase(std::min(Key.find('?'), Key.size()));
    return Key;
}

std::unique_ptr<PFileData> FindRecord(const TLinkTranslation& Translation, const std::string& URL,
                                      const std::string& PostData, const std::string& LocalName) {
    TFileList& List = *Translation.FileList;
    std::string Address = URL;
    if (Translation.RewriteHTTPS && AsciiStartsText(Address, "https://"))
        Address = "http://" + Address.substr(8);
    std::optional<std::string> SecondTry;
    switch (GetURLFolderKind(Address)) {
    case 1:
        if (Address.empty() || Address.back() != '/')
            Address += '/';
        break;
    case 2:
        SecondTry = ListKey(Address + "/", Translation.IgnoreQuery);
        break;
    default:
        break;
    }
    if (auto Item = List.FindRequest(ListKey(Address, Translation.IgnoreQuery), PostData))
        return Item;
    if (!LocalName.empty()) {
        if (auto Item = List.FindByDestination(LocalName))
            return Item;
    }
    if (SecondTry)
        return List.FindRequest(*SecondTry, PostData);
    return nullptr;
}

} // namespace

void TranslateSiteLink(const TLinkTranslation& Translation, const std::string& URL,
                       const std::string& PostData, std::string& LocalName, bool& Downloaded) {
    if (AsciiStartsText(URL, "file:///")) {
        LocalName = URL;
        Downloaded = true;
        return;
    }
    TFileList& List = *Translation.FileList;
    std::unique_ptr<PFileData> Item =
        List.ResolveRedirect(FindRecord(Translation, URL, PostData, LocalName));
    LocalName.clear();
    if (Item) {
        if (!Translation.ChangeExtensions)
            LocalName = LocalFileOf(*Item);
        else if (Translation.TypeNames != nullptr)
            LocalName = Translation.TypeNames->LocalName(*Item);
        else
            LocalName = GetLocalFileNameForType(Item.get());
        List.ReleaseItem(Item);
    }
    // A record whose local name was refused has no file to link to.
    Downloaded = !LocalName.empty();
}
