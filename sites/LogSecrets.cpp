#include "sites/LogSecrets.h"

#include "foundation/Logging.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

// The filters of the runs going on. The log calls the filter under its own
// lock; nothing here writes to the log while holding this one.
std::mutex RegistryLock;
std::vector<const TSecretFilter*> Registered;

std::string WithoutRegisteredSecrets(std::string_view Line) {
    std::string Text = WithoutSecrets(Line, {});
    const std::lock_guard<std::mutex> Guard(RegistryLock);
    for (const TSecretFilter* Secrets : Registered)
        Text = Secrets->Apply(Text);
    return Text;
}

} // namespace

TLogSecrets::TLogSecrets(TSecretFilter Secrets) : FSecrets(std::move(Secrets)) {
    static std::once_flag Installed;
    std::call_once(Installed, [] { GetLog().SetFilter(WithoutRegisteredSecrets); });
    const std::lock_guard<std::mutex> Guard(RegistryLock);
    Registered.push_back(&FSecrets);
}

TLogSecrets::~TLogSecrets() {
    const std::lock_guard<std::mutex> Guard(RegistryLock);
    Registered.erase(std::remove(Registered.begin(), Registered.end(), &FSecrets),
                     Registered.end());
}
