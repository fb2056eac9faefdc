#include "foundation/GlobalOptions.h"

#include "foundation/GlobalLocations.h"
#include "foundation/GlobalsDialUp.h"

// Every value is set by SetGlobalDefaults; the definitions only give storage.
int32_t Retries = 0;
int32_t TimeOut = 0;
int32_t Paralel = 0;
bool Disconnect = false;
bool UseProxy = false;
std::string ProxyName;
std::string ProxyPort;
std::string ProxyUsername;
std::string Key;
std::string DefaultRoot;
uint8_t DefaultRange = 0;
uint8_t DefaultSpeed = 0;
bool Recycle = false;
std::string Connection;
bool UseDialup = false;
bool SilentConnect = false;
bool Clipboard = false;
std::atomic<int32_t> DialProtection = 0;
std::atomic<bool> Notify = false;
int32_t LargeFile = 0;
bool VerboseLog = false;
int32_t Referer = 0;
std::string CustomReferer;
bool Usebrowser = false;
bool HomeToRoot = false;
bool SchStartAutomatic = false;
bool SchDisconnect = false;
bool SchClose = false;
bool schShutDown = false;
int32_t SchMaxTime = 0;
int32_t SchMaxAllFiles = 0;
int32_t SchMaxSiteFiles = 0;
uint8_t SchManStart = 0;
bool ShowImages = false;
double LastInfoUpdate = 0.0;
bool SocksAuthenticate = false;
std::string SocksServer;
std::string SocksPort;
std::string SocksLevel;
std::string SocksUserCode;
std::string SocksPassword;
bool NavigateBrowserOnly = false;
int32_t Pages = 0;
int32_t Sub = 0;
bool ShowTree = false;
TDateTime NewsFeedLastUpdate = 0.0;
bool ShowInTray = false;
bool ShowDeals = false;

std::atomic<bool> UseFastStripParser = true;
int32_t NewsFeedIntervalDays = 1;

void SetGlobalDefaults() {
    RefreshDialUpEntries();

    Retries = 3;
    TimeOut = 180;
    Paralel = 5;
    Disconnect = false;
    UseProxy = false;
    ProxyName.clear();
    ProxyPort = "80";
    ProxyUsername.clear();
    Key.clear();
    DefaultRoot = UserDocumentsFolder;
    DefaultRange = 0;
    DefaultSpeed = 0;
    Recycle = false;
    Connection.clear();
    UseDialup = false;
    SilentConnect = false;
    Clipboard = false;
    DialProtection = 0;
    Notify = false;
    LargeFile = 100;
    VerboseLog = false;
    Referer = 0;
    CustomReferer.clear();
    Usebrowser = true;
    HomeToRoot = true;
    SchStartAutomatic = true;
    SchDisconnect = true;
    SchClose = true;
    schShutDown = false;
    SchMaxTime = 180;
    SchMaxAllFiles = -2000;
    SchMaxSiteFiles = -1000;
    SchManStart = 0;
    ShowImages = true;
    LastInfoUpdate = 0.0;
    SocksAuthenticate = false;
    SocksServer.clear();
    SocksPort.clear();
    SocksLevel = "5";
    SocksUserCode.clear();
    SocksPassword.clear();
    NavigateBrowserOnly = false;
    Pages = 0;
    Sub = 0;
    ShowTree = false;
    NewsFeedLastUpdate = 0.0;
    ShowInTray = false;
    ShowDeals = true;

    UseFastStripParser = true;
    NewsFeedIntervalDays = 1;
}
