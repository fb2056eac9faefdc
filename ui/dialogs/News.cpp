/*
 * Shows one page of a list in an embedded browser. The caller fills Pages() and calls ShowPage,
 * which loads the page, notes it in FCurrent and sets the two buttons; their clicks call ShowPage
 * again for the neighbouring page. FCurrent is -1 until a page has been shown.
 */
#include "ui/dialogs/News.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TNews::TNews(QWidget* Parent, TBrowserControlFactory Factory)
    : QDialog(Parent), FPrev(new QPushButton(QStringLiteral("Previous"), this)),
      FNext(new QPushButton(QStringLiteral("Next"), this)),
      FCloseBtn(new QPushButton(QStringLiteral("Close"), this)),
      FShowNews(new QCheckBox(QStringLiteral("Show news"), this)), FBrowsePanel(new QWidget(this)) {
    setObjectName(QStringLiteral("News"));
    FPrev->setObjectName(QStringLiteral("Prev"));
    FNext->setObjectName(QStringLiteral("Next"));
    FCloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    FShowNews->setObjectName(QStringLiteral("ShowNews"));
    FBrowsePanel->setObjectName(QStringLiteral("BrowsePanel"));
    FBrowsePanel->setMinimumSize(320, 240);
    FBrowser =
        std::make_unique<TBrowser>(FBrowsePanel, TBrowserControlKind::Sites, std::move(Factory));
    auto* Buttons = new QHBoxLayout;
    Buttons->addWidget(FShowNews);
    Buttons->addStretch();
    Buttons->addWidget(FPrev);
    Buttons->addWidget(FNext);
    Buttons->addWidget(FCloseBtn);
    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(FBrowsePanel, 1);
    Layout->addLayout(Buttons);
    // Filling Pages() does not enable these; only ShowPage does.
    FPrev->setEnabled(false);
    FNext->setEnabled(false);
    connect(FPrev, &QPushButton::clicked, this, [this] { ShowPage(FCurrent - 1); });
    connect(FNext, &QPushButton::clicked, this, [this] { ShowPage(FCurrent + 1); });
    connect(FCloseBtn, &QPushButton::clicked, this, &QDialog::accept);
}

// The browser, a member, goes before the QDialog base deletes the panel it was built on.
TNews::~TNews() = default;

void TNews::ShowPage(int Index) {
    // A bad index leaves the page, FCurrent and the buttons as they were.
    if (Index < 0 || Index >= static_cast<int>(FPages.size()))
        return;
    FBrowser->Navigate(FPages[static_cast<std::size_t>(Index)]);
    FCurrent = Index;
    // With three pages, index 0 enables only Next, 1 both and 2 only Previous; a single page
    // enables neither.
    FPrev->setEnabled(Index >= 1);
    FNext->setEnabled(Index < static_cast<int>(FPages.size()) - 1);
}
