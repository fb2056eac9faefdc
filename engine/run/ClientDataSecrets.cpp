/*
 * Keeps secret values out of the run's logs and file list, and parks records whose request has
 * such a value hidden until the real request turns up again. HoldHiddenRequests closes those
 * records and notes them in FHeld; RestoreHiddenRequest masks a request with the registered
 * secrets, finds the record stored in that masked form and makes it wait for download again.
 * Secrets must therefore be added before a request can be restored.
 */
#include "engine/run/ClientData.h"

#include "parsing/FormEncoding.h"
#include "sites/CopyPath.h"
#include "sites/FileListFormat.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

void TClientData::AddSecret(const std::string& Value) {
    if (Value.empty())
        return;
    // A form sends the value encoded, in its post data or its address.
    for (const std::string& Form : {Value, FormURLEncode(Value)}) {
        FStripLog.AddSecret(Form);
        FRecoverLog.AddSecret(Form);
        FFileList.AddSecretValue(Form);
    }
}

void TClientData::HoldHiddenRequests() {
    std::set<int> Pages;
    const int Count = FFileList.Count();
    for (int Index = 0; Index < Count; ++Index) {
        std::unique_ptr<PFileData> Item = FFileList.GetItem(Index);
        if (Item->Retries() != -1 && HasHiddenValue(Item->URL(), Item->PostData())) {
            // Retries of -1 counts the record as finished, so FetchedCount rises with it.
            // RestoreHiddenRequest reverses both, but only for records noted in FHeld.
            Item->SetRetries(-1);
            ++FetchedCount;
            FHeld.insert(Index);
            Log("Waiting for its form: " + Item->URL());
            if (Item->Referer() >= 0 && Item->Referer() < Count)
                Pages.insert(Item->Referer());
        }
        FFileList.ReleaseItem(Item);
    }
    // A link with a login in its address is found again where it was found:
    // a page the run does not fetch again is read from its fetched copy.
    if (FParseOnly)
        return;
    for (const int Page : Pages) {
        std::unique_ptr<PFileData> Item = FFileList.GetItem(Page);
        const bool Fetched =
            Item->Status() == TDownloadState::Success && IsFileThere(Item->Destination() + ".temp");
        FFileList.ReleaseItem(Item);
        if (Fetched && std::find(FToRead.begin(), FToRead.end(), Page) == FToRead.end())
            QueueForReading(Page);
    }
}

bool TClientData::RestoreHiddenRequest(const std::string& URL, const std::string& PostData) {
    // Most links are plain addresses, which no secret is part of.
    if (PostData.empty() && URL.find('?') == std::string::npos &&
        URL.find('@') == std::string::npos)
        return false;
    const std::vector<std::string> Secrets = FFileList.SecretValues();
    const std::string HiddenURL = HideAddressSecrets(URL, Secrets);
    const std::string HiddenPostData = HideSecretValues(PostData, Secrets);
    if ((HiddenURL == URL && HiddenPostData == PostData) ||
        FFileList.IndexOfRequest(URL, PostData) >= 0)
        return false;
    std::unique_ptr<PFileData> Item = FFileList.FindRequest(HiddenURL, HiddenPostData);
    if (!Item)
        return false;
    Item->SetURL(URL);
    Item->SetPostData(PostData);
    // The request has just changed, so the record is indexed again under the clear one, which the
    // IndexOfRequest test above looks for.
    FFileList.IndexRecord(*Item);
    const int Index = Item->Index();
    const bool Held = FHeld.erase(Index) > 0;
    if (Held) {
        std::error_code Error;
        // With an error code the check does not throw: a failed one counts as no file and gives
        // NewWaiting.
        Item->SetStatus(std::filesystem::is_regular_file(Item->Destination(), Error)
                            ? TDownloadState::OldWaiting
                            : TDownloadState::NewWaiting);
        Item->SetRetries(0);
        --FetchedCount;
        // FStart only moves back: from 40 it drops to a restored 12, from 5 it stays.
        FStart = std::min(FStart, Index);
        NoteCandidate(*Item);
    }
    FFileList.ReleaseItem(Item);
    return Held;
}
