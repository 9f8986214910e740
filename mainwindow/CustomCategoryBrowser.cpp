/*
 * Browses a custom engine's category directory one page at a time. The engine combo picks the
 * engine, and a double-click on a row in either list fetches that directory through the shared
 * frmHTTP fetch; the reply arrives in getCustomCateogry. The engine combo's tag holds the address
 * of the directory now shown, and the category field's tag holds the category path; both are
 * rewritten before each fetch. The sub-category list is rebuilt with a go-up row first. fetch
 * records the engine index and the site, so a reply is used only while both still match. An
 * add-URL address on the open directory host switches m_intAddURLPage so the next reply goes to
 * getDmozID, and any double-click switches it back.
 */
#include "mainwindow/CustomCategoryBrowser.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include "mainwindow/SitePages.h"
#include "mainwindow/frmMain.h"
#include "platform/CommonControls.h"
#include "platform/EventLoop.h"
#include "platform/KeyedListView.h"
#include "sitedata/clsMain.h"
#include "sitedata/clsMainCustomCategory.h"
#include "transport/HttpRequest.h"
#include "transport/frmHTTP.h"
#include "transport/modDSSockUrl.h"

namespace {

// Caption of the first row of the sub-category list. A double-click on any row whose text contains
// "<<" goes up one directory.
const QString kGoUpText = QStringLiteral("<< ...");

// Appends one slash unless the text already ends with one, so "a/b" and "a/b/" both give "a/b/".
QString withSlash(const QString &text)
{
    return text.endsWith(QLatin1Char('/')) ? text : text + QLatin1Char('/');
}

// The scheme of a directory's page: an https directory stays one, for the page fetch to refuse.
QString schemeOf(const QString &address)
{
    return modDSSock::isHttpsAddress(address) ? address.trimmed().left(8) : QStringLiteral("http://");
}

} // namespace

// The constructor connects to the SitePages widgets at once, so they must already be built. As a
// child of pages, the browser lives as long as the pages do.
CustomCategoryBrowser::CustomCategoryBrowser(SitePages *pages) : QObject(pages), m_pages(pages)
{
    connect(m_pages->cboCustomEngines, &QComboBox::activated, this, [this] { cboCustomEngines_Click(); });
    connect(m_pages->lsvCustomMainCategory, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { lsvCustomMainCategory_ItemClick(item); });
    connect(m_pages->lsvCustomMainCategory, &QTreeWidget::itemDoubleClicked, this,
            [this] { lsvCustomMainCategory_DblClick(); });
    connect(m_pages->lsvCustomSubCategory, &QTreeWidget::itemDoubleClicked, this,
            [this] { lsvCustomSubCategory_DblClick(); });
    // Replies whose fetch Tag is this class's kRequestKind come here: the page goes to
    // getCustomCateogry, and the second entry clears the status text.
    frmHTTP::setReceiver(kRequestKind, this,
                         {[this](const QString &page, int) { getCustomCateogry(page); }, SitePages::clearStatusText});
}

QString CustomCategoryBrowser::getString(const QString &sURL, const QString &sType)
{
    QString text = sURL;
    if (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    const qsizetype slash = text.lastIndexOf(QLatin1Char('/'));
    if (sType.compare(QLatin1String("Up"), Qt::CaseInsensitive) == 0)
        return slash < 0 ? QString() : text.left(slash);
    return slash < 0 ? text : text.mid(slash + 1);
}

void CustomCategoryBrowser::cboCustomEngines_Click()
{
    QComboBox *engines = m_pages->cboCustomEngines;
    clsMain *main = theMain();
    // Does nothing while the combo is empty, shows no text, or no clsMain exists.
    if (engines->count() == 0 || engines->currentText().isEmpty() || !main)
        return;
    // Only the old engine's sub-categories are dropped; the main category list is left as it is.
    m_pages->lsvCustomSubCategory->clear();
    clsMainCustomCategory::showChoiceState(m_pages->lblReadyToSubmit, QStringLiteral("Please select a category ..."), true);
    main->setCustomEngCategory(engines->currentText());
    // fetch records this index and isCurrentRequest compares it, so switching engines makes any
    // reply still in flight stale.
    main->setCustomEngineIndex(engines->currentIndex());
    // The path chosen for this engine so far, also one not saved yet.
    const int index = engines->currentIndex();
    m_pages->txtCustomCategory->setText(main->isUsedCustomEngineIndex(index) ? main->myCustomEngine[index].Category
                                                                               : QString());
}

void CustomCategoryBrowser::lsvCustomMainCategory_ItemClick(QTreeWidgetItem *item)
{
    if (!item)
        return;
    // A following double-click makes sure the tag kept here ends in a slash.
    m_sCategoryTag = Platform::itemTag(item);
    m_pages->txtCustomCategory->setText(item->text(0));
}

void CustomCategoryBrowser::lsvCustomMainCategory_DblClick()
{
    QTreeWidgetItem *row = m_pages->lsvCustomMainCategory->currentItem();
    if (!row)
        return;
    // Every new navigation starts in category mode, even if an add-URL page was being fetched.
    m_intAddURLPage = false;
    // Checks the tag saved by the last single click, not the row's own tag, and writes it back to
    // the row with a slash so retrieveSubCategory treats it as a directory.
    if (!m_sCategoryTag.endsWith(QLatin1Char('/')))
        Platform::setItemTag(row, m_sCategoryTag + QLatin1Char('/'));
    retrieveSubCategory(row);
}

void CustomCategoryBrowser::lsvCustomSubCategory_DblClick()
{
    QTreeWidgetItem *row = m_pages->lsvCustomSubCategory->currentItem();
    if (!row)
        return;
    m_intAddURLPage = false;
    QLineEdit *path = m_pages->txtCustomCategory;
    QComboBox *engines = m_pages->cboCustomEngines;
    // The go-up row fetches the parent of the directory shown directly, without going through
    // retrieveSubCategory.
    if (row->text(0).contains(QStringLiteral("<<"))) {
        // Above the directory's host there is nothing to go up to.
        const QString current = frmMain::controlTag(engines);
        if (modDSSock::getURLPath(current).isEmpty())
            return;
        // The category path also loses its last segment: "Arts/Music" becomes "Arts".
        const QString parentPath = getString(frmMain::controlTag(path), QStringLiteral("Up"));
        frmMain::setControlTag(path, parentPath);
        path->setText(parentPath);
        m_sCategoryTag = Platform::itemTag(row);
        SitePages::setStatusText(Platform::itemTag(row));
        const QString address = getString(current, QStringLiteral("Up")) + QLatin1Char('/');
        frmMain::setControlTag(engines, address);
        resetSubCategoryList(address);
        fetch(address, QStringLiteral(" ...."));
        return;
    }
    m_sCategoryTag = Platform::itemTag(row);
    QString name = row->text(0);
    // An @ in the shown name is not part of the path segment.
    name.remove(QLatin1Char('@'));
    // The new path is the path tag of the directory shown, not the field's current text, plus this
    // name. A tag of "Arts" and a row of "Music@" give "Arts/Music".
    path->setText(withSlash(frmMain::controlTag(path)) + name);
    SitePages::setStatusText(Platform::itemTag(row));
    if (clsMain *main = theMain())
        main->saveCustomCategory(path->text());
    retrieveSubCategory(row);
}

void CustomCategoryBrowser::resetSubCategoryList(const QString &address)
{
    KeyedListView *list = m_pages->lsvCustomSubCategory;
    list->clear();
    // The row is parented to the list, which deletes it on the next clear().
    auto *up = new QTreeWidgetItem(list, {kGoUpText});
    Platform::setItemTag(up, getString(address, QStringLiteral("Last")) + QLatin1Char('/'));
}

void CustomCategoryBrowser::retrieveSubCategory(QTreeWidgetItem *mySelectedItem)
{
    if (!mySelectedItem)
        return;
    // The row may be one of the list emptied below.
    const QString tag = Platform::itemTag(mySelectedItem);
    QComboBox *engines = m_pages->cboCustomEngines;
    QString address = withSlash(frmMain::controlTag(engines));
    // The list is rebuilt from the directory shown before the tag is added, so the go-up row names
    // that directory.
    resetSubCategoryList(address);
    if (tag.startsWith(QLatin1Char('/'))) {
        address = schemeOf(address) + modDSSock::getHostName(address) + tag;
        // For that engine, the field shows the rooted tag with underscores as spaces and without
        // its first slash: "/Arts_Music" shows "Arts Music".
        if (clsMainCustomCategory::isEngine(engines->currentText(), clsMainCustomCategory::kUnderscoreEngine)) {
            QString shown = tag;
            shown.replace(QLatin1Char('_'), QLatin1Char(' '));
            m_pages->txtCustomCategory->setText(shown.mid(1));
        }
    } else {
        address += tag;
    }
    // The field's text becomes its tag: the base that the next sub-category double-click appends
    // to and that going up shortens.
    frmMain::setControlTag(m_pages->txtCustomCategory, m_pages->txtCustomCategory->text());
    frmMain::setControlTag(engines, address);
    fetch(address, QStringLiteral(" ...."));
}

void CustomCategoryBrowser::fetch(const QString &address, const QString &statusTail)
{
    SitePages::setStatusText(QStringLiteral("Connecting to : ") + address + statusTail);
    Platform::setBusyPointer(true);
    clsMain *main = theMain();
    // The index is -1 when no clsMain exists; any reply then fails isCurrentRequest, which also
    // needs clsMain.
    m_requestEngineIndex = main ? main->CustomEngineIndex() : -1;
    m_requestSite = SitePages::currentSiteIdentity();
    frmHTTP *page = frmHTTP::instance();
    // frmHTTP::instance() is shared, so Tag is set just before Connect to route the reply to the
    // receiver registered in the constructor.
    page->Tag = kRequestKind;
    page->Connect(address);
}

bool CustomCategoryBrowser::isCurrentRequest() const
{
    clsMain *main = theMain();
    return main && main->CustomEngineIndex() == m_requestEngineIndex
        && SitePages::currentSiteIdentity() == m_requestSite;
}

void CustomCategoryBrowser::getCustomCateogry(const QString &sFileData)
{
    SitePages::setStatusText(QString());
    // A page asked for another engine or another site does not belong in these lists.
    if (!isCurrentRequest())
        return;
    clsMain *main = theMain();
    // main is non-null here because isCurrentRequest checked it. In add-URL mode the page goes to
    // getDmozID, and the lists are left untouched.
    if (m_intAddURLPage) {
        main->getDmozID(sFileData);
        return;
    }
    QString addURL;
    // clsMain reads the sub-categories from the page for the row tagged m_sCategoryTag and hands
    // back an add-URL address in addURL.
    main->setCustomEngineSubCategory(sFileData, m_sCategoryTag, addURL);
    // Only an address on the open directory host starts the second fetch; otherwise browsing stops
    // with this page.
    if (!addURL.contains(clsMainCustomCategory::kOpenDirectoryHost, Qt::CaseInsensitive))
        return;
    m_intAddURLPage = true;
    // The form is fetched once the page fetch has finished handing over this page.
    QTimer::singleShot(0, this, [this, addURL] { fetch(addURL, QStringLiteral(" ...")); });
}
