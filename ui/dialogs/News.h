#pragma once

#include "ui/browser/Browser.h"

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QPushButton;

// Shows a list of news pages one at a time, with Previous and Next.
class TNews : public QDialog {
    Q_OBJECT
public:
    explicit TNews(QWidget* Parent = nullptr, TBrowserControlFactory Factory = nullptr);
    ~TNews() override;

    std::vector<std::string>& Pages() { return FPages; }
    // Shows page Index (nothing when there is no such page).
    void ShowPage(int Index);
    int Current() const { return FCurrent; }

    QPushButton* Prev() const { return FPrev; }
    QPushButton* Next() const { return FNext; }
    QCheckBox* ShowNews() const { return FShowNews; }
    TBrowser& Browser() const { return *FBrowser; }

private:
    QPushButton* FPrev;
    QPushButton* FNext;
    QPushButton* FCloseBtn;
    QCheckBox* FShowNews;
    QWidget* FBrowsePanel;
    std::unique_ptr<TBrowser> FBrowser;
    std::vector<std::string> FPages;
    int FCurrent = -1;
};
