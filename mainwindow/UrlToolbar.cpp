/*
 * Drives the site-URL list and its toolbar on the site pages: the list's clicks, its Delete key
 * and the toolbar's actions all end in one of the commands below, each chosen by the action's key.
 * A command works on the first selected row or on the file location box. It either reads the head
 * of a local file at once, or asks the shared HTTP fetcher to connect. A fetched page tagged with
 * this object's request kind comes back through the receiver set in the constructor and lands in
 * getMetaTag, which fills the title, keyword and description boxes and their count labels. Insert
 * and Replace write those boxes back into the local file, while Optimizer tags its fetch so the
 * page goes to the optimizer window instead.
 */
#include "mainwindow/UrlToolbar.h"

#include "mainwindow/MainWindowDisabled.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolBar>

#include "core/modCommon.h"
#include "core/modCommonHtml.h"
#include "mainwindow/SitePages.h"
#include "mainwindow/frmMain.h"
#include "pagetools/frmOptimizer.h"
#include "platform/CommonControls.h"
#include "platform/Dialogs.h"
#include "platform/EventLoop.h"
#include "platform/TextFile.h"
#include "platform/KeyedListView.h"
#include "sitedata/clsMain.h"
#include "sitedata/frmAddURL.h"
#include "sitedata/frmAddURLFromWeb.h"
#include "transport/frmHTTP.h"

namespace {

// Description and pattern pairs split by '|'; saveURLList takes filter index 1 as the first pair,
// the text files.
const QString kUrlListFilter = QStringLiteral("Text files (*.txt)|*.txt|All Files (*.*)|*.*|");
// The code eventFilter passes for Qt::Key_Delete; lsvSiteURLs_KeyDown acts on no other code, so
// only this key reaches DeleteURL from the list.
constexpr int kDeleteKey = 46;

// Builds a caption such as "Title: (12 chars)" for a 12-character text; the count is in QChar
// units, so a character outside the Basic Multilingual Plane counts as two.
QString charCount(const QString &label, const QString &text)
{
    return label + QStringLiteral(" (") + QString::number(text.size()) + QStringLiteral(" chars)");
}

} // namespace

// Parented to the pages, so it is destroyed with them. It sets the list up for multi-row selection
// and rename by click or edit key, and it registers the fetch receiver.
UrlToolbar::UrlToolbar(SitePages *pages) : QObject(pages), m_pages(pages), m_list(pages->lsvSiteURLs)
{
    KeyedListView *list = m_list;
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    Platform::sortOnHeaderClick(list);
    // The filter turns the Delete key into DeleteURL; see eventFilter.
    list->installEventFilter(this);
    connect(list, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { lsvSiteURLs_ItemClick(item); });
    connect(m_pages->ToolbarSiteURL, &QToolBar::actionTriggered, this,
            [this](QAction *action) { ToolbarSiteURL_ButtonClick(action->data().toString()); });
    // Only fetches whose Tag is kRequestKind arrive here: the page's text goes to getMetaTag and
    // the second handler clears the status text.
    frmHTTP::setReceiver(kRequestKind, this,
                         {[this](const QString &page, int) { getMetaTag(frmHTTP::pageText(page)); }, SitePages::clearStatusText});
}

bool UrlToolbar::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses are looked at: the filter also sees the list's events while the pages
    // are being destroyed.
    if (event->type() == QEvent::KeyPress && watched == m_list
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        lsvSiteURLs_KeyDown(kDeleteKey);
        // Returning true consumes the key, so the list does not handle Delete a second time.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void UrlToolbar::lsvSiteURLs_KeyDown(int keyCode)
{
    if (keyCode == kDeleteKey)
        DeleteURL();
}

void UrlToolbar::lsvSiteURLs_ItemClick(QTreeWidgetItem *item)
{
    if (!item)
        return;
    // A clicked row can be renamed in place; its key stays as it was.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    // The row's tag holds a local file path; only an existing file has its head read, and any
    // other row empties all four boxes.
    const QString file = Platform::itemTag(item);
    if (!file.isEmpty() && Platform::fileExists(file)) {
        m_pages->txtURLFileLocation->setText(file);
        getMetaTag(modCommon::readHTMLFile(file, modCommon::HeadPart));
        return;
    }
    m_pages->txtURLFileLocation->clear();
    m_pages->txtURLTitle->clear();
    m_pages->txtURLKeyword->clear();
    m_pages->txtURLDescription->clear();
}

// Rows are scanned in list order and the first selected one's column 0 text is returned, which is
// the URL as addURL adds it; with no selection the result is empty.
QString UrlToolbar::getFirstSelectedItem() const
{
    for (QTreeWidgetItem *row : m_pages->lsvSiteURLs->rows()) {
        if (row->isSelected())
            return row->text(0);
    }
    return QString();
}

// The status text is cleared first, and the counts are taken from the boxes after showMetaTags has
// filled them, so each label counts what is shown.
void UrlToolbar::getMetaTag(const QString &sFileData)
{
    SitePages::setStatusText(QString());
    // A page whose tags cannot be read (no head) shows none: the boxes never keep another page's
    // tags, which a Replace would write into this one.
    SitePages::showMetaTags(sFileData, m_pages->txtURLTitle, m_pages->txtURLKeyword, m_pages->txtURLDescription);
    // Labels 0, 2 and 4 are the captions above the title, keyword and description boxes.
    m_pages->Label1[0]->setText(charCount(QStringLiteral("Title:"), m_pages->txtURLTitle->text()));
    m_pages->Label1[2]->setText(charCount(QStringLiteral("Keywords:"), modCommon::multiLineText(m_pages->txtURLKeyword)));
    m_pages->Label1[4]->setText(
        charCount(QStringLiteral("Description:"), modCommon::multiLineText(m_pages->txtURLDescription)));
}

// Nothing is removed unless the user answers Yes.
void UrlToolbar::DeleteURL()
{
    if (Platform::msgBox(QStringLiteral("Are you sure you want to delete the selected URL?"),
                         Platform::YesNo | Platform::Information, QStringLiteral("Delete URL"))
        != Platform::Yes)
        return;
    KeyedListView *list = m_pages->lsvSiteURLs;
    const Platform::RedrawSuspender suspend(list);
    // The index only moves on when a row stays, because taking row i shifts the next row into i;
    // for rows A, B, C with A and B selected, i stays 0 while A and B go, then C stays and i
    // becomes 1, which ends the loop.
    int i = 0;
    while (i < list->topLevelItemCount()) {
        if (list->topLevelItem(i)->isSelected())
            delete list->takeTopLevelItem(i);
        else
            ++i;
    }
}

// Keys compare ignoring case; "LoadURL" and "LocalURL" both load a list, and an unknown key does
// nothing.
void UrlToolbar::ToolbarSiteURL_ButtonClick(const QString &key)
{
    auto is = [&key](const char *name) { return key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    if (is("AddURL"))
        addURL();
    else if (is("AddFromLocalFolder"))
        addFromLocalFolder();
    else if (is("AddFromWeb"))
        addFromWeb();
    else if (is("LoadURL") || is("LocalURL"))
        loadURLList();
    else if (is("SaveURL"))
        saveURLList();
    else if (is("DeleteURL"))
        DeleteURL();
    else if (is("GetMetaTag"))
        getMetaTagCommand();
    else if (is("InsertMetaTag"))
        editMetaTags(false);
    else if (is("ReplaceMetaTag"))
        editMetaTags(true);
    else if (is("Optimizer"))
        optimizer();
}

void UrlToolbar::addURL()
{
    const QString url = Platform::inputBox(QStringLiteral("Please enter the URL you want to add:"),
                                           QStringLiteral("Insert URL"), QStringLiteral("http://www."));
    // An empty answer, from Cancel or a cleared box, adds nothing, and refuseUnheld can refuse the
    // URL as well.
    if (url.isEmpty()
        || Platform::refuseUnheld(QStringLiteral("The web site file"), QStringLiteral("URL"), url, QStringLiteral("Insert URL")))
        return;
    // Without a clsMain object the URL is added as a plain row, with the URL as both key and text.
    if (clsMain *main = theMain())
        main->addNewItem(m_pages->lsvSiteURLs, url);
    else
        m_pages->lsvSiteURLs->addRow(url, {url}, QStringLiteral("HTMLFile"));
}

void UrlToolbar::addFromLocalFolder()
{
    // Modal; the dialog is given the list it adds URLs into.
    frmAddURL dialog(m_pages->lsvSiteURLs, m_pages->window());
    dialog.exec();
}

void UrlToolbar::addFromWeb()
{
    frmAddURLFromWeb dialog(m_pages->lsvSiteURLs, m_pages->window());
    // The web address box starts with the first selected URL, when there is one.
    const QString selected = getFirstSelectedItem();
    if (!selected.isEmpty())
        dialog.txtWebURL->setText(selected);
    dialog.exec();
}

void UrlToolbar::loadURLList()
{
    // Held until the function returns, around the modal file dialog; frmMain::closeEvent ignores
    // its close box while the window is disabled.
    const MainWindowDisabled disabled;
    // Passed by reference: the dialog can change it to the filter the user picked.
    int filterIndex = 1;
    const QString file = modCommon::showFileDialog(false, kUrlListFilter, QString(), filterIndex);
    if (file.isEmpty() || !Platform::fileExists(file))
        return;
    if (clsMain *main = theMain())
        main->loadURLFromFile(file);
}

void UrlToolbar::saveURLList()
{
    const MainWindowDisabled disabled;
    int filterIndex = 1;
    QString file = modCommon::showFileDialog(true, kUrlListFilter, QString(), filterIndex);
    if (file.isEmpty())
        return;
    // ".txt" is added only when the text-file filter was chosen and the name lacks it, ignoring
    // case: "urls" becomes "urls.txt" and "URLS.TXT" is kept. The overwrite check below then tests
    // the final name.
    if (filterIndex == 1 && !file.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive))
        file += QStringLiteral(".txt");
    if (Platform::fileExists(file)
        && Platform::msgBox(QStringLiteral("The file ") + file + QStringLiteral(" already exists, do you want to replace it?"),
                            Platform::YesNo | Platform::Information, QStringLiteral("Save URL"))
               != Platform::Yes)
        return;
    if (clsMain *main = theMain())
        main->saveURLToFile(file);
}

void UrlToolbar::getMetaTagCommand()
{
    // A selected URL wins over the file box: its page is fetched, and the tags arrive later
    // through the receiver. Without one, the local file's head is read at once.
    const QString url = getFirstSelectedItem();
    if (!url.isEmpty()) {
        SitePages::setStatusText(QStringLiteral("Connecting to ") + url + QStringLiteral(" ..."));
        Platform::setBusyPointer(true);
        frmHTTP *fetch = frmHTTP::instance();
        // The Tag is set before Connect, so the fetched page comes back to this object's receiver.
        fetch->Tag = kRequestKind;
        fetch->Connect(url);
        return;
    }
    const QString file = m_pages->txtURLFileLocation->text();
    if (!file.isEmpty())
        getMetaTag(modCommon::readHTMLFile(file, modCommon::HeadPart));
}

// Both modes need an existing local file first; the messages name the box differently for each
// mode, and the busy pointer is turned off on every path out.
void UrlToolbar::editMetaTags(bool replace)
{
    const QString title = replace ? QStringLiteral("Replace Meta Tag") : QStringLiteral("Insert Meta Tag");
    const QString file = m_pages->txtURLFileLocation->text();
    if (file.isEmpty() || !Platform::fileExists(file)) {
        const QString box = replace ? QStringLiteral("'Local File'") : QStringLiteral("'Local File Location'");
        Platform::msgBox(QStringLiteral("Invalid path or file name for your local HTML file. Please enter a valid ")
                             + QStringLiteral("local HTML file in the ") + box + QStringLiteral(" box and try again."),
                         Platform::Information, title);
        Platform::setBusyPointer(false);
        return;
    }
    const QString question = replace
        ? QStringLiteral("This will replace the existing 'title', 'Keywords' and 'description' Meta Tag of your HTML ")
              + QStringLiteral("file with the new meta tag.\r\n\r\n")
              + QStringLiteral("Are you sure you want to repalce the existing Meta tag in your HTML file?")
        : QStringLiteral("This will insert the 'title', 'Keywords' and 'description' Meta Tag to your local HTML file.")
              + QStringLiteral("\r\n\r\n") + QStringLiteral("Are you sure you want to insert the Meta tags into your HTML file?");
    // The boxes' text is read only after Yes, so the file gets exactly what is shown when the user
    // agrees.
    if (Platform::msgBox(question, Platform::YesNo | Platform::Information, title) == Platform::Yes) {
        const QString pageTitle = m_pages->txtURLTitle->text();
        const QString keywords = modCommon::multiLineText(m_pages->txtURLKeyword);
        const QString description = modCommon::multiLineText(m_pages->txtURLDescription);
        if (replace)
            modCommon::replaceMetaTag(file, pageTitle, keywords, description);
        else
            modCommon::insertMetaTag(file, pageTitle, keywords, description);
    }
    Platform::setBusyPointer(false);
}

void UrlToolbar::optimizer()
{
    const QString url = getFirstSelectedItem();
    // A selection without a dot is refused as not being a site address.
    if (url.isEmpty() || !url.contains(QLatin1Char('.'))) {
        Platform::msgBox(QStringLiteral("Please select a web site URL."), Platform::Information, QStringLiteral("Optimizer"));
        return;
    }
    Platform::setBusyPointer(true);
    SitePages::setStatusText(QStringLiteral("Connecting to ") + url + QStringLiteral(" ..."));
    // The optimizer window is loaded without being shown; it reports on the page it receives,
    // under the address it is given here.
    frmMain::optimizerWindow()->cboSiteURL->setEditText(url);
    frmHTTP *fetch = frmHTTP::instance();
    // This kind sends the fetched page to the optimizer, not to getMetaTag.
    fetch->Tag = frmOptimizer::kRequestKind;
    fetch->Connect(url);
}
