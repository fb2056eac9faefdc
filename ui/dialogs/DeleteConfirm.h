#pragma once

#include <QDialog>

#include <string>

class QCheckBox;
class QLabel;
class QPushButton;

// Asks what to delete of a site: its entry in the site list, its downloaded
// files, or both. The two warning lines are for a category's contents; a
// site's delete hides them and the dialog closes up under its buttons.
class TDeleteConfirm : public QDialog {
    Q_OBJECT
public:
    static constexpr int HelpContext = 1030;

    explicit TDeleteConfirm(QWidget* Parent = nullptr);

    // Prepares the dialog for deleting one site: the list entry ticked, the
    // files unticked and offered only when FilesExist; no warnings. The
    // site is named, with its address and folder, above the choices.
    void PrepareForSite(bool FilesExist, const std::string& Name = {},
                        const std::string& Address = {}, const std::string& Folder = {});
    QLabel* SiteName() const { return FSiteName; }

    QCheckBox* Site() const { return FSite; }
    QCheckBox* Files() const { return FFiles; }
    QLabel* Warning1() const { return FWarning1; }
    QLabel* Warning2() const { return FWarning2; }
    QPushButton* BtnHelp() const { return FBtnHelp; }

protected:
    void showEvent(QShowEvent* Event) override;

private:
    QLabel* FSiteName;
    QCheckBox* FSite;
    QCheckBox* FFiles;
    QLabel* FWarning1;
    QLabel* FWarning2;
    QPushButton* FBtnHelp;
};
