#include "parsing/FastHTMLPlugIn.h"

#include "parsing/FastHTMLReader.h"

TFastHTMLPlugIn::TFastHTMLPlugIn(TFastHTMLParser* AParser) : FParser(AParser) {
    if (FParser != nullptr)
        FParser->RegisterPlugIn(this);
}

TFastHTMLPlugIn::~TFastHTMLPlugIn() {
    if (FParser != nullptr)
        FParser->UnregisterPlugIn(this);
}
