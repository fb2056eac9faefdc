#include "parsing/OutputDocument.h"

#include "foundation/FileUtil.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

TOutputDocument::TOutputDocument(std::string FileName) : FFileName(std::move(FileName)) {
    // A link is never compared: the document replaces it. Nor is anything
    // but a plain file, which the open must not wait for (a pipe).
    FStored = open(FFileName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat Status {};
    if (FStored >= 0 && (fstat(FStored, &Status) != 0 || !S_ISREG(Status.st_mode))) {
        close(FStored);
        FStored = -1;
    }
}

TOutputDocument::~TOutputDocument() {
    if (FStored >= 0)
        close(FStored);
}

// Whether the stored copy's next bytes are Piece.
bool TOutputDocument::StoredContinuesWith(std::string_view Piece) {
    std::vector<char> Buffer(std::min<size_t>(Piece.size(), size_t{1} << 16));
    while (!Piece.empty()) {
        const size_t Want = std::min(Piece.size(), Buffer.size());
        const ssize_t Got = read(FStored, Buffer.data(), Want);
        if (Got < 0 && errno == EINTR)
            continue;
        if (Got <= 0 ||
            Piece.compare(0, static_cast<size_t>(Got),
                          std::string_view(Buffer.data(), static_cast<size_t>(Got))) != 0)
            return false;
        Piece.remove_prefix(static_cast<size_t>(Got));
    }
    return true;
}

// Beside the page, "x.tmp" and "x.bak" may be files of the site itself, so
// the page is written through a unique name and keeps no backup.
void TOutputDocument::StartWriting() {
    if (FStored >= 0) {
        close(FStored);
        FStored = -1;
    }
    FWriter = std::make_unique<platform::SafeFileWriter>(FFileName, platform::FileAccess::Shared,
                                                         platform::FileRole::CopiedFile);
    FWriter->Write(FMatched);
    std::string().swap(FMatched);
}

void TOutputDocument::Write(std::string_view Piece) {
    if (FWriter == nullptr) {
        if (FStored >= 0 && StoredContinuesWith(Piece)) {
            FMatched.append(Piece);
            return;
        }
        StartWriting();
    }
    FWriter->Write(Piece);
}

void TOutputDocument::Close() {
    if (FWriter == nullptr) {
        // Matched so far: the stored copy is the document when it ends here.
        char Extra = 0;
        if (FStored >= 0 && read(FStored, &Extra, 1) == 0)
            return;
        StartWriting();
    }
    if (!FWriter->Commit())
        throw EInOutError("Cannot create file \"" + FFileName + "\"", errno);
}
