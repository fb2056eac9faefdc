#include "sites/DownloadState.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct StateRow {
    TDownloadState State;
    int Ordinal;
    const char* Name;
    const char* Display;
    const char* Description;
};

const StateRow kRows[] = {
    {TDownloadState::NewWaiting, 0, "NewWaiting", "Queued, waiting",
     "A newly added file waiting to be downloaded."},
    {TDownloadState::Downloading, 1, "Downloading", "Downloading",
     "File is currently being downloaded."},
    {TDownloadState::Success, 2, "Success", "Successful", "File was downloaded successfully."},
    {TDownloadState::Failed, 3, "Failed", "Failed",
     "Failed due to a HTTP error (see HTTP status)."},
    {TDownloadState::TooLarge, 4, "TooLarge", "Too large",
     "File was larger than maximum file size specified."},
    {TDownloadState::TooSmall, 5, "TooSmall", "Too small",
     "File was smaller than minimum file size specified."},
    {TDownloadState::TooOld, 6, "TooOld", "Too old",
     "File has not been updated since last download."},
    {TDownloadState::WrongType, 7, "WrongType", "Wrong type",
     "The file is of a type which I was told not to download."},
    {TDownloadState::Aborted, 8, "Aborted", "Aborted", "Operation aborted by the user."},
    {TDownloadState::OldWaiting, 9, "OldWaiting", "Queued, waiting",
     "A file waiting to be checked for updates."},
    {TDownloadState::TimedOut, 10, "TimedOut", "Timed out", "The operation timed out."},
    {TDownloadState::StreamError, 11, "StreamError", "Disk error",
     "An error occured writing to disk."},
    {TDownloadState::CantConnect, 12, "CantConnect", "Unable to connect",
     "I was unable to connect to the site."},
    {TDownloadState::SocketError, 13, "SocketError", "Socket error",
     "A winsock error occured (see Socket error message)."},
    {TDownloadState::FilteredOut, 14, "FilteredOut", "Filtered out",
     "The file was removed by a filter on the site."},
    {TDownloadState::CantResolve, 15, "CantResolve", "DNS error",
     "DNS error (I couldn't find the site)."},
    {TDownloadState::NetworkError, 16, "NetworkError", "Network error", "A network error occured."},
    {TDownloadState::ConnectError, 17, "ConnectError", "Error connecting",
     "I couldn't connect to the site."},
    {TDownloadState::CreateError, 18, "CreateError", "Creation error",
     "There was an error creating a component I needed to use"},
    {TDownloadState::LocationChange, 19, "LocationChange", "Redirected",
     "The file was redirected to another file"},
    {TDownloadState::Downloadingupdate, 20, "Downloadingupdate", "Downloading",
     "File is currently being downloaded"},
};

TEST(DownloadState, TablesHoldEveryStateInStoredOrder) {
    ASSERT_EQ(std::size(kRows), static_cast<std::size_t>(DownloadStateCount));
    for (const StateRow& row : kRows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(static_cast<int>(row.State), row.Ordinal);
        EXPECT_EQ(DownloadStateNames[row.Ordinal], row.Name);
        EXPECT_EQ(DownloadStateDisplayNames[row.Ordinal], row.Display);
        EXPECT_EQ(DownloadStateDescriptions[row.Ordinal], row.Description);
        EXPECT_EQ(DownloadStateName(row.State), row.Name);
        EXPECT_EQ(DownloadStateDisplayName(row.State), row.Display);
        EXPECT_EQ(DownloadStateDescription(row.State), row.Description);
    }
}

} // namespace
