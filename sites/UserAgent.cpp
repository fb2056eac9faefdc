#include "sites/UserAgent.h"

#include "foundation/GlobalLocations.h"

std::string UserAgentSystemName() {
    return "Windows 95";
}

std::string GetUserAgent(std::int32_t Kind, const std::string& CustomText) {
    switch (Kind) {
    case 1:
        return "Mozilla/4.0 (compatible; MSIE 7.0; " + UserAgentSystemName() +
               "; .NET CLR 1.1.4322; IEMB3; IEMB3)";
    case 2:
        return "Mozilla/5.0 (Windows; U; " + UserAgentSystemName() +
               "; en-US; rv:1.8.1.1) Gecko/20061204 Firefox/2.0.0.1)";
    case 3:
        return CustomText;
    default:
        return "Quillfen/" + ProgramVersion;
    }
}
