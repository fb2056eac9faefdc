/*
 * Selects, through the base constructor, how the system table's lines are used.
 */
#include "sites/MimeTypes.h"

TMimeTypes::TMimeTypes(const std::string& SystemFile)
    : TFileTypes(SystemFile, TLineUse::UsualExtension) {}
