/*
 * Runs the optimizer report for one address: a local HTML file is read and decoded here, while a
 * web address goes to the shared page fetch under kRequestKind and comes back through the receiver
 * registered at construction. Either way the text goes to Renovator, which builds the report,
 * writes it as ANSI HTML into the Optimizer folder beside the program and opens it with the shell.
 * While a fetch is pending, the run button's caption reads Cancel, and the handlers test that
 * caption as the window's run state. s_instance holds one window at a time. The window deletes
 * itself on close, and Form_Unload drops the receiver, cancels any fetch and saves the address
 * history.
 */
#include "pagetools/frmOptimizer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>

#include "core/modCommon.h"
#include "pagetools/OptimizerReport.h"
#include "pagetools/PageAddress.h"
#include "pagetools/PageFetch.h"
#include "platform/AnsiCodec.h"
#include "platform/CommonControls.h"
#include "platform/Dialogs.h"
#include "platform/EventLoop.h"
#include "platform/Folders.h"
#include "platform/PageEncoding.h"
#include "platform/Shell.h"
#include "platform/TextFile.h"
#include "transport/frmHTTP.h"

using namespace Qt::StringLiterals;

namespace {

const QString kTitle = u"Optimizer"_s;
// The button caption doubles as run state: cmdRenovator_Click and eventFilter compare its text
// against these two, so changing either string changes behaviour.
const QString kIdleCaption = u"&Optimizer"_s;
const QString kCancelCaption = u"&Cancel"_s;
// Settings key for the address history, which Form_Load passes to the history loader together with
// kHistoryEntries.
const QString kHistory = u"Optimizer"_s;
constexpr int kHistoryEntries = 30;
const QString kCrLf = u"\r\n"_s;

// writeReport creates this folder when it is missing.
QString reportFolder()
{
    return Platform::joinPath(Platform::programFolder(), u"Optimizer"_s);
}

} // namespace

QPointer<frmOptimizer> frmOptimizer::s_instance;

// s_instance is a QPointer, so once the window has deleted itself on close, the next call builds a
// fresh one.
frmOptimizer *frmOptimizer::instance()
{
    if (!s_instance)
        s_instance = new frmOptimizer;
    return s_instance;
}

// Unlike instance(), this never creates the window and returns null when none exists.
frmOptimizer *frmOptimizer::loadedInstance()
{
    return s_instance;
}

frmOptimizer::frmOptimizer(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"frmOptimizer"_s);
    setWindowTitle(u"Web Site Optimizer"_s);
    // Closing deletes the window, which runs the destructor and so Form_Unload.
    setAttribute(Qt::WA_DeleteOnClose);
    buildWindow();
    // The receiver is registered before the history loads, so a fetch reply has a window to reach
    // for as long as this one lives.
    registerReceiver();
    Form_Load();
}

// When closeEvent has already run Form_Unload, m_unloaded makes this second call do nothing.
frmOptimizer::~frmOptimizer()
{
    Form_Unload();
}

void frmOptimizer::buildWindow()
{
    auto *intro = new QLabel(
        u"Analyzes your web site and suggests ways to improve it. Enter your web site URL or a local HTML "
        "file name in the \"File Location\" box and press the \"Optimizer\" button. The \"Optimizer\" report "
        "will be displayed on your default web browser."_s,
        this);
    intro->setObjectName(u"Label1"_s);
    intro->setWordWrap(true);
    auto *addressLabel = new QLabel(u"Web Address (web URL or local HTML file path):"_s, this);
    addressLabel->setObjectName(u"Label4"_s);

    cboSiteURL = new QComboBox(this);
    cboSiteURL->setObjectName(u"cboSiteURL"_s);
    cboSiteURL->setEditable(true);
    // The combo box adds no typed text to its list by itself; startFetch adds fetched addresses
    // through modCommon::addHistory, and the completer is off so typing is not completed.
    cboSiteURL->setInsertPolicy(QComboBox::NoInsert);
    cboSiteURL->setCompleter(nullptr);
    cboSiteURL->setToolTip(u"Web site URL or your local HTML file with full path name."_s);
    cboSiteURL->setMinimumContentsLength(40);
    addressLabel->setBuddy(cboSiteURL);

    cmdFileLocation = new QPushButton(u"&Browse..."_s, this);
    cmdFileLocation->setObjectName(u"cmdFileLocation"_s);
    cmdFileLocation->setToolTip(u"Open a file for renovation"_s);
    cmdRenovator = new QPushButton(kIdleCaption, this);
    cmdRenovator->setObjectName(u"cmdRenovator"_s);
    cmdRenovator->setToolTip(u"Checks your web page and suggests ways to improve it. Enter your file name "
                             "and hit the button."_s);
    // Mouse tracking lets the filter see moves over the button with no mouse button held, so the
    // arrow can be restored while the caption reads Cancel.
    cmdRenovator->setMouseTracking(true);
    cmdRenovator->installEventFilter(this);
    // With auto-default off, Enter in the address box is handled by eventFilter instead of
    // clicking a button.
    for (QPushButton *button : {cmdFileLocation, cmdRenovator})
        button->setAutoDefault(false);

    StatusBar1 = new Platform::StatusBar(1, this);
    StatusBar1->setObjectName(u"StatusBar1"_s);
    StatusBar1->setSizeGripEnabled(false);

    auto *menus = new QMenuBar(this);
    QMenu *mnuFile = menus->addMenu(u"&File"_s);
    connect(mnuFile->addAction(u"&Open HTML File"_s), &QAction::triggered, this, [this] { mnuFileItems_Click(0); });
    mnuFile->addSeparator();
    connect(mnuFile->addAction(u"&Close"_s), &QAction::triggered, this, [this] { mnuFileItems_Click(2); });
    // The Run menu action shares the button's handler, so it also cancels a pending fetch,
    // although its own text stays the idle caption.
    mnuOptimizer = menus->addMenu(u"&Run"_s)->addAction(kIdleCaption);
    connect(mnuOptimizer, &QAction::triggered, this, [this] { cmdRenovator_Click(); });

    auto *grid = new QGridLayout(this);
    grid->setMenuBar(menus);
    grid->addWidget(intro, 0, 0, 1, 3);
    grid->addWidget(addressLabel, 1, 0, 1, 3);
    grid->addWidget(cboSiteURL, 2, 0);
    grid->addWidget(cmdFileLocation, 2, 1);
    grid->addWidget(cmdRenovator, 2, 2);
    grid->setRowStretch(3, 1);
    grid->addWidget(StatusBar1, 4, 0, 1, 3);
    grid->setColumnStretch(0, 1);

    // Any edit re-enables the run button, which runLocalFile disables during a run.
    connect(cboSiteURL, &QComboBox::editTextChanged, this, [this] { cmdRenovator->setEnabled(true); });
    // An editable combo box takes the keys itself and hands them to its line edit directly.
    cboSiteURL->installEventFilter(this);
    connect(cmdFileLocation, &QPushButton::clicked, this, [this] { cmdFileLocation_Click(); });
    connect(cmdRenovator, &QPushButton::clicked, this, [this] { cmdRenovator_Click(); });
    resize(600, 210);
}

// A page that arrives after the window has closed finds no receiver and is dropped.
void frmOptimizer::registerReceiver()
{
    frmHTTP::PageReceiver receiver;
    // Renovator can process events and close the window, which deletes it, so the QPointer is
    // checked before the button is touched.
    receiver.pageArrived = [this](const QString &page, int) {
        QPointer<frmOptimizer> self = this;
        Renovator(frmHTTP::pageText(page));
        if (self)
            cmdRenovator->setEnabled(true);
    };
    // After a failed connection the caption returns to idle, and a window that is already hidden
    // is closed so it is not left behind.
    receiver.connectFailed = [this] {
        StatusBar1->setPanelText(1, QString());   // no longer connecting
        cmdRenovator->setText(kIdleCaption);
        if (!isVisible())
            releaseHidden();
    };
    // Replies tagged kRequestKind come here; startFetch puts the same tag on the fetch.
    frmHTTP::setReceiver(kRequestKind, this, receiver);
}

void frmOptimizer::Form_Load()
{
    modCommon::centerForm(this);
    modCommon::loadHistory(cboSiteURL, kHistory, kHistoryEntries);
    // A loaded list shows no entry until one is picked.
    cboSiteURL->setCurrentIndex(-1);
}

void frmOptimizer::Form_Unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    // Only the window that s_instance points at removes the receiver and cancels the fetch, so a
    // registration that belongs to another window stays untouched.
    if (s_instance == this) {
        s_instance.clear();
        frmHTTP::removeReceiver(kRequestKind);
        // A page still on its way has no window to go to.
        PageFetch::cancel(kRequestKind);
    }
    modCommon::saveHistory(cboSiteURL, kHistory);
}

void frmOptimizer::closeEvent(QCloseEvent *event)
{
    Form_Unload();
    QDialog::closeEvent(event);
}

// Enter in the address box runs the report (and is taken, so it reaches nothing else). While a
// fetch runs the pointer is the hourglass; over the button it is the arrow, to cancel.
bool frmOptimizer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == cboSiteURL && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            cmdRenovator_Click();
            return true;
        }
    }
    // Moving over the button while it reads Cancel drops the busy pointer back to the arrow; the
    // event is still passed on.
    if (watched == cmdRenovator && event->type() == QEvent::MouseMove && cmdRenovator->text() == kCancelCaption)
        Platform::setBusyPointer(false);
    return QDialog::eventFilter(watched, event);
}

void frmOptimizer::cmdRenovator_Click()
{
    // Any caption other than the idle one means a fetch is pending, so the click cancels it
    // instead of starting a run.
    if (cmdRenovator->text() != kIdleCaption) {
        StatusBar1->setPanelText(1, QString());   // no longer connecting
        cmdRenovator->setText(kIdleCaption);
        PageFetch::cancel(kRequestKind);
        Platform::setBusyPointer(false);
        return;
    }
    const QString address = cboSiteURL->currentText();
    // Empty text only shows a message. An address that PageAddress::isLocalPath accepts is read
    // from disk at once; anything else is fetched and reaches Renovator later through the
    // receiver.
    if (address.isEmpty())
        Platform::msgBox(u"Please enter your web site URL or a valid local HTML file you want to process and try again."_s,
                         Platform::Information, kTitle);
    else if (PageAddress::isLocalPath(address))
        runLocalFile(address);
    else
        startFetch(address);
}

void frmOptimizer::startFetch(const QString &address)
{
    // The edit text is set back to the address after the history update, because reportPath later
    // derives the report name from currentText.
    modCommon::addHistory(cboSiteURL, address);
    cboSiteURL->setEditText(address);
    StatusBar1->setPanelText(1, u"Connecting to : "_s + address + u" ...."_s);
    cmdRenovator->setText(kCancelCaption);
    Platform::setBusyPointer(true);
    frmHTTP *fetch = frmHTTP::instance();
    fetch->Tag = kRequestKind;
    fetch->Connect(address);
}

void frmOptimizer::runLocalFile(const QString &path)
{
    if (!Platform::fileExists(path)) {
        Platform::msgBox(u"Invalid path or file name for your local HTML file, please open a valid HTML file and try again."_s,
                         Platform::Information, kTitle);
    } else {
        // Renovator may close and delete the window, so nothing is touched after it returns unless
        // self survives.
        QPointer<frmOptimizer> self = this;
        Platform::setBusyPointer(true);
        cmdRenovator->setEnabled(false);
        Renovator(getFileData(path));
        if (!self)
            return;
    }
    // This is reached both after the missing-file message and after a completed local run, leaving
    // the pointer normal and the button enabled.
    Platform::setBusyPointer(false);
    cmdRenovator->setEnabled(true);
}

void frmOptimizer::cmdFileLocation_Click()
{
    // The window is disabled while the file dialog is open, so its controls take no input
    // meanwhile.
    setEnabled(false);
    int filterIndex = 1;
    const QString path = modCommon::showFileDialog(
        false, u"HTML Files (*.html;*.htm)|*.htm;*.html|Text Files (*.txt)|*.txt|All Files (*.*)|*.*"_s, QString(),
        filterIndex);
    if (!path.isEmpty())
        cboSiteURL->setEditText(path);
    setEnabled(true);
}

// The indexes match the File menu positions: 0 opens a file, 2 closes the window, and 1 is the
// separator.
void frmOptimizer::mnuFileItems_Click(int index)
{
    if (index == 0)
        cmdFileLocation_Click();
    else if (index == 2)
        close();
}

QString frmOptimizer::getFileData(const QString &path)
{
    // fail shows the reason followed by the path and returns an empty string, which Renovator
    // treats as no document found.
    const auto fail = [&path](const QString &reason) {
        Platform::msgBox(u"getFileData_Error: "_s + reason + path, Platform::Critical, u"Error"_s);
        return QString();
    };
    // The size is checked before reading, against the same limit frmHTTP uses for pages, so an
    // oversized file is refused without being read.
    if (QFileInfo(path).size() > frmHTTP::kMaxPageChars)
        return fail(u"The file is larger than "_s + QString::number(frmHTTP::kMaxPageChars) + u" bytes: "_s);
    const std::optional<QByteArray> bytes = Platform::readBinaryFile(path);
    if (!bytes)
        return fail(u"The file could not be read: "_s);
    return PageEncoding::decodePage(*bytes);
}

// writeReport and Renovator both call this, so the file that is opened is the one written,
// provided the address box does not change in between.
QString frmOptimizer::reportPath() const
{
    const QString shown = OptimizerReport::displayAddress(cboSiteURL->currentText());
    return Platform::joinPath(reportFolder(), OptimizerReport::reportFileName(shown));
}

void frmOptimizer::Renovator(const QString &sData)
{
    // Empty text, from a failed read or an empty page, stops here with a message before any report
    // work.
    if (sData.isEmpty()) {
        Platform::msgBox(u"No document found from HTML file, please check your HTML file and try again."_s,
                         Platform::Information, kTitle);
        return;
    }
    QPointer<frmOptimizer> self = this;
    Platform::setBusyPointer(true);
    const QString shown = OptimizerReport::displayAddress(cboSiteURL->currentText());
    StatusBar1->setPanelText(1, u"Opening file : "_s + cboSiteURL->currentText());
    const QString report = OptimizerReport::reportText(shown, sData, OptimizerReport::Credits::fromPreference());
    if (writeReport(report)) {
        // doEvents can let the window close and be deleted, so self is checked before the status
        // text and the beep.
        Platform::shellOpen(reportPath());
        Platform::doEvents();
        if (!self)
            return;
        StatusBar1->setPanelText(1, u"Done"_s);
        QApplication::beep();
    }
    // endRun runs after a successful write and after a failed one alike, restoring the idle
    // caption and the pointer.
    endRun();
}

// Makes the folder and writes the report; a failure is shown and nothing is opened.
bool frmOptimizer::writeReport(const QString &report)
{
    // The report gets a trailing CRLF and is written as ANSI bytes; any character the current code
    // page lacks becomes a numeric character reference.
    const QString path = reportPath();
    QString reason;
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(reportFolder()))
        reason = u"The folder could not be created: "_s + reportFolder();
    else if (!Platform::writeBinaryFileAtomically(path, Platform::toAnsiHtml(report + kCrLf)))
        reason = u"The report could not be written: "_s + path;
    if (reason.isEmpty())
        return true;
    // The busy pointer is reset before the message box appears, so it does not stay over the box.
    Platform::setBusyPointer(false);
    Platform::msgBox(u"Module: Optimizer"_s + kCrLf + reason, Platform::Information, u"Optimizer Error"_s);
    return false;
}

void frmOptimizer::endRun()
{
    cmdRenovator->setText(kIdleCaption);
    Platform::setBusyPointer(false);
    // A run that finishes after the window was hidden closes it.
    if (!isVisible())
        releaseHidden();
}

void frmOptimizer::releaseHidden()
{
    // Closing deletes the window through WA_DeleteOnClose, so nothing may follow the close.
    emit clearStatusRequested();
    close();
}
