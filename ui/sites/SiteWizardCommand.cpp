// The site wizard: the page commands that add, edit and import sites.
#include "ui/sites/SiteWizard3.h"

#include "foundation/CmdMgr.h"
#include "foundation/PathNames.h"
#include "foundation/TextScan.h"
#include "foundation/UrlAddress.h"
#include "foundation/UrlEscape.h"
#include "sites/Site.h"
#include "ui/sites/SiteInputRules.h"

#include <array>

namespace {

// Ties a command's name to the kind of wizard that NewSite opens for it.
struct TAddCommand {
    std::string_view Name;
    int Kind;
};

constexpr std::array<TAddCommand, 4> AddCommands{{
    {"addsite", 0},
    {"addsiteadvanced", 1},
    {"addsitecopy", 2},
    {"addsitesinglepage", 3},
}};

} // namespace

// Fills Site from the command, then either shows the matching dialog or accepts the site as it
// stands. CategoryPath is an output as well: it starts at the default and a treepath attribute
// replaces it.
bool TSiteWizardForm::AddSiteByCommand(TSite& Site, const TCommand& Command,
                                       std::string& CategoryPath) {
    CategoryPath = "\\Sites";
    bool ShowDialog = true;
    // Stays -1 for a command that isn't in AddCommands; the test for Kind >= 0 further down relies
    // on this.
    int Kind = -1;
    for (const TAddCommand& Add : AddCommands)
        if (Command.Name() == Add.Name)
            Kind = Add.Kind;
    // These presets come before the attributes are read, so the command's own attributes are
    // applied after them.
    if (Kind == 2) {
        Site.SetNoReParse(true);
        Site.SetChangeExtensions(false);
    } else if (Kind == 3) {
        Site.SetPrimaryDepth(1);
    }
    for (const auto& Attr : Command.List()) {
        if (Attr->Name() == "showdialog")
            ShowDialog = Attr->Value().AsBoolean();
        else if (Attr->Name() == "treepath")
            CategoryPath = Attr->Value().AsString();
        else
            Site.ReadAttribute(Attr->Name(), UnQuoteChars(Attr->Value().AsString()));
    }
    // Text is switched on after the attributes, whatever file types they asked for.
    TFileTypeGroups Types = Site.FileTypes();
    Types.Include(TFileTypeGroup::Text);
    Site.SetFileTypes(Types);
    for (std::string_view Prefix : {"http://", "https://"})
        if (AsciiStartsText(Site.Name(), Prefix))
            Site.SetName(Site.Name().substr(Prefix.size()));
    // The name has to be settled first, since a missing folder is derived from it.
    if (Site.Name().empty())
        Site.SetName(UniqueSiteName(MakeSiteName(Site.StartURL()), ListOf(Site), &Site));
    if (Site.Folder().empty())
        Site.SetFolder(SiteFolderFor(Site.Name(), true, ListOf(Site), &Site));
    Site.SetFolder(MakeValidFileName(Site.Folder()));

    if (Kind >= 0) {
        if (ShowDialog)
            return NewSite(Site, Kind, CategoryPath);
        // Nobody sees this folder before the site is added.
        return FolderProblem(Site.Folder()).empty();
    }
    // Edits and imports without a dialog are accepted without a folder check.
    if (!ShowDialog)
        return true;
    if (Command.Name() == "editsite")
        return EditSite(Site, CategoryPath);
    if (Command.Name() == "importsite")
        return ImportSite(Site, CategoryPath);
    return true;
}
