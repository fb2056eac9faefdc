/*
 * Checks which texts a download state is shown with. Most states take both texts from tables
 * indexed by the state's ordinal, while Failed is described by its HTTP status and SocketError by
 * its socket error. Each test also passes values that should be ignored where it can, so that a
 * mix-up of the sources changes the text.
 */
#include "engine/pool/TransferStatus.h"
#include "platform/http/HttpErrors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

TEST(TransferStatus, StatesOtherThanFailedAndSocketErrorShowTheirOwnTexts) {
    for (int ordinal = 0; ordinal < DownloadStateCount; ++ordinal) {
        const auto state = static_cast<TDownloadState>(ordinal);
        // These two build their description from a code, so the table does not apply; the tests
        // below cover them.
        if (state == TDownloadState::Failed || state == TDownloadState::SocketError) {
            continue;
        }
        std::string display;
        std::string description;
        // Both codes are nonzero on purpose: 404 or 10061 leaking into the description would break
        // the comparison with the table.
        GetDownloadStateText(state, 404, 10061, display, description);
        EXPECT_EQ(display, DownloadStateDisplayNames[ordinal]) << ordinal;
        // The status and the socket error play no part.
        EXPECT_EQ(description, DownloadStateDescriptions[ordinal]) << ordinal;
    }
}

struct StatusRow {
    int Status;
    const char* Text;
};

// Texts are compared whole. Several statuses share one, such as 301 to 303, or 502 and 504, and
// codes without their own text, such as 307, 418 and 1003, get the general one.
TEST(TransferStatus, FailedDescribesItsHttpStatus) {
    const StatusRow rows[] = {
        {200, "Success."},
        {201, "POST data sent OK."},
        {202, "Request accepted but results unknown."},
        {203, "GET request fulfilled but returned partial information."},
        {204, "Request flfilled but no new information sent."},
        {301, "Data has moved."},
        {302, "Data has moved."},
        {303, "Data has moved."},
        {304, "Data has not been modifed, so no new data sent."},
        {307, "The server generated an unknown response code."},
        {400, "Syntax error in request."},
        {401, "Request requires authentication (username and password)."},
        {403, "File access is forbidden."},
        {404, "The server can't find the file."},
        {405, "The server didn't understand the method supplied."},
        {406, "The type of the resource was incomatible."},
        {410, "The resource was no longer available."},
        {418, "The server generated an unknown response code."},
        {500, "An error occured running a server side script."},
        {501, "Server does not support the method being requested."},
        {502, "Server tried to get data from another server but this failed."},
        {503, "The server was too busy."},
        {504, "Server tried to get data from another server but this failed."},
        {1003, "The server generated an unknown response code."},
    };
    for (const StatusRow& row : rows) {
        std::string display;
        std::string description;
        GetDownloadStateText(TDownloadState::Failed, row.Status, 0, display, description);
        EXPECT_EQ(display, "Failed");
        EXPECT_EQ(description, row.Text) << row.Status;
    }
}

TEST(TransferStatus, SocketErrorDescribesTheSocketErrorNotTheStatus) {
    std::string display;
    std::string description;
    // Status 302 would read "Data has moved." if it were used here.
    GetDownloadStateText(TDownloadState::SocketError, 302, ECONNREFUSED, display, description);
    EXPECT_EQ(display, "Socket error");
    EXPECT_EQ(description, "Connection refused");
    // With error 0 the text still comes from the platform and must not be blank.
    GetDownloadStateText(TDownloadState::SocketError, 302, 0, display, description);
    EXPECT_EQ(description, platform::SocketErrorText(0));
    EXPECT_FALSE(description.empty());
}

} // namespace
