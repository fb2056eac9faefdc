#pragma once

// A general store of named, typed settings in a tree of nodes, with a
// settings file that declares the tree and a value file for the current
// values.
#include "foundation/RepositoryNode.h"

#include <istream>
#include <string>

// The root of a repository, named "Root", and its two files. The settings
// file is loaded into an empty repository to declare the tree; a value file
// loaded afterwards sets only variables that exist. Loading stops at the
// first error; what was read before it stays.
class TRepository : public TRepositoryNode {
public:
    TRepository();

    // The value file.
    const std::string& FileName() const { return FFileName; }
    void SetFileName(std::string Value) { FFileName = std::move(Value); }

    // Raise ESourceError "File not found: " + name for a file that cannot
    // be read.
    void LoadSettingsFromFile(const std::string& FileName);
    void LoadValues();
    void LoadValuesFromFile(const std::string& Name);
    void LoadValuesFromStream(std::istream& Stream);
    void LoadValuesFromString(std::string Text);
    // Replace the file safely (the old one stays as "<name>.bak"); raise
    // ERepositoryError when the new file cannot be put in place.
    void SaveValues();
    void SaveValuesToFile(const std::string& Name);

    std::string ClassName() const override { return "TRepository"; }

private:
    std::string FFileName;
};
