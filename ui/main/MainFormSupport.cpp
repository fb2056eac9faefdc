// The main window: the Help menu's link to the on-line support page.
#include "ui/main/MainForm.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#ifndef TARNWICK_SUPPORT_PAGE
#define TARNWICK_SUPPORT_PAGE ""
#endif

void TMainForm::CreateSupportItem(QMenu* Help) {
    auto* Support = Help->addAction(QStringLiteral("On-line &support"));
    Support->setObjectName(QStringLiteral("Support1"));
    FActions[Support->objectName()] = Support;
    // The page is a setting of the build: without one there is nothing to
    // open and the item stays hidden.
    const std::string Page = TARNWICK_SUPPORT_PAGE;
    Support->setVisible(!Page.empty());
    connect(Support, &QAction::triggered, this,
            [this, Page] { OpenInDesktop(TOpenKind::Page, Page); });
}
