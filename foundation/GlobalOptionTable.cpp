#include "foundation/GlobalOptionTable.h"

#include "foundation/GlobalOptions.h"
#include "foundation/ScramblePassword.h"

const std::vector<TOptionKey>& OptionKeys() {
    using K = TOptionKind;
    static const std::vector<TOptionKey> Keys = {
        {"Retries", K::Integer, &Retries},
        {"TimeOut", K::Integer, &TimeOut},
        {"Paralel", K::Integer, &Paralel},
        {"Disconnect", K::Boolean, &Disconnect},
        {"UseProxy", K::Boolean, &UseProxy},
        {"ProxyName", K::Text, &ProxyName},
        {"ProxyPort", K::Text, &ProxyPort},
        {"ProxyUsername", K::Text, &ProxyUsername},
        {"Key", K::Password, &Key},
        {"DefaultRoot", K::Text, &DefaultRoot},
        {"DefaultRange", K::Byte, &DefaultRange},
        {"DefaultSpeed", K::Byte, &DefaultSpeed},
        {"Recycle", K::Boolean, &Recycle},
        {"Connection", K::Text, &Connection},
        {"UseDialup", K::Boolean, &UseDialup},
        {"SilentConnect", K::Boolean, &SilentConnect},
        {"Clipboard", K::Boolean, &Clipboard},
        {"DialProtection", K::LevelName, &DialProtection},
        {"Notify", K::SharedBoolean, &Notify},
        {"LargeFile", K::Integer, &LargeFile},
        // The registry key ends here.
        {"VerboseLog", K::Boolean, &VerboseLog},
        {"Referer", K::Integer, &Referer},
        {"CustomReferer", K::Text, &CustomReferer},
        {"Usebrowser", K::Boolean, &Usebrowser},
        {"HomeToRoot", K::Boolean, &HomeToRoot},
        {"SchStartAutomatic", K::Boolean, &SchStartAutomatic},
        {"SchDisconnect", K::Boolean, &SchDisconnect},
        {"SchClose", K::Boolean, &SchClose},
        {"schShutDown", K::Boolean, &schShutDown},
        {"SchMaxTime", K::Integer, &SchMaxTime},
        {"SchMaxAllFiles", K::Integer, &SchMaxAllFiles},
        {"SchMaxSiteFiles", K::Integer, &SchMaxSiteFiles},
        {"SchManStart", K::Byte, &SchManStart},
        {"ShowImages", K::Boolean, &ShowImages},
        {"LastInfoUpdate", K::Float, &LastInfoUpdate},
        {"SocksAuthenticate", K::Boolean, &SocksAuthenticate},
        {"SocksServer", K::Text, &SocksServer},
        {"SocksPort", K::Text, &SocksPort},
        {"SocksLevel", K::Text, &SocksLevel},
        {"SocksUserCode", K::Text, &SocksUserCode},
        {"SocksPassword", K::Password, &SocksPassword},
        {"NavigateBrowserOnly", K::Boolean, &NavigateBrowserOnly},
        {"Pages", K::Integer, &Pages},
        {"Sub", K::Integer, &Sub},
        {"ShowTree", K::Boolean, &ShowTree},
        {"NewsFeedLastUpdate", K::DateTime, &NewsFeedLastUpdate},
        {"ShowInTray", K::Boolean, &ShowInTray},
        {"ShowDeals", K::Boolean, &ShowDeals},
    };
    return Keys;
}

std::string ReadStoredPassword(const std::string& Stored) {
    try {
        return UnscramblePassword(Stored);
    } catch (const EPasswordError&) {
        throw EGlobalsError("the stored password cannot be read");
    }
}

std::string OptionFailure(const TOptionKey& Option, const std::exception& Error) {
    return std::string(Option.Name) + ": " + Error.what();
}
