#pragma once

#include <QIcon>
#include <QList>
#include <QSize>

#include <string>

class TSiteTree;
class TSiteTreeNode;

// The pictures of the site tree and the group tree: the fixed ones (0 the
// root, 1 a closed category, 2 a site, 3 an added category, 4 a browse
// entry, 5 an open category, 6 a schedule) and after them the sites' own
// icons, added as the tree first shows each site.
class TTreeImages {
public:
    enum : int { Root = 0, Closed = 1, Site = 2, Added = 3, Browse = 4, Open = 5, Schedule = 6 };
    // Icon files larger than this many pixels are not decoded.
    static constexpr qint64 MaxIconPixels = 1024 * 1024;

    explicit TTreeImages(QSize IconSize = QSize(16, 16));

    int Count() const { return static_cast<int>(FImages.size()); }
    QIcon Image(int Index) const;
    // Index of Node's picture. A site's own icon file is looked at once per
    // run: the site's TreeImageIndex remembers the outcome.
    int ImageIndex(const TSiteTree& Tree, const TSiteTreeNode* Node, bool GroupTree);

    // The icon in File scaled to the tree's size; null when the file is
    // missing, does not decode or is too large.
    QIcon LoadIcon(const std::string& File) const;

private:
    QSize FIconSize;
    QList<QIcon> FImages;
};
