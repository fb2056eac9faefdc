#pragma once

#include "foundation/Exception.h"
#include "sites/CookieList.h"
#include "sites/FilterList.h"
#include "sites/NextDownloadTime.h"
#include "sites/SiteOwner.h"
#include "sites/SiteSettings.h"
#include "sites/StartURL.h"
#include "sites/WebActionList.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TSchedule;
class TTag;

// A site's stored text that cannot be read ("Site: Unknown attribute: "), or
// a site that may not be read while it runs.
class ESiteError : public Exception {
public:
    using Exception::Exception;
};

class TSite;
using TSiteNotifyEvent = std::function<void(TSite* Sender)>;

// Everything the program knows about one registered site: its settings
// (TSiteSettings), its start addresses, URL filters, cookies and web
// actions, and when it is next due.
//
// Lives on the main thread. Settings() is a plain copy for another thread;
// the lists are the engine's while the site runs (it keeps pointers into
// them), which is why a running site is never read anew in place.
class TSite {
public:
    // Owner may be null (a site outside any list: no named schedules, and
    // strict reading).
    TSite(TSiteOwner* Owner, std::int32_t RefNo);
    TSite(const TSite&) = delete;
    TSite& operator=(const TSite&) = delete;

    TSiteOwner* Owner() const { return FOwner; }
    // The plain values; a copy of them is a snapshot.
    const TSiteSettings& Settings() const { return F; }

    // Puts every value to its default (RefNo stays), recomputes the next
    // due time, empties the start addresses and has expired cookies dropped
    // on load.
    void SetDefaults();

    // Raised with the site as sender after a setter changed a value.
    const TSiteNotifyEvent& OnChange() const { return FOnChange; }
    // Also raises the new event.
    void SetOnChange(TSiteNotifyEvent Value);
    // Raises OnChange when it is assigned.
    void Changed();

    // ---- the owned lists ----
    TStartURLList& StartURLs() { return *FStartURLs; }
    const TStartURLList& StartURLs() const { return *FStartURLs; }
    TFilterList& FilterList() { return *FFilterList; }
    const TFilterList& FilterList() const { return *FFilterList; }
    TCookieList& CookieList() { return FCookieList; }
    const TCookieList& CookieList() const { return FCookieList; }
    TWebActionList& WebActionList() { return *FWebActionList; }
    const TWebActionList& WebActionList() const { return *FWebActionList; }

    // The address of the first start address; empty when there is none.
    std::string StartURL() const;
    // Sets the first start address's address, appending one when there is
    // none.
    void SetStartURL(std::string Value);

    // The advanced-filtering flag and expression of the filter list; the
    // setters raise the change event.
    bool AdvancedFiltering() const { return FFilterList->AdvancedFiltering(); }
    void SetAdvancedFiltering(bool Value);
    const std::string& AdvancedExpression() const { return FFilterList->AdvancedExpression(); }
    void SetAdvancedExpression(std::string Value);
    // Compiles the filter expression; raises EExpressionError.
    void PrepareFilters() { FFilterList->Prepare(); }

    // ---- values whose setters raise the change event ----
    const std::string& Name() const { return F.Name; }
    void SetName(std::string Value) { Set(&TSiteSettings::Name, std::move(Value)); }
    // Kept as given (a local path; its case matters), with a "/" added when
    // it does not end in one. Also names the cookie file: the folder followed
    // by "Siteloom/Cookies.dat" (none for an empty folder).
    const std::string& Folder() const { return F.Folder; }
    void SetFolder(std::string Value);
    const std::string& UserName() const { return F.UserName; }
    void SetUserName(std::string Value) { Set(&TSiteSettings::UserName, std::move(Value)); }
    const std::string& Password() const { return F.Password; }
    // A new value replaces one kept as stored; setting the same (empty) value
    // again, as a dialog does on OK, keeps it.
    void SetPassword(std::string Value) {
        if (Value != F.Password)
            F.KeptPassword.clear();
        Set(&TSiteSettings::Password, std::move(Value));
    }
    TSiteAction Action() const { return F.Action; }
    void SetAction(TSiteAction Value) { Set(&TSiteSettings::Action, Value); }
    TSiteAction LastAction() const { return F.LastAction; }
    void SetLastAction(TSiteAction Value) { Set(&TSiteSettings::LastAction, Value); }
    TFileTypeGroups FileTypes() const { return F.FileTypes; }
    void SetFileTypes(TFileTypeGroups Value) { Set(&TSiteSettings::FileTypes, Value); }
    std::int32_t MaxFileSize() const { return F.MaxFileSize; }
    void SetMaxFileSize(std::int32_t Value) { Set(&TSiteSettings::MaxFileSize, Value); }
    std::int32_t MinFileSize() const { return F.MinFileSize; }
    void SetMinFileSize(std::int32_t Value) { Set(&TSiteSettings::MinFileSize, Value); }
    bool PrimaryOnlySubs() const { return F.PrimaryOnlySubs; }
    void SetPrimaryOnlySubs(bool Value) { Set(&TSiteSettings::PrimaryOnlySubs, Value); }
    bool GraphicServers() const { return F.GraphicServers; }
    void SetGraphicServers(bool Value) { Set(&TSiteSettings::GraphicServers, Value); }
    std::int32_t PrimaryDepth() const { return F.PrimaryDepth; }
    void SetPrimaryDepth(std::int32_t Value) { Set(&TSiteSettings::PrimaryDepth, Value); }
    std::int32_t ServerDepth() const { return F.ServerDepth; }
    void SetServerDepth(std::int32_t Value) { Set(&TSiteSettings::ServerDepth, Value); }
    std::int32_t OtherDepth() const { return F.OtherDepth; }
    void SetOtherDepth(std::int32_t Value) { Set(&TSiteSettings::OtherDepth, Value); }
    const std::string& RootFile() const { return F.RootFile; }
    void SetRootFile(std::string Value) { Set(&TSiteSettings::RootFile, std::move(Value)); }
    bool Running() const { return F.Running; }
    void SetRunning(bool Value) { Set(&TSiteSettings::Running, Value); }
    TSiteActions Actions() const { return F.Actions; }
    void SetActions(TSiteActions Value) { Set(&TSiteSettings::Actions, Value); }
    bool DeleteOnUpdate() const { return F.DeleteOnUpdate; }
    void SetDeleteOnUpdate(bool Value) { Set(&TSiteSettings::DeleteOnUpdate, Value); }
    bool AdvancedOptions() const { return F.AdvancedOptions; }
    void SetAdvancedOptions(bool Value) { Set(&TSiteSettings::AdvancedOptions, Value); }
    bool QuickUpdate() const { return F.QuickUpdate; }
    void SetQuickUpdate(bool Value) { Set(&TSiteSettings::QuickUpdate, Value); }
    bool ChangeExtensions() const { return F.ChangeExtensions; }
    void SetChangeExtensions(bool Value) { Set(&TSiteSettings::ChangeExtensions, Value); }
    bool NoReParse() const { return F.NoReParse; }
    void SetNoReParse(bool Value) { Set(&TSiteSettings::NoReParse, Value); }
    bool RewriteHTTPS() const { return F.RewriteHTTPS; }
    void SetRewriteHTTPS(bool Value) { Set(&TSiteSettings::RewriteHTTPS, Value); }
    std::uint8_t PausedState() const { return F.PausedState; }
    void SetPausedState(std::uint8_t Value) { Set(&TSiteSettings::PausedState, Value); }
    TSiteType SiteType() const { return F.SiteType; }
    void SetSiteType(TSiteType Value) { Set(&TSiteSettings::SiteType, Value); }
    const std::string& MultiPagesFile() const { return F.MultiPagesFile; }
    void SetMultiPagesFile(std::string Value) {
        Set(&TSiteSettings::MultiPagesFile, std::move(Value));
    }
    bool AuthPrompt() const { return F.AuthPrompt; }
    void SetAuthPrompt(bool Value) { Set(&TSiteSettings::AuthPrompt, Value); }
    bool HTTPLogin() const { return F.HTTPLogin; }
    void SetHTTPLogin(bool Value) { Set(&TSiteSettings::HTTPLogin, Value); }
    const std::string& LoginURL() const { return F.LoginURL; }
    void SetLoginURL(std::string Value) { Set(&TSiteSettings::LoginURL, std::move(Value)); }
    bool Login() const { return F.Login; }
    void SetLogin(bool Value) { Set(&TSiteSettings::Login, Value); }
    // The login given in a start address: it becomes the site's user name and
    // password, sent as an HTTP login when the site had no login of its own.
    void TakeAddressLogin(const std::string& User, const std::string& Password);
    bool UseLoginURL() const { return F.UseLoginURL; }
    void SetUseLoginURL(bool Value) { Set(&TSiteSettings::UseLoginURL, Value); }

    // ---- the plans: their setters recompute the next due time, then raise
    // the change event ----
    TDateTime LastUpdate() const { return F.LastUpdate; }
    void SetLastUpdate(TDateTime Value) { SetPlan(&TSiteSettings::LastUpdate, Value); }
    std::int32_t ScheduleRefNo() const { return F.ScheduleRefNo; }
    void SetScheduleRefNo(std::int32_t Value) { SetPlan(&TSiteSettings::ScheduleRefNo, Value); }
    std::uint8_t SchWhen() const { return F.SchWhen; }
    void SetSchWhen(std::uint8_t Value) { SetPlan(&TSiteSettings::SchWhen, Value); }
    std::uint8_t SchDay() const { return F.SchDay; }
    void SetSchDay(std::uint8_t Value) { SetPlan(&TSiteSettings::SchDay, Value); }
    std::int32_t SchDate() const { return F.SchDate; }
    void SetSchDate(std::int32_t Value) { SetPlan(&TSiteSettings::SchDate, Value); }
    std::int32_t SchTime() const { return F.SchTime; }
    void SetSchTime(std::int32_t Value) { SetPlan(&TSiteSettings::SchTime, Value); }
    std::uint8_t UpdWhen() const { return F.UpdWhen; }
    void SetUpdWhen(std::uint8_t Value) { SetPlan(&TSiteSettings::UpdWhen, Value); }
    TDaySet UpdDays() const { return F.UpdDays; }
    void SetUpdDays(TDaySet Value) { SetPlan(&TSiteSettings::UpdDays, Value); }
    std::int32_t UpdDate() const { return F.UpdDate; }
    void SetUpdDate(std::int32_t Value) { SetPlan(&TSiteSettings::UpdDate, Value); }
    std::int32_t UpdTime() const { return F.UpdTime; }
    void SetUpdTime(std::int32_t Value) { SetPlan(&TSiteSettings::UpdTime, Value); }
    std::int32_t UpdEveryTime() const { return F.UpdEveryTime; }
    void SetUpdEveryTime(std::int32_t Value) { SetPlan(&TSiteSettings::UpdEveryTime, Value); }
    std::int32_t UpdEveryStart() const { return F.UpdEveryStart; }
    void SetUpdEveryStart(std::int32_t Value) { SetPlan(&TSiteSettings::UpdEveryStart, Value); }
    std::int32_t UpdEveryFinish() const { return F.UpdEveryFinish; }
    void SetUpdEveryFinish(std::int32_t Value) { SetPlan(&TSiteSettings::UpdEveryFinish, Value); }
    // Recomputes the next due time; raises no change event.
    TDateTime LastAttempt() const { return F.LastAttempt; }
    void SetLastAttempt(TDateTime Value);
    // When the site is next due; 0 means never.
    TDateTime NextDownloadTime() const { return F.NextDownloadTime; }

    // ---- values set directly, without a change event ----
    std::int32_t RefNo() const { return F.RefNo; }
    void SetRefNo(std::int32_t Value) { F.RefNo = Value; }
    const std::string& RemoteRoot() const { return F.RemoteRoot; }
    void SetRemoteRoot(std::string Value) { F.RemoteRoot = std::move(Value); }
    std::int32_t NextToParse() const { return F.NextToParse; }
    void SetNextToParse(std::int32_t Value) { F.NextToParse = Value; }
    std::uint8_t ParseErrorStatus() const { return F.ParseErrorStatus; }
    void SetParseErrorStatus(std::uint8_t Value) { F.ParseErrorStatus = Value; }
    const std::string& Path() const { return F.Path; }
    void SetPath(std::string Value) { F.Path = std::move(Value); }
    bool IgnoreQuery() const { return F.IgnoreQuery; }
    void SetIgnoreQuery(bool Value) { F.IgnoreQuery = Value; }
    bool StoreCookies() const { return F.StoreCookies; }
    void SetStoreCookies(bool Value) { F.StoreCookies = Value; }
    const std::string& IconFile() const { return F.IconFile; }
    void SetIconFile(std::string Value) { F.IconFile = std::move(Value); }
    std::int32_t TreeImageIndex() const { return F.TreeImageIndex; }
    void SetTreeImageIndex(std::int32_t Value) { F.TreeImageIndex = Value; }
    std::int32_t Pages() const { return F.Pages; }
    void SetPages(std::int32_t Value) { F.Pages = Value; }
    std::int32_t Files() const { return F.Files; }
    void SetFiles(std::int32_t Value) { F.Files = Value; }
    std::int32_t NewPages() const { return F.NewPages; }
    void SetNewPages(std::int32_t Value) { F.NewPages = Value; }
    std::int32_t NewFiles() const { return F.NewFiles; }
    void SetNewFiles(std::int32_t Value) { F.NewFiles = Value; }
    std::int32_t OldLastFile() const { return F.OldLastFile; }
    void SetOldLastFile(std::int32_t Value) { F.OldLastFile = Value; }
    std::int32_t ChangedFiles() const { return F.ChangedFiles; }
    void SetChangedFiles(std::int32_t Value) { F.ChangedFiles = Value; }
    std::int32_t ChangedPages() const { return F.ChangedPages; }
    void SetChangedPages(std::int32_t Value) { F.ChangedPages = Value; }
    bool ReadOnly() const { return F.ReadOnly; }
    void SetReadOnly(bool Value) { F.ReadOnly = Value; }
    bool WriteOwnFile() const { return F.WriteOwnFile; }
    void SetWriteOwnFile(bool Value) { F.WriteOwnFile = Value; }
    const std::string& OldFolder() const { return F.OldFolder; }
    void SetOldFolder(std::string Value) { F.OldFolder = std::move(Value); }
    std::uint8_t Written() const { return F.Written; }
    void SetWritten(std::uint8_t Value) { F.Written = Value; }

    // ---- the update plan in effect: the named schedule's when the site
    // follows one, else the site's own ----
    // The named schedule numbered ScheduleRefNo among the owner's; null when
    // there is no owner, it has no schedules, or none has that number.
    const TSchedule* GetSchedule() const;
    // 0 for a manual schedule, else its kind.
    std::uint8_t GetUpdWhen() const;
    TDaySet GetUpdDays() const;
    // 1 where the chosen day is 0.
    std::int32_t GetUpdDate() const;
    std::int32_t GetUpdTime() const;
    std::int32_t GetUpdEveryTime() const;
    std::int32_t GetUpdEveryStart() const;
    std::int32_t GetUpdEveryFinish() const;
    // The one-off download plan and the update plan in effect.
    TDownloadPlan GetDownloadPlan() const;
    TUpdatePlan GetUpdatePlan() const;
    // When the site is next due counted from From (0: now): the one-off
    // download when it is planned, else the update; 0 means never.
    TDateTime GetNextDownloadTime(TDateTime From = 0) const;

    // ---- the stored form: one "site" tag, its filter items, "</site>" ----
    // Appends the site's stored text; a line break ends the opening tag and
    // each of the lines after it. Raises EPasswordError when the password or
    // post data cannot be protected.
    void WriteTag(std::string& Text) const;
    // Reads a site tag: its attributes in order (ReadAttributes) into a fresh
    // record of defaults with no start addresses, web actions or filter
    // items (the filter items follow the tag and are read by its reader),
    // whose values and lists then replace this site's. The file types and the
    // offered actions start empty and the one-off download unplanned, so that
    // a tag written before these were stored reads as it did. What the list
    // and the engine keep (RefNo, ReadOnly, WriteOwnFile, OldFolder, Written)
    // and the cookies stay. Raises ESiteError for a site that is running, and
    // the errors of ReadAttribute; the site is then unchanged.
    void ReadTag(const TTag& Tag);
    // Reads each attribute of Tag in order without resetting anything first
    // (a web action's attributes follow its webaction attribute). Numbers
    // that are none keep the value they had and are reported to the event
    // log in one line.
    void ReadAttributes(const TTag& Tag);
    // Reads one attribute; Value as the tag held it, already decoded
    // (StoredValue). Raises ESiteError "Site: Unknown attribute: " and the
    // name for a name no site reads when the owner is strict (always without
    // owner), and EWebActionError for an unknown web-action type.
    void ReadAttribute(std::string_view Name, const std::string& Value);
    // Reads a text holding a site tag as WriteTag writes it: ReadTag on the
    // site tag, and the filter items after it into the filter list. Raises
    // ESiteError "Unknown tag: " and the name for any other tag. Returns
    // this site.
    TSite* ReadFromTagText(const std::string& Text);

private:
    template <typename T> void Set(T TSiteSettings::*Field, T Value) {
        F.*Field = std::move(Value);
        Changed();
    }
    template <typename T> void SetPlan(T TSiteSettings::*Field, T Value) {
        F.*Field = std::move(Value);
        RecomputeNextDownloadTime();
        Changed();
    }
    void RecomputeNextDownloadTime();
    void SetCookieFileName();
    // Takes the stored values and the lists of Read, a record just read for
    // this one.
    void TakeReadValues(TSite& Read);
    // Reads a number attribute; false (the field unchanged, the name noted
    // for the report) when Value is none.
    bool ReadNumber(std::string_view Name, const std::string& Value);
    void NoteBadNumber(std::string_view Name);

    TSiteOwner* FOwner;
    TSiteSettings F;
    TSiteNotifyEvent FOnChange;
    // Declared in this order so that the web actions go first, then the
    // cookies, the filters and the start addresses. Held by pointer so that
    // a site read anew takes the lists of the record it was read into.
    std::unique_ptr<TStartURLList> FStartURLs = std::make_unique<TStartURLList>(this);
    std::unique_ptr<TFilterList> FFilterList = std::make_unique<TFilterList>();
    TCookieList FCookieList;
    std::unique_ptr<TWebActionList> FWebActionList = std::make_unique<TWebActionList>();
    // A webaction attribute was read: the attributes that follow belong to
    // the last web action. Only while a tag is read, or after a webaction
    // handed to ReadAttribute alone.
    bool FReadingWebAction = false;
    // The names of number attributes that held no number, while a tag is
    // read; null otherwise.
    std::vector<std::string>* FBadNumbers = nullptr;
};
