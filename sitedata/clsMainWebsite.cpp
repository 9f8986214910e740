// The web site file (".vqs") and the plain URL list files. The main window's site-detail controls
// are the only copy of the current site: a save writes them, a load fills them.
#include "sitedata/clsMain.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

#include "core/modCommon.h"
#include "mainwindow/SitePages.h"
#include "mainwindow/frmMain.h"
#include "platform/CommonControls.h"
#include "platform/Dialogs.h"
#include "platform/EventLoop.h"
#include "platform/TextFile.h"
#include "platform/KeyedListView.h"
#include "sitedata/SiteFile.h"
#include "sitedata/clsMainText.h"
#include "sitedata/modDataFiles.h"
#include "platform/modDSSockLog.h"

namespace {

// Splits one line of a URL list into its items: an item ends at "," or at the line end, leading
// blanks are skipped and a quoted item (which may hold commas) loses its quotes.
QStringList urlListItems(const QString &line)
{
    // For `a, "b,c" ,d` the items are a, b,c and d: text between a closing quote and the next
    // comma is dropped, an unquoted item keeps trailing blanks, and an unclosed quote runs to the
    // line end.
    QStringList items;
    qsizetype i = 0;
    const qsizetype size = line.size();
    // The loop runs while i <= size, so an empty line yields one empty item and a trailing comma
    // adds a final empty one; setting i to size + 1 ends it.
    while (i <= size) {
        while (i < size && (line.at(i) == QLatin1Char(' ') || line.at(i) == QLatin1Char('\t')))
            ++i;
        QString item;
        if (i < size && line.at(i) == QLatin1Char('"')) {
            const qsizetype close = line.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype end = close < 0 ? size : close;
            item = line.mid(i + 1, end - i - 1);
            i = end + 1;
            const qsizetype comma = line.indexOf(QLatin1Char(','), i);
            i = comma < 0 ? size + 1 : comma + 1;
        } else {
            const qsizetype comma = line.indexOf(QLatin1Char(','), i);
            const qsizetype end = comma < 0 ? size : comma;
            item = line.mid(i, end - i);
            i = end + 1;
        }
        items.append(item);
    }
    return items;
}

bool isWebAddress(const QString &item)
{
    // True for text beginning with "http" in any case and holding a dot anywhere, so https
    // addresses pass and ftp ones do not.
    return item.left(4).compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 && item.contains(QLatin1Char('.'));
}

// Brings the refused field of the site pages forward, with the cursor in it.
void showUnheldField(frmMain &w, const SiteFile::Unheld &problem)
{
    QWidget *box = nullptr;
    // For a URL problem, index picks the row to make current and scroll to.
    if (problem.key == SiteKeys::Urls) {
        QTreeWidgetItem *row = w.lsvSiteURLs->topLevelItem(int(problem.index));
        w.lsvSiteURLs->setCurrentItem(row);
        w.lsvSiteURLs->scrollToItem(row);
        box = w.lsvSiteURLs;
    } else if (problem.key == SiteKeys::CustomCategory) {
        box = w.txtCustomCategory;
    } else {
        const std::pair<QLatin1StringView, QWidget *> boxes[] = {
            {QLatin1StringView("Title"), w.txtSiteTitle},       {QLatin1StringView("Keyword"), w.txtSiteKeywords},
            {QLatin1StringView("Description"), w.txtSiteDescription}, {QLatin1StringView("WebType"), w.cboWebType},
            {QLatin1StringView("Language"), w.cboLanguage},     {QLatin1StringView("MainCategory"), w.lstMainCategory},
            {QLatin1StringView("Category"), w.lstCategory},     {QLatin1StringView("YourName"), w.txtName},
            {QLatin1StringView("Email"), w.txtEmail},           {QLatin1StringView("Company"), w.txtCompany},
            {QLatin1StringView("Address"), w.txtAddress},       {QLatin1StringView("City"), w.txtCity},
            {QLatin1StringView("postcode"), w.txtPostcode},     {QLatin1StringView("State"), w.txtState},
            {QLatin1StringView("Country"), w.cboCountry},       {QLatin1StringView("Phone"), w.txtPhone},
            {QLatin1StringView("Fax"), w.txtFax},               {QLatin1StringView("Password"), w.txtPassword},
        };
        // Every other key is matched exactly against this table; a key not in it leaves box null
        // and nothing is focused.
        for (const auto &[key, control] : boxes) {
            if (key == problem.key)
                box = control;
        }
    }
    if (box)
        Platform::showAndFocus(box);
}

} // namespace

QString clsMain::getFileNameFromFile(const QString &sFile)
{
    // Cuts after the last separator of either kind: "C:\a/b\c.vqs" gives "c.vqs"; with none the
    // whole string comes back.
    const qsizetype cut = std::max(sFile.lastIndexOf(QLatin1Char('\\')), sFile.lastIndexOf(QLatin1Char('/')));
    return cut < 0 ? sFile : sFile.mid(cut + 1);
}

bool clsMain::addNewItem(QTreeWidget *myListView, const QString &sText)
{
    // Only a KeyedListView can take rows; any other tree widget gives false and nothing is added.
    // The text is both key and first column.
    auto *list = qobject_cast<KeyedListView *>(myListView);
    if (!list)
        return false;
    return list->addRow(sText, {sText}, QStringLiteral("HTMLFile")) != nullptr;
}

// Gathers the site-detail controls into one SiteFields value for checking and saving.
SiteFields clsMain::shownSiteFields(const QString &sFileLocation)
{
    frmMain &w = *m_frmMain;
    SiteFields fields;
    fields.title = w.txtSiteTitle->text();
    fields.keyword = removeCrLf(modCommon::multiLineText(w.txtSiteKeywords));
    fields.description = removeCrLf(modCommon::multiLineText(w.txtSiteDescription));
    fields.webType = w.cboWebType->currentText();
    fields.language = w.cboLanguage->currentText();
    // The category fields stay empty when a list has no selection.
    getSelectedCategory(fields.mainCategory, fields.category);
    // Paths compare after QDir::cleanPath, so "C:/x/../s.vqs" and "C:/s.vqs" are the same site;
    // the comparison is case-sensitive.
    const bool sameSite = QDir::cleanPath(sFileLocation) == QDir::cleanPath(m_sLoadedSiteFile);
    if (sameSite && !m_bCategoryTouched) {
        // The user chose no category: the stored one stays as stored, also one the lists do not
        // show. Only for the file it came from: another site never gets this site's category.
        fields.mainCategory = m_sLoadedMainCategory;
        fields.category = m_sLoadedCategory;
    }
    fields.yourName = w.txtName->text();
    fields.email = w.txtEmail->text();
    fields.company = w.txtCompany->text();
    fields.address = w.txtAddress->text();
    fields.city = w.txtCity->text();
    fields.postcode = w.txtPostcode->text();
    fields.state = w.txtState->text();
    fields.country = w.cboCountry->currentText();
    fields.phone = w.txtPhone->text();
    fields.fax = w.txtFax->text();
    fields.password = w.txtPassword->text();
    return fields;
}

QList<SiteUrl> clsMain::shownSiteUrls() const
{
    QList<SiteUrl> urls;
    for (QTreeWidgetItem *row : m_frmMain->lsvSiteURLs->rows())
        urls.append({row->text(0), Platform::itemTag(row)});
    return urls;
}

QList<CustomChoice> clsMain::shownCustomChoices()
{
    // The category being edited for the chosen custom engine is stored first, so an unsaved edit
    // is part of the result; this writes into myCustomEngine.
    if (!m_frmMain->cboCustomEngines->currentText().isEmpty())
        saveCustomCategory(m_frmMain->txtCustomCategory->text());
    QList<CustomChoice> custom;
    // Capped both by m_intNumOfCustEngines and by the array size.
    for (int i = 0; i < m_intNumOfCustEngines && i < myCustomEngine.size(); ++i)
        custom.append({myCustomEngine[i].EngineName, myCustomEngine[i].Category, myCustomEngine[i].SpaceID});
    return custom;
}

// Returns true when the shown details can not be written: the message is shown and the refused
// field focused; false lets the save go on.
bool clsMain::refuseUnheldSiteText(const QString &sFileLocation)
{
    const std::optional<SiteFile::Unheld> problem =
        SiteFile::unheldProblem(shownSiteFields(sFileLocation), shownSiteUrls(), shownCustomChoices());
    if (!problem)
        return false;
    Platform::msgBox(problem->message, Platform::Critical, QStringLiteral("Save WebSite Details"));
    showUnheldField(*m_frmMain, *problem);
    return true;
}


bool clsMain::saveWebsiteFile(const QString &sFileLocation)
{
    // An empty path writes nothing and counts as success.
    if (sFileLocation.isEmpty())
        return true;
    Platform::setBusyPointer(true);
    // Taken before the file is loaded, so an edit in the custom-category box is stored before the
    // fields are gathered.
    const QList<CustomChoice> custom = shownCustomChoices();
    std::optional<SiteFile> site = SiteFile::load(sFileLocation);
    if (site)
        site->writeSite(shownSiteFields(sFileLocation), shownSiteUrls(), custom);
    const bool saved = site && site->commit();
    // A failed load or write is only logged, with no message box.
    if (!saved)
        modDSSock::writeErrorLog(QStringLiteral("Module: saveWebsiteFile: ") + QStringLiteral("The file ") + sFileLocation
                                 + QStringLiteral(" could not be written.") + QStringLiteral("m_intNumOfCustEngines:")
                                 + QString::number(m_intNumOfCustEngines));
    Platform::setBusyPointer(false);
    return saved;
}

// The category lists are not set here; loadWebsiteFile selects them after this call.
void clsMain::showSiteFields(const SiteFields &fields)
{
    frmMain &w = *m_frmMain;
    w.txtSiteTitle->setText(fields.title);
    modCommon::setMultiLineText(w.txtSiteKeywords, fields.keyword);
    modCommon::setMultiLineText(w.txtSiteDescription, fields.description);
    w.cboWebType->setCurrentText(fields.webType);
    w.cboLanguage->setCurrentText(fields.language);
    w.txtName->setText(fields.yourName);
    w.txtEmail->setText(fields.email);
    w.txtCompany->setText(fields.company);
    w.txtAddress->setText(fields.address);
    w.txtCity->setText(fields.city);
    w.txtPostcode->setText(fields.postcode);
    w.txtState->setText(fields.state);
    w.cboCountry->setCurrentText(fields.country);
    w.txtPhone->setText(fields.phone);
    w.txtFax->setText(fields.fax);
    w.txtPassword->setText(fields.password);
}

void clsMain::showSiteLists(const SiteFile &site)
{
    frmMain &w = *m_frmMain;
    // Rows are built apart and added at once: the list is laid out once, not once per row.
    const QList<SiteUrl> urls = site.urls();
    QList<QTreeWidgetItem *> urlRows;
    urlRows.reserve(urls.size());
    for (const SiteUrl &url : urls) {
        QTreeWidgetItem *row = newKeyedRow(url.url, {url.url}, QStringLiteral("HTMLFile"));
        // The tag carries the row's local file; shownSiteUrls reads it back when saving.
        Platform::setItemTag(row, url.localFile);
        urlRows.append(row);
    }
    w.lsvSiteURLs->clear();
    w.lsvSiteURLs->addTopLevelItems(urlRows);

    QList<QTreeWidgetItem *> reportRows;
    for (const SiteReport &report : site.reports()) {
        auto *row = new QTreeWidgetItem({report.url, report.date});
        setItemImageKey(row, QStringLiteral("HTMLFile"));
        Platform::setItemTag(row, report.file);
        reportRows.append(row);
    }
    w.lsvReports->clear();
    w.lsvReports->addTopLevelItems(reportRows);
}

bool clsMain::loadWebsiteFile(const QString &sFileName)
{
    frmMain &w = *m_frmMain;
    // A missing file is not handed to SiteFile::load.
    const std::optional<SiteFile> site = Platform::fileExists(sFileName) ? SiteFile::load(sFileName) : std::nullopt;
    if (!site) {
        // Nothing of the previous site may be saved over this file by a later auto-save.
        w.m_bSkipAutoSaveOnce = true;
        Platform::msgBox(QStringLiteral("Module: loadWebsiteFile") + QStringLiteral("\r\n") + QStringLiteral("The file ")
                             + sFileName + QStringLiteral(" could not be read."),
                         Platform::Information, QStringLiteral("Error"));
        return false;
    }
    const SiteFields fields = site->fields();
    showSiteFields(fields);
    showSiteLists(*site);

    // Selected under the guard of setSelectedCategory; the stored values are then kept even when
    // the lists can not show them, and shownSiteFields writes them back unless the user changes
    // the category.
    setSelectedCategory(fields.mainCategory, fields.category);
    m_sLoadedSiteFile = sFileName;
    m_sLoadedMainCategory = fields.mainCategory;
    m_sLoadedCategory = fields.category;
    // Reset after the selection above so the load itself never counts as a touch.
    m_bCategoryTouched = false;

    clearCustomEngineChoices();
    for (int i = 0; i < m_intNumOfCustEngines && i < myCustomEngine.size(); ++i)
        myCustomEngine[i].Category = site->customCategory(myCustomEngine[i].EngineName);
    // With no custom engine chosen, the next shownCustomChoices saves no editor text over an
    // engine's category.
    w.cboCustomEngines->setCurrentIndex(-1);
    w.txtCustomCategory->clear();
    w.lsvCustomMainCategory->clear();
    w.lsvCustomSubCategory->clear();

    w.sitePages->clearURLDetails();
    return true;
}

void clsMain::loadURLFromFile(const QString &sFileName)
{
    // A missing file and an unreadable one get different messages; items that do not look like web
    // addresses are skipped without notice.
    if (!Platform::fileExists(sFileName)) {
        Platform::msgBox(QStringLiteral("Invalid file name or path, please try again"), Platform::Information,
                         QStringLiteral("Load URL List"));
        return;
    }
    const std::optional<QStringList> lines = modDataFiles::readLines(sFileName);
    if (!lines) {
        Platform::msgBox(QStringLiteral("loadURLList_Error: The file ") + sFileName + QStringLiteral(" could not be read."),
                         Platform::Critical, QStringLiteral("Load URL List"));
        return;
    }
    for (const QString &line : *lines) {
        for (const QString &item : urlListItems(line)) {
            if (isWebAddress(item))
                addNewItem(m_frmMain->lsvSiteURLs, item);
        }
    }
}

bool clsMain::saveURLToFile(const QString &sFileName)
{
    QString text;
    for (QTreeWidgetItem *row : m_frmMain->lsvSiteURLs->rows()) {
        const QString url = row->text(0);
        // A comma would split the URL when the list is read back.
        text += url.contains(QLatin1Char(',')) ? QStringLiteral("\"") + url + QStringLiteral("\"") : url;
        text += QStringLiteral("\r\n");
    }
    // A row added from a folder may name a file the list file can not hold: refused, not written as "?".
    if (Platform::refuseUnheld(QStringLiteral("The URL list file"), QStringLiteral("URL list"), text,
                               QStringLiteral("Save URL List")))
        return false;
    // An empty name and a failed write give the same message; the refusal above is checked first.
    if (sFileName.isEmpty() || !Platform::writeTextFileAtomically(sFileName, text)) {
        Platform::msgBox(QStringLiteral("Invalid file name or path, please try again"), Platform::Information,
                         QStringLiteral("Save URL List"));
        return false;
    }
    return true;
}
