#include "tests/parsing/StripTestSupport.h"

#include "tests/support/FileText.h"
#include "tests/support/TempHome.h"

#include <filesystem>

namespace testsupport {

void PrintTo(const TFoundLink& Link, std::ostream* Out) {
    *Out << Link.URL << " -> " << Link.LocalName << (Link.Navigational ? " nav" : "") << " flags "
         << static_cast<int>(Link.Flags);
}

TStripSite::TStripSite(TAbstractStripParser& ARewriter)
    : Root(MakeTempFolder("site") + "/"), Rewriter(ARewriter) {
    if (Root.ends_with("//"))
        Root.pop_back();
    Rewriter.SetLocalRoot(Root);
    Rewriter.SetRemoteRoot("http://site.test/");
    Rewriter.SetProtectedPage(Root + "protected.html");
    Rewriter.SetOnFoundLink([this](TAbstractStripParser*, const std::string& URL,
                                   const std::string&, const std::string& LocalName, int,
                                   bool Navigational, uint8_t Flags, const std::string&) {
        Found.push_back({URL, LocalName, Navigational, Flags});
    });
    Rewriter.SetOnTranslateLink(
        [this](TAbstractStripParser*, const std::string& URL, const std::string&, std::string&,
               bool& IsDownloaded) { IsDownloaded = Downloaded.contains(URL); });
}

std::string TStripSite::Rewrite(const std::string& Text, const std::string& Name, int Kind) {
    const std::string Input = Root + Name + ".temp";
    const std::string Output = Root + Name;
    std::filesystem::create_directories(std::filesystem::path(Output).parent_path());
    WriteFileText(Input, Text);
    Rewriter.Parse(TAbstractStripParser::ModeRewrite, Input, Output, "http://site.test/" + Name, 0,
                   Kind);
    return ReadFileText(Output);
}

std::vector<TFoundLink> TStripSite::Find(const std::string& Text, const std::string& Name,
                                         int Kind) {
    const std::string Input = Root + Name + ".temp";
    std::filesystem::create_directories(std::filesystem::path(Input).parent_path());
    WriteFileText(Input, Text);
    Found.clear();
    Rewriter.Parse(TAbstractStripParser::ModeFind, Input, Root + Name, "http://site.test/" + Name,
                   0, Kind);
    return Found;
}

} // namespace testsupport
