#pragma once

#include "sites/SecretFilter.h"

// Keeps the secrets of the sites being worked on (runs and re-processing,
// sites/SiteWork.h) out of the event log (Log.log), which every part of the
// program writes to: while an instance lives, each line the log gets passes
// through its site's filter. The password of an address that carries one is
// masked in every line, whatever site it belongs to (the event log does so
// from its first line on).
class TLogSecrets {
public:
    explicit TLogSecrets(TSecretFilter Secrets);
    ~TLogSecrets();
    TLogSecrets(const TLogSecrets&) = delete;
    TLogSecrets& operator=(const TLogSecrets&) = delete;

private:
    TSecretFilter FSecrets;
};
