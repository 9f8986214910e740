/*
 * Runs a four-tab submission window: pick web sites, review a summary with a time estimate,
 * confirm URLs and submit them, then open per-URL reports. The window owns a clsSubmit run and a
 * SubmitScheduler built on it. The scheduler's signals drive the connection rows, URL rows,
 * results list and status bar. The constructor builds widgets, then the scheduler, then loads the
 * project into the site list and disables the main window; Form_Unload undoes this once, on close
 * or destruction. Next fills the summary labels, Start builds the URL list from them, and the
 * Submit button toggles between starting and stopping a run.
 */
#include "submission/frmSubmit.h"

#include <cmath>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/modCommon.h"
#include "core/modStartUp.h"
#include "platform/ColumnFractions.h"
#include "platform/CommonControls.h"
#include "platform/Dialogs.h"
#include "platform/EventLoop.h"
#include "platform/Numbers.h"
#include "platform/Shell.h"
#include "sitedata/EngineCollection.h"
#include "sitedata/EngineListView.h"
#include "submission/SubmitHttp.h"
#include "submission/SubmitScheduler.h"
#include "platform/modDSSockLog.h"

using namespace Qt::StringLiterals;

namespace {

// Keeps the row's status key beside its icon, so the key survives when showResultIcon swaps only
// the visible icon.
constexpr int IconKeyRole = Qt::UserRole + 3;

// Any key not listed, including an empty one, yields a null QIcon, which clears the row's icon.
QIcon iconFor(const QString &key)
{
    QStyle *style = QApplication::style();
    if (key == u"Connecting"_s) return style->standardIcon(QStyle::SP_BrowserReload);
    if (key == u"Connected"_s) return style->standardIcon(QStyle::SP_DriveNetIcon);
    if (key == u"Completed"_s) return style->standardIcon(QStyle::SP_DialogApplyButton);
    if (key == u"Failed"_s) return style->standardIcon(QStyle::SP_MessageBoxWarning);
    if (key == u"Submitting"_s) return style->standardIcon(QStyle::SP_MediaPlay);
    if (key == u"Finish"_s) return style->standardIcon(QStyle::SP_DialogYesButton);
    return QIcon();
}

// The key is written before the icon so item data and picture always agree after this call.
void setRowIcon(QTreeWidgetItem *row, const QString &key)
{
    row->setData(0, IconKeyRole, key);
    row->setIcon(0, iconFor(key));
}

// A finished request keeps its key "Completed" (a stop passes over such rows) but shows the
// check only when the report counts it as a success.
void showResultIcon(QTreeWidgetItem *row, int status)
{
    // Only the displayed icon changes; the key stored under IconKeyRole stays as the scheduler
    // last set it. Success leaves the row untouched.
    if (status != SubmitHttp::kSuccess)
        row->setIcon(0, iconFor(u"Failed"_s));
}

// "Finish: 2 succeeded, 4 failed", as the URL's report splits its engines; a stopped run adds the
// engines it never sent: "Canceled: 0 succeeded, 2 failed, 2 not sent".
QString resultSummary(const QString &urlStatus, const clsSubmit &run)
{
    QString summary = urlStatus % u": "_s % QString::number(run.successCount()) % u" succeeded, "_s
                      % QString::number(run.failureCount()) % u" failed"_s;
    // The "not sent" part appears only for a positive count, so a run that sent everything reads
    // with two figures.
    if (run.notSentCount() > 0)
        summary += u", "_s % QString::number(run.notSentCount()) % u" not sent"_s;
    return summary;
}

// A list whose columns take those fractions of its width, on show and on every resize.
QTreeWidget *newList(const QStringList &headers, const QList<double> &fractions)
{
    auto *list = new QTreeWidget;
    list->setHeaderLabels(headers);
    Platform::keepColumnFractions(list, fractions);
    // Rows never have children, so the expand decoration is dropped.
    list->setRootIsDecorated(false);
    // Extended selection lets Remove delete several URL rows at once.
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    return list;
}

void info(const QString &text, const QString &title)
{
    Platform::msgBox(text, Platform::OkOnly | Platform::Information, title);
}

// A header click sorts by the one rule of the lists and switches sorting on, so rows added later
// (a finished URL's result) take their place.
void sortOnHeaderClick(QTreeWidget *list)
{
    Platform::sortOnHeaderClick(list);
    // Until the first header click, rows stay in insertion order; afterwards sorting stays on for
    // the list's lifetime.
    QObject::connect(list->header(), &QHeaderView::sectionClicked, list, [list] { list->setSortingEnabled(true); });
}

} // namespace

// No parent widget: this is its own top-level window, kept above the others.
frmSubmit::frmSubmit(std::unique_ptr<clsSubmit> run, QWidget *mainWindow, EngineNames selectedEngines,
                     const QString &projectListPath)
    : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint), m_run(std::move(run)),
      m_mainWindow(mainWindow), m_selectedEngines(std::move(selectedEngines)),
      m_projectListPath(projectListPath)
{
    Platform::setBusyPointer(true);
    setWindowTitle(u"Submit"_s);
    buildWindow();
    // The scheduler holds a reference to *m_run, so it must be created after the run and destroyed
    // before it, as Form_Unload does.
    m_scheduler = new SubmitScheduler(*m_run, this);
    m_scheduler->loadSockets(m_run->settings().connectionCount());
    connectScheduler();
    // While loadProject fills lsvSiteSelection, the flag keeps itemChanged from running the check
    // validation on rows it ticks.
    m_checkingFromCode = true;
    m_run->loadProject(m_projectListPath, lsvSiteSelection);
    m_checkingFromCode = false;
    Platform::setBusyPointer(false);
    // The main window stays disabled until Form_Unload re-enables it.
    if (m_mainWindow)
        m_mainWindow->setEnabled(false);
}

frmSubmit::~frmSubmit()
{
    // Covers deletion without a close event; m_unloaded makes the second call from closeEvent's
    // path a no-op.
    Form_Unload();
}

frmSubmit *frmSubmit::Display(QWidget *mainWindow, EngineNames selectedEngines,
                              clsSubmit::EngineLookup engines, const QString &projectListPath)
{
    auto run = std::make_unique<clsSubmit>(currentSubmitSettings(), std::move(engines));
    auto *window = new frmSubmit(std::move(run), mainWindow, std::move(selectedEngines), projectListPath);
    // With WA_DeleteOnClose, closing deletes the window, so the returned pointer is usable only
    // until then.
    window->setAttribute(Qt::WA_DeleteOnClose);
    modCommon::centerForm(window);
    window->show();
    return window;
}

frmSubmit *frmSubmit::Display(QWidget *mainWindow, EngineListView *selectedEngines)
{
    // A QPointer makes the callable return an empty list once the list view is gone instead of
    // touching a destroyed widget.
    QPointer<EngineListView> list = selectedEngines;
    // The run takes the engines in the list's order, sorted on its first column; the list's
    // header shows that order, so a click on that column next reverses it.
    EngineNames names = [list] {
        // The callable runs each time the window asks for engines (Summary and Start), so it reads
        // the list as it is then, not as it was at Display.
        if (!list)
            return QStringList();
        list->sortByColumn(0, Qt::AscendingOrder);
        return list->names();
    };
    clsSubmit::EngineLookup engines = [](const QString &name) -> const clsEngines * {
        return myEngines().find(name);
    };
    return Display(mainWindow, std::move(names), std::move(engines), ProjectListPath);
}

// Tab order fixes the indexes 0 to 3 used by setCurrentIndex, by cmdCancel and by
// setRunControlsEnabled's tab 2.
void frmSubmit::buildWindow()
{
    SSTab1 = new QTabWidget;
    SSTab1->addTab(buildSiteTab(), u"Web Sites"_s);
    SSTab1->addTab(buildSummaryTab(), u"Summary"_s);
    SSTab1->addTab(buildUrlTab(), u"Submission"_s);
    SSTab1->addTab(buildResultsTab(), u"Results"_s);
    // Panels 1 and 3 receive the scheduler's remaining and elapsed texts.
    StatusBar1 = new Platform::StatusBar(3);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(SSTab1);
    layout->addWidget(StatusBar1);
    resize(640, 480);
}

QWidget *frmSubmit::buildSiteTab()
{
    auto *tab = new QWidget;
    auto *layout = new QVBoxLayout(tab);
    layout->addWidget(new QLabel(u"Please select the web sites you want to submit and then click on the 'Next' button."_s));
    // Fractions 0.5, 0.25 and 0.2 of the width leave 5% spare.
    lsvSiteSelection = newList({u"Web Site"_s, u"Project"_s, u"Number of URLs"_s}, {2 / 4.0, 1 / 4.0, 0.8 / 4});
    sortOnHeaderClick(lsvSiteSelection);
    // itemChanged fires for any column and any edit; only a user tick in column 0 is validated,
    // and unticking is never refused.
    connect(lsvSiteSelection, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *row, int column) {
        if (column == 0 && !m_checkingFromCode && row->checkState(0) == Qt::Checked)
            lsvSiteSelection_ItemCheck(row);
    });
    layout->addWidget(lsvSiteSelection);
    auto *buttons = new QHBoxLayout;
    chkSelectAll = new QCheckBox(u"Select All"_s);
    // clicked fires only on user interaction, not when the check state is set from code.
    connect(chkSelectAll, &QCheckBox::clicked, this, &frmSubmit::chkSelectAll_Click);
    cmdNext = new QPushButton(u"&Next"_s);
    connect(cmdNext, &QPushButton::clicked, this, &frmSubmit::cmdNext_Click);
    cmdCancel[0] = new QPushButton(u"&Exit"_s);
    connect(cmdCancel[0], &QPushButton::clicked, this, [this] { cmdCancel_Click(0); });
    buttons->addWidget(chkSelectAll);
    buttons->addStretch();
    buttons->addWidget(cmdNext);
    buttons->addWidget(cmdCancel[0]);
    layout->addLayout(buttons);
    return tab;
}

QWidget *frmSubmit::buildSummaryTab()
{
    auto *tab = new QWidget;
    auto *layout = new QVBoxLayout(tab);
    // Each call creates the value label and stores it through the reference into the matching
    // member pointer.
    const auto addLine = [layout](const QString &caption, QLabel *&value, const QString &unit) {
        auto *line = new QHBoxLayout;
        value = new QLabel;
        line->addWidget(new QLabel(caption));
        line->addWidget(value);
        if (!unit.isEmpty())
            line->addWidget(new QLabel(unit));
        line->addStretch();
        layout->addLayout(line);
    };
    addLine(u"Number of web sites to be submitted:"_s, lblNumOfWebsites, QString());
    addLine(u"Number of engines selected:"_s, lblNumOfEngines, QString());
    addLine(u"Total Number of URLs to be submitted:"_s, lblNumOfURLs, QString());
    addLine(u"Number of connections:"_s, lblNumOfConnections, QString());
    addLine(u"Estimated time for submission:"_s, lblEstimatedTime, u"(minutes)"_s);
    lblStart = new QLabel(u"Please click on the 'Start' button to continue."_s);
    layout->addWidget(lblStart);
    // Handed to createSubmissionData, which advances it while building the URL list.
    ProgressBar1 = new QProgressBar;
    layout->addWidget(ProgressBar1);
    auto *buttons = new QHBoxLayout;
    cmdStart = new QPushButton(u"&Start"_s);
    connect(cmdStart, &QPushButton::clicked, this, &frmSubmit::cmdStart_Click);
    cmdCancel[1] = new QPushButton(u"&Cancel"_s);
    connect(cmdCancel[1], &QPushButton::clicked, this, [this] { cmdCancel_Click(1); });
    buttons->addStretch();
    buttons->addWidget(cmdStart);
    buttons->addWidget(cmdCancel[1]);
    layout->addLayout(buttons);
    return tab;
}

QWidget *frmSubmit::buildUrlTab()
{
    auto *tab = new QWidget;
    auto *layout = new QVBoxLayout(tab);
    lblSubmit = new QLabel(u"Please confirm the URL(s), make sure you are connected to the internet and press the 'Submit' button."_s);
    layout->addWidget(lblSubmit);
    lsvSiteSubmitting = newList({u"URL"_s, u"Web site"_s, u"Status"_s}, {2 / 4.0, 1 / 4.0, 0.7 / 4});
    // Column 0 carries only the status icon, hence its blank header.
    lsvConnections = newList({u" "_s, u"Engines"_s, u"Status"_s}, {0.3 / 5, 3.8 / 5, 1.4 / 5});
    layout->addWidget(lsvSiteSubmitting);
    layout->addWidget(lsvConnections);
    auto *buttons = new QHBoxLayout;
    cmdRemove = new QPushButton(u"&Remove"_s);
    connect(cmdRemove, &QPushButton::clicked, this, &frmSubmit::cmdRemove_Click);
    cmdSubmit = new QPushButton(u"&Submit"_s);
    connect(cmdSubmit, &QPushButton::clicked, this, &frmSubmit::cmdSubmit_Click);
    cmdCancel[2] = new QPushButton(u"&Cancel"_s);
    connect(cmdCancel[2], &QPushButton::clicked, this, [this] { cmdCancel_Click(2); });
    buttons->addWidget(cmdRemove);
    buttons->addStretch();
    buttons->addWidget(cmdSubmit);
    buttons->addWidget(cmdCancel[2]);
    layout->addLayout(buttons);
    return tab;
}

QWidget *frmSubmit::buildResultsTab()
{
    auto *tab = new QWidget;
    auto *layout = new QVBoxLayout(tab);
    layout->addWidget(new QLabel(u"Please select a web site in the list and press the 'View Report' button to see its report in your browser."_s));
    // The status column is wide enough for "Canceled: 10 succeeded, 20 failed, 300 not sent".
    lsvReport = newList({u"URL"_s, u"Web Site"_s, u"Status"_s}, {1.5 / 5, 0.8 / 5, 2.7 / 5});
    sortOnHeaderClick(lsvReport);
    layout->addWidget(lsvReport);
    auto *buttons = new QHBoxLayout;
    cmdReport = new QPushButton(u"&View Report"_s);
    connect(cmdReport, &QPushButton::clicked, this, &frmSubmit::cmdReport_Click);
    cmdCancel[3] = new QPushButton(u"&Cancel"_s);
    connect(cmdCancel[3], &QPushButton::clicked, this, [this] { cmdCancel_Click(3); });
    buttons->addStretch();
    buttons->addWidget(cmdReport);
    buttons->addWidget(cmdCancel[3]);
    layout->addLayout(buttons);
    return tab;
}

void frmSubmit::connectScheduler()
{
    connect(m_scheduler, &SubmitScheduler::connectionRowChanged, this,
            [this](int socket, const QString &engine, const QString &status, const QString &icon) {
                // Sockets are numbered from 1; missing rows are appended up to that number, so a
                // first report from socket 3 creates rows 1 to 3.
                while (lsvConnections->topLevelItemCount() < socket)
                    new QTreeWidgetItem(lsvConnections);
                QTreeWidgetItem *row = lsvConnections->topLevelItem(socket - 1);
                row->setText(1, engine);
                row->setText(2, status);
                setRowIcon(row, icon);
            });
    connect(m_scheduler, &SubmitScheduler::requestEnded, this, [this](int socket, int, int status) {
        // The null check covers a connection row that is no longer there, since Start clears this
        // list.
        if (QTreeWidgetItem *row = lsvConnections->topLevelItem(socket - 1))
            showResultIcon(row, status);
    });
    connect(m_scheduler, &SubmitScheduler::urlRowChanged, this,
            [this](int urlRow, const QString &status, const QString &icon) {
                // URL rows are numbered from 1 in lsvSiteSubmitting order; an empty icon leaves
                // the current icon in place.
                if (QTreeWidgetItem *row = lsvSiteSubmitting->topLevelItem(urlRow - 1)) {
                    row->setText(2, status);
                    if (!icon.isEmpty())
                        setRowIcon(row, icon);
                }
            });
    connect(m_scheduler, &SubmitScheduler::urlReported, this, [this](int urlRow, const QString &path) {
        const QTreeWidgetItem *source = lsvSiteSubmitting->topLevelItem(urlRow - 1);
        if (!source)
            return;
        // The status text of the URL row (for example "Finish" or "Canceled") becomes the
        // summary's prefix, followed by the run's current counts.
        auto *row = new QTreeWidgetItem(lsvReport,
                                        {source->text(0), source->text(1), resultSummary(source->text(2), *m_run)});
        // The check box lets viewReport pick a row by ticking as well as by selection.
        row->setCheckState(0, Qt::Unchecked);
        Platform::setItemKey(row, Platform::itemKey(source));
        // The tag holds the report path that viewReport opens.
        Platform::setItemTag(row, path);
    });
    connect(m_scheduler, &SubmitScheduler::remainingChanged, this,
            [this](const QString &text) { StatusBar1->setPanelText(1, text); });
    connect(m_scheduler, &SubmitScheduler::elapsedChanged, this,
            [this](const QString &text) { StatusBar1->setPanelText(3, text); });
    connect(m_scheduler, &SubmitScheduler::runEnded, this, &frmSubmit::onRunEnded);
    // A separate signal from runEnded; it only beeps and tells the user.
    connect(m_scheduler, &SubmitScheduler::submissionDone, this, [] {
        QApplication::beep();
        Platform::msgBox(u"Submission done !"_s, Platform::OkOnly, u"Submit"_s);
    });
}

// Refuses a tick when the count column is empty or "0", or when the row has no tag. A refused tick
// is undone under the flag so the undo does not re-enter this check.
void frmSubmit::lsvSiteSelection_ItemCheck(QTreeWidgetItem *row)
{
    const QString count = row->text(2);
    QString refusal;
    QString title = u"Submit"_s;
    if (count.isEmpty() || count == u"0"_s) {
        refusal = u"There is not URL in current selected web site, please enter the web site URL before submit."_s;
    } else if (Platform::itemTag(row).isEmpty()) {
        refusal = u"Web site file is empty, please save the web site details before submit."_s;
        title = u"Select Website\""_s;
    }
    if (refusal.isEmpty())
        return;
    info(refusal, title);
    m_checkingFromCode = true;
    row->setCheckState(0, Qt::Unchecked);
    m_checkingFromCode = false;
}

void frmSubmit::chkSelectAll_Click()
{
    m_checkingFromCode = true;
    const bool all = chkSelectAll->isChecked();
    for (int r = 0; r < lsvSiteSelection->topLevelItemCount(); ++r) {
        QTreeWidgetItem *row = lsvSiteSelection->topLevelItem(r);
        // Rows this validator would refuse are never ticked, and the flag suppresses its messages
        // for the rows that are.
        const bool tick = all && !Platform::itemTag(row).isEmpty() && Platform::leadingNumber(row->text(2)) > 0;
        row->setCheckState(0, tick ? Qt::Checked : Qt::Unchecked);
    }
    m_checkingFromCode = false;
}

// Each checked row raises the parsed site count by one and adds its count column to the URL total.
// Both strings stay empty when nothing is checked, which getSubmitSummary reads as no selection.
void frmSubmit::getNumOfSelectedSites(QString &sNumOfWebsites, QString &sNumOfURLs) const
{
    for (int r = 0; r < lsvSiteSelection->topLevelItemCount(); ++r) {
        const QTreeWidgetItem *row = lsvSiteSelection->topLevelItem(r);
        if (row->checkState(0) != Qt::Checked)
            continue;
        sNumOfWebsites = QString::number(qint64(Platform::leadingNumber(sNumOfWebsites)) + 1);
        sNumOfURLs = QString::number(qint64(Platform::leadingNumber(sNumOfURLs) + Platform::leadingNumber(row->text(2))));
    }
}

QString frmSubmit::estimateText(int urls, int engines, int connections)
{
    // Fewer than one connection counts as one, so the division never uses zero.
    const int sockets = connections < 1 ? 1 : connections;
    // Example: 10 URLs, 50 engines, 5 connections gives 10*400*50/(5*900) = 44.44, shown as 44.
    const double minutes = double(urls) * 400.0 * double(engines) / (double(sockets) * 900.0);
    QLocale grouped = QLocale::c();
    // The C locale omits group separators by default; resetting the options turns them on.
    grouped.setNumberOptions(QLocale::DefaultNumberOptions);   // "1,481", as "##,##0" shows it
    return grouped.toString(qint64(std::round(minutes)));
}

bool frmSubmit::getSubmitSummary()
{
    QString sites;
    QString urls;
    getNumOfSelectedSites(sites, urls);
    // Engines are read fresh through the callable, so a change in the main list since the last
    // Next is picked up.
    const QStringList engines = m_selectedEngines ? m_selectedEngines() : QStringList();
    m_intNumOfEngines = int(engines.size());
    if (m_intNumOfEngines == 0) {
        info(u"There is no engine selected, please select the engines you want to submit and try again."_s, u"Submit"_s);
        return false;
    }
    // The engine label is set before the site check, so a refusal for sites still updates it while
    // the other labels keep their old text.
    lblNumOfEngines->setText(QString::number(m_intNumOfEngines));
    if (sites.isEmpty()) {
        info(u"There is no web site selected, please select the web site you want to submit and press the 'Next' button."_s,
             u"Submit"_s);
        return false;
    }
    const int connections = m_run->settings().connectionCount();
    lblNumOfWebsites->setText(sites);
    lblNumOfURLs->setText(urls);
    // The estimate uses connectionCount() while this label shows the Connections setting as
    // stored.
    lblNumOfConnections->setText(QString::number(m_run->settings().Connections));
    lblEstimatedTime->setText(estimateText(urls.toInt(), m_intNumOfEngines, connections));
    return true;
}

void frmSubmit::cmdNext_Click()
{
    // The summary tab is shown only when both engines and sites were found.
    if (!getSubmitSummary())
        return;
    lblStart->setText(u"Please confirm your setting above and click the 'Start' button:"_s);
    ProgressBar1->setValue(0);
    SSTab1->setCurrentIndex(1);
}

bool frmSubmit::ConfirmSubmit()
{
    // The labels are filled only by Next, so opening the Summary tab directly and pressing Start
    // is refused here.
    if (lblNumOfWebsites->text().isEmpty()) {
        info(u"There is no web site to be submitted. Please make sure to select the web site you want to submit and try again."_s,
             u"Confirm Submit"_s);
        return false;
    }
    if (lblNumOfEngines->text().isEmpty()) {
        info(u"There is no engine has been submitted. Please select the engines you want to submit and try again."_s,
             u"Confirm Submit"_s);
        return false;
    }
    return true;
}

void frmSubmit::cmdStart_Click()
{
    // Ignored while a run is under way, so data is never rebuilt beneath the scheduler.
    if (m_scheduler->isRunning() || !ConfirmSubmit())
        return;
    lblStart->setText(u"Please wait for creating the submission data ......"_s);
    lblSubmit->setText(u"Please confirm the URL(s) you want to submit and click the 'Submit' button:"_s);
    // Example: 50 engines, 2 sites and 8 URLs give a maximum of 60.
    ProgressBar1->setMaximum(lblNumOfEngines->text().toInt() + lblNumOfWebsites->text().toInt()
                             + lblNumOfURLs->text().toInt());
    // Old connection rows from a previous run are dropped before new data is built.
    lsvConnections->clear();
    m_run->createSubmissionData(lsvSiteSelection, lsvSiteSubmitting,
                                m_selectedEngines ? m_selectedEngines() : QStringList(), ProgressBar1);
    cmdSubmit->setText(u"&Submit"_s);
    cmdCancel[2]->setEnabled(true);
    SSTab1->setCurrentIndex(2);
}

void frmSubmit::cmdSubmit_Click()
{
    // The button's text is its mode: "&Submit" starts a run, and any other text (the "&Stop" set
    // below) stops it and moves to the results.
    if (cmdSubmit->text().compare(u"&Submit"_s, Qt::CaseInsensitive) != 0) {
        cmdSubmit->setText(u"&Submit"_s);
        cmdCancel[2]->setEnabled(true);
        m_scheduler->stopSubmission();
        SSTab1->setCurrentIndex(3);
        return;
    }
    // Rows are collected in list order; the scheduler's 1-based urlRow numbers index this same
    // order, so rows must not be removed during a run.
    QList<SubmitScheduler::UrlRow> urls;
    for (int r = 0; r < lsvSiteSubmitting->topLevelItemCount(); ++r) {
        const QTreeWidgetItem *row = lsvSiteSubmitting->topLevelItem(r);
        urls.append({row->text(0), Platform::itemTag(row)});
    }
    if (urls.isEmpty()) {
        info(u"There is no web site to be submitted. Please make sure to select the web site you want to submit and try again."_s,
             u"Confirm Submit"_s);
        return;
    }
    // Results from a previous run are cleared at each new submission.
    lsvReport->clear();
    lblSubmit->setText(u"Please wait while submitting ..... "_s);
    cmdSubmit->setText(u"&Stop"_s);
    // Cancel on this tab stays off while running, so Stop is the only way out of the run from
    // here.
    cmdCancel[2]->setEnabled(false);
    setRunControlsEnabled(false);
    m_scheduler->StartSubmit(urls);
}

void frmSubmit::setRunControlsEnabled(bool enabled)
{
    // While a run is under way its URL rows and engines must stay as they are.
    cmdRemove->setEnabled(enabled);
    cmdStart->setEnabled(enabled);
    cmdNext->setEnabled(enabled);
    // Tab 2 stays enabled so the Stop button remains reachable while the other tabs are locked.
    for (int tab = 0; tab < SSTab1->count(); ++tab) {
        if (tab != 2)
            SSTab1->setTabEnabled(tab, enabled);
    }
}

void frmSubmit::onRunEnded()
{
    // The URL list is emptied, so submitting again needs a new Start to rebuild it.
    lsvSiteSubmitting->clear();
    setRunControlsEnabled(true);
    SSTab1->setCurrentIndex(3);
    cmdSubmit->setText(u"&Submit"_s);
    cmdCancel[2]->setEnabled(true);
    // The results list shows every URL; what the run could not keep of its reports is said once.
    if (const QStringList unwritten = m_run->unwrittenFiles(); !unwritten.isEmpty()) {
        // Every unwritten report is listed in one message, separated by CRLF.
        Platform::msgBox(u"Some reports of this submission were not kept:\r\n\r\n"_s % unwritten.join(u"\r\n"_s)
                             % u"\r\n\r\nThe error log lists them too."_s,
                         Platform::OkOnly | Platform::Exclamation, u"Submit"_s);
    }
}

void frmSubmit::cmdRemove_Click()
{
    // Removal is refused during a run because the scheduler addresses URL rows by position.
    if (m_scheduler->isRunning())
        return;
    for (int r = 0; r < lsvSiteSubmitting->topLevelItemCount();) {
        QTreeWidgetItem *row = lsvSiteSubmitting->topLevelItem(r);
        // The index advances only when a row is kept, because takeTopLevelItem shifts the later
        // rows up.
        if (row->isSelected())
            delete lsvSiteSubmitting->takeTopLevelItem(r);
        else
            ++r;
    }
}

void frmSubmit::keyPressEvent(QKeyEvent *event)
{
    // Delete acts as Remove only while the URL list has focus; every other key goes to QWidget.
    if (event->key() == Qt::Key_Delete && lsvSiteSubmitting->hasFocus()) {
        cmdRemove_Click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void frmSubmit::viewReport()
{
    for (int r = 0; r < lsvReport->topLevelItemCount(); ++r) {
        const QTreeWidgetItem *row = lsvReport->topLevelItem(r);
        // The first row in list order that is selected or ticked decides; only one report is ever
        // opened.
        if (!row->isSelected() && row->checkState(0) != Qt::Checked)
            continue;
        const QString tag = Platform::itemTag(row);
        if (!tag.isEmpty() && QFileInfo::exists(tag)) {
            Platform::setBusyPointer(true);
            Platform::shellOpen(tag);
            Platform::setBusyPointer(false);
            return;
        }
        // A missing or untagged report is logged and reported, and no further rows are tried.
        modDSSock::writeErrorLog(u"ReportFile: "_s + tag);
        info(u"Report file is corrupted or missing, please re-run the submission again."_s, u"View Report"_s);
        return;
    }
    info(u"Please select the web site you want to view and then press the 'Report' button."_s, u"View Report"_s);
}

void frmSubmit::cmdCancel_Click(int index)
{
    // Only the first tab's button closes the window; the others return to site selection without
    // stopping a run.
    if (index == 0)
        close();
    else
        SSTab1->setCurrentIndex(0);
}

void frmSubmit::changeEvent(QEvent *event)
{
    // Minimizing this window also minimizes the main window.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && m_mainWindow)
        m_mainWindow->showMinimized();
    QWidget::changeEvent(event);
}

void frmSubmit::closeEvent(QCloseEvent *event)
{
    // The event is not ignored, so closing always proceeds, even during a run.
    Form_Unload();
    QWidget::closeEvent(event);
}

// Stop every socket and timer first, then release the run, then give the main window back. A run
// cut short by the close writes nothing: no report, no report entry, no failed-engine list.
void frmSubmit::Form_Unload()
{
    // closeEvent and then the destructor (via WA_DeleteOnClose) both call this; the flag makes the
    // second call do nothing.
    if (m_unloaded)
        return;
    m_unloaded = true;
    // The scheduler goes first because it references the run released next.
    delete m_scheduler;
    m_scheduler = nullptr;
    m_run.reset();
    if (m_mainWindow)
        m_mainWindow->setEnabled(true);
}
