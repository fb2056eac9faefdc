/*
 * Turns a page template into the output file and answers the questions the template asks on the
 * way. BuildPage resolves the name through PagePath and loads the template into a TMetaHTML, whose
 * queries come back to EvaluateQuery. That method answers history questions from FHistory and
 * passes unknown ones to the command manager. The history cursor belongs to the manager and not to
 * a single build, so a template has to ask firsthistory before it loops with morehistory,
 * currenthistory and nexthistory.
 */
#include "engine/MetaManager.h"

#include "sites/SiteHistory.h"

#include "foundation/DateUtil.h"
#include "foundation/GlobalLocations.h"
#include "foundation/GlobalOptions.h"
#include "foundation/PathContainment.h"
#include "foundation/UrlEscape.h"
#include "foundation/WebPageLauncher.h"
#include "platform/ByteText.h"
#include "platform/SafeFile.h"

#include <exception>
#include <filesystem>
#include <sstream>
#include <system_error>

TMetaManager::TMetaManager(TCommandManager& Manager)
    : FManager(Manager), FTemplateDir(ProgramFolder + "html/"),
      FOutputFile(DataFolder + "html/welcome.html") {
    FManager.AddOwnPage(FOutputFile);
}

TMetaManager::~TMetaManager() {
    FManager.RemoveOwnPage(FOutputFile);
}

void TMetaManager::SetTemplateDir(std::string Value) {
    FTemplateDir = std::move(Value);
}

void TMetaManager::SetOutputFile(std::string Value) {
    // The old name has to be unregistered before FOutputFile is overwritten; afterwards nothing
    // here would know it, and the old file would stay registered as an own page.
    FManager.RemoveOwnPage(FOutputFile);
    FOutputFile = std::move(Value);
    FManager.AddOwnPage(FOutputFile);
}

std::string TMetaManager::PagePath(const std::string& Name) const {
    std::string name = Name;
    const std::size_t slash = name.rfind('/');
    // The dot is looked for only after the last slash, so a dot in a folder name does not count as
    // an extension: "v1.2/start" becomes "v1.2/start.mhtml", while "start.html" stays as it is.
    if (name.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos) {
        name += ".mhtml";
    }
    // Page names come from the links of pages: they may only name templates.
    std::string path;
    // A full path is accepted only inside the template folder, and a relative name is resolved
    // against it. In both cases an empty path means refused.
    if (name.front() == '/') {
        if (IsPathInsideFolder(name, FTemplateDir)) {
            path = name;
        }
    } else {
        path = ContainedLocalPath(FTemplateDir, name);
    }
    if (path.empty()) {
        throw Exception("The page is not in the template folder");
    }
    return path;
}

void TMetaManager::BuildPage(const std::string& Name, const TTag* Request) {
    std::string fileName = Name.empty() ? FLastPage : Name;
    try {
        if (fileName.empty()) {
            throw Exception("No page was built before");
        }
        // FLastPage already holds a full path that went through PagePath, so a rebuild uses it
        // directly.
        const std::string path = Name.empty() ? FLastPage : PagePath(Name);
        // From here on an error message names the resolved file instead of the name that was asked
        // for.
        fileName = path;
        TMetaHTML meta;
        meta.SetTemplateDir(FTemplateDir);
        meta.OnQuery = [this](TMetaHTML* Sender, TTag* Tag, std::string& Value) {
            EvaluateQuery(Sender, Tag, Value);
        };
        if (Request != nullptr) {
            meta.PageVariables().Assign(*Request);
        }
        meta.LoadFromFile(path);
        // The page is first made completely in memory, so an error while the template is read or
        // expanded comes before the output file is touched.
        std::ostringstream page;
        meta.SaveToStream(page);

        // A page is replaced only by a complete one.
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(FOutputFile).parent_path(),
                                            ignored);
        platform::SafeFileWriter writer(FOutputFile, platform::FileAccess::Shared,
                                        platform::FileRole::SiteFile);
        writer.Write(page.str());
        if (!writer.Commit()) {
            throw Exception("Cannot write " + FOutputFile);
        }
        // The page is remembered only after the commit; a failed build leaves the earlier one as
        // the page an empty Name builds again.
        FLastPage = path;
    } catch (const std::exception& error) {
        throw Exception("Error processing file: " + fileName + " \"" + error.what() + "\".");
    }
}

void TMetaManager::EvaluateQuery(TMetaHTML*, TTag* Tag, std::string& Value) {
    Value.clear();
    if (Tag == nullptr || Tag->Count() == 0 || Tag->Attrs(0)->Name() != "command") {
        return;
    }
    const std::string question = platform::AsciiLowerCase(Tag->Attrs(0)->Value().AsString());
    const int historyCount = FHistory != nullptr ? FHistory->Count() : 0;
    if (question == "firsthistory") {
        FHistoryCursor = 0;
    } else if (question == "nexthistory") {
        // The cursor may run past the last entry. morehistory then answers "F", and HistoryFact
        // checks the range itself and returns an empty text.
        ++FHistoryCursor;
    } else if (question == "morehistory") {
        Value = historyCount > FHistoryCursor ? "T" : "F";
    } else if (question == "havehistory") {
        Value = historyCount > 0 ? "T" : "F";
    } else if (question == "currenthistory") {
        if (Tag->Count() >= 2 && Tag->Attrs(1)->Name() == "attr") {
            Value = HistoryFact(platform::AsciiLowerCase(Tag->Attrs(1)->Value().AsString()));
        }
    } else if (question == "sitequerystring") {
        Value = GetVersionQuery();
    } else if (question == "adverts") {
        Value = "F";
    } else if (question == "showdeals") {
        Value = ShowDeals ? "T" : "F";
    } else {
        // Everything else is asked of the handlers, as the command named by
        // the question with the tag's attributes.
        TCommand command;
        // The tag's attributes travel with the command, so handlers find their parameters there. A
        // tag with command=RemovePaused and id=12 becomes the command "removepaused", and
        // TActiveList reads 12 from its id.
        command.Assign(*Tag);
        command.SetName(question);
        FManager.Execute(command, Value);
    }
}

namespace {

// What the run of a history entry did, after the site's name.
std::string HistoryOutcomeText(const TSiteFacts& Site) {
    // LastAction chooses the verb: 1 is an update, 2 and 4 are a resume, and any other value reads
    // as a download. Only the completed and unknown outcomes use it, so LastAction 2 with
    // CompletedWithErrors gives "was resumed, with errors: some files could not be fetched."
    const char* done = Site.LastAction == 1                           ? "was updated"
                       : Site.LastAction == 2 || Site.LastAction == 4 ? "was resumed"
                                                                      : "was downloaded";
    switch (static_cast<TRunOutcome>(Site.Outcome)) {
    case TRunOutcome::Completed:
        return std::string(done) + ".";
    case TRunOutcome::CompletedWithErrors:
        return std::string(done) + ", with errors: some files could not be fetched.";
    case TRunOutcome::Paused:
        return "was stopped by you before it was complete. Resume carries on.";
    case TRunOutcome::ServerStopped:
        return "paused itself: its server stopped answering. Resume carries on.";
    case TRunOutcome::Failed:
        return "failed before it was complete (the status window lists the errors).";
    case TRunOutcome::Interrupted:
        return "was stopped when the program was closed. Resume carries on.";
    // There is no default branch: an Outcome number outside the enumeration also leaves the switch
    // and gets the plain sentence below.
    case TRunOutcome::Unknown:
        break;
    }
    return std::string(done) + ".";
}

} // namespace

std::string TMetaManager::HistoryFact(const std::string& Fact) const {
    // The cursor is checked on each call, because templates move it freely and the history can be
    // absent or shorter than before.
    if (FHistory == nullptr || FHistoryCursor < 0 || FHistoryCursor >= FHistory->Count()) {
        return {};
    }
    const std::optional<TSiteFacts> site = FHistory->GetSite(FHistoryCursor);
    if (!site) {
        return {};
    }
    const auto yesNo = [](bool Value) { return std::string(Value ? "T" : "F"); };
    // An entry shows the time its own run ended; an entry of an older file
    // the site's last finished download. A site that has never finished a
    // download has no date to show (its zero date would read as 1899-12-30).
    const TDateTime when = site->RunEnded > 0 ? site->RunEnded : site->LastUpdate;
    if (Fact == "date") {
        return when > 0 ? XMLEncode(FriendlyDateStr(when)) : std::string();
    }
    if (Fact == "time") {
        return when > 0 ? XMLEncode(TimeToAmPmStr(when)) : std::string();
    }
    if (Fact == "outcome") {
        return XMLEncode(HistoryOutcomeText(*site));
    }
    if (Fact == "name") {
        return XMLEncode(site->Name);
    }
    if (Fact == "wasupdated") {
        // At most one of wasupdated, wasresumed and wasstripped is "T", since they test different
        // values of LastAction.
        return yesNo(site->LastAction == 1);
    }
    if (Fact == "wasresumed") {
        return yesNo(site->LastAction == 2 || site->LastAction == 4);
    }
    if (Fact == "wasstripped") {
        return yesNo(site->LastAction == 0);
    }
    if (Fact == "newpagecount") {
        // The cast comes before the addition, so the sum is made in 64 bits: 2000000000 new and
        // 2000000000 changed pages give 4000000000.
        return std::to_string(static_cast<int64_t>(site->NewPages) + site->ChangedPages);
    }
    if (Fact == "siteid") {
        return std::to_string(site->RefNo);
    }
    if (Fact == "haveicon") {
        std::error_code ignored;
        // The error code form keeps a file system error from being thrown into the page build; the
        // answer is then "F".
        return yesNo(!site->IconFile.empty() &&
                     std::filesystem::is_regular_file(site->IconFile, ignored));
    }
    if (Fact == "icon") {
        return XMLEncode(site->IconFile);
    }
    return {};
}
