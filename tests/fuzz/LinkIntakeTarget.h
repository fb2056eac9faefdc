#pragma once

#include "foundation/PathContainment.h"
#include "platform/ByteText.h"
#include "sites/DiskFileList.h"
#include "sites/LinkIntake.h"
#include "sites/Site.h"

#include <string>
#include <string_view>

namespace testsupport {

// Fuzz entry point of the link intake. The first line of `data` is a found
// address, the rest the local name it was given below the site folder (as a
// rewriter may hand over names built from hostile pages). The link is taken
// in twice, as a file and as a followed link, on a site run with a start page
// and a page on another server. Checks that the intake never raises, that
// every record it adds is an http or https address without a blank or a
// control character, stored under a name strictly inside the site folder
// without control characters, and that the reasons agree with the result.
// Returns what broke, or an empty text.
inline std::string FuzzLinkIntake(std::string_view data) {
    static const std::string Folder = "/srv/sites/Example/";
    const std::size_t Break = data.find('\n');
    const std::string URL(data.substr(0, Break));
    const std::string Name =
        Folder + std::string(Break == std::string_view::npos ? "" : data.substr(Break + 1));

    TSite Site(nullptr, 1);
    Site.SetFolder(Folder);
    Site.SetRemoteRoot("http://example.com/");
    TDiskFileList List(std::string(), Folder);
    List.AddFile("http://example.com/", "", Folder + "index.html", 0, 0, 0, -1, "",
                 TFileFlag::RootFile);
    List.AddFile("http://other.org/p.html", "", Folder + "other.org/p.html", 1, 1, 0, 0, "", 0);

    for (int Mode = 0; Mode < 2; ++Mode) {
        const int Before = List.Count();
        TLinkReasons Reject = 0;
        TLinkReasons Accept = 0;
        int Result = -1;
        try {
            Result = AddLinkToFileList(Site, List, URL, Mode == 0 ? "" : "a=1", Name, Mode, Mode, 0,
                                       "", 3, 1, 2, Reject, Accept);
        } catch (const std::exception& Error) {
            return std::string("raised: ") + Error.what();
        }
        if (Result == -1 && Reject == 0)
            return "refused without a reason";
        if (Result >= 0 && Reject != 0 && Reject != TRejectReason::AlreadyListed)
            return "listed with reasons against it";
        if (Result > Before)
            return "a new record was not the last";
        if (List.Count() != Before + (Result >= 0 && Reject == 0 ? 1 : 0))
            return "the record count is off";
        if (Result < Before || Reject != 0)
            continue;
        const auto Item = List.GetItem(Result);
        const std::string Address = Item->URL();
        const std::string Destination = Item->Destination();
        const std::string Scheme = platform::AsciiLowerCase(Address.substr(0, 6));
        if (Scheme.rfind("http:", 0) != 0 && Scheme != "https:")
            return "listed address is no web address: " + Address;
        for (const char C : Address) {
            const auto Byte = static_cast<unsigned char>(C);
            if (Byte <= ' ' || Byte >= 127)
                return "listed address holds byte " + std::to_string(Byte);
        }
        for (const char C : Destination) {
            if (static_cast<unsigned char>(C) < ' ' || C == 127)
                return "local name holds a control character";
        }
        if (!IsPathInsideFolder(Destination, Folder) || Destination.size() <= Folder.size())
            return "local name outside the site folder: " + Destination;
    }
    return {};
}

} // namespace testsupport
