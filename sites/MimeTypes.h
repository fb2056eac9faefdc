#pragma once

#include "sites/FileTypes.h"

// The table that answers "which extension does this type get": the built-in
// entries and, for each type of the system's table, its usual extension only
// (image/jpeg gives "jpeg", never "jfif", though both are listed).
class TMimeTypes : public TFileTypes {
public:
    explicit TMimeTypes(const std::string& SystemFile = SystemMimeTypesFile);
};

// The program's table, read on first use and never changed afterwards; safe
// to read from any thread.
const TMimeTypes& MimeTypes();
