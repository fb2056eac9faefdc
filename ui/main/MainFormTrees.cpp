/*
 * Builds the main window's site and group trees, sets them in a splitter beside the tool bar and
 * content, and turns selections, menus, keys, renames and drops into calls on the panel, the
 * actions and FSiteList. Each view shows a TSiteTree through its own TSiteTreeModel, whose
 * callbacks lead back to methods here, such as RenameNode and DropNode. CreateTrees has to run
 * before CreateLayout, which takes over FTreePages and connects to FSiteModel. A change of the
 * current node, by the user or through SelectNode, passes through TreeChanged, which shows the
 * node and refreshes the actions.
 */
#include "ui/main/MainForm.h"

#include "sites/Site.h"
#include "ui/content/ContentArea.h"
#include "ui/content/PanelBack.h"
#include "ui/controls/MessageBoxes.h"
#include "ui/controls/SiteTreeModel.h"
#include "ui/dialogs/About.h"
#include "ui/dialogs/Secret.h"

#include <QAction>
#include <QFontMetrics>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Decides only whether a label may be edited at all; the new text is judged later, in RenameNode.
bool CanRename(const TSiteTreeNode* Node) {
    return Node->Kind() == TNodeKind::Category || Node->Kind() == TNodeKind::Site;
}

// A site at the top level stays where it is, while a category can be dragged from any level.
bool CanDrag(const TSiteTreeNode* Node) {
    return Node->Kind() == TNodeKind::Category ||
           (Node->Kind() == TNodeKind::Site && Node->Parent() != nullptr);
}

// Looks at the target alone. A drop of a node onto itself or into its own branch gets past this
// test and is refused in DropNode.
bool CanDropOn(const TSiteTreeNode* Node) {
    const TNodeKind Kind = Node->Kind();
    return Kind == TNodeKind::Site || Kind == TNodeKind::Category || Kind == TNodeKind::Schedule;
}

// Climbs to the topmost ancestor and looks for its address among the tree's top-level nodes, so
// the cost is the node's depth and not the size of the tree. The node must still exist, as its
// parents are read. Null is in no tree.
bool InTree(const TSiteTree& Tree, const TSiteTreeNode* Node) {
    if (Node == nullptr)
        return false;
    while (Node->Parent() != nullptr)
        Node = Node->Parent();
    return std::any_of(Tree.TopLevel().begin(), Tree.TopLevel().end(),
                       [Node](const auto& Top) { return Top.get() == Node; });
}

} // namespace

void TMainForm::CreateTrees() {
    FTreePages = new QTabWidget(this);
    FTreePages->setObjectName(QStringLiteral("TreePages"));
    FTreePages->setMinimumWidth(50);
    // Both trees get the same set-up; Group only chooses the icons. The callbacks keep a reference
    // to Tree after this method returns, so the trees of FSiteList must outlive the views and
    // models.
    const auto Make = [this](TSiteTree& Tree, bool Group, const QString& Name) {
        auto* View = new QTreeView(FTreePages);
        View->setObjectName(Name);
        View->setHeaderHidden(true);
        View->setIndentation(19);
        View->setEditTriggers(QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::SelectedClicked);
        View->setDragDropMode(QAbstractItemView::InternalMove);
        // In overwrite mode a drop inside a row counts as on that row and not between two rows,
        // which gives DropNode a target node.
        View->setDragDropOverwriteMode(true);
        View->setDefaultDropAction(Qt::MoveAction);
        View->setAutoScroll(true);
        View->setContextMenuPolicy(Qt::CustomContextMenu);
        auto* Model = new TSiteTreeModel(Tree, this);
        Model->SetIconOf([this, &Tree, Group](const TSiteTreeNode* Node) {
            return NodeIcon(Tree, Node, Group);
        });
        Model->SetRename(
            [this](TSiteTreeNode* Node, const std::string& Text) { return RenameNode(Node, Text); },
            CanRename);
        Model->SetDragDrop([this, &Tree](TSiteTreeNode* Source,
                                         TSiteTreeNode* Target) { DropNode(Tree, Source, Target); },
                           CanDrag, CanDropOn);
        View->setModel(Model);
        // The selection model is created by setModel, so this connection can only be made after
        // it.
        connect(View->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this, View] { TreeChanged(View); });
        connect(View, &QWidget::customContextMenuRequested, this,
                [this, View](const QPoint& At) { TreeContextMenu(View, At); });
        // Writes what the user opens or closes back into the tree, which is where Follow reads it
        // after a reset.
        const auto Expand = [Model, &Tree](const QModelIndex& Index, bool On) {
            if (TSiteTreeNode* Node = Model->NodeOf(Index))
                Tree.SetExpanded(Node, On);
        };
        connect(View, &QTreeView::expanded, this,
                [Expand](const QModelIndex& Index) { Expand(Index, true); });
        connect(View, &QTreeView::collapsed, this,
                [Expand](const QModelIndex& Index) { Expand(Index, false); });
        // The view opens what the tree says is open, also after a reload.
        const auto Follow = [View, Model] {
            for (const TSiteTreeNode* Node = Model->Tree().First(); Node != nullptr;
                 Node = Model->Tree().Next(Node))
                if (Node->Expanded())
                    View->expand(Model->IndexOf(Node));
        };
        // Connected after setModel, so the view's own handling of the reset, which forgets the
        // open rows, runs first and Follow opens them again afterwards.
        connect(Model, &QAbstractItemModel::modelReset, View, Follow);
        // The model was filled before the connection above existed, so the first opening needs a
        // direct call.
        Follow();
        View->installEventFilter(this);
        return std::pair{View, Model};
    };
    std::tie(FSiteTree, FSiteModel) =
        Make(FSiteList->SiteTree(), false, QStringLiteral("SiteTree"));
    FSiteTree->setRootIsDecorated(false);
    std::tie(FGroupTree, FGroupModel) =
        Make(FSiteList->GroupTree(), true, QStringLiteral("GroupTree"));
    FTreePages->addTab(FSiteTree, QStringLiteral("Sites"));
    FTreePages->addTab(FGroupTree, QStringLiteral("Groups"));
    FSiteTree->setProperty("page", QStringLiteral("SitePage"));
    FGroupTree->setProperty("page", QStringLiteral("GroupPage"));
    // Connected once both pages are in, because adding the first tab already emits currentChanged
    // and would run UpdateActions in the middle of the set-up.
    connect(FTreePages, &QTabWidget::currentChanged, this, &TMainForm::UpdateActions);
}

// Needs FTreePages, FToolBar, FContent and FSiteModel to exist already.
void TMainForm::CreateLayout() {
    FSplitter = new QSplitter(Qt::Horizontal, this);
    FSplitter->setObjectName(QStringLiteral("Splitter1"));
    FSplitter->addWidget(FTreePages);
    auto* Right = new QWidget(FSplitter);
    Right->setObjectName(QStringLiteral("RightPanel"));
    auto* Layout = new QVBoxLayout(Right);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    Layout->addWidget(FToolBar);
    FContentArea = new QWidget(Right);
    FContentArea->setObjectName(QStringLiteral("NewPanel"));
    auto* ContentLayout = new QVBoxLayout(FContentArea);
    ContentLayout->setContentsMargins(0, 0, 0, 0);
    ContentLayout->addWidget(FContent);
    Layout->addWidget(FContentArea, 1);
    FSplitter->addWidget(Right);
    FSplitter->setCollapsible(0, false);
    FSplitter->setStretchFactor(1, 1);
    // Starts with 150 for the trees and 592 for the rest. Sizes set by code do not emit
    // splitterMoved, so neither this nor FitTreeToNames counts as the user's choice.
    FSplitter->setSizes({150, 742 - 150});
    setCentralWidget(FSplitter);
    // A width the user drags to is kept as chosen.
    connect(FSplitter, &QSplitter::splitterMoved, this, [this] { FTreeWidthChosen = true; });
    // A width kept from an earlier session stays when the tree is read; a
    // site added or renamed since still shows its whole name.
    const auto Fit = [this](bool EvenIfChosen) {
        // Waits for the event loop, so that the view has taken in the change before its rows are
        // measured.
        QTimer::singleShot(0, this, [this, EvenIfChosen] { FitTreeToNames(EvenIfChosen); });
    };
    connect(FSiteModel, &QAbstractItemModel::rowsInserted, this, [Fit] { Fit(true); });
    connect(FSiteModel, &QAbstractItemModel::dataChanged, this, [Fit] { Fit(true); });
    connect(FSiteModel, &QAbstractItemModel::modelReset, this, [Fit] { Fit(false); });
}

// Widens the tree's pane until the longest site or category name fits, and never narrows it. A
// width the user chose stops this unless EvenIfChosen is set. The row measurement goes through
// QAbstractItemView because QTreeView makes sizeHintForColumn protected.
void TMainForm::FitTreeToNames(bool EvenIfChosen) {
    if ((FTreeWidthChosen && !EvenIfChosen) || FSiteTree == nullptr)
        return;
    const QFontMetrics Metrics(FSiteTree->font());
    // A view without an icon size of its own returns an invalid size; the style's small icon is
    // what it then draws.
    const int Icon =
        FSiteTree->iconSize().isValid()
            ? FSiteTree->iconSize().width()
            : FSiteTree->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, FSiteTree);
    const TSiteTree& Tree = FSiteList->SiteTree();
    // The rows on show as the view itself measures them; the others (in
    // closed categories) by their indentation, icon, name and margins.
    int Widest = static_cast<QAbstractItemView*>(FSiteTree)->sizeHintForColumn(0);
    for (const TSiteTreeNode* Node = Tree.First(); Node != nullptr; Node = Tree.Next(Node)) {
        int Depth = 0;
        for (const TSiteTreeNode* Up = Node->Parent(); Up != nullptr; Up = Up->Parent())
            ++Depth;
        // For example, a name 100 pixels wide two levels down, with an indentation of 19 and an
        // icon of 16, needs 2 * 19 + 16 + 16 + 100 = 170.
        Widest =
            std::max(Widest, Depth * FSiteTree->indentation() + Icon + 16 +
                                 Metrics.horizontalAdvance(QString::fromStdString(Node->Text())));
    }
    // Room for what surrounds the rows: the frames of the tree and its page,
    // and a scroll bar (shown or to come); never more than half the window,
    // never narrower than it is.
    const int ScrollBar = FSiteTree->verticalScrollBar()->sizeHint().width();
    // The difference already holds a visible scroll bar, so its width is added only while it is
    // hidden.
    int Around = FTreePages->width() - FSiteTree->viewport()->width();
    if (!FSiteTree->verticalScrollBar()->isVisible())
        Around += ScrollBar;
    // The floor covers a difference that comes out too small, as it can before the widgets are
    // laid out.
    Around = std::max(Around, 2 * FSiteTree->frameWidth() + ScrollBar);
    const int Wanted = Widest + Around;
    const QList<int> Sizes = FSplitter->sizes();
    const int Total = Sizes.size() == 2 ? Sizes[0] + Sizes[1] : width();
    // With a total of 742 and a pane of 150, a wanted 300 gives 300 and 442, a wanted 500 is cut
    // to 371, and a wanted 120 changes nothing.
    const int Width = std::min(Wanted, Total / 2);
    if (Sizes.size() == 2 && Width > Sizes[0])
        FSplitter->setSizes({Width, std::max(Total - Width, 1)});
}

QIcon TMainForm::NodeIcon(const TSiteTree& Tree, const TSiteTreeNode* Node, bool GroupTree) {
    return FTreeImages.Image(FTreeImages.ImageIndex(Tree, Node, GroupTree));
}

// While FQuietSelection is set the selection moves without the panel following, but the actions
// are still refreshed. The node is null when the view has no current row.
void TMainForm::TreeChanged(QTreeView* View) {
    TSiteTreeNode* Node = static_cast<TSiteTreeModel*>(View->model())->NodeOf(View->currentIndex());
    if (Node != nullptr && FPanel && !FQuietSelection)
        FPanel->ShowNode(Node, true, false, View == FSiteTree ? ntSiteTree : ntScheduleTree);
    UpdateActions();
}

void TMainForm::TreeContextMenu(QTreeView* View, const QPoint& At) {
    auto* Model = static_cast<TSiteTreeModel*>(View->model());
    QModelIndex Index = View->indexAt(At);
    // From the keyboard the menu is of the current node.
    if (!Index.isValid())
        Index = View->currentIndex();
    TSiteTreeNode* Node = Model->NodeOf(Index);
    if (Node == nullptr)
        return;
    // Comes before the actions are set below: a changed current node runs TreeChanged and with it
    // UpdateActions, which would otherwise have the last word.
    View->setCurrentIndex(Index);
    const TNodeKind Kind = Node->Kind();
    // Other kinds of node get no menu, only refreshed actions.
    if (Kind != TNodeKind::Site && Kind != TNodeKind::Category && Kind != TNodeKind::Schedule) {
        UpdateActions();
        return;
    }
    const bool IsSite = Kind == TNodeKind::Site;
    SetActionEnabled(QStringLiteral("acDelete"), true);
    findChild<QMenu*>(QStringLiteral("Action1"))->setEnabled(IsSite);
    for (const char* Name : {"acBrowse", "acExplore", "acWhatsNew", "acPreferences"})
        SetActionEnabled(QString::fromLatin1(Name), IsSite);
    SetActionEnabled(QStringLiteral("acGo"), true);
    QMenu* Menu = View == FSiteTree ? FSiteTreeMenu : FGroupTreeMenu;
    const QRect Rect = View->visualRect(Index);
    // A request that did not come from a point on a row, as from the keyboard, opens the menu at
    // the lower left corner of the current row.
    const QPoint Where = View->viewport()->rect().contains(At) && View->indexAt(At).isValid()
                             ? At
                             : Rect.bottomLeft();
    Menu->popup(View->viewport()->mapToGlobal(Where));
}

// Returning true keeps the key from the view; keys that TreeKey does not know go on to the view's
// own handling.
bool TMainForm::eventFilter(QObject* Watched, QEvent* Event) {
    if ((Watched == FSiteTree || Watched == FGroupTree) && Event->type() == QEvent::KeyPress)
        return TreeKey(static_cast<QTreeView*>(Watched), static_cast<QKeyEvent*>(Event));
    return QMainWindow::eventFilter(Watched, Event);
}

bool TMainForm::TreeKey(QTreeView* View, QKeyEvent* Key) {
    // Keys typed into a label being edited go to the editor, not here.
    (void)View;
    const QKeyCombination Combo = Key->keyCombination();
    const struct {
        QKeyCombination Keys;
        const char* Action;
    } Keys[] = {{Qt::ALT | Qt::Key_Home, "acHome"},
                {Qt::CTRL | Qt::Key_B, "acBack"},
                {Qt::CTRL | Qt::Key_F, "acFwd"},
                {QKeyCombination(Qt::Key_F5), "acRefresh"},
                {Qt::ALT | Qt::Key_Return, "acPreferences"},
                {Qt::ALT | Qt::Key_Enter, "acPreferences"},
                // Enter opens the site's copy.
                {QKeyCombination(Qt::Key_Return), "acBrowse"},
                {QKeyCombination(Qt::Key_Enter), "acBrowse"}};
    // The whole combination must match, so Ctrl+F5 is not F5. A matching key is used up even when
    // its action is disabled, and the view never sees it.
    for (const auto& Entry : Keys)
        if (Entry.Keys == Combo) {
            QAction* Act = Action(QString::fromLatin1(Entry.Action));
            if (Act->isEnabled())
                Act->trigger();
            return true;
        }
    return false;
}

// Finds out by itself which tree the node belongs to; null or a node of neither tree leaves the
// selection alone. The page in front is not switched.
void TMainForm::SelectNode(TSiteTreeNode* Node) {
    const bool InSiteTree = InTree(FSiteList->SiteTree(), Node);
    if (!InSiteTree && !InTree(FSiteList->GroupTree(), Node))
        return;
    QTreeView* View = InSiteTree ? FSiteTree : FGroupTree;
    const QModelIndex Index = (InSiteTree ? FSiteModel : FGroupModel)->IndexOf(Node);
    View->setCurrentIndex(Index);
    View->scrollTo(Index);
}

void TMainForm::AddCategoryClick() {
    auto* Box = new QInputDialog(this);
    Box->setAttribute(Qt::WA_DeleteOnClose);
    Box->setObjectName(QStringLiteral("AddCategoryBox"));
    Box->setWindowTitle(QStringLiteral("Add category"));
    Box->setLabelText(QStringLiteral("Enter a category name"));
    // The box opens without blocking, so the name is read here once it finishes. It still exists
    // then, as WA_DeleteOnClose deletes it later. The list is saved after Cancel too.
    connect(Box, &QDialog::finished, this, [this, Box](int Result) {
        if (Result == QDialog::Accepted)
            AddCategory(Box->textValue().toStdString());
        SaveSiteList();
    });
    Box->open();
}

// New categories go into the site tree: the current node is the parent only while the Sites page
// is in front, otherwise the first node is. In an empty tree the parent is null.
void TMainForm::AddCategory(const std::string& Name) {
    TSiteTree& Tree = FSiteList->SiteTree();
    TSiteTreeNode* Parent = CurrentTreeNode();
    if (Parent == nullptr || FTreePages->currentIndex() != 0)
        Parent = Tree.First();
    TSiteTreeNode* Node = FSiteList->AddCategoryNode(Tree, Parent, nullptr, Name);
    if (Node == nullptr)
        return;
    if (Parent != nullptr)
        FSiteTree->expand(FSiteModel->IndexOf(Parent));
    SelectNode(Node);
}

void TMainForm::DropNode(TSiteTree& Tree, TSiteTreeNode* Source, TSiteTreeNode* Target) {
    if (Source == nullptr || Target == nullptr)
        return;
    // A node moved into its own branch would become its own ancestor, and the branch would hang
    // loose from the tree.
    if (Target == Source || Target->HasAsParent(Source)) {
        FBoxes.Show({TMessageKind::Error, "You can't make a node a child of itself"}, {});
        return;
    }
    // MoveNode takes the target before the source, the reverse of this method's order.
    FSiteList->MoveNode(Tree, Target, Source);
    UpdateActions();
}

// Returns false when nothing was changed: for a null node, an empty text, or a node that is
// neither a category nor tied to a site.
bool TMainForm::RenameNode(TSiteTreeNode* Node, const std::string& Text) {
    if (Node == nullptr || Text.empty())
        return false;
    if (TSite* Site = Node->Site()) {
        // The name is held by the site and by its node's text; both are set before the schedule
        // tree is rebuilt.
        Site->SetName(Text);
        FSiteList->SiteTree().SetText(Node, Text);
        FSiteList->RebuildScheduleTree();
        return true;
    }
    if (Node->Kind() != TNodeKind::Category)
        return false;
    // A category path separates names with "\": a name keeps none of its own.
    std::string Name = Text;
    // A category typed as "a\b" becomes "a#b"; site names are left as typed.
    std::replace(Name.begin(), Name.end(), '\\', '#');
    FSiteList->SiteTree().SetText(Node, Name);
    return true;
}

void TMainForm::ShowAbout() {
    TAbout About(
        FBoxes, [this] { Secret().exec(); }, this);
    // Dims the window to about 0.71 while the box is open; exec() returns only when it closes, and
    // then full opacity comes back.
    setWindowOpacity(180.0 / 255.0);
    About.exec();
    UpdateActions();
    setWindowOpacity(1.0);
}
