#pragma once

#include <QString>
#include <QUrl>

#include <map>
#include <string>

class QWebEngineProfile;

// The copies are shown through a scheme of the program's own, one host per
// copy ("sitecopy://3f9a.../docs/page.html"). The engine then treats a copy
// as a site: its style sheets, pictures, scripts and frames load, its
// scripts may read its own files, and links between its pages resolve
// inside it. A file address is local to the engine, so no page of the
// scheme ever reaches one.
//
// Every page of a copy came from some website and is hostile, and so are
// the remote frames it holds: a copy's address answers only requests of
// that same copy's pages (or a navigation the browser itself makes), and
// only with a regular file of its folder, reached one name at a time from
// the folder's descriptor, through no symbolic link and never into a data
// folder of the program's. Hosts are drawn at random for each run, so no
// page can work out the host of another copy.
//
// What the program shows and reports of such an address is the local file it
// stands for, so the address box, the history and anything that reads the
// address as a file keep working.

// Registers the scheme with the browser engine. Must run before the
// application object exists.
void RegisterCopyScheme();

// Makes the profile answer the scheme, with the hosts of CopyHosts().
void InstallCopyScheme(QWebEngineProfile* Profile);

// True for an address of the scheme.
bool IsCopyAddress(const QUrl& Url);

// The hosts of the copies shown, each drawn at random when its copy is
// first shown.
class TCopyHosts {
public:
    // The host of the copy in Folder (ending in "/").
    QString HostOf(const std::string& Folder);
    // The folder of the copy shown under Host; empty for any other host.
    std::string FolderOf(const QString& Host) const;

private:
    std::map<QString, std::string> FFolders;
    std::map<std::string, QString> FHosts;
};

// The hosts of this run's copies, which the scheme's handler answers.
TCopyHosts& CopyHosts();

// The address under which a local file is shown: for a file of the copy in
// Folder (a site folder of the site list, ending in "/"), its address in the
// scheme, with the query and the fragment of Url; any other address, and any
// address when Folder is empty, as it is. The copy's folder stands for its
// start page. A file in the copy's data folder is no page of the copy.
QUrl CopyAddressOf(const QUrl& Url, const std::string& Folder);

// The local file an address of the scheme stands for, as a file address with
// its query and fragment; any other address as it is.
QUrl LocalAddressOf(const QUrl& Url);
