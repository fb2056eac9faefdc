#include "ui/browser/CopyScheme.h"

#include "foundation/PathNames.h"
#include "sites/CopyPath.h"
#include "sites/FileTypes.h"

#include <QCryptographicHash>
#include <QFile>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

#include <filesystem>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

const QByteArray kCopyScheme = QByteArrayLiteral("sitecopy");

// The copies shown in this run, by host. A host is made from the folder's
// path, so a copy keeps its host whichever way it is opened; the handler
// answers only the folders the program itself put here. Used on the main
// thread only (the engine asks its scheme handlers there).
std::map<QString, std::string>& Copies() {
    static std::map<QString, std::string> Folders;
    return Folders;
}

QString HostOf(const std::string& Folder) {
    const QByteArray Hash =
        QCryptographicHash::hash(QByteArray::fromStdString(Folder), QCryptographicHash::Sha256);
    return QStringLiteral("site-") + QString::fromLatin1(Hash.toHex().left(16));
}

// The folder ("/.../site/") of the copy that a file lies in: the nearest
// folder above it that holds a copy's data folder; empty when there is none.
std::string CopyFolderOf(const fs::path& File) {
    std::error_code Error;
    for (fs::path Folder = File.parent_path();; Folder = Folder.parent_path()) {
        if (fs::symlink_status(Folder / CopyDataFolderName, Error).type() ==
            fs::file_type::directory) {
            return IncludeTrailingSlash(Folder.string());
        }
        if (!Folder.has_relative_path()) {
            return std::string();
        }
    }
}

// The path of a copy's address below its folder, as the bytes of the local
// name: "/a%20b/c.html" gives "a b/c.html".
std::string RelativePath(const QUrl& Url) {
    std::string Path =
        QByteArray::fromPercentEncoding(Url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
    if (Path.starts_with('/')) {
        Path.erase(0, 1);
    }
    return Path;
}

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
QByteArray MimeTypeOf(const std::string& Path) {
    const std::size_t Slash = Path.rfind('/');
    const std::size_t Dot = Path.rfind('.');
    std::string Type;
    if (Dot != std::string::npos && (Slash == std::string::npos || Dot > Slash)) {
        Type = FileTypes().GetMimeType(std::string_view(Path).substr(Dot + 1));
    }
    return Type.empty() ? QByteArrayLiteral("application/octet-stream")
                        : QByteArray::fromStdString(Type);
}

// Answers the copies' addresses with their files. A folder's address gives
// its "index.html", the page the program stores for a folder; a folder named
// without its final "/" is sent there first, so that the page's relative
// links resolve inside it. Files are read as the engine takes them, never
// whole into memory.
class TCopySchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    void requestStarted(QWebEngineUrlRequestJob* Job) override {
        const QUrl Url = Job->requestUrl();
        const auto Found = Copies().find(Url.host());
        if (Found == Copies().end()) {
            Job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        const std::string& Folder = Found->second;
        std::string Path = Folder + RelativePath(Url);
        const bool NamesFolder = Path.ends_with('/');
        if (NamesFolder) {
            Path += "index.html";
        }
        if (!MayBeSiteFile(Path, Folder)) {
            Job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        std::error_code Error;
        const fs::file_type Type = fs::status(Path, Error).type();
        if (Type == fs::file_type::directory && !NamesFolder) {
            QUrl Inside = Url;
            Inside.setPath(Url.path(QUrl::FullyEncoded) + QLatin1Char('/'), QUrl::StrictMode);
            Job->redirect(Inside);
            return;
        }
        auto* File = new QFile(QFile::decodeName(QByteArray::fromStdString(Path)));
        if (Type != fs::file_type::regular || !File->open(QIODevice::ReadOnly)) {
            delete File;
            Job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        // The engine reads the file until it lets go of the job.
        connect(Job, &QObject::destroyed, File, &QObject::deleteLater);
        Job->reply(MimeTypeOf(Path), File);
    }
};

} // namespace

void RegisterCopyScheme() {
    if (QWebEngineUrlScheme::schemeByName(kCopyScheme).name() == kCopyScheme) {
        return;
    }
    QWebEngineUrlScheme Scheme(kCopyScheme);
    // A host names the copy: each copy is a site of its own to the engine
    // (its own storage, and no script of one reads another), and relative
    // links resolve as on the web. Secure, as a page opened from the disk
    // is, so its scripts have what they have there; and its own scripts may
    // read its files.
    Scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    Scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(Scheme);
}

void InstallCopyScheme(QWebEngineProfile* Profile) {
    Profile->installUrlSchemeHandler(kCopyScheme, new TCopySchemeHandler(Profile));
}

bool IsCopyAddress(const QUrl& Url) {
    return Url.scheme().compare(QLatin1String(kCopyScheme), Qt::CaseInsensitive) == 0;
}

QUrl CopyAddressOf(const QUrl& Url) {
    if (!Url.isLocalFile()) {
        return Url;
    }
    const fs::path File = fs::path(QFile::encodeName(Url.toLocalFile()).toStdString());
    const std::string Path = File.lexically_normal().string();
    const std::string Folder = CopyFolderOf(fs::path(Path));
    // The folder is one above the path, so it begins the path; the folder
    // itself stands for its start page.
    if (Folder.empty() || (Path != Folder && !MayBeSiteFile(Path, Folder))) {
        return Url;
    }
    const std::string Relative = Path.substr(Folder.size());
    const QString Host = HostOf(Folder);
    Copies().emplace(Host, Folder);
    QUrl Copy;
    Copy.setScheme(QString::fromLatin1(kCopyScheme));
    Copy.setHost(Host);
    Copy.setPath(QStringLiteral("/") + QFile::decodeName(QByteArray::fromStdString(Relative)),
                 QUrl::DecodedMode);
    return WithQueryAndFragment(Copy, Url);
}

QUrl LocalAddressOf(const QUrl& Url) {
    if (!IsCopyAddress(Url)) {
        return Url;
    }
    const auto Found = Copies().find(Url.host());
    if (Found == Copies().end()) {
        return Url;
    }
    const std::string Path = Found->second + RelativePath(Url);
    return WithQueryAndFragment(
        QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(Path))), Url);
}
