#include "ui/browser/CopyScheme.h"

#include "platform/OpenBeneath.h"
#include "sites/CopyPath.h"
#include "sites/FileTypes.h"
#include "ui/browser/CopyFetch.h"

#include <QFile>
#include <QRandomGenerator>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const QByteArray kCopyScheme = QByteArrayLiteral("sitecopy");

// Url's query and fragment, put on To.
QUrl WithQueryAndFragment(QUrl To, const QUrl& Url) {
    if (Url.hasQuery()) {
        To.setQuery(Url.query(QUrl::FullyEncoded), QUrl::StrictMode);
    }
    if (Url.hasFragment()) {
        To.setFragment(Url.fragment(QUrl::FullyEncoded), QUrl::StrictMode);
    }
    return To;
}

// The type of a file by its extension, from the program's table.
QByteArray MimeTypeOf(const std::string& Name) {
    const std::size_t Dot = Name.rfind('.');
    std::string Type;
    if (Dot != std::string::npos) {
        Type = FileTypes().GetMimeType(std::string_view(Name).substr(Dot + 1));
    }
    return Type.empty() ? QByteArrayLiteral("application/octet-stream")
                        : QByteArray::fromStdString(Type);
}

// A request is the copy's own when a page of the same copy made it; one
// without an initiator is a navigation of the browser itself (the program's
// own load, a move in the history). Other copies, remote pages and frames,
// local files and frames of no origin ("null") are someone else.
bool IsOwnRequest(const QUrl& Initiator, const QUrl& Url) {
    if (Initiator.isEmpty()) {
        return true;
    }
    return IsCopyAddress(Initiator) && Initiator.host() == Url.host() &&
           Initiator.port() == Url.port();
}

// The names of a copy's address below its folder. Each segment is decoded
// by itself, so an encoded "/" stays inside its name (and is refused there
// by the walk); an address naming a folder ends with an empty name.
std::vector<std::string> NamesOf(const QUrl& Url) {
    QList<QByteArray> Segments = Url.path(QUrl::FullyEncoded).toLatin1().split('/');
    if (Segments.size() > 1 && Segments.front().isEmpty()) {
        Segments.removeFirst();
    }
    std::vector<std::string> Names;
    Names.reserve(static_cast<std::size_t>(Segments.size()));
    for (const QByteArray& Segment : Segments) {
        Names.push_back(QByteArray::fromPercentEncoding(Segment).toStdString());
    }
    return Names;
}

// Answers the copies' addresses with their files. A folder's address gives
// its "index.html", the page the program stores for a folder; a folder named
// without its final "/" is sent there first, so that the page's relative
// links resolve inside it. Files are read from the descriptor the walk
// opened, as the engine takes them, never whole into memory.
class TCopySchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    void requestStarted(QWebEngineUrlRequestJob* Job) override {
        const QUrl Url = Job->requestUrl();
        const std::string Folder = CopyHosts().FolderOf(Url.host());
        if (Folder.empty()) {
            Job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        if (!IsOwnRequest(Job->initiator(), Url)) {
            Job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        std::vector<std::string> Names = NamesOf(Url);
        const bool NamesFolder = Names.back().empty();
        if (NamesFolder) {
            Names.back() = "index.html";
        }
        const platform::TFileHandle Root = platform::OpenFolder(Folder);
        if (!Root) {
            Job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        platform::TBeneathEntry Entry =
            platform::OpenBeneath(Root.Get(), Names, CopyDataFolderName);
        switch (Entry.Kind) {
        case platform::TBeneathKind::Folder:
            if (NamesFolder) {
                Job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            } else {
                QUrl Inside = Url;
                Inside.setPath(Url.path(QUrl::FullyEncoded) + QLatin1Char('/'), QUrl::StrictMode);
                Job->redirect(Inside);
            }
            return;
        case platform::TBeneathKind::Missing:
            Job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        case platform::TBeneathKind::Refused:
            Job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        case platform::TBeneathKind::File:
            break;
        }
        auto* File = new QFile;
        if (!File->open(Entry.Handle.Get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            delete File;
            Job->fail(QWebEngineUrlRequestJob::RequestFailed);
            return;
        }
        Entry.Handle.Release(); // the file closes it
        // The engine reads the file until it lets go of the job.
        connect(Job, &QObject::destroyed, File, &QObject::deleteLater);
        Job->reply(MimeTypeOf(Names.back()), File);
    }
};

} // namespace

QString TCopyHosts::HostOf(const std::string& Folder) {
    const auto Known = FHosts.find(Folder);
    if (Known != FHosts.end()) {
        return Known->second;
    }
    QString Host;
    do {
        std::array<quint32, 4> Random{};
        QRandomGenerator::system()->fillRange(Random.data(), Random.size());
        Host.clear();
        for (const quint32 Part : Random) {
            Host += QStringLiteral("%1").arg(Part, 8, 16, QLatin1Char('0'));
        }
    } while (FFolders.count(Host) != 0);
    FFolders.emplace(Host, Folder);
    FHosts.emplace(Folder, Host);
    return Host;
}

std::string TCopyHosts::FolderOf(const QString& Host) const {
    const auto Found = FFolders.find(Host);
    return Found == FFolders.end() ? std::string() : Found->second;
}

TCopyHosts& CopyHosts() {
    // Used on the main thread only (the engine asks its scheme handlers
    // there).
    static TCopyHosts Hosts;
    return Hosts;
}

void RegisterCopyScheme() {
    if (QWebEngineUrlScheme::schemeByName(kCopyScheme).name() == kCopyScheme) {
        return;
    }
    QWebEngineUrlScheme Scheme(kCopyScheme);
    // A host names the copy: each copy is a site of its own to the engine
    // (its own storage, and no script of one reads another), and relative
    // links resolve as on the web. Secure, as a page opened from the disk
    // is, so its scripts have what they have there. Not open to other
    // origins: the handler answers only the copy's own pages.
    Scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    Scheme.setFlags(QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(Scheme);
}

void InstallCopyScheme(QWebEngineProfile* Profile) {
    Profile->installUrlSchemeHandler(kCopyScheme, new TCopySchemeHandler(Profile));
    InstallCopyFetch(Profile);
}

bool IsCopyAddress(const QUrl& Url) {
    return Url.scheme().compare(QLatin1String(kCopyScheme), Qt::CaseInsensitive) == 0;
}

QUrl CopyAddressOf(const QUrl& Url, const std::string& Folder) {
    if (!Url.isLocalFile() || Folder.empty()) {
        return Url;
    }
    const fs::path File = fs::path(QFile::encodeName(Url.toLocalFile()).toStdString());
    std::string Path = File.lexically_normal().string();
    if (Path + "/" == Folder) {
        Path = Folder;
    }
    if (Path != Folder && !MayBeSiteFile(Path, Folder)) {
        return Url;
    }
    const std::string Relative = Path.substr(Folder.size());
    QUrl Copy;
    Copy.setScheme(QString::fromLatin1(kCopyScheme));
    Copy.setHost(CopyHosts().HostOf(Folder));
    Copy.setPath(QStringLiteral("/") + QFile::decodeName(QByteArray::fromStdString(Relative)),
                 QUrl::DecodedMode);
    return WithQueryAndFragment(Copy, Url);
}

QUrl LocalAddressOf(const QUrl& Url) {
    if (!IsCopyAddress(Url)) {
        return Url;
    }
    const std::string Folder = CopyHosts().FolderOf(Url.host());
    if (Folder.empty()) {
        return Url;
    }
    std::string Path =
        QByteArray::fromPercentEncoding(Url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
    if (Path.starts_with('/')) {
        Path.erase(0, 1);
    }
    return WithQueryAndFragment(
        QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(Folder + Path))), Url);
}
