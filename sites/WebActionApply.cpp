#include "sites/WebAction.h"

#include "foundation/Logging.h"
#include "parsing/FastStripParser.h"
#include "parsing/FormOrigin.h"
#include "parsing/HTMLForms.h"
#include "platform/ByteText.h"
#include "sites/FileList.h"
#include "sites/HeldRecord.h"

#include <memory>

namespace {

// The rewriter turns https links into http when the site asks for it; a
// form's submission keeps its scheme, so the values never leave in the
// clear.
class TKeepScheme {
public:
    explicit TKeepScheme(TAbstractStripParser& Rewriter)
        : FRewriter(Rewriter), FRewriteHTTPS(Rewriter.RewriteHTTPS) {
        Rewriter.RewriteHTTPS = false;
    }
    ~TKeepScheme() { FRewriter.RewriteHTTPS = FRewriteHTTPS; }
    TKeepScheme(const TKeepScheme&) = delete;
    TKeepScheme& operator=(const TKeepScheme&) = delete;

private:
    TAbstractStripParser& FRewriter;
    bool FRewriteHTTPS;
};

} // namespace

void TWAFormFiller::Apply(TFileList& FileList, int Position, TFastStripParser& Rewriter) {
    const THeldRecord Record(FileList, Position);
    const std::string PageURL = (*Record).URL();
    TFastHTMLParser& Parser = Rewriter.Parser();
    Parser.PageURL = PageURL;
    // Freed on leaving, which takes the plug-in off the parser.
    const auto Forms = std::make_unique<TFormsParser>(&Parser);
    // Without stored fields every form would hold them all: the address
    // decides then.
    TFormData* Form = Fields.empty() ? nullptr : Forms->FindFormByFields(Fields);
    if (Form == nullptr)
        Form = Forms->FindFormByAction(URL);
    if (Form == nullptr)
        return;
    if (!SameOrigin(PageURL, Form->Action)) {
        GetLog().Add("Web action " + DisplayName() + " not applied: the page " +
                     OriginHostText(PageURL) + " sends its form to " +
                     OriginHostText(Form->Action));
        return;
    }
    for (size_t I = 0; I < Fields.size() && I < Values.size(); ++I) {
        TFormField* Field = Form->FindField(Fields[I]);
        if (Field != nullptr && !platform::AsciiSameText(Field->FieldType, "hidden")) {
            Field->Value = Values[I];
            Field->HasValue = true;
        }
    }
    const std::string Request = Form->GetURL(0);
    const std::string PostData = Form->GetPostData(0);
    const TKeepScheme Keep(Rewriter);
    std::string NewURL;
    bool Downloaded = false;
    Rewriter.ProcessURL(nullptr, Request, PostData, std::string(), TAbstractStripParser::KindPage,
                        TLinkFlag::RootFile, NewURL, Downloaded);
}
