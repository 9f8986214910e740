/*
 * Opens a one-off web search in the browser. The dialog offers a search type, keywords with a
 * history, an engine read from the ranking engine file and, for site searches, a URL taken from a
 * project's site file. m_siteFiles runs parallel to cboWebProfile and m_engines to cboEngine, so a
 * combo index picks the matching entry. The constructor fills everything and the destructor saves
 * the keyword history. A search builds the engine's query address for the chosen type and hands it
 * to the shell.
 */
#include "ranking/frmSearch.h"

#include "core/modCommon.h"
#include "core/modStartUp.h"
#include "platform/Dialogs.h"
#include "platform/EventLoop.h"
#include "platform/Shell.h"
#include "platform/TextFile.h"
#include "ranking/SearchQuery.h"
#include "sitedata/ProjectList.h"
#include "sitedata/SiteFile.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

namespace {

const QString kHistory = QStringLiteral("Search");

} // namespace

QPointer<frmSearch> frmSearch::s_instance;

frmSearch *frmSearch::instance()
{
    if (!s_instance)
        s_instance = new frmSearch;
    return s_instance;
}

frmSearch *frmSearch::loadedInstance()
{
    return s_instance;
}

frmSearch::frmSearch(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSearch"));
    setWindowTitle(QStringLiteral("Web Search"));
    setAttribute(Qt::WA_DeleteOnClose);
    buildControls();
    modCommon::centerForm(this);
    // A programmatic setCurrentIndex does not emit activated, so the handler is run by hand to
    // disable the site controls for a keyword search.
    cboSearchType->setCurrentIndex(SearchQuery::GeneralKeyword);
    cboSearchType_Click();
    loadWebProfile();
    loadEngineData();
    if (cboEngine->count() > 0)
        cboEngine->setCurrentIndex(0);
    modCommon::loadHistory(cboKeywords, kHistory, 30);
    // The history is loaded, but the box starts blank rather than showing its first entry.
    cboKeywords->setCurrentIndex(-1);
}

frmSearch::~frmSearch()
{
    // Saved in the destructor; with deletion on close, this runs each time the window is closed.
    modCommon::saveHistory(cboKeywords, kHistory);
}

void frmSearch::buildControls()
{
    Label3 = new QLabel(QStringLiteral("Perform a quick search on a general keyword, or check your URL visibility "
                                       "and link population on the major search engines."),
                        this);
    Label3->setWordWrap(true);
    cboSearchType = new QComboBox(this);
    cboSearchType->addItems({QStringLiteral("General Keyword Search"), QStringLiteral("URL Verification Search"),
                             QStringLiteral("Link population Search")});
    cboKeywords = new QComboBox(this);
    cboKeywords->setEditable(true);
    cboKeywords->setInsertPolicy(QComboBox::NoInsert);
    cboEngine = new QComboBox(this);
    cboWebProfile = new QComboBox(this);
    lstURL = new QListWidget(this);
    cmdSearch = new QPushButton(QStringLiteral("&Search"), this);
    cmdSearch->setDefault(true);
    cmdClose = new QPushButton(QStringLiteral("&Close"), this);

    auto *fields = new QFormLayout();
    fields->addRow(QStringLiteral("Search Type:"), cboSearchType);
    fields->addRow(QStringLiteral("Search For:"), cboKeywords);
    fields->addRow(QStringLiteral("Engine:"), cboEngine);
    fields->addRow(QStringLiteral("Website Profile:"), cboWebProfile);
    fields->addRow(QStringLiteral("Site URLs:"), lstURL);
    auto *buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(cmdSearch);
    buttons->addWidget(cmdClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label3);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    resize(520, 400);

    connect(cboSearchType, &QComboBox::activated, this, [this] { cboSearchType_Click(); });
    connect(cboWebProfile, &QComboBox::activated, this, [this] { cboWebProfile_Click(); });
    connect(lstURL, &QListWidget::itemClicked, this, [this] { lstURL_Click(); });
    connect(cmdSearch, &QPushButton::clicked, this, &frmSearch::cmdSearch_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::close);
}

void frmSearch::loadEngineData()
{
    cboEngine->clear();
    m_engines.clear();
    // The maximum limit reads every engine the file holds, each with its query keys.
    RankingEngineFile file = readRankingEngineFile(rankingEngineFilePath(), std::numeric_limits<qsizetype>::max(), EngineKeys::Query);
    m_engines = std::move(file.engines);
    for (const RankingEngine &engine : m_engines)
        cboEngine->addItem(engine.name);
    if (file.corrupted)
        showCorruptedEngineFile();
}

void frmSearch::loadWebProfile()
{
    cboWebProfile->clear();
    m_siteFiles.clear();
    const std::optional<ProjectList> list = ProjectList::load(ProjectListPath);
    if (!list)
        return;
    for (const Project &project : list->projects()) {
        for (const ProjectSite &site : project.sites) {
            cboWebProfile->addItem(site.name);
            // Appended in step with the combo, so index n of the combo is file n here.
            m_siteFiles.append(site.file);
        }
    }
    // No profile starts selected, so the URL list stays empty until the user picks one.
    cboWebProfile->setCurrentIndex(-1);
}

void frmSearch::loadURLs(const QString &siteFile)
{
    lstURL->clear();
    // A missing or unnamed site file leaves the list empty without a message.
    if (siteFile.isEmpty() || !Platform::fileExists(siteFile))
        return;
    const std::optional<SiteFile> site = SiteFile::load(siteFile);
    if (!site)
        return;
    for (const SiteUrl &url : site->urls())
        lstURL->addItem(url.url);
}

void frmSearch::cboSearchType_Click()
{
    // Every type other than a general keyword search enables the site controls.
    const bool siteSearch = cboSearchType->currentIndex() != SearchQuery::GeneralKeyword;
    cboWebProfile->setEnabled(siteSearch);
    lstURL->setEnabled(siteSearch);
}

void frmSearch::cboWebProfile_Click()
{
    const int site = cboWebProfile->currentIndex();
    // The bounds check keeps a combo index without a matching file from reading past the list.
    if (site >= 0 && site < m_siteFiles.size())
        loadURLs(m_siteFiles[site]);
}

void frmSearch::lstURL_Click()
{
    // Clicking a URL copies it into the search box, where it is searched like typed text.
    if (const QListWidgetItem *item = lstURL->currentItem())
        cboKeywords->setEditText(item->text());
}

void frmSearch::cmdSearch_Click()
{
    const QString text = cboKeywords->currentText();
    if (text.isEmpty()) {
        Platform::msgBox(QStringLiteral("Please enter the keywords you would like to search for."),
                         Platform::Information, QStringLiteral("Search"));
        return;
    }
    const int engine = cboEngine->currentIndex();
    // With no engine (empty or unreadable file) the corrupted-file message is shown instead of
    // searching.
    if (engine < 0 || engine >= static_cast<int>(m_engines.size())) {
        showCorruptedEngineFile();
        return;
    }
    // Checked before addHistory, so text the history file cannot hold is never added.
    if (Platform::refuseUnheld(QStringLiteral("The history file"), QStringLiteral("Keywords"), text, QStringLiteral("Search")))
        return;
    modCommon::addHistory(cboKeywords, text);
    cboKeywords->setEditText(text);
    const RankingEngine &chosen = m_engines[static_cast<size_t>(engine)];
    // The query text depends on the search type and, for site searches, on the engine's
    // URLVisibility setting.
    const QString address = SearchQuery::engineQueryAddress(
        chosen, SearchQuery::queryText(cboSearchType->currentIndex(), text, chosen.URLVisibility));
    // An address that cannot go to the browser is treated as a fault in the engine file and is not
    // opened.
    if (!SearchQuery::isBrowserAddress(address)) {
        showCorruptedEngineFile();
        return;
    }
    Platform::setBusyPointer(true);
    Platform::shellOpen(address);
    Platform::setBusyPointer(false);
}
