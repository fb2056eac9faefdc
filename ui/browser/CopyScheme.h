#pragma once

#include <QUrl>

class QWebEngineProfile;

// The copies are shown through a scheme of the program's own, one host per
// copy ("sitecopy://site-1a2b.../docs/page.html"). The engine then treats a
// copy as a site: its style sheets, pictures, scripts and frames load, its
// scripts may read its own files, and links between its pages resolve
// inside it. Only the copy's own files are answered, judged as everywhere
// else in the program: nothing outside its folder, nothing through a
// symbolic link, nothing of the program's data folder. A file address is
// local to the engine, so no page of the scheme ever reaches one.
//
// A copy is the folder that holds a copy's data folder: the nearest such
// folder above a file.
//
// What the program shows and reports of such an address is the local file it
// stands for, so the address box, the history and anything that reads the
// address as a file keep working.

// Registers the scheme with the browser engine. Must run before the
// application object exists.
void RegisterCopyScheme();

// Makes the profile answer the scheme.
void InstallCopyScheme(QWebEngineProfile* Profile);

// True for an address of the scheme.
bool IsCopyAddress(const QUrl& Url);

// The address under which a local file is shown: for a file of a copy, its
// address in the scheme, with the query and the fragment of Url; any other
// address as it is.
QUrl CopyAddressOf(const QUrl& Url);

// The local file an address of the scheme stands for, as a file address with
// its query and fragment; any other address as it is.
QUrl LocalAddressOf(const QUrl& Url);
