#pragma once

class TFastHTMLParser;

// An object run by its parser after every successful read (the form extractor
// is one). It registers itself when created; from then on the parser owns it
// and frees it with itself, unless its user deletes it earlier, which
// unregisters it.
class TFastHTMLPlugIn {
public:
    explicit TFastHTMLPlugIn(TFastHTMLParser* AParser);
    virtual ~TFastHTMLPlugIn();
    TFastHTMLPlugIn(const TFastHTMLPlugIn&) = delete;
    TFastHTMLPlugIn& operator=(const TFastHTMLPlugIn&) = delete;

    virtual void Execute(TFastHTMLParser& Parser) = 0;

    TFastHTMLParser* Parser() const { return FParser; }

private:
    TFastHTMLParser* FParser;
};
