/*
 * Turns a local copy of a web site into URL rows: the user picks a folder and a domain, ticks
 * extension boxes and may include sub-folders, and Get adds one row per matching file.
 * Command1_Click checks the domain, that the folder exists and that the folder and domain can be
 * stored before addFolderURLs runs. addFolderURLs calls createURL for the chosen folder and, when
 * asked, for each of its immediate sub-folders. createURL builds each URL from baseURL plus the
 * page path and ties the row to the local file. m_notAdded is cleared at the start of each run and
 * reported in one message at its end.
 */
#include "sitedata/frmAddURL.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/modCommon.h"
#include "mainwindow/frmMain.h"
#include "platform/AnsiCodec.h"
#include "platform/CommonControls.h"
#include "platform/Dialogs.h"
#include "platform/Folders.h"
#include "platform/KeyedListView.h"

namespace {

const QString kTitle = QStringLiteral("Add URL From Local Folder");
const QString kHolder = QStringLiteral("The web site file");

// Whether the web site file can hold the page's URL and its local file.
bool holdsPage(const QString &url, const QString &file)
{
    // A page is held only when neither the URL nor the stored form of its path has any character
    // listed by charsWithoutAnsiByte.
    return Platform::charsWithoutAnsiByte(url).isEmpty() && Platform::charsWithoutAnsiByte(Platform::storedPath(file)).isEmpty();
}

// Adds "/" only when it is missing, so "C:/site" and "C:/site/" both give "C:/site/" before a file
// name is appended.
QString withSlash(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

} // namespace

frmAddURL::frmAddURL(KeyedListView *urlList, QWidget *parent) : QDialog(parent), m_urlList(urlList)
{
    // With no list given and no main window, m_urlList stays null and createURL adds nothing.
    if (!m_urlList) {
        if (frmMain *main = frmMain::existing())
            m_urlList = main->lsvSiteURLs;
    }
    setObjectName(QStringLiteral("frmAddURL"));
    setWindowTitle(QStringLiteral("Create URL from Local Folder"));
    setModal(true);

    txtFolder = new QLineEdit(this);
    txtFolder->setObjectName(QStringLiteral("txtFolder"));
    cmdBrowse = new QPushButton(QStringLiteral("&Browse..."), this);
    cmdBrowse->setObjectName(QStringLiteral("cmdBrowse"));
    // Kept from taking the default role when it has focus, so Enter still runs Get.
    cmdBrowse->setAutoDefault(false);
    txtDomain = new QLineEdit(this);
    txtDomain->setObjectName(QStringLiteral("txtDomain"));
    const QStringList extensions = {QStringLiteral(".HTML"), QStringLiteral(".ASP"), QStringLiteral(".CGI")};
    for (int i = 0; i < extensions.size(); ++i) {
        auto *box = new QCheckBox(extensions[i], this);
        // The boxes' order matters: addFolderURLs reads index 0, 1 and 2 as the HTML, ASP and CGI
        // choices.
        box->setObjectName(QStringLiteral("chkExtention_") + QString::number(i));
        chkExtention.append(box);
    }
    chkSubDirectory = new QCheckBox(QStringLiteral("Includes sub-directory"), this);
    chkSubDirectory->setObjectName(QStringLiteral("chkSubDirectory"));
    const QStringList captions = {QStringLiteral("&Get"), QStringLiteral("Cancel")};
    for (int i = 0; i < captions.size(); ++i) {
        auto *button = new QPushButton(captions[i], this);
        button->setObjectName(QStringLiteral("Command1_") + QString::number(i));
        // Each lambda captures its own index, which matches the Button values because the captions
        // are listed Get first, then Cancel.
        connect(button, &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
        Command1.append(button);
    }
    // Enter in any box runs Get.
    Command1[GetButton]->setDefault(true);

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Local folder:"), this), 0, 0);
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(txtFolder, 1);
    folderRow->addWidget(cmdBrowse);
    grid->addLayout(folderRow, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Domain name:"), this), 1, 0);
    grid->addWidget(txtDomain, 1, 1);
    auto *boxes = new QHBoxLayout;
    for (QCheckBox *box : chkExtention)
        boxes->addWidget(box);
    boxes->addWidget(chkSubDirectory);
    grid->addLayout(boxes, 2, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Command1[GetButton]);
    buttons->addWidget(Command1[CancelButton]);
    grid->addLayout(buttons, 3, 0, 1, 2);

    connect(cmdBrowse, &QPushButton::clicked, this, [this] { cmdBrowse_Click(); });
    // Runs last because it writes into txtFolder and txtDomain, which must already exist.
    Form_Load();
}

void frmAddURL::Form_Load()
{
    modCommon::centerForm(this);
    txtFolder->setText(Platform::programFolder());
    txtDomain->setText(QStringLiteral("www."));
}

void frmAddURL::cmdBrowse_Click()
{
    const QString folder = Platform::folderDialog(QStringLiteral("Local Folder"), txtFolder->text(), this);
    // An empty result, as from a cancelled folder dialog, leaves the typed folder as it is.
    if (!folder.isEmpty())
        txtFolder->setText(folder);
}

void frmAddURL::Command1_Click(int index)
{
    // The domain is checked before the folder; any failed check returns and leaves the dialog open
    // for correction.
    if (index == GetButton) {
        if (!validDomain())
            return;
        const QString folder = txtFolder->text();
        // isDir is false both for a path that does not exist and for a path to a file.
        if (!QFileInfo(folder).isDir()) {
            Platform::msgBox(QStringLiteral("AddURL_Error: ") + QStringLiteral("The folder ") + folder
                                 + QStringLiteral(" does not exist."),
                             Platform::Critical, QStringLiteral("AddURL"));
            return;
        }
        // The rows' local files go into the web site file, relative to the program folder when
        // they lie in it (the folder itself included).
        if (Platform::refuseUnheld(kHolder, QStringLiteral("Local Folder"), Platform::storedPath(folder),
                                   QStringLiteral("AddURL"))
            || Platform::refuseUnheld(kHolder, QStringLiteral("domain name"), txtDomain->text(), QStringLiteral("AddURL")))
            return;
        addFolderURLs();
        // The dialog closes after a run even when some or all pages were left out.
        accept();
    } else if (index == CancelButton) {
        reject();
    }
}

bool frmAddURL::validDomain()
{
    const QString domain = txtDomain->text();
    QString problem;
    if (domain.isEmpty())
        problem = QStringLiteral("Please enter a default domain name you want to combine with your local HTML file.");
    else if (!domain.contains(QLatin1Char('.')))
        problem = QStringLiteral("In valid domain name. Please enter a correct domain name.");
    if (problem.isEmpty())
        return true;
    Platform::msgBox(problem, Platform::Information, kTitle);
    txtDomain->setFocus();
    return false;
}

void frmAddURL::addFolderURLs()
{
    // With no box ticked the filter is "", and matchesFilter then takes every file.
    const QString filter = extensionFilter(chkExtention[0]->isChecked(), chkExtention[1]->isChecked(),
                                           chkExtention[2]->isChecked());
    const QString base = baseURL(txtDomain->text());
    const QString folder = txtFolder->text();
    m_notAdded.clear();
    // An empty sub-directory marks the chosen folder itself, so its pages sit directly under the
    // domain.
    createURL(base, filter, QString(), folder);
    if (chkSubDirectory->isChecked()) {
        // Only one level down is visited: subFolders lists immediate sub-folders, and files deeper
        // than that are never read.
        for (const QString &sub : subFolders(folder))
            createURL(base, filter, sub, withSlash(folder) + sub);
    }
    // Pages the site file can not hold are named where they are picked, not at every later save.
    if (!m_notAdded.isEmpty())
        Platform::msgBox(QStringLiteral("These pages were not added: ") + kHolder.toLower()
                             + QStringLiteral(" can not hold the characters of their names.\r\n\r\n")
                             + m_notAdded.join(QStringLiteral("\r\n")),
                         Platform::Exclamation, QStringLiteral("AddURL"));
}

void frmAddURL::createURL(const QString &sDomain, const QString &sExtention, const QString &sSubDir,
                          const QString &sFilePath)
{
    if (!m_urlList)
        return;
    for (const QString &file : folderFiles(sFilePath)) {
        if (!matchesFilter(file, sExtention))
            continue;
        const QString page = sSubDir.isEmpty() ? file : sSubDir + QLatin1Char('/') + file;
        const QString url = sDomain + page;
        const QString local = withSlash(sFilePath) + file;
        // A page left out is noted by its path below the chosen folder, so the closing message can
        // name it.
        if (!holdsPage(url, local)) {
            m_notAdded.append(page);
            continue;
        }
        // A URL already listed keeps its row and its local file.
        if (QTreeWidgetItem *row = m_urlList->addRow(url, {url}, QStringLiteral("HTMLFile")))
            Platform::setItemTag(row, local);
    }
}

QString frmAddURL::extensionFilter(bool html, bool asp, bool cgi)
{
    QStringList parts;
    // For example, HTML and CGI ticked give ".htm,.html,.shtml,.cgi".
    if (html)
        parts << QStringLiteral(".htm,.html,.shtml");
    if (asp)
        parts << QStringLiteral(".asp");
    if (cgi)
        parts << QStringLiteral(".cgi");
    return parts.join(QLatin1Char(','));
}

bool frmAddURL::matchesFilter(const QString &fileName, const QString &filter)
{
    if (filter.isEmpty())
        return true;
    // The extension runs from the last dot and includes it: "index.HTML" gives ".HTML", which
    // matches ".html" ignoring case, and "a.tar.gz" gives ".gz".
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A name without a dot matches only the empty filter.
    if (dot < 0)
        return false;
    const QString extension = fileName.mid(dot);
    const QStringList entries = filter.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &entry : entries) {
        if (entry.trimmed().compare(extension, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString frmAddURL::baseURL(const QString &domain)
{
    QString base = domain;
    if (!base.startsWith(QLatin1String("http"), Qt::CaseInsensitive))
        base.prepend(QStringLiteral("http://"));
    // The trailing "/" lets createURL append page paths directly.
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base;
}

QStringList frmAddURL::folderFiles(const QString &folder)
{
    // Without QDir::Hidden, hidden files are left out; rows are added in this case-insensitive
    // name order.
    return QDir(folder).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
}

QStringList frmAddURL::subFolders(const QString &folder)
{
    // NoDotAndDotDot keeps "." and ".." from being visited as sub-folders.
    return QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
}
