/*
 * Carries out the panel's two text commands and drives its command browser, which shows pages
 * generated by FMetaManager. A welcome page request ends in BuildCommandPage, which writes the
 * page and then navigates to it; the browser reports that navigation back to CommandHook before
 * loading. OwnNavigationPending links the two: it is raised just before the panel navigates and
 * dropped by the hook, so a command address met in between is refused. Bad command parameters are
 * reported by exceptions, before the panel's state is changed.
 */
#include "engine/MetaManager.h"
#include "foundation/Logging.h"
#include "foundation/WebPageLauncher.h"
#include "sites/Site.h"
#include "sites/SiteList.h"
#include "ui/content/PanelBack.h"
#include "ui/controls/MessageBoxes.h"

namespace {

// The address of the product's store page, which opens outside the program;
// empty turns that off.
#ifdef TARNWICK_STORE_PAGE
constexpr const char* StorePage = TARNWICK_STORE_PAGE;
#else
constexpr const char* StorePage = "";
#endif

// Folds ASCII letters only, so the result does not depend on the locale; other bytes stay as they
// are.
std::string Lower(std::string Text) {
    for (char& C : Text) {
        if (C >= 'A' && C <= 'Z') {
            C = static_cast<char>(C - 'A' + 'a');
        }
    }
    return Text;
}

// Matches without regard to case, so "Files" and "files" both give ppFiles. An unknown name throws
// instead of falling back to a default page.
int PageOfTab(const std::string& Value) {
    const std::string Tab = Lower(Value);
    if (Tab == "browser") {
        return ppBrowser;
    }
    if (Tab == "files") {
        return ppFiles;
    }
    if (Tab == "whatsnew") {
        return ppWhatsNew;
    }
    if (Tab == "errors") {
        return ppErrors;
    }
    throw Exception("Unknown panel page: '" + Value + "'");
}

int FilterOfKeyword(const std::string& Value) {
    static const std::pair<const char*, int> Keywords[] = {{"all", ftAll},
                                                           {"text", ftText},
                                                           {"graphics", ftGraphics},
                                                           {"multimedia", ftMultimedia},
                                                           {"textandgraphics", ftTextAndGraphics},
                                                           {"startpages", ftStartPages}};
    // The table's keywords are lower case, so folding the value is enough to ignore case.
    const std::string Key = Lower(Value);
    for (const auto& [Name, Filter] : Keywords) {
        if (Key == Name) {
            return Filter;
        }
    }
    throw Exception("Unknown file type: '" + Value + "'");
}

} // namespace

void TPanelBack::CommandRequest(TCommandManager&, TCommand& Command, bool& Handled,
                                std::string& Result) {
    Result.clear();
    Handled = true;
    if (Command.Name() == "viewsite") {
        ViewSite(Command);
    } else if (Command.Name() == "showwelcomepage") {
        ShowWelcomePage(Command);
    } else {
        Handled = false;
    }
}

void TPanelBack::ViewSite(const TCommand& Command) {
    // -1 marks a siteid that was not given, and is tested once the loop has seen all the
    // parameters.
    std::int32_t SiteId = -1;
    int Page = ppBrowser;
    int Filter = ftAll;
    int Navigation = ntSiteTree;
    for (int Index = 0; Index < Command.Count(); ++Index) {
        const TAttr& Attr = *Command.Attrs(Index);
        const std::string Value = Attr.Value().AsString();
        if (Attr.Name() == "siteid") {
            SiteId = Attr.Value().AsInteger();
        } else if (Attr.Name() == "navtype") {
            Navigation = Value == "sitehistory" ? ntSiteHistory : ntSiteTree;
        } else if (Attr.Name() == "tab") {
            Page = PageOfTab(Value);
        } else if (Attr.Name() == "filetypes") {
            Filter = FilterOfKeyword(Value);
        } else {
            throw Exception("Unknown parameter: '" + Attr.Name() + "'");
        }
    }
    if (SiteId == -1) {
        throw Exception("SiteID must be specified in call to ViewSite");
    }
    // A panel without a site list ends in the same "Unknown SiteID" error as a number the list
    // does not hold.
    TSite* Site = FSiteList != nullptr ? FSiteList->FindByRefNo(SiteId) : nullptr;
    if (Site == nullptr) {
        throw Exception("Unknown SiteID: '" + std::to_string(SiteId) + "'");
    }
    // The handler runs after the checks above, so a command with a bad parameter or site never
    // reaches it.
    if (OnViewSite) {
        OnViewSite(this, Site);
    }
    ShowSiteFiles(Site, Filter, false);
    CurrentSite = Site;
    NavigationType = Navigation;
    // With no browser available, a request for the browser page shows the files page instead.
    ShowPage(Page == ppBrowser && !BrowserAvailable ? ppFiles : Page);
    // Comes last because it reads the current page, CurrentSite and NavigationType, which the
    // lines above have just set.
    UpdateActions();
}

void TPanelBack::ShowWelcomePage(const TCommand& Command) {
    const TAttr* Page = Command.FindAttrExact("page");
    if (Page == nullptr) {
        throw Exception("ShowWelcomePage command must specify a Page parameter.");
    }
    ShowCommandPage(Page->Value().AsString(), &Command);
}

void TPanelBack::ShowWelcome() {
    // The browser is made once and kept. Its hook is attached before the first page is built, so
    // that page's own navigation already passes through CommandHook.
    if (!FCommandBrowser && FNewWelcome) {
        FCommandBrowser = new TBrowser(FNewWelcome, TBrowserControlKind::Commands, BrowserFactory);
        FCommandBrowser->SetMessageBoxes(FMessages);
        FCommandBrowser->OnBeforeNavigate2 = [this](TBrowser*, TBeforeNavigate2Args& Args) {
            CommandHook(Args);
        };
    }
    BrowserAvailable = FCommandBrowser && FCommandBrowser->HasBrowser();
    BuildCommandPage("welcome", nullptr);
    UpdateActions();
}

void TPanelBack::ShowCommandPage(const std::string& Name, const TTag* Attributes) {
    if (!FCommandBrowser && FNewWelcome) {
        // The window makes it through ShowWelcome first, with the command
        // hook; without that hook no link of the page can run a command.
        FCommandBrowser = new TBrowser(FNewWelcome, TBrowserControlKind::Commands, BrowserFactory);
    }
    BrowserAvailable = FCommandBrowser && FCommandBrowser->HasBrowser();
    // Compared before BuildCommandPage, which overwrites PageName. Showing the current page again
    // does not count as leaving a view.
    if (Name != PageName) {
        LeaveView();
    }
    BuildCommandPage(Name, Attributes);
    ActivatePage(FNewWelcome);
}

void TPanelBack::BuildCommandPage(const std::string& Name, const TTag* Attributes) {
    if (FMetaManager == nullptr) {
        return;
    }
    try {
        // If building fails, the error is shown and nothing is navigated; PageName still names the
        // page built before.
        FMetaManager->BuildPage(Name, Attributes);
    } catch (const std::exception& Error) {
        FMessages->Show({TMessageKind::Error, Error.what(), TMessageButtons::Ok}, nullptr);
        return;
    }
    // Must be raised before Navigate, since the hook takes the first navigation it sees as the
    // panel's own and clears the flag.
    OwnNavigationPending = true;
    if (FCommandBrowser) {
        FCommandBrowser->Navigate(FMetaManager->OutputFile());
    }
    if (!Name.empty() && Name != PageName) {
        PageName = Name;
        if (Attributes != nullptr) {
            PageAttributes.Assign(*Attributes);
        } else {
            PageAttributes.Clear();
        }
    }
}

// Decides on each navigation of the command browser: ordinary addresses load, the store page opens
// outside the program, and command addresses are run or refused.
void TPanelBack::CommandHook(TBeforeNavigate2Args& Args) {
    if (!TCommandManager::IsCommandURL(Args.URL)) {
        Args.Cancel = false;
        OwnNavigationPending = false;
        const std::string Store = StorePage;
        // The empty test is needed because find with an empty string succeeds on any address,
        // which would cancel every page.
        if (!Store.empty() && Args.URL.find(Store) != std::string::npos) {
            OpenWebPage(Store, false);
            Args.Cancel = true;
        }
        return;
    }
    // A command address is never loaded. It runs only when one of the
    // program's own pages asked for it in its main frame: a remote or
    // downloaded page must never reach a command.
    Args.Cancel = true;
    if (!OwnNavigationPending && FManager.MayDispatch(Args.URL, Args.PageURL, true)) {
        // An exception from the command ends here as a message and does not travel back into the
        // browser's callback.
        try {
            FManager.ExecuteCommand(Args.URL);
        } catch (const std::exception& Error) {
            FMessages->Show(
                {TMessageKind::Error,
                 std::string("Error executing application command '") + Error.what() + "'",
                 TMessageButtons::Ok},
                nullptr);
        }
    } else {
        GetLog().Add("Page command refused, not from the program's own page: " + Args.URL);
    }
    // Dropped whether the command ran, failed or was refused, so the state does not carry over to
    // the next navigation.
    OwnNavigationPending = false;
}
