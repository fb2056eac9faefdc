// The stored text of a site: one "site" tag whose attributes hold every
// stored value, the filter items, and the closing tag.
#include "sites/Site.h"

#include "foundation/ScramblePassword.h"
#include "sites/SiteTagValues.h"
#include "sites/StoredValue.h"

#include <string>
#include <string_view>

namespace {

// The wide parameter takes the byte codes and the 32-bit fields alike, all written as decimal
// digits.
void AppendNumber(std::string& Text, std::string_view Name, std::int64_t Value) {
    AppendQuotedValue(Text, Name, std::to_string(Value));
}

void AppendBoolean(std::string& Text, std::string_view Name, bool Value) {
    AppendQuotedValue(Text, Name, TagBooleanStr(Value));
}

// Gives up no precision: the text reads back as the same value.
void AppendDateTime(std::string& Text, std::string_view Name, TDateTime Value) {
    AppendQuotedValue(Text, Name, DateTimeToTagStr(Value));
}

// The bare name alone.
void AppendFlag(std::string& Text, std::string_view Name) {
    // ReadAttribute gets such a name with an empty value, so a flag works only for names it
    // accepts without one.
    Text += ' ';
    Text += Name;
}

// "2,3,8": the week-day members of the set in ascending order.
std::string WeekDaysText(TDaySet Days) {
    std::string Text;
    // The default set, bits 2 to 6, gives "2,3,4,5,6". Members outside 2 to 8, which a read number
    // may have set, are not written.
    for (int Day = 2; Day <= 8; ++Day) {
        if (!Days.Has(Day))
            continue;
        if (!Text.empty())
            Text += ',';
        Text += std::to_string(Day);
    }
    return Text;
}

// Each pair marks a departure from the default, so a site with default options gives an empty
// text. Pairs must stay two characters long, because the reader steps by two.
std::string OptionsText(const TSiteSettings& F) {
    std::string Text;
    if (!F.QuickUpdate)
        Text += "Nq";
    if (!F.ChangeExtensions)
        Text += "Nc";
    if (F.NoReParse)
        Text += "Nr";
    return Text;
}

} // namespace

// Appends to Text without clearing it, so several sites can be written one after another. Whatever
// is left out here must equal the value ReadTag starts from, or it would change on reading.
void TSite::WriteTag(std::string& Text) const {
    Text += "<site";
    AppendQuotedValue(Text, "name", F.Name);
    FStartURLs->WriteAttributes(Text);
    AppendQuotedValue(Text, "sitetype", SiteTypeName(F.SiteType));
    AppendQuotedValue(Text, "multipagesfile", F.MultiPagesFile);
    AppendQuotedValue(Text, "folder", F.Folder);
    AppendQuotedValue(Text, "remoteroot", F.RemoteRoot);
    AppendQuotedValue(Text, "username", F.UserName);
    // A password that could not be turned back is written in its stored form, so saving does not
    // lose it.
    AppendQuotedValue(Text, "key",
                      F.KeptPassword.empty() ? ScramblePassword(F.Password) : F.KeptPassword);
    AppendBoolean(Text, "login", F.Login);
    AppendBoolean(Text, "authprompt", F.AuthPrompt);
    AppendBoolean(Text, "httplogin", F.HTTPLogin);
    AppendBoolean(Text, "useloginurl", F.UseLoginURL);
    // Left out when empty, which is also what a new site starts with.
    if (!F.LoginURL.empty())
        AppendQuotedValue(Text, "loginurl", F.LoginURL);
    AppendQuotedValue(Text, "action", SiteActionName(F.Action));
    AppendQuotedValue(Text, "lastaction", SiteActionName(F.LastAction));
    // One attribute for each group in the set; ReadTag starts from an empty set and adds them up
    // again. The index serves both as enum value and as place in the name table.
    for (std::size_t Group = 0; Group < FileTypeGroupNames.size(); ++Group)
        if (F.FileTypes.Has(static_cast<TFileTypeGroup>(Group)))
            AppendQuotedValue(Text, "filetypes", FileTypeGroupNames[Group]);
    AppendNumber(Text, "maxfilesize", F.MaxFileSize);
    AppendNumber(Text, "minfilesize", F.MinFileSize);
    AppendBoolean(Text, "primaryonlysubs", F.PrimaryOnlySubs);
    AppendBoolean(Text, "graphicservers", F.GraphicServers);
    AppendNumber(Text, "primarydepth", F.PrimaryDepth);
    AppendNumber(Text, "serverdepth", F.ServerDepth);
    AppendNumber(Text, "otherdepth", F.OtherDepth);
    AppendQuotedValue(Text, "rootfile", F.RootFile);
    // ContinueUpdate is the last action; a new one added after it has to become the bound here, or
    // it would not be stored.
    for (int Action = 0; Action <= static_cast<int>(TSiteAction::ContinueUpdate); ++Action)
        if (F.Actions.Has(static_cast<TSiteAction>(Action)))
            AppendQuotedValue(Text, "actions", SiteActionName(static_cast<TSiteAction>(Action)));
    AppendDateTime(Text, "lastupdate", F.LastUpdate);
    AppendBoolean(Text, "advancedfiltering", AdvancedFiltering());
    AppendQuotedValue(Text, "advancedexpression", AdvancedExpression());
    if (F.DeleteOnUpdate)
        AppendFlag(Text, "deleteonupdate");
    // At most one of the flags is written. State 0 writes none and is read back as 0.
    if (F.PausedState == 1)
        AppendFlag(Text, "pauseddownloadingparse");
    else if (F.PausedState == 2)
        AppendFlag(Text, "pauseddownloadingnoparse");
    else if (F.PausedState == 3)
        AppendFlag(Text, "pausedparsing");
    if (F.NextToParse != 0)
        AppendNumber(Text, "nexttoparse", F.NextToParse);
    AppendNumber(Text, "schedulerefno", F.ScheduleRefNo);
    AppendNumber(Text, "schwhen", F.SchWhen);
    AppendNumber(Text, "schday", F.SchDay);
    AppendNumber(Text, "schdate", F.SchDate);
    AppendNumber(Text, "schtime", F.SchTime);
    // The update plan is written through the getters. For a site that follows a named schedule,
    // these attributes hold the schedule's values, and on reading they become the site's own, used
    // when the schedule is not found.
    AppendNumber(Text, "updwhen", GetUpdWhen());
    // An empty set is written too: left out, it would read back as the
    // default working week.
    AppendQuotedValue(Text, "upddays", WeekDaysText(GetUpdDays()));
    AppendNumber(Text, "upddate", GetUpdDate());
    AppendNumber(Text, "updtime", GetUpdTime());
    AppendNumber(Text, "updeverytime", GetUpdEveryTime());
    AppendNumber(Text, "updeverystart", GetUpdEveryStart());
    AppendNumber(Text, "updeveryfinish", GetUpdEveryFinish());
    AppendDateTime(Text, "lastattempt", F.LastAttempt);
    AppendBoolean(Text, "advancedoptions", F.AdvancedOptions);
    AppendQuotedValue(Text, "path", F.Path);
    AppendQuotedValue(Text, "options", OptionsText(F));
    AppendNumber(Text, "files", F.Files);
    AppendNumber(Text, "newfiles", F.NewFiles);
    AppendNumber(Text, "changedfiles", F.ChangedFiles);
    AppendNumber(Text, "pages", F.Pages);
    AppendNumber(Text, "newpages", F.NewPages);
    AppendNumber(Text, "changedpages", F.ChangedPages);
    AppendNumber(Text, "oldlastfile", F.OldLastFile);
    AppendBoolean(Text, "ignorequery", F.IgnoreQuery);
    AppendBoolean(Text, "storecookies", F.StoreCookies);
    AppendBoolean(Text, "rewritehttps", F.RewriteHTTPS);
    if (!F.IconFile.empty())
        AppendQuotedValue(Text, "iconfile", F.IconFile);
    // Must stay the last attributes of the tag: after a webaction, the reader offers each
    // attribute to that action before the site.
    FWebActionList->WriteAttributes(Text);
    Text += ">\r\n";
    // Filter items are tags of their own, after the site tag, where ReadFromTagText hands them to
    // the new filter list.
    FFilterList->WriteItems(Text);
    Text += "</site>\r\n";
}
