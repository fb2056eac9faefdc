#pragma once

#include "engine/SiteLookup.h"
#include "foundation/CmdMgr.h"
#include "foundation/MetaHTML.h"

#include <string>

// Builds the program's own pages (the start page and the pages it links to)
// from the page templates shipped in the program's "html/" folder, always into
// the same output file, which the content panel then shows. The questions of
// a template about recently downloaded sites are answered here from the site
// history; every other question goes to the command manager, so that the
// active list, the grabber, the news feed and the main window answer their
// own.
class TMetaManager {
public:
    // The output file is registered with Manager as one of the program's own
    // pages, the only pages whose "app://" links may run commands.
    explicit TMetaManager(TCommandManager& Manager = CommandManager());
    ~TMetaManager();
    TMetaManager(const TMetaManager&) = delete;
    TMetaManager& operator=(const TMetaManager&) = delete;

    // The recently downloaded sites; not owned, none at first.
    void SetHistory(const TSiteHistoryLookup* History) { FHistory = History; }
    // The folder of the templates, ending in "/": the program folder +
    // "html/" at first.
    const std::string& TemplateDir() const { return FTemplateDir; }
    void SetTemplateDir(std::string Value);
    // The page built: the data folder + "html/welcome.html" at first.
    const std::string& OutputFile() const { return FOutputFile; }
    void SetOutputFile(std::string Value);
    // The full file name of the template built last.
    const std::string& LastPage() const { return FLastPage; }

    // Builds the template Name (the last page again when Name is empty) into
    // the output file. A name is taken in the template folder and gets
    // ".mhtml" when it has no extension; a name that would leave the template
    // folder is refused. The attributes of Request (the page request, an
    // "app://" command) become the page variables. Any error raises Exception
    // "Error processing file: " + the file name + " \"" + the error + "\"."
    // and leaves the output file as it was.
    void BuildPage(const std::string& Name, const TTag* Request);

    // Answers a template's question (a tag whose first attribute is
    // "command"); Value starts empty.
    void EvaluateQuery(TMetaHTML* Sender, TTag* Tag, std::string& Value);

private:
    std::string PagePath(const std::string& Name) const;
    std::string HistoryFact(const std::string& Fact) const;

    TCommandManager& FManager;
    const TSiteHistoryLookup* FHistory = nullptr;
    int FHistoryCursor = 0;
    std::string FLastPage;
    std::string FTemplateDir;
    std::string FOutputFile;
};
