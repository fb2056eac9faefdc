#pragma once

class QWebEngineProfile;

// Lets the scripts of a copy fetch() their own copy's files.
//
// The engine's Fetch API serves only the schemes it was told may use it,
// and this version of the engine offers no way to tell it so for a scheme of
// the program's own: fetch() of any address of the copies' scheme fails
// ("URL scheme ... is not supported") while XMLHttpRequest of the same
// address works. A script put into every page of the copies' profile before
// the page's own scripts run answers fetch() of the page's own copy with an
// XMLHttpRequest, and leaves every other fetch() to the engine. It gives a
// page nothing its scripts could not already do.
void InstallCopyFetch(QWebEngineProfile* Profile);
