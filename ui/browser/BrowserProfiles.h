#pragma once

class QWebEngineProfile;

// The browser's profiles: each keeps its own cookies, storage and cache, so
// that what one kind of page stores is out of reach of the others.
enum class TBrowserProfile {
    Copies,   // the downloaded copies, local files
    Web,      // remote pages
    Commands, // the program's own pages, the only ones whose app:// links work
    Wizard,   // the browser wizard's pages, local and remote; kept for one use only
};

// Sets what the browser engine needs before it starts: run as root,
// Chromium refuses its sandbox and ends the whole program, so for root the
// engine runs without it (unless the environment already says otherwise).
// Must run before anything of the engine is made.
void PrepareBrowserEnvironment();

// Registers the program's schemes with the browser engine: "app" of the
// page commands, a local scheme, so that no remote page can link to it, and
// the scheme the copies are shown through. Must run before the application
// object exists.
void RegisterBrowserSchemes();

// The profile of that kind, made on first use and owned by the application
// object. Pages of a profile must be gone before the application ends.
QWebEngineProfile* BrowserProfile(TBrowserProfile Kind);

// Forgets the cookies and the cache of the profile (the wizard's, at the
// start of each use).
void ClearBrowserProfile(TBrowserProfile Kind);
