#pragma once

#include "foundation/DateTime.h"

#include <atomic>
#include <cstdint>
#include <string>

// The program-wide options. Each is kept under its own name in the section
// "Settings" of Globals.dat (foundation/GlobalsFile.h). Only the main thread
// writes them: at start-up, in the Options dialog and at the end.
//
// Threads: the parse thread reads DialProtection, Notify and
// UseFastStripParser while the main thread may change them from the Options
// dialog, so those three are atomic. Every other option is read on the main
// thread only; work handed to another thread takes a copy of what it needs.

extern int32_t Retries;       // times a failed file is tried again
extern int32_t TimeOut;       // connection time-out in seconds
extern int32_t Paralel;       // parallel downloads (connection slots)
extern bool Disconnect;       // hang up when the downloads are done
extern bool UseProxy;         // use a proxy server
extern std::string ProxyName; // proxy host
extern std::string ProxyPort; // proxy port, kept as text
extern std::string ProxyUsername;
extern std::string Key;                     // password at the proxy, in the clear in memory only
extern std::string DefaultRoot;             // folder under which new sites get their folders
extern uint8_t DefaultRange;                // new sites: 0 whole site, 1 single page
extern uint8_t DefaultSpeed;                // new sites: 0 all items, 1 no large files, 2 text only
extern bool Recycle;                        // deleted items go to the trash
extern std::string Connection;              // dial-up connection to dial
extern bool UseDialup;                      // the internet is reached by dialling
extern bool SilentConnect;                  // dial without asking
extern bool Clipboard;                      // watch the clipboard for addresses
extern std::atomic<int32_t> DialProtection; // level 0 to 4, see DialProtectionNames
extern std::atomic<bool> Notify;            // tell the desktop about written files
extern int32_t LargeFile;
extern bool VerboseLog;
extern int32_t Referer;           // User-Agent: 0 own, 1 Internet Explorer, 2 Firefox, 3 custom
extern std::string CustomReferer; // the user's own User-Agent text
extern bool Usebrowser;           // show pages in the built-in browser
extern bool HomeToRoot;           // Home goes to the root page of the current site
extern bool SchStartAutomatic;    // run in the background when tasks are due
extern bool SchDisconnect;        // hang up when the queued sites are done
extern bool SchClose;             // close when the queued sites are done
extern bool schShutDown;          // shut the computer down when they are done
// The three limits apply only while greater than 0; the Options dialog keeps
// a limit that is switched off as its negated value.
extern int32_t SchMaxTime;      // minutes online
extern int32_t SchMaxAllFiles;  // files over all sites
extern int32_t SchMaxSiteFiles; // files of each site
extern uint8_t SchManStart;     // queued sites: 0 connect at once, 1 ask first
extern bool ShowImages;
extern double LastInfoUpdate;
extern bool SocksAuthenticate;
extern std::string SocksServer;
extern std::string SocksPort;
extern std::string SocksLevel; // "4", "4A" or "5"
extern std::string SocksUserCode;
extern std::string SocksPassword; // in the clear in memory only
extern bool NavigateBrowserOnly;  // Back and Forward affect only the browser
extern int32_t Pages;
extern int32_t Sub;
extern bool ShowTree;
extern TDateTime NewsFeedLastUpdate;
extern bool ShowInTray;
extern bool ShowDeals; // written but never read back: every run starts with it on

// Program-wide values without a key.
extern std::atomic<bool> UseFastStripParser; // page-parser rewriter (true) or the older one
extern int32_t NewsFeedIntervalDays;         // days between fetches of the news feed

// Sets every option and keyless value to its default (DefaultRoot to
// UserDocumentsFolder, so the locations come first) and lists the system's
// dial-up connections for the check that follows the loading.
void SetGlobalDefaults();
