#pragma once

#include "platform/SafeFile.h"

#include <memory>
#include <string>
#include <string_view>

// A rewritten document written piece by piece, so that a huge page is never
// held whole in memory. A copy that already holds exactly the document (a
// plain file, not a link) is left alone: an update that changes nothing
// writes nothing, and the file keeps its date. Otherwise the document is
// written under a temporary name and renamed when complete. While the pieces
// still match the stored copy they are kept, to be written once one differs.
class TOutputDocument {
public:
    explicit TOutputDocument(std::string FileName);
    ~TOutputDocument();
    TOutputDocument(const TOutputDocument&) = delete;
    TOutputDocument& operator=(const TOutputDocument&) = delete;

    void Write(std::string_view Piece);
    // Completes the file; raises EInOutError when it cannot be written.
    void Close();

private:
    bool StoredContinuesWith(std::string_view Piece);
    void StartWriting();

    std::string FFileName;
    // The stored copy while it matches what was written so far; -1 once it
    // does not (or there is none).
    int FStored = -1;
    std::string FMatched;
    std::unique_ptr<platform::SafeFileWriter> FWriter;
};
