/*
 * Supplies the icons of the site tree and the group tree by index. The constructor fills the list
 * with the fixed pictures, and ImageIndex appends a site's own icon when it first meets that site,
 * storing the index in the site itself. Stored indexes stay valid because the list only grows.
 */
#include "ui/main/TreeImages.h"

#include "sites/Site.h"
#include "sites/SiteListTree.h"

#include <QApplication>
#include <QImageReader>
#include <QPixmap>
#include <QStyle>

TTreeImages::TTreeImages(QSize IconSize) : FIconSize(IconSize) {
    const QStyle* Style = QApplication::style();
    const auto Themed = [&](const char* Name, QStyle::StandardPixmap Fallback) {
        return QIcon::fromTheme(QString::fromLatin1(Name), Style->standardIcon(Fallback));
    };
    // The order must match the enum in the header, whose values index this list.
    FImages = {Themed("user-home", QStyle::SP_DirHomeIcon),
               Themed("folder", QStyle::SP_DirClosedIcon),
               Themed("applications-internet", QStyle::SP_DriveNetIcon),
               Themed("folder-new", QStyle::SP_FileDialogNewFolder),
               Themed("text-html", QStyle::SP_FileIcon),
               Themed("folder-open", QStyle::SP_DirOpenIcon),
               Themed("x-office-calendar", QStyle::SP_FileDialogDetailedView)};
}

QIcon TTreeImages::Image(int Index) const {
    return Index >= 0 && Index < Count() ? FImages[Index] : QIcon();
}

int TTreeImages::ImageIndex(const TSiteTree& Tree, const TSiteTreeNode* Node, bool GroupTree) {
    if (Node == nullptr)
        return -1;
    // The group tree's first node gets the schedule picture whatever its kind, so this comes
    // before the switch.
    if (GroupTree && Node == Tree.First())
        return Schedule;
    switch (Node->Kind()) {
    case TNodeKind::Category:
        if (GroupTree)
            return Closed;
        if (Node == Tree.First())
            return Root;
        return Node->Expanded() ? Open : Closed;
    case TNodeKind::Site: {
        TSite* S = Node->Site();
        // 0 means not looked at yet, -1 looked at without finding an icon, and other values are
        // indexes into FImages. The first own icon gets index 7, behind the seven fixed ones, so a
        // stored index is never mistaken for 0.
        switch (S->TreeImageIndex()) {
        case 0: {
            // Set before loading, so that a missing or unusable file is not tried again.
            S->SetTreeImageIndex(-1);
            const QIcon Icon = S->IconFile().empty() ? QIcon() : LoadIcon(S->IconFile());
            if (Icon.isNull())
                return Site;
            FImages.append(Icon);
            S->SetTreeImageIndex(Count() - 1);
            return Count() - 1;
        }
        case -1:
            S->SetTreeImageIndex(Site);
            return Site;
        default:
            return S->TreeImageIndex();
        }
    }
    case TNodeKind::AddedCategory:
        return Added;
    case TNodeKind::Browse:
        return Browse;
    case TNodeKind::Schedule:
        return Schedule;
    case TNodeKind::None:
        break;
    }
    return -1;
}

QIcon TTreeImages::LoadIcon(const std::string& File) const {
    // The icon is a downloaded file: read its header first and decode only
    // pictures of a sane size, straight to the tree's size where the format
    // allows it.
    QImageReader Reader(QString::fromStdString(File));
    const QSize Size = Reader.size();
    // The product is taken in 64 bits, as two large int sides could overflow. 1024 x 1024 still
    // passes, 1025 x 1024 does not.
    if (!Size.isValid() || Size.isEmpty() ||
        static_cast<qint64>(Size.width()) * Size.height() > MaxIconPixels)
        return {};
    // Keeps the proportions: 64 x 32 becomes 16 x 8 in a 16 x 16 tree.
    Reader.setScaledSize(Size.scaled(FIconSize, Qt::KeepAspectRatio));
    const QImage Image = Reader.read();
    if (Image.isNull())
        return {};
    return QIcon(
        QPixmap::fromImage(Image.scaled(FIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}
