#pragma once

#include "foundation/DateTime.h"
#include "sites/Schedule.h"
#include "sites/SiteTypes.h"

#include <cstdint>
#include <string>

// The plain values of a site record: everything but its lists (start
// addresses, filters, cookies, web actions). A copy is a snapshot that
// another thread may read while the record itself changes on the main
// thread. The initial values are the defaults of a new site.
struct TSiteSettings {
    // Site number, unique within its list; -1 until the list numbers it. Not
    // stored.
    std::int32_t RefNo = -1;
    std::string Name;
    // Local folder of the copy, ending in "/"; the site's data folder is this
    // followed by "Siteloom/".
    std::string Folder;
    // Remote address that the local folder mirrors.
    std::string RemoteRoot;
    std::string UserName;
    // Plain in memory; stored only in the protected form.
    std::string Password;
    // The stored text of a password that could not be turned back when it
    // was read: written back as it was until a new password is set.
    std::string KeptPassword;
    // Action of the next run, and of the last one.
    TSiteAction Action = TSiteAction::Strip;
    TSiteAction LastAction = TSiteAction::None;
    TFileTypeGroups FileTypes = TFileTypeGroups::All();
    // Upper and lower file-size limits; negative means no limit.
    std::int32_t MaxFileSize = -100;
    std::int32_t MinFileSize = -1;
    // On the start server, follow only pages below the start folder.
    bool PrimaryOnlySubs = true;
    // Link-depth limits on the start server and on other servers, and how
    // many servers away from the start server links are followed; -1 means
    // none.
    std::int32_t PrimaryDepth = -1;
    std::int32_t ServerDepth = -1;
    std::int32_t OtherDepth = -1;
    // Local file of the page the copy opens with.
    std::string RootFile;
    // Being downloaded or re-processed. Not stored.
    bool Running = false;
    // The actions the site offers now.
    TSiteActions Actions = {TSiteAction::Strip};
    // End of the last completed download.
    TDateTime LastUpdate = 0;
    // Bit 0: written during the current save of the sites file. Not stored.
    std::uint8_t Written = 0;
    bool DeleteOnUpdate = false;
    // 0 not paused, 1 paused while downloading and parsed, 2 paused while
    // downloading and not parsed, 3 paused while parsing.
    std::uint8_t PausedState = 0;
    // End status left by the parse of the current run (0, or 11 when a page
    // could not be parsed). Not stored.
    std::uint8_t ParseErrorStatus = 0;
    // Index in the file list where an interrupted parse resumes.
    std::int32_t NextToParse = 0;

    // The one-off download: when (0 at once, 1 not planned, 2 on the week
    // day of SchDay, 3 on the month day SchDate), the day code (0 the same
    // day, 1 the next day, 2..7 Monday..Saturday, 8 Sunday), the day of the
    // month and the time of day in minutes after midnight.
    std::uint8_t SchWhen = 0;
    std::uint8_t SchDay = 0;
    std::int32_t SchDate = 1;
    std::int32_t SchTime = 1380;

    // The site's own repeating update, used unless it follows a named
    // schedule: kind (0 none, 2 weekly on UpdDays, 3 monthly on UpdDate), week
    // days (bit 2 Monday .. bit 7 Saturday, bit 8 Sunday), day of the month,
    // time of day when not repeating, the repeat interval (negative: no
    // repeating, once at UpdTime), and the daily repeat window (1440 is the
    // end of the day). Times in minutes.
    std::uint8_t UpdWhen = 0;
    TDaySet UpdDays = TDaySet(0b1111100);
    std::int32_t UpdDate = 1;
    std::int32_t UpdTime = 420;
    std::int32_t UpdEveryTime = -120;
    std::int32_t UpdEveryStart = 540;
    std::int32_t UpdEveryFinish = 960;
    // The named schedule the site follows; -1 for its own update fields.
    std::int32_t ScheduleRefNo = -1;

    // Stored and read back; nothing else depends on it.
    bool AdvancedOptions = false;
    // When the site is next due; 0 means never. Computed, not stored.
    TDateTime NextDownloadTime = 0;
    // When a scheduled run was last attempted.
    TDateTime LastAttempt = 0;
    // Category path of the site's node in the site tree.
    std::string Path;
    bool QuickUpdate = true;
    bool ChangeExtensions = true;
    // Stored pages keep their links unchanged.
    bool NoReParse = false;
    // Fetch graphics from other servers.
    bool GraphicServers = true;

    // Counts of the last run; Pages and Files -1 until counted.
    std::int32_t Pages = -1;
    std::int32_t Files = -1;
    std::int32_t NewPages = 0;
    std::int32_t NewFiles = 0;
    // Index of the last file-list record that existed before the current
    // run; -1 when the run began with an empty list.
    std::int32_t OldLastFile = 0;
    std::int32_t ChangedFiles = 0;
    std::int32_t ChangedPages = 0;

    // Came from a read-only site file, whose own file is never rewritten.
    // Not stored.
    bool ReadOnly = false;
    // The site's own file is written at the next save of the list. Not
    // stored.
    bool WriteOwnFile = false;
    // The folder the site had before it was opened from another place. Not
    // stored.
    std::string OldFolder;
    // Ignore the query string when comparing file names.
    bool IgnoreQuery = false;
    bool StoreCookies = true;
    // Logins: HTTP authentication, the login page, asking at each download.
    bool HTTPLogin = false;
    std::string LoginURL;
    bool AuthPrompt = false;
    bool UseLoginURL = false;
    bool Login = false;
    // Local file of the site's icon.
    std::string IconFile;
    // The main window's record of the image that shows the site in its
    // trees. Not stored.
    std::int32_t TreeImageIndex = 0;
    TSiteType SiteType = TSiteType::Standard;
    // File that lists the pages of a multi-page site.
    std::string MultiPagesFile;
    bool RewriteHTTPS = false;

    bool operator==(const TSiteSettings&) const = default;
};
