// The project tree and the File menu: node clicks, renaming, the pop-up menu, creating a project
// or web site by name and removing a node.
#include "mainwindow/frmMain.h"

#include <algorithm>
#include <stdexcept>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTimer>
#include <QTreeWidget>

#include "core/clsPreference.h"
#include "core/frmPreference.h"
#include "core/modCommon.h"
#include "mainwindow/TreeLabelDelegate.h"
#include "platform/CommonControls.h"
#include "platform/Dialogs.h"
#include "platform/EventLoop.h"
#include "platform/Folders.h"
#include "platform/TextFile.h"
#include "platform/KeyedListView.h"
#include "sitedata/ProjectList.h"
#include "sitedata/clsMain.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// Node keys are compared with this case-insensitively, so the root is recognised by its key
// whatever the letter case, both when a label edit starts and when a web site is added.
const QString kRoot = QStringLiteral("Root");
const QString kWebFile = QStringLiteral("WebFile");
const QString kNameTitle = QStringLiteral("New WebProject and WebSite");

// A project shows the open image only while it is the shown node and the closed one otherwise, so
// both images must count as a project everywhere a node's kind is tested.
bool isProjectImage(const QString &image)
{
    return image == QLatin1String("ProjectFolder") || image == QLatin1String("ProjectFolderOpen");
}

QString refusedNameMessage()
{
    return QStringLiteral("A WebProject or WebSite file name cannot contain any of the following characters:") + kCrLf
        + kCrLf + QStringLiteral("\\ / : * ? < > |");
}

} // namespace

// Returns true when the name must be refused and the caller must stop; the second argument only
// picks the label, project name or web site name, that goes with the refusal.
bool frmMain::refuseUnheldName(const QString &name, bool project)
{
    return Platform::refuseUnheld(QStringLiteral("The project list"),
                                  project ? QStringLiteral("project name") : QStringLiteral("web site name"), name,
                                  kNameTitle);
}

bool frmMain::hasRefusedNameCharacter(const QString &name)
{
    // The set includes the double quote. An empty name has no character to refuse and returns
    // false, so callers test for emptiness themselves.
    static const QString refused = QStringLiteral("\\/:*?\"<>|");
    return std::any_of(name.begin(), name.end(), [](QChar c) { return refused.contains(c); });
}

// This is the one enabling table for the File menu, the pop-up and the re-check in
// mnuFileItems_Click. Index 0 is open on any node; a project opens 1, 3, 6 and 10; a site opens 3,
// 4, 6, 7, 8 and 10; the root or no node opens nothing else. Example: image "RootProject" with
// index 3 falls through both tests and returns false.
bool frmMain::fileItemEnabledFor(const QString &image, int index)
{
    if (index == 0)
        return true;
    if (isProjectImage(image))
        return index == 1 || index == 3 || index == 6 || index == 10;
    if (image == kWebFile)
        return index == 3 || index == 4 || index == 6 || index == 7 || index == 8 || index == 10;
    return false;
}

bool frmMain::fileItemEnabled(int index) const
{
    const QString image = m_currentNode ? itemImageKey(m_currentNode) : QString();
    // While SSTab3 is on show, 4, 7 and 8 are closed in the File menu only. The pop-up asks
    // fileItemEnabledFor directly and so still offers them.
    if (!SSTab3->isHidden() && (index == 4 || index == 7 || index == 8))
        return false;
    return fileItemEnabledFor(image, index);
}

void frmMain::selectNodeQuietly(QTreeWidgetItem *node)
{
    // While the flag is set, the currentItemChanged handler ignores the change. A selection made
    // by the program therefore never runs the click handling, and with it the auto-save, a second
    // time.
    m_bSelectingNode = true;
    TreeView1->setCurrentItem(node);
    m_bSelectingNode = false;
}

void frmMain::wireTreeEvents()
{
    // The delegate asks TreeView1_BeforeLabelEdit whether an edit may start. It commits through
    // renameNode with the item of the edited index rather than m_currentNode, because the
    // selection may have moved before the editor closes.
    m_treeDelegate = new TreeLabelDelegate([this] { return TreeView1_BeforeLabelEdit(); },
                                           [this](const QModelIndex &index, const QString &text, bool byEnter) {
                                               renameNode(TreeView1->itemFromIndex(index), text, byEnter);
                                           },
                                           this);
    TreeView1->setItemDelegate(m_treeDelegate);
    // A double click sorts the children; editing starts by a click on the selected node or F2.
    TreeView1->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    // With expansion on double click turned off, a double click only reaches TreeView1_DblClick
    // and does not also fold the node.
    TreeView1->setExpandsOnDoubleClick(false);
    TreeView1->setMouseTracking(true);
    // Key events arrive at the tree widget and mouse events at its viewport, so both get this
    // window as event filter.
    TreeView1->installEventFilter(this);
    TreeView1->viewport()->installEventFilter(this);

    // A click on another node (or a move by the keyboard) changes the current item first; the
    // click that follows on the same node must not run the handling twice.
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *node) {
        // Program-made selections, a cleared item and a repeat of the shown node are dropped here,
        // so the click handling runs once for each real move.
        if (m_bSelectingNode || !node || node == m_currentNode)
            return;
        // The node is remembered so that the itemClicked signal following this change on the same
        // node is swallowed once.
        m_nodeChangedByUser = node;
        TreeView1_NodeClick(node);
    });
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *node) {
        // A match is consumed and cleared. A later click on the same node, for example after focus
        // has left and come back, is then handled again.
        if (node == m_nodeChangedByUser) {
            m_nodeChangedByUser = nullptr;
            return;
        }
        TreeView1_NodeClick(node);
    });
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this] { TreeView1_DblClick(); });

    // Enabling is worked out afresh each time the File menu is about to open, from the node that
    // is current at that moment.
    connect(mnuFile, &QMenu::aboutToShow, this, [this] { mnuFile_Click(); });
    // Each action captures its own position by value, separators included. Position i always
    // reaches mnuFileItems_Click(i), which is why the handler's indexes skip numbers.
    for (int i = 0; i < mnuFileItems.size(); ++i)
        connect(mnuFileItems[i], &QAction::triggered, this, [this, i] { mnuFileItems_Click(i); });
    for (int i = 0; i < mnuPopupItems.size(); ++i)
        connect(mnuPopupItems[i], &QAction::triggered, this, [this, i] { mnuPopupItems_Click(i); });
}

bool frmMain::IsNodeExist(const QTreeWidget *TheseNodes, const QString &NodeKey) const
{
    return Platform::findItemByKey(TheseNodes, NodeKey) != nullptr;
}

// Errors are thrown and caught inside this method, shown through reportAddNodeError, and turned
// into false so that callers stop. A missing parent key and a duplicate new key are both reported
// this way.
bool frmMain::addNewNode(const QString &sNewKey, const QString &sName, const QString &sRelative, const QString &sImage,
                         bool nEditLable, const QString &sDescr)
{
    try {
        QTreeWidgetItem *parent = Platform::findItemByKey(TreeView1, sRelative);
        if (!parent)
            throw std::runtime_error("The node " + sRelative.toStdString() + " does not exist.");
        if (IsNodeExist(TreeView1, sNewKey))
            throw std::runtime_error(duplicateKeyError(sNewKey).toStdString());
        auto *node = new QTreeWidgetItem(parent, {sName});
        // Without the editable flag, editItem would not open an editor on the new node.
        node->setFlags(node->flags() | Qt::ItemIsEditable);
        Platform::setItemKey(node, sNewKey);
        setItemImageKey(node, sImage);
        Platform::setItemTag(node, sDescr);
        // m_currentNode moves to the new node without any click handling, so no auto-save runs
        // here. The caller resets the previous node's image and runs the click itself.
        m_currentNode = node;
        parent->setExpanded(true);
        node->setExpanded(true);
        selectNodeQuietly(node);
        if (nEditLable) {
            TreeView1->setFocus();
            TreeView1->editItem(node);
        }
        return true;
    } catch (const std::exception &error) {
        reportAddNodeError(QString::fromStdString(error.what()));
        return false;
    }
}

QString frmMain::duplicateKeyError(const QString &key)
{
    return QStringLiteral("The key ") + key + QStringLiteral(" is not unique.");
}

void frmMain::reportAddNodeError(const QString &error)
{
    Platform::msgBox(QStringLiteral("Module: addNewNode") + kCrLf + QStringLiteral("Error: ") + error,
                     Platform::Information, QStringLiteral("Error"));
}

void frmMain::TreeView1_NodeClick(QTreeWidgetItem *node)
{
    if (!node)
        return;
    // The save of the node being left comes first. If it fails, m_currentNode is kept unchanged
    // and the user stays on the refused data.
    if (!autoSave()) {
        // The refused text stays on show with its node, for the user to change. The view selects
        // the node it was moving to once this handling is over: the shown node is selected after it.
        selectNodeQuietly(m_currentNode);
        QTimer::singleShot(0, this, [this] {
            // The timer may fire after m_currentNode has been cleared, so it is tested again
            // before use.
            if (m_currentNode)
                selectNodeQuietly(m_currentNode);
        });
        return;
    }
    // Only the shown project carries the open image. The one being left goes back to closed before
    // m_currentNode moves on.
    if (m_currentNode && itemImageKey(m_currentNode) == QLatin1String("ProjectFolderOpen"))
        setItemImageKey(m_currentNode, QStringLiteral("ProjectFolder"));
    m_currentNode = node;
    selectNodeQuietly(node);
    lblProjectTitle->setText(node->text(0));
    const QString image = itemImageKey(node);
    // sitePage is 0 for the root and for projects and 1 for sites. resizeTabControl runs only when
    // this differs from the previous click.
    int sitePage = 0;
    if (image == QLatin1String("RootProject")) {
        showPageSet(SSTab2);
        lblQuickStartTips->show();
        fraSiteInfo[0]->hide();
        ToolbarMainButtons[1]->setEnabled(false);
        ToolbarMainButtons[2]->setEnabled(false);
    } else if (isProjectImage(image)) {
        setItemImageKey(node, QStringLiteral("ProjectFolderOpen"));
        lblQuickStartTips->hide();
        fraSiteInfo[0]->show();
        showPageSet(SSTab2);
        ToolbarMainButtons[1]->setEnabled(true);
        ToolbarMainButtons[2]->setEnabled(true);
        fraSiteInfo[0]->setTitle(node->text(0));
        modCommon::setMultiLineText(txtProjectDescr, Platform::itemTag(node));
    } else if (image == kWebFile) {
        sitePage = 1;
        showPageSet(SSTab1);
        fraSiteInfo[1]->setTitle(node->text(0));
        lsvSiteURLs->setHeaderCaption(0, QStringLiteral("Site URLs for: ") + node->text(0));
        ToolbarMainButtons[1]->setEnabled(true);
        ToolbarMainButtons[2]->setEnabled(true);
        QString entry = Platform::itemTag(node);
        // The tag holds "entry|path". splitAtBar leaves the entry part in entry and the path in
        // m_sSiteFile, so a tag "E|P" loads P. A tag with no path leaves m_sSiteFile empty.
        modCommon::splitAtBar(entry, m_sSiteFile);
        if (!m_sSiteFile.isEmpty() && Platform::fileExists(m_sSiteFile)) {
            m_clsMain->loadWebsiteFile(m_sSiteFile);
        } else if (m_sNewSiteMarker != QLatin1String("NewWeb")) {
            clearWebsiteFields();
            // Empty details of a site whose file is gone must not pass for the site's own.
            if (!m_sSiteFile.isEmpty())
                Platform::msgBox(QStringLiteral("The web site file of '") + node->text(0) + QStringLiteral("' was not found: ")
                                     + m_sSiteFile + kCrLf + kCrLf
                                     + QStringLiteral("Its details are shown empty; a save writes what you type to that file."),
                                 Platform::Exclamation, QStringLiteral("Open Web Site"));
        } else if (myPreference().DontClearFields() == 0) {
            // For a new site, a DontClearFields setting other than 0 keeps the previous site's
            // details on show as a starting point for the new one.
            clearWebsiteFields();
        }
        // The copy of the details kept for a new site is for that site's own click only.
        m_sNewSiteMarker.clear();
    }
    if (sitePage != m_intSitePage) {
        m_intSitePage = sitePage;
        resizeTabControl();
    }
    // The name recorded here is what renameNode restores for the current node when a rename is
    // refused.
    m_sTextBeforeEdit = node->text(0);
}

bool frmMain::TreeView1_BeforeLabelEdit()
{
    // The root, found by its key whatever the case, cannot be renamed. Returning false keeps the
    // editor from opening.
    if (!m_currentNode || Platform::itemKey(m_currentNode).compare(kRoot, Qt::CaseInsensitive) == 0) {
        QApplication::beep();
        return false;
    }
    return true;
}

void frmMain::restartLabelEdit(QTreeWidgetItem *node, const QString &typed)
{
    // The reopened editor starts with the refused text, so the user can correct it rather than
    // retype it.
    m_treeDelegate->offerTextOnce(typed);
    TreeView1->setFocus();
    // The editor is reopened on the next event loop pass, once the current one has closed. The
    // node is looked up first because it may have been removed in between.
    QTimer::singleShot(0, this, [this, node] {
        if (Platform::allItems(TreeView1).contains(node))
            TreeView1->editItem(node);
    });
}

bool frmMain::TreeView1_AfterLabelEdit(const QString &NewString)
{
    // This acts on m_currentNode. The delegate's commit path calls renameNode with the edited item
    // instead.
    return renameNode(m_currentNode, NewString);
}

bool frmMain::renameNode(QTreeWidgetItem *node, const QString &NewString, bool editAgainWhenRefused)
{
    if (!node)
        return false;
    // An editor left open on a node the user has moved away from still commits to that node,
    // whose text is then still its old one. A refused text is offered again only to an editor
    // left by Enter: one left by a click elsewhere closes, and the stored name shows.
    const bool current = node == m_currentNode;
    const bool editAgain = current && editAgainWhenRefused;
    const QString before = current ? m_sTextBeforeEdit : node->text(0);
    try {
        // A blank or whitespace-only name counts as a refused character and gets the same message.
        const bool refusedCharacter = NewString.trimmed().isEmpty() || hasRefusedNameCharacter(NewString);
        if (refusedCharacter)
            Platform::msgBox(refusedNameMessage(), Platform::Critical, kNameTitle);
        if (refusedCharacter || refuseUnheldName(NewString, isProjectImage(itemImageKey(node)))) {
            node->setText(0, before);
            if (editAgain)
                restartLabelEdit(node, NewString);
            return false;
        }
        const QString oldKey = Platform::itemKey(node);
        // A key with a backslash belongs to a child, whose new key is its parent's key plus the
        // new name. Example: renaming "Old" with parent key "Root\Web" gives "Root\Web\New". A key
        // without a backslash becomes the bare name.
        const QString newKey = oldKey.contains(QLatin1Char('\\')) && node->parent()
            ? Platform::itemKey(node->parent()) + QStringLiteral("\\") + NewString
            : NewString;
        // Example: "web" to "Web" returns here. The key and the project list keep the old case.
        if (NewString.compare(before, Qt::CaseInsensitive) == 0) {
            // A change of letter case only: shown, nothing stored.
            node->setText(0, NewString);
            return true;
        }
        if (IsNodeExist(TreeView1, newKey)) {
            Platform::msgBox(QStringLiteral("Cannot rename '") + before
                                 + QStringLiteral("'. A file with the name you specified already exists, please "
                                                  "specify a different name."),
                             Platform::Information, QStringLiteral("Change Project Name"));
            // The node keeps showing its stored name, so later commands act on the right entry.
            node->setText(0, before);
            if (editAgain)
                restartLabelEdit(node, NewString);
            return false;
        }
        if (isProjectImage(itemImageKey(node))) {
            // The project list is changed first. The tree is rekeyed only once editProject
            // succeeds, and on failure the old name is shown again.
            if (!m_clsMain->editProject(before, NewString)) {
                node->setText(0, before);
                return false;
            }
            rekeyNode(node, newKey);
            fraSiteInfo[0]->setTitle(NewString);
        } else {
            QString entry = Platform::itemTag(node);
            QString path;
            modCommon::splitAtBar(entry, path);
            const QString project = node->parent() ? node->parent()->text(0) : QString();
            // The site's entry under its project is rewritten with the new name and the same path.
            // A failed write throws, and the catch restores the old name.
            writeProjectList(project, entry, ProjectList::siteEntry(NewString, path));
            rekeyNode(node, newKey);
            fraSiteInfo[1]->setTitle(NewString);
        }
        node->setText(0, NewString);
        // This sorts the renamed node's own children, not its siblings.
        sortChildrenIgnoringCase(node);
        // Only the shown node updates the title label and the recorded name. A node the user has
        // left keeps the values of the shown one untouched.
        if (current) {
            m_sTextBeforeEdit = NewString;
            lblProjectTitle->setText(NewString);
        }
        return true;
    } catch (const std::exception &error) {
        node->setText(0, before);
        Platform::msgBox(QStringLiteral("LableEdit_Error: ") + QString::fromStdString(error.what()), Platform::Critical,
                         QStringLiteral("Error"));
        return false;
    }
}

// The method recurses to every descendant, rebuilding each key from its parent's new key and its
// own text. Example: renaming "Root\A" to "Root\B" turns its child "Root\A\s" into "Root\B\s".
void frmMain::rekeyNode(QTreeWidgetItem *node, const QString &newKey)
{
    // The children's keys follow, so a later duplicate test finds them under the new name.
    Platform::setItemKey(node, newKey);
    for (int i = 0; i < node->childCount(); ++i) {
        QTreeWidgetItem *child = node->child(i);
        rekeyNode(child, newKey + QStringLiteral("\\") + child->text(0));
    }
}

void frmMain::sortChildrenIgnoringCase(QTreeWidgetItem *node)
{
    if (!node || node->childCount() < 2)
        return;
    // The children are taken out and put back in sorted order. stable_sort keeps names that are
    // equal ignoring case in their previous order.
    QList<QTreeWidgetItem *> children = node->takeChildren();
    std::stable_sort(children.begin(), children.end(), [](const QTreeWidgetItem *a, const QTreeWidgetItem *b) {
        return a->text(0).compare(b->text(0), Qt::CaseInsensitive) < 0;
    });
    node->addChildren(children);
    // The children are expanded again after being put back, and the current node is then
    // reselected quietly, so that no click handling or auto-save runs.
    for (QTreeWidgetItem *child : children)
        child->setExpanded(true);
    if (m_currentNode)
        selectNodeQuietly(m_currentNode);
}

void frmMain::TreeView1_KeyDown(int KeyCode)
{
    // Only KeyCode 46 with a current node acts. The root beeps and is never removed.
    if (KeyCode != 46 || !m_currentNode)
        return;
    if (itemImageKey(m_currentNode) == QLatin1String("RootProject"))
        QApplication::beep();
    else
        removeSelectedNode();
}

void frmMain::applyPopupEnabling()
{
    const QString image = m_currentNode ? itemImageKey(m_currentNode) : QString();
    // Pop-up positions line up with File menu indexes, since mnuPopupItems_Click forwards the same
    // index. Separators are left alone.
    for (int i = 0; i < mnuPopupItems.size(); ++i) {
        if (!mnuPopupItems[i]->isSeparator())
            mnuPopupItems[i]->setEnabled(fileItemEnabledFor(image, i));
    }
}

void frmMain::TreeView1_MouseDown(Qt::MouseButton Button)
{
    if (Button != Qt::RightButton)
        return;
    try {
        applyPopupEnabling();
        // popup does not block. The chosen item arrives later through mnuPopupItems_Click.
        mnuPopup->popup(QCursor::pos());
    } catch (const std::exception &error) {
        Platform::msgBox(QStringLiteral("Menupopup_Error: ") + QString::fromStdString(error.what()), Platform::Critical,
                         QStringLiteral("Menu Popup"));
    }
}

void frmMain::TreeView1_DblClick()
{
    sortChildrenIgnoringCase(m_currentNode);
}

void frmMain::mnuFile_Click()
{
    for (int i = 0; i < mnuFileItems.size(); ++i) {
        // Only positions up to 10 follow the node. The later commands keep whatever enabling they
        // already have.
        if (!mnuFileItems[i]->isSeparator() && i <= 10)
            mnuFileItems[i]->setEnabled(fileItemEnabled(i));
    }
}

void frmMain::mnuPopupItems_Click(int Index)
{
    // Index 10 is handled here by starting a label edit on the current node, root excluded. Every
    // other index goes through the File menu handler.
    if (Index != 10) {
        mnuFileItems_Click(Index);
        return;
    }
    if (!m_currentNode || itemImageKey(m_currentNode) == QLatin1String("RootProject"))
        return;
    selectNodeQuietly(m_currentNode);
    TreeView1->setFocus();
    TreeView1->editItem(m_currentNode);
}

void frmMain::mnuFileItems_Click(int Index)
{
    // Save and Save As write the node themselves; Exit's close saves it, asking when that fails;
    // a removal gives up the node's edits with the node, as the Delete key does.
    const bool savesFirst = Index != 1 && Index != 4 && Index != 7 && Index != 8 && Index != 15;
    // A failed auto-save drops the command, so it never runs on top of data that was not saved.
    if (savesFirst && !autoSave())
        return;
    // The handlers re-check the kind of node only: the pop-up offers Delete and Save of a site
    // while the engines page is showing, and they must then do what they say.
    const bool fitsNode = fileItemEnabledFor(m_currentNode ? itemImageKey(m_currentNode) : QString(), Index);
    switch (Index) {
    case 0:
        lblQuickStartTips->hide();
        fraSiteInfo[0]->show();
        NewProjectAndWeb(QStringLiteral("NewProject"));
        break;
    case 1:
    case 4:
        // Both indexes remove the current node after asking the user; removeSelectedNode itself
        // never removes the root.
        if (fitsNode)
            removeSelectedNode();
        break;
    case 3:
        // The root is refused here with a message. NewProjectAndWeb also returns silently for any
        // node that is neither a project nor a site.
        if (!m_currentNode || Platform::itemKey(m_currentNode).compare(kRoot, Qt::CaseInsensitive) == 0)
            Platform::msgBox(QStringLiteral("You cannot add website to the Root item. Please select a web project and "
                                            "try again."),
                             Platform::Information, QStringLiteral("New Website"));
        else
            NewProjectAndWeb(QStringLiteral("NewWeb"));
        break;
    case 6:
        if (fitsNode)
            addWebSite();
        break;
    case 7:
        // Save uses the path held in the tag. With an empty path, saveWebSite takes the Save As
        // route, so Save on a site without a file asks for one.
        if (fitsNode && isValidFields()) {
            QString entry = Platform::itemTag(m_currentNode);
            QString path;
            modCommon::splitAtBar(entry, path);
            saveWebSite(entry, path);
        }
        break;
    case 8:
        // The empty location makes saveWebSite ask for a file and move the site's entry to it once
        // it has been written.
        if (fitsNode && isValidFields())
            saveWebSite(Platform::itemTag(m_currentNode), QString());
        break;
    case 12:
        execUpdateEngines();
        // Engine data is refreshed only when m_intRefreshEngineData is nonzero after the update.
        if (m_intRefreshEngineData != 0)
            RefreshEngineData();
        break;
    case 13: {
        frmPreference preferences(this);
        preferences.exec();
        break;
    }
    case 15:
        close();
        break;
    default:
        break;
    }
}

QString frmMain::askNewName(const QString &sType, const QString &typed)
{
    const bool project = sType == QLatin1String("NewProject");
    const QString answer = Platform::inputBox(project ? QStringLiteral("Please specify a name for your new project:")
                                                      : QStringLiteral("Please specify a name for your new web site:"),
                                              project ? QStringLiteral("New Project") : QStringLiteral("New Web Site"),
                                              typed);
    // The answer is trimmed, and an empty result means the user gave up or typed only blanks.
    return answer.trimmed();
}

bool frmMain::refuseNewName(const QString &name, bool project)
{
    // The character test comes first, with its own message. The held-name test follows only for
    // names with no refused character.
    if (hasRefusedNameCharacter(name)) {
        Platform::msgBox(refusedNameMessage(), Platform::Critical, kNameTitle);
        return true;
    }
    return refuseUnheldName(name, project);
}

QString frmMain::askNewNameUntilAccepted(const QString &sType, const QString &parentKey)
{
    const bool project = sType == QLatin1String("NewProject");
    // A refused name is asked for again with the typed text, for the user to change it.
    QString name = askNewName(sType);
    // The loop ends on an accepted name or an empty one. Each new answer goes through both tests
    // again. The duplicate key tested is parentKey plus "\" plus the name.
    while (!name.isEmpty()) {
        if (refuseNewName(name, project)) {
            name = askNewName(sType, name);
        } else if (IsNodeExist(TreeView1, parentKey + QStringLiteral("\\") + name)) {
            QApplication::beep();
            // The duplicate prompt takes sType itself as its title.
            name = Platform::inputBox(QStringLiteral("The name '") + name
                                          + QStringLiteral("' is already exist, please choose a different name:"),
                                      sType, name)
                       .trimmed();
        } else {
            break;
        }
    }
    return name;
}

void frmMain::NewProjectAndWeb(const QString &sType)
{
    try {
        const bool project = sType == QLatin1String("NewProject");
        // A project always goes under the root. A site goes under the current project, or under
        // the project of the current site.
        QTreeWidgetItem *parent = m_rootNode;
        if (!project) {
            parent = m_currentNode && itemImageKey(m_currentNode) == kWebFile ? m_currentNode->parent() : m_currentNode;
            if (!parent || !isProjectImage(itemImageKey(parent)))
                return;
        }
        // The name and its uniqueness are settled before anything on show changes, so giving up
        // leaves the current node's data as it is.
        const QString parentKey = Platform::itemKey(parent);
        const QString name = askNewNameUntilAccepted(sType, parentKey);
        if (name.isEmpty())
            return;

        showPageSet(project ? SSTab2 : SSTab1);
        ToolbarMainButtons[2]->setEnabled(true);
        txtProjectDescr->clear();
        if (project) {
            m_sNewSiteMarker.clear();
            if (m_currentNode && itemImageKey(m_currentNode) == QLatin1String("ProjectFolderOpen"))
                setItemImageKey(m_currentNode, QStringLiteral("ProjectFolder"));
            ToolbarMainButtons[1]->setEnabled(true);
        } else {
            // The marker tells the coming click on the new site not to warn about its missing
            // file.
            m_sNewSiteMarker = QStringLiteral("NewWeb");
            if (myPreference().DontClearFields() == 0)
                clearWebsiteFields();
        }

        QTreeWidgetItem *previous = m_currentNode;
        const QString key = parentKey + QStringLiteral("\\") + name;
        // The new node becomes current and its label editor opens at once.
        if (!addNewNode(key, name, parentKey, project ? QStringLiteral("ProjectFolder") : kWebFile, true, QString()))
            return;
        m_sTextBeforeEdit = name;
        QString path;
        if (!project) {
            QDir().mkpath(projectsFolder());
            path = uniqueSiteFilePath(name);
        }
        QString entry;
        // A project passes an empty site name and path. On success, entry receives the new site's
        // entry for its tag.
        if (!m_clsMain->addNewProject(project ? name : parent->text(0), project ? QString() : name, entry, path)) {
            // Nothing was stored: the tree must not show what the project list does not hold.
            forgetNewNode(previous);
            // The controls were emptied for the new node: the previous node's own data is shown
            // again before an auto-save could take the empty controls for it.
            if (previous) {
                // Clearing m_bAutoSave makes the next autoSave skip once and set the flag back to
                // true.
                m_bAutoSave = false;
                TreeView1_NodeClick(previous);
            }
            return;
        }
        if (!project)
            Platform::setItemTag(m_currentNode, entry + QStringLiteral("|") + path);
        // This click runs autoSave on the new node itself, unless the save is skipped. For a site
        // that writes the shown fields to its new path, which the click then loads.
        TreeView1_NodeClick(m_currentNode);
    } catch (const std::exception &error) {
        Platform::msgBox(QStringLiteral("NewProjectAndWeb_Error: ") + QString::fromStdString(error.what()),
                         Platform::Information, QStringLiteral("Error"));
    }
}

void frmMain::forgetNewNode(QTreeWidgetItem *previous)
{
    QTreeWidgetItem *node = m_currentNode;
    m_currentNode = previous;
    m_sNewSiteMarker.clear();
    // A stale pointer to the deleted node could match a new item created at the same address, and
    // a real click on that item would then be swallowed.
    if (m_nodeChangedByUser == node)
        m_nodeChangedByUser = nullptr;
    if (previous)
        selectNodeQuietly(previous);
    // The node is deleted only after the previous node is current and selected.
    delete node;
}

void frmMain::removeSelectedNode()
{
    QTreeWidgetItem *node = m_currentNode;
    // A node without a parent is the root and is never removed.
    if (!node || !node->parent())
        return;
    try {
        const QString name = node->text(0);
        const bool project = isProjectImage(itemImageKey(node));
        QString question = QStringLiteral("Are you sure you want to remove this web site : ") + name + QStringLiteral(" ?");
        if (project)
            question = QStringLiteral("If you remove this project: ") + name
                + QStringLiteral(", all web sites under this project will also be removed.") + kCrLf + kCrLf
                + QStringLiteral("Are you sure you want to remove: ") + name + QStringLiteral(" ?");
        // Any answer other than Yes leaves everything unchanged.
        if (Platform::msgBox(question, Platform::YesNo | Platform::Information, QStringLiteral("Confirm Web File Delete"))
            != Platform::Yes)
            return;
        if (project) {
            if (!m_clsMain->removeProject(name))
                return;
        } else {
            QString entry = Platform::itemTag(node);
            QString path;
            modCommon::splitAtBar(entry, path);
            // A site is taken out of the project list by storing an empty value under its entry.
            // The site's file stays on disk.
            writeProjectList(node->parent()->text(0), entry, QString());
        }
        QTreeWidgetItem *parent = node->parent();
        const int at = parent->indexOfChild(node);
        // The next node is the following sibling, else the previous sibling, else the parent.
        // Example: removing an only child selects its project.
        QTreeWidgetItem *next = at + 1 < parent->childCount() ? parent->child(at + 1)
            : at > 0                                          ? parent->child(at - 1)
                                                              : parent;
        // m_currentNode moves before the delete, so it never points at a freed item.
        m_currentNode = next;
        if (m_nodeChangedByUser == node)
            m_nodeChangedByUser = nullptr;
        selectNodeQuietly(next);
        delete node;
        // The click that follows must not write the removed site's details into the next node.
        m_bAutoSave = false;
        TreeView1_NodeClick(next);
    } catch (const std::exception &error) {
        Platform::msgBox(QStringLiteral("removeSelectedNode_Error: ") + QString::fromStdString(error.what()),
                         Platform::Critical, QStringLiteral("Error"));
    }
}
