/*
 * Builds and drives the Web Ranking dialog. One instance at a time holds a clsRanking run object,
 * a search tab (profile, site, keywords, page or link count, checkable engine list) and a report
 * tab listing each profile with its last report date. The constructor builds both pages and wires
 * the run's signals to the widgets. It then makes the reports folder and fills the site history,
 * the engine rows, the profiles and the sockets in that order. Start validates the fields, may
 * save the profile, then hands a RankingInput snapshot to clsRanking, which reports back only
 * through signals that update rows, progress and status. Every way of closing ends in shutdown,
 * which cancels the run and saves the site history once.
 */
#include "ranking/frmRanking.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/clsPreference.h"
#include "core/modCommon.h"
#include "platform/CommonControls.h"
#include "platform/Dialogs.h"
#include "platform/EventLoop.h"
#include "platform/Folders.h"
#include "platform/ImageList.h"
#include "platform/KeyedListView.h"
#include "platform/Numbers.h"
#include "platform/Shell.h"
#include "ranking/clsRanking.h"
#include "platform/modDSSockLog.h"

using namespace Qt::StringLiterals;

namespace {

const QString kTitle = u"Web Ranking"_s;
const QString kHistory = u"WebRanking"_s;
// Item data role under which each engine row keeps its RankingEngine record; the offset from
// Qt::UserRole keeps it clear of Qt's own roles.
constexpr int kEngineRole = Qt::UserRole + 10;
// isValidField refuses keywords longer than this: 100 characters pass, 101 fail.
constexpr int kMaxKeywordChars = 100;
// Upper bound of the pages/links count; isValidField also requires at least 1, so 1 to 999 pass.
constexpr int kMaxPageLinks = 999;

void inform(const QString &text, const QString &title = kTitle)
{
    Platform::msgBox(text, Platform::Information, title);
}

QPushButton *button(const QString &caption, const QString &tip, QWidget *parent)
{
    auto *made = new QPushButton(caption, parent);
    made->setToolTip(tip);
    return made;
}

} // namespace

// Guarded pointer: the dialog deletes itself on close, so this falls back to null and the next
// instance() call builds a fresh window.
QPointer<frmRanking> frmRanking::s_instance;

// Creates the window on first use or after the last one was deleted; it does not show it.
frmRanking *frmRanking::instance()
{
    if (!s_instance)
        s_instance = new frmRanking;
    return s_instance;
}

frmRanking *frmRanking::loadedInstance()
{
    return s_instance;
}

frmRanking::frmRanking(QWidget *parent) : QDialog(parent), myRanking(std::make_unique<clsRanking>())
{
    setObjectName(u"frmRanking"_s);
    setWindowTitle(kTitle);
    // Deletion on close resets s_instance, so each open reloads engines, profiles and history from
    // their files.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    SSTab1 = new QTabWidget(this);
    auto *search = new QWidget(SSTab1);
    auto *report = new QWidget(SSTab1);
    SSTab1->addTab(search, u"Search"_s);
    SSTab1->addTab(report, u"Report"_s);
    layout->addWidget(SSTab1);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setTextVisible(false);
    layout->addWidget(ProgressBar1);
    StatusBar2 = new Platform::StatusBar(1, this);
    layout->addWidget(StatusBar2);
    buildSearchPage(search);
    buildReportPage(report);
    connectRun();
    resize(620, 540);
    modCommon::centerForm(this);

    // The reports root is made before any profile subfolder is needed; a failure is only reported
    // and construction goes on.
    const QString reports = Platform::joinPath(Platform::programFolder(), u"Reports/Ranking"_s);
    if (!QDir().mkpath(reports))
        Platform::msgBox(u"loadWebRanking_Error: the folder "_s + reports + u" could not be made."_s, Platform::Critical,
                         kTitle);
    modCommon::loadHistory(cboSiteURL, kHistory, 30);
    // Order matters: the engine rows must exist before loadProfile ticks them through showProfile,
    // and before loadSockets sizes itself by their count.
    loadEngineData();
    loadProfile();
    loadSockets();
    Platform::setBusyPointer(false);
}

frmRanking::~frmRanking() = default;

void frmRanking::buildSearchPage(QWidget *page)
{
    auto *grid = new QGridLayout(page);
    cboProfile = new QComboBox(page);
    cboSiteURL = new QComboBox(page);
    // NoInsert keeps typed sites out of the list; a site joins it only through acceptFields'
    // addHistory.
    cboSiteURL->setEditable(true);
    cboSiteURL->setInsertPolicy(QComboBox::NoInsert);
    txtKeyword = new QLineEdit(page);
    txtKeyword->setToolTip(u"Enter the keywords or phrases separated by a space"_s);
    grid->addWidget(new QLabel(u"Profile:"_s, page), 0, 0);
    grid->addWidget(cboProfile, 0, 1);
    // The label supplies the scheme, so the box holds the address without it; stripScheme removes
    // a typed scheme on profile actions.
    grid->addWidget(new QLabel(u"URL:   http://"_s, page), 1, 0);
    grid->addWidget(cboSiteURL, 1, 1);
    grid->addWidget(new QLabel(u"Keywords:"_s, page), 2, 0);
    grid->addWidget(txtKeyword, 2, 1);

    auto *profileButtons = new QVBoxLayout;
    Command2 = {button(u"&Add"_s, u"Add a new profile"_s, page), button(u"&Update"_s, u"Update a current profile"_s, page),
                button(u"&Remove"_s, u"Remove a profile"_s, page)};
    // Each lambda captures its own index, so one handler, Command2_Click, tells Add (0), Update
    // (1) and Remove (2) apart.
    for (int i = 0; i < 3; ++i) {
        profileButtons->addWidget(Command2[std::size_t(i)]);
        connect(Command2[std::size_t(i)], &QPushButton::clicked, this, [this, i] { Command2_Click(i); });
    }
    grid->addLayout(profileButtons, 0, 2, 4, 1, Qt::AlignTop);

    auto *Frame2 = new QGroupBox(page);
    auto *options = new QHBoxLayout(Frame2);
    Option1 = {new QRadioButton(u"Pages to be searched"_s, Frame2), new QRadioButton(u"Links to be searched"_s, Frame2)};
    // Checked before the toggled connections below, so this initial state runs no Option1_Click
    // and matches m_intSearchType's default of 0.
    Option1[0]->setChecked(true);
    txtPageLinks = new QLineEdit(u"5"_s, Frame2);
    txtPageLinks->setToolTip(u"Specify the number of pages or links you wish to search"_s);
    txtPageLinks->setMaximumWidth(60);
    options->addWidget(Option1[0]);
    options->addWidget(Option1[1]);
    options->addWidget(txtPageLinks);
    options->addStretch();
    grid->addWidget(Frame2, 3, 0, 1, 2);
    for (int i = 0; i < 2; ++i) {
        // toggled fires for both radios on each switch; acting only on the one turning on runs
        // Option1_Click once per change.
        connect(Option1[std::size_t(i)], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                Option1_Click(i);
        });
    }

    lsvRankingEngines = new QTreeWidget(page);
    lsvRankingEngines->setRootIsDecorated(false);
    lsvRankingEngines->setToolTip(u"Please tick or click on the check box on each engines to select"_s);
    lsvRankingEngines->setHeaderLabels({u"Engines"_s, u"Pages"_s, u"Position"_s, u"Status"_s});
    for (const auto &[column, width] : {std::pair{0, 150}, {1, 60}, {2, 153}, {3, 153}})
        lsvRankingEngines->setColumnWidth(column, width);
    grid->addWidget(lsvRankingEngines, 4, 0, 1, 3);

    auto *commands = new QHBoxLayout;
    Command1 = {button(u"&Start Search"_s, u"Start ranking"_s, page),
                button(u"&Get Report"_s, u"Generate a new ranking report"_s, page)};
    Command4 = new QPushButton(u"&Exit"_s, page);
    // Enter starts the search while idle; setRunKeys takes this away during a run.
    Command1[0]->setDefault(true);
    commands->addStretch();
    for (QPushButton *command : {Command1[0], Command1[1], Command4})
        commands->addWidget(command);
    grid->addLayout(commands, 5, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(4, 1);
    connect(Command1[0], &QPushButton::clicked, this, [this] { Command1_Click(0); });
    connect(Command1[1], &QPushButton::clicked, this, [this] { Command1_Click(1); });
    connect(Command4, &QPushButton::clicked, this, &frmRanking::Command4_Click);
    connect(cboProfile, &QComboBox::activated, this, [this] { cboProfile_Click(); });
    // Any edit of site, keyword or count marks the profile as changed, and isValidField then
    // offers to save before a run. Loading a profile fires these signals too, which is why
    // cboProfile_Click clears the flag after showProfile.
    const auto changed = [this] { m_bProfileChanged = true; };
    connect(cboSiteURL, &QComboBox::editTextChanged, this, changed);
    connect(txtKeyword, &QLineEdit::textChanged, this, changed);
    connect(txtPageLinks, &QLineEdit::textChanged, this, changed);
}

void frmRanking::buildReportPage(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    // Rows are keyed by profile name; reportWritten and removeProfile find them by that key.
    ListView2 = new KeyedListView(page);
    ListView2->setRootIsDecorated(false);
    ListView2->setHeaderLabels({u"Profile Name"_s, u"Date"_s});
    ListView2->setColumnWidth(0, 367);
    layout->addWidget(ListView2);
    Command3 = button(u"&View Report"_s, u"View ranking report"_s, page);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(Command3);
    layout->addLayout(row);
    connect(Command3, &QPushButton::clicked, this, &frmRanking::Command3_Click);
}

// One checkable row per engine of the file, each carrying its record; the file's log lines for
// engines past the eighth go to the error log. A file that fails part-way keeps the rows before.
void frmRanking::loadEngineData()
{
    const RankingEngineFile file = readRankingEngineFile(rankingEngineFilePath());
    for (const QString &line : file.logLines)
        modDSSock::writeErrorLog(line);
    for (const RankingEngine &engine : file.engines) {
        auto *row = new QTreeWidgetItem(lsvRankingEngines, {engine.name});
        row->setIcon(0, ImageList::icon(engine.name));
        row->setCheckState(0, Qt::Unchecked);
        // The whole record travels with the row, so rankingInput reads it back through rowEngine,
        // and the row's position gives the 1-based index the run's signals use.
        row->setData(0, kEngineRole, QVariant::fromValue(engine));
    }
    if (file.corrupted)
        showCorruptedEngineFile();
}

void frmRanking::loadSockets()
{
    // Sized by the rows present now, so it has to run after loadEngineData.
    myRanking->loadSockets(engineRowCount());
}

// The window renders what the run and the report tell.
void frmRanking::connectRun()
{
    clsRanking *run = myRanking.get();
    // The run addresses rows from 1; engineRow gives null for an index outside the list, so such a
    // message is dropped.
    connect(run, &clsRanking::rowText, this, [this](int index, int column, const QString &text) {
        if (QTreeWidgetItem *row = engineRow(index))
            row->setText(column, text);
    });
    connect(run, &clsRanking::progressChanged, this, [this](int value, int maximum) {
        // A Qt progress bar with a maximum of 0 shows a busy indicator; clamping to 1 keeps a
        // plain bar, so (0, 0) shows empty.
        ProgressBar1->setMaximum(qMax(maximum, 1));
        ProgressBar1->setValue(value);
    });
    connect(run, &clsRanking::idle, this, &frmRanking::showIdle);
    // When completed is false the panel is left as it is, for instance with the "Done" that
    // stopRun wrote.
    connect(run, &clsRanking::runEnded, this, [this](bool completed, bool pagesSaved) {
        if (completed)
            StatusBar2->setPanelText(1, pagesSaved ? u"Search completed !"_s : u"No engine could be searched."_s);
    });
    // The report takes the input the run started with, not a fresh read of the fields.
    connect(run, &clsRanking::reportRequested, this, [this] { makeReport(myRanking->runInput()); });
    // Only the date column of the matching profile row changes; with no row for that name nothing
    // happens.
    connect(run, &clsRanking::reportWritten, this, [this](const QString &profile, const QString &date) {
        if (QTreeWidgetItem *row = ListView2->rowByKey(profile))
            row->setText(1, date);
    });
}

RankingEngine frmRanking::rowEngine(const QTreeWidgetItem *row)
{
    // A null row gives a default-constructed record.
    return row ? row->data(0, kEngineRole).value<RankingEngine>() : RankingEngine();
}

QTreeWidgetItem *frmRanking::engineRow(int index) const
{
    // The index is 1-based: 1 maps to topLevelItem(0), and with 5 rows, 0 and 6 both give null.
    return index >= 1 && index <= engineRowCount() ? lsvRankingEngines->topLevelItem(index - 1) : nullptr;
}

int frmRanking::engineRowCount() const
{
    return lsvRankingEngines->topLevelItemCount();
}

RankingInput frmRanking::rankingInput() const
{
    RankingInput input;
    for (int i = 1; i <= engineRowCount(); ++i) {
        const QTreeWidgetItem *row = engineRow(i);
        // Every row is passed, ticked or not, so input.rows[i - 1] always matches engine row i.
        input.rows.push_back({rowEngine(row), row->checkState(0) == Qt::Checked});
    }
    input.keywords = txtKeyword->text();
    input.site = cboSiteURL->currentText();
    input.pagesMode = pagesMode();
    input.pageLinks = txtPageLinks->text();
    input.profile = cboProfile->currentText();
    // Empty when the profile name cannot name a folder; startRun refuses to start on that.
    input.reportFolder = reportFolder();
    return input;
}

QString frmRanking::profilePath() const
{
    return Platform::joinPath(Platform::programFolder(), u"profile.vqr"_s);
}

QString frmRanking::reportFolder() const
{
    const std::optional<QString> name = RankingProfiles::validName(cboProfile->currentText());
    // The trailing slash is added here, so a file name can be appended directly.
    return name ? Platform::joinPath(Platform::programFolder(), u"Reports/Ranking"_s, *name) + u'/' : QString();
}

// Only an empty count is filled, with 3 for pages and 30 for links; a typed count is kept across
// the switch.
void frmRanking::Option1_Click(int index)
{
    m_bProfileChanged = true;
    m_intSearchType = index;
    if (txtPageLinks->text().isEmpty())
        txtPageLinks->setText(index == 0 ? u"3"_s : u"30"_s);
}

bool frmRanking::isValidField()
{
    // No value when the text does not convert to a 16-bit integer, which the page/link check below
    // then refuses.
    const std::optional<qint16> number = Platform::strictToInt16(txtPageLinks->text());
    bool anyTicked = false;
    for (int i = 1; i <= engineRowCount(); ++i)
        anyTicked = anyTicked || engineRow(i)->checkState(0) == Qt::Checked;
    // For the count, "0", "1000" and "5.0" fail and "999" passes; the dot test refuses a decimal
    // even if it converts.
    const std::pair<bool, const char *> checks[] = {
        {cboSiteURL->currentText().isEmpty(), "Please specify the web site URL you want to rank."},
        {txtKeyword->text().isEmpty(), "Please enter the keywords you want to search for."},
        {txtKeyword->text().size() > kMaxKeywordChars, "The keywords must be less than 100 characters."},
        {!number || *number < 1 || *number > kMaxPageLinks || txtPageLinks->text().contains(u'.'),
         "Please specify the number of pages/links you want to search for."},
        {cboProfile->currentText().isEmpty(), "Please save the profile first before starting a new ranking."},
        {!anyTicked, "There is no engine selected. Please select the engine you want to search and try again."},
    };
    // The checks run in the order listed and only the first failure is shown; with both site and
    // keyword empty, only the site message appears.
    for (const auto &[failed, message] : checks) {
        if (failed) {
            inform(QString::fromLatin1(message));
            return false;
        }
    }
    // Requests are written in the 8-bit code page: a keyword it lacks would be searched as "?".
    if (Platform::refuseUnheld(u"The request"_s, u"Keywords"_s, txtKeyword->text(), kTitle))
        return false;
    // A refused save has said why with its box; the run does not start without it.
    return !m_bProfileChanged
           || Platform::msgBox(u"The current profile has been changed, do you want to save the changes before a new searching?"_s,
                               Platform::YesNo | Platform::Information, kTitle)
                  != Platform::Yes
           || (acceptFields() && updateProfile());
}

// Also disables "&Get Report", so no report can be made from files a run is still writing.
void frmRanking::setProfileButtons(bool enabled)
{
    for (QPushButton *command : Command2)
        command->setEnabled(enabled);
    Command1[1]->setEnabled(enabled);
}

// A run owns what it read at its start: its profile, site, keywords, number and engines.
void frmRanking::setRunInputs(bool enabled)
{
    setProfileButtons(enabled);
    // The explicit element type lets combos, line edits, radios and the tree share one list.
    for (QWidget *input : std::initializer_list<QWidget *>{cboProfile, cboSiteURL, txtKeyword, Option1[0], Option1[1],
                                                            txtPageLinks, lsvRankingEngines})
        input->setEnabled(enabled);
}

void frmRanking::showIdle()
{
    Command1[0]->setText(u"&Start Search"_s);
    setRunInputs(true);
    setRunKeys(false);
}

void frmRanking::setRunKeys(bool running)
{
    // findChildren reaches every push button in the dialog, on both tabs.
    for (QPushButton *command : findChildren<QPushButton *>())
        command->setAutoDefault(!running);
    Command1[0]->setDefault(!running);
}

void frmRanking::stopRun()
{
    // The run is cancelled first; showIdle then restores the button caption and re-enables the
    // inputs the run froze.
    myRanking->CancelProcess();
    ProgressBar1->setValue(0);
    StatusBar2->setPanelText(1, u"Done"_s);
    showIdle();
}

void frmRanking::startRun()
{
    // Validation, which may save the profile, comes before the connection question, so a refused
    // field asks nothing more.
    if (!isValidField())
        return;
    if (myPreference().PromptConnection() != 0
        && Platform::msgBox(u"Please make sure you are connected to the internet and click on the 'Yes' button to Start. "
                            u"\r\n\r\nDo you want to continue?"_s,
                            Platform::YesNo | Platform::Information, kTitle)
               != Platform::Yes)
        return;
    // Read after validation so that any profile just saved and the run take the same values.
    const RankingInput input = rankingInput();
    if (input.reportFolder.isEmpty()) {
        // nameProblem gives the reason the name cannot name a folder; with no reason an empty box
        // is shown.
        Platform::msgBox(RankingProfiles::nameProblem(input.profile).value_or(QString()), Platform::Critical, kTitle);
        return;
    }
    // The window is switched to its running state before StartSearch, so anything the run signals
    // finds the inputs already frozen.
    Command1[0]->setText(u"&Stop"_s);
    setRunInputs(false);
    setRunKeys(true);
    StatusBar2->setPanelText(1, u"Retrieving data, please wait ...."_s);
    myRanking->StartSearch(input);
    // Replies come from the event loop only, so a run not running here never started.
    if (!myRanking->isRunning())
        StatusBar2->setPanelText(1, u"The search could not be started."_s);
}

void frmRanking::Command1_Click(int index)
{
    if (index == 0) {
        // The button's role is chosen by the run's state, not by its caption.
        if (myRanking->isRunning())
            stopRun();
        else
            startRun();
        return;
    }
    // "&Get Report" reads the current fields, unlike a report requested by a run.
    makeReport(rankingInput());
}

void frmRanking::makeReport(const RankingInput &input)
{
    // Only the site is checked here; the other fields go to the run object as they are.
    if (input.site.isEmpty()) {
        inform(u"Please specify the web site URL you want to rank."_s);
        return;
    }
    // Disabling the focused button moves the focus on (to "&Exit"): it comes back afterwards.
    const QPointer<QWidget> focused = focusWidget();
    StatusBar2->setPanelText(1, u"Please wait for creating ranking report ....."_s);
    setProfileButtons(false);
    Command1[0]->setEnabled(false);
    // The && skips Report when getResults fails, so a report is only written from results that
    // were read.
    const bool made = myRanking->getResults(input) && myRanking->Report(input, profilePath());
    StatusBar2->setPanelText(1, made ? u"Ranking report created."_s : u"No ranking report was created."_s);
    setProfileButtons(true);
    Command1[0]->setEnabled(true);
    // The QPointer turns null if the focused widget was deleted meanwhile, so only a live widget
    // gets the focus back.
    if (focused)
        focused->setFocus();
}

void frmRanking::Command3_Click()
{
    const QString profile = cboProfile->currentText();
    // An older file may name it by a path its code page turned to "?": the report has its known place.
    const QString report = Platform::atKnownPlace(
        Platform::pathFromStored(modCommon::readINIValue(profilePath(), profile, u"ReportFile"_s)), reportFolder(),
        profile + u".html"_s);
    // An empty result (no usable stored path or folder) and a missing file get the same message.
    if (report.isEmpty() || !QFileInfo::exists(report)) {
        inform(u"The ranking report file you want to view is missing or does not exist, please re-run a new "
               u"ranking and try again."_s);
        return;
    }
    Platform::setBusyPointer(true);
    // A false result from the shell open is reported as a browser setup problem.
    const bool opened = Platform::shellOpen(report);
    Platform::setBusyPointer(false);
    if (!opened)
        inform(u"Invalid Web Browser, please specify a correct web browser location from the 'Preference' setup "
               u"window !"_s);
}

void frmRanking::Command4_Click()
{
    close();
}

void frmRanking::reject()
{
    // Esc during a run is ignored entirely; the run has to be stopped first.
    if (myRanking->isRunning())
        return;
    // A close under way (QDialog's close event rejects) hides the dialog; Esc closes it first.
    if (m_closed)
        QDialog::reject();
    else
        Command4_Click();
}

// Closing, also mid-run: every request and timer stops, so nothing reaches the closed window.
void frmRanking::closeEvent(QCloseEvent *event)
{
    // shutdown runs before the base handler, so the run is cancelled before the dialog hides and
    // is deleted.
    shutdown();
    QDialog::closeEvent(event);
}

void frmRanking::done(int result)
{
    shutdown();
    QDialog::done(result);
}

void frmRanking::shutdown()
{
    // Both closeEvent and done reach here. Esc, for instance, goes reject, close, closeEvent
    // (which sets m_closed), then the base close event rejects, reject calls QDialog::reject, done
    // runs, and this returns at once, so history is saved only once.
    if (m_closed)
        return;
    m_closed = true;
    myRanking->CancelProcess();
    modCommon::saveHistory(cboSiteURL, kHistory);
}
