#pragma once

#include "foundation/AddressPasswords.h"

#include <string>
#include <string_view>
#include <vector>

class TSite;

// The one filter of secrets for every text the program writes about a site:
// the run logs, the parse log, the saved link list and the report page. A
// secret (a login's password, a value a web action types) is masked as it
// was typed and as a form sends it; so is the password of an address that
// carries one ("http://user:password@host/") and the value of a secret form
// field in a query. The saved file list keeps its own reversible form of the
// same values, so that a later run can send them again.
class TSecretFilter {
public:
    // What a masked secret reads as.
    static constexpr std::string_view Mask = SecretMask;

    // The secrets of a site: its login's password, and the values and field
    // names of its web actions.
    static TSecretFilter Of(const TSite& Site);

    // A value never written as it is, nor form-encoded.
    void AddValue(const std::string& Value);
    // A form field whose value in a query is never written.
    void AddField(const std::string& Name);
    const std::vector<std::string>& Values() const { return FValues; }

    // Text with every secret masked.
    std::string Apply(std::string_view Text) const;

private:
    std::vector<std::string> FValues;
    std::vector<std::string> FFields;
};

// Text with the password of every address that carries one and the value of
// every query field named in FormFields masked; field names are compared as
// the form sends them, decoded.
std::string WithoutSecrets(std::string_view Text, const std::vector<std::string>& FormFields);
