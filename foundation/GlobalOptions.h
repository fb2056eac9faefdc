#pragma once

#include "foundation/DateTime.h"

#include <atomic>
#include <cstdint>
#include <string>

// The program-wide options. Each is kept under its own name in the section
// "Settings" of Globals.dat (foundation/GlobalsFile.h); its key, its stored
// form and its default are given once, in the table of OptionKeys()
// (foundation/GlobalOptionTable.h). The variables start empty until
// SetGlobalDefaults. Only the main thread writes them: at start-up, in the
// Options dialog and at the end.
//
// Threads: the parse thread reads DialProtection, Notify and
// UseFastStripParser while the main thread may change them from the Options
// dialog, so those three are atomic. Every other option is read on the main
// thread only; work handed to another thread takes a copy of what it needs.

inline int32_t Retries{};       // times a failed file is tried again
inline int32_t TimeOut{};       // connection time-out in seconds
inline int32_t Paralel{};       // parallel downloads (connection slots)
inline bool Disconnect{};       // hang up when the downloads are done
inline bool UseProxy{};         // use a proxy server
inline std::string ProxyName{}; // proxy host
inline std::string ProxyPort{}; // proxy port, kept as text
inline std::string ProxyUsername{};
inline std::string Key{};         // password at the proxy, in the clear in memory only
inline std::string DefaultRoot{}; // folder under which new sites get their folders
inline uint8_t DefaultRange{};    // new sites: 0 whole site, 1 single page
inline uint8_t DefaultSpeed{};    // new sites: 0 all items, 1 no large files, 2 text only
inline bool Recycle{};            // deleted items go to the trash
inline std::string Connection{};  // dial-up connection to dial
inline bool UseDialup{};          // the internet is reached by dialling
inline bool SilentConnect{};      // dial without asking
inline bool Clipboard{};          // watch the clipboard for addresses
inline std::atomic<int32_t> DialProtection{}; // level 0 to 4, see DialProtectionNames
inline std::atomic<bool> Notify{};            // tell the desktop about written files
inline int32_t LargeFile{};
inline bool VerboseLog{};
inline int32_t Referer{};           // User-Agent: 0 own, 1 Internet Explorer, 2 Firefox, 3 custom
inline std::string CustomReferer{}; // the user's own User-Agent text
inline bool Usebrowser{};           // show pages in the built-in browser
inline bool HomeToRoot{};           // Home goes to the root page of the current site
inline bool SchStartAutomatic{};    // run in the background when tasks are due
inline bool SchDisconnect{};        // hang up when the queued sites are done
inline bool SchClose{};             // close when the queued sites are done
inline bool schShutDown{};          // shut the computer down when they are done
// The three limits apply only while greater than 0; the Options dialog keeps
// a limit that is switched off as its negated value.
inline int32_t SchMaxTime{};      // minutes online
inline int32_t SchMaxAllFiles{};  // files over all sites
inline int32_t SchMaxSiteFiles{}; // files of each site
inline uint8_t SchManStart{};     // queued sites: 0 connect at once, 1 ask first
inline bool ShowImages{};
inline double LastInfoUpdate{};
inline bool SocksAuthenticate{};
inline std::string SocksServer{};
inline std::string SocksPort{};
inline std::string SocksLevel{}; // "4", "4A" or "5"
inline std::string SocksUserCode{};
inline std::string SocksPassword{}; // in the clear in memory only
inline bool NavigateBrowserOnly{};  // Back and Forward affect only the browser
inline int32_t Pages{};
inline int32_t Sub{};
inline bool ShowTree{};
inline TDateTime NewsFeedLastUpdate{};
inline bool ShowInTray{};
inline bool ShowDeals{}; // written but never read back: every run starts with it on
// Mebibytes that downloads leave free on the disk of a copy, and at least 2%
// of that disk; a run pauses when its disk falls to the floor. 0 or less:
// no floor (the disk is written until it is full).
inline int32_t MinFreeSpace{};

// Program-wide values without a key.
inline std::atomic<bool> UseFastStripParser = true; // page-parser rewriter (true) or the older one
inline int32_t NewsFeedIntervalDays = 1;            // days between fetches of the news feed

// Sets every option and keyless value to its default (DefaultRoot to
// UserDocumentsFolder, so the locations come first) and lists the system's
// dial-up connections for the check that follows the loading.
void SetGlobalDefaults();
