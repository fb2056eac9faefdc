/*
 * Takes the snapshot of site values and program options that a parse job carries, so that the
 * job's later work rests on that copy and not on the live site record.
 */
#include "engine/parse/SiteData.h"

#include "foundation/GlobalLocations.h"
#include "foundation/GlobalOptions.h"
#include "sites/DownloadedFile.h"
#include "sites/Site.h"
#include "sites/WebAction.h"

#include <algorithm>

TSiteParseSettings TSiteParseSettings::Of(const TSite& Site) {
    TSiteParseSettings S;
    S.Name = Site.Name();
    S.Folder = Site.Folder();
    S.RemoteRoot = Site.RemoteRoot();
    S.StartURL = Site.StartURL();
    S.RewriteHTTPS = Site.RewriteHTTPS();
    S.IgnoreQuery = Site.IgnoreQuery();
    S.ChangeExtensions = Site.ChangeExtensions();
    S.NoReParse = Site.NoReParse();
    S.NextToParse = Site.NextToParse();
    S.Secrets = TSecretFilter::Of(Site);
    // The "::" is needed: inside this member function the bare name would mean the struct's own
    // field.
    S.UseFastStripParser = ::UseFastStripParser.load();
    S.DialProtection = ::DialProtection.load();
    S.Notify = ::Notify.load();
    S.DontDeleteTempFiles = ::DontDeleteTempFiles.load();
    S.ProgramPages = ProgramFolder + "html/";
    // Workers is not set here and stays 0, which leaves the thread count to the parse.
    return S;
}

std::string TSiteParseSettings::RewriterRemoteRoot() const {
    if (!RemoteRoot.empty())
        return RemoteRoot;
    if (StartURL.find(':') == std::string::npos)
        return "http://" + StartURL;
    return StartURL;
}

TSiteData::TSiteData(TSite* Site, TFileList& FileList, TSiteAction Action, std::uint64_t RunId,
                     TSiteParseSettings Settings)
    : Site(Site), FileList(FileList), Action(Action), RunId(RunId), Settings(std::move(Settings)) {}

TSiteData::TSiteData(TSite& Site, TFileList& FileList, TSiteAction Action, std::uint64_t RunId)
    : TSiteData(&Site, FileList, Action, RunId, TSiteParseSettings::Of(Site)) {}
