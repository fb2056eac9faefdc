#pragma once

#include "foundation/TagModel.h"

#include <string>
#include <string_view>

// The line form of the repository's two files. Every element is one line
// ending in CR LF: "<", the tag name, a blank and the attributes separated
// by blanks; an element without content is closed at once on the same line.
//
// The values are written so that every one of them reads back identical,
// while a file of ordinary values keeps the plain form:
// - texts (names, captions, help texts, default values, values, types and
//   styles) always go in double quotes through the backslash escape;
// - paths go bare (or in double quotes where the form has quotes) as they
//   are; one that would not survive that form (a blank, a quote, a ">" of a
//   node name) goes in double quotes escaped. An escaped path always begins
//   with two backslashes, which a plain path never does, so the reader can
//   tell the two apart;
// - words that stand bare (a layout's alignment) go in double quotes escaped
//   only when they would not survive standing bare.
class TRepLineWriter {
public:
    TRepLineWriter(std::string& Out, std::string_view TagName);

    // Numbers and fixed names, which never need quoting.
    void Bare(std::string_view Name, std::string_view Value);
    void Bare(std::string_view Name, int Value);
    void Text(std::string_view Name, std::string_view Value);
    void Path(std::string_view Name, std::string_view Value, bool Quoted);
    void Word(std::string_view Name, std::string_view Value);
    // A blank before the ">" that ends the opening tag.
    void Blank() { FOut += ' '; }

    // Ends the line with the element's closing tag.
    void CloseAtOnce();
    // Ends the line after the opening tag; the content follows.
    void Open();

private:
    void Attribute(std::string_view Name);

    std::string& FOut;
    std::string FTagName;
    bool FFirst = true;
};

// The line that closes a node.
void WriteNodeEnd(std::string& Out);

std::string ReadRepText(const TAttr& Attr);
std::string ReadRepPath(const TAttr& Attr);
std::string ReadRepWord(const TAttr& Attr);
