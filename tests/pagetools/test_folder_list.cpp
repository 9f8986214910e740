// The meta-tag editor's folder list: rows and their kinds, order, View Source and double clicks.
#include "MetaTagFixture.h"

#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QSplitter>
#include <QGroupBox>
#include <QHeaderView>
#include <QTest>
#include <QPlainTextEdit>

#include "core/modCommonHtml.h"
#include "pagetools/FolderRows.h"
#include "pagetools/PageAddress.h"
#include "platform/KeyedListView.h"
#include "platform/Shell.h"
#include "platform/modDSSockLog.h"

using namespace Qt::StringLiterals;
using FolderRows::Kind;

namespace {

// One page for every listed file: a page read from it shows the title "Shop" and the keywords
// "a,b", which the row tests below expect for an outcome of Shown.
const QByteArray kPage = "<html><head><title>Shop</title>\r\n<meta name=\"keywords\" content=\"a,b\">\r\n</head></html>";

} // namespace

// The kind comes from the word and the name's last suffix, matched without case: "INDEX.HTM",
// "a.HtMl" and the bare ".htm" are pages, while "notes.htm.bak" and "a.htmx" are other files.
TEST(FolderRowsTest, EntriesAreKindsByTheFolderBitAndTheExtension)
{
    // Only the cases marked logged expect a line in the error log; 33 and 48 are logged, while 32,
    // 17 and 16 are not.
    const struct { int word; const char *name; Kind kind; bool logged; } cases[] = {
        {0, "page.html", Kind::HtmlFile, false},   {1, "INDEX.HTM", Kind::HtmlFile, false},
        {2, "notes.htm.bak", Kind::OtherFile, false}, {4, "readme.txt", Kind::OtherFile, false},
        {0, "p0549.htm.HpfxpY", Kind::OtherFile, false}, {0, "a.htmx", Kind::OtherFile, false},
        {0, ".htm", Kind::HtmlFile, false},
        {33, "a.htm", Kind::HtmlFile, true},        {32, "a.HtMl", Kind::HtmlFile, false},
        {16, "site.html", Kind::Folder, false},     {17, ".git", Kind::Folder, false},
        {48, "x", Kind::Folder, true},
    };
    for (const auto &c : cases) {
        // A fresh environment for each case, so the error log read below holds nothing but this
        // case's entry.
        TestSupport::TestEnvironment env;
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(FolderRows::classify(c.word, name, u"/site.html/"_s + name), c.kind) << c.word << c.name;
        const QByteArray log = env.readFile(modDSSock::errorLogFile());
        // The logged line is the word, a colon and the whole path, e.g. "48: /site.html/x" for the
        // last case.
        EXPECT_EQ(log.contains(QByteArray(QByteArray::number(c.word) + ": /site.html/" + c.name)), c.logged) << c.name;
    }
}

TEST(FolderRowsTest, FolderTextsParentsAndLocalPaths)
{
    for (const char *local : {"/", "/home/u/site/index.htm", "C:\\site\\a.htm"})
        EXPECT_TRUE(PageAddress::isLocalPath(QString::fromUtf8(local))) << local;
    for (const char *web : {"", "example.com/a", "http://x/", "c:/site", "1:\\x", "127.0.0.1:8080/a"})
        EXPECT_FALSE(PageAddress::isLocalPath(QString::fromUtf8(web))) << web;
    // driveFolder drops the bracketed label ("/media/usb [My Disk]" gives "/media/usb"), but
    // listingFolder keeps brackets in a real folder name and only adds the trailing "/".
    EXPECT_EQ(FolderRows::driveFolder(u"/ [root]"_s), u"/"_s);
    EXPECT_EQ(FolderRows::driveFolder(u"/media/usb [My Disk]"_s), u"/media/usb"_s);
    EXPECT_EQ(FolderRows::listingFolder(u"/web/site"_s), u"/web/site/"_s);
    EXPECT_EQ(FolderRows::listingFolder(u"/web/photos [2020]"_s), u"/web/photos [2020]/"_s);
    // parentFolder drops the last folder and keeps the slash: "/web/" gives "/".
    EXPECT_EQ(FolderRows::parentFolder(u"/web/site/"_s), u"/web/"_s);
    EXPECT_EQ(FolderRows::parentFolder(u"/web/"_s), u"/"_s);
}

TEST_F(MetaTagTest, ListsFoldersFilesAndTheUpEntryWithTheirPaths)
{
    env.writeFile(site + u"Index.htm"_s, kPage);
    env.writeFile(site + u"index.htm"_s, kPage);
    env.writeFile(site + u"locked.htm"_s, kPage);
    // A page its owner can only read is still listed.
    QFile::setPermissions(site + u"locked.htm"_s, QFile::ReadOwner);
    env.writeFile(site + u"site.html/readme.txt"_s, "x");
    // A FIFO named like a page must not appear; the count of exactly five rows below checks it.
    ASSERT_EQ(mkfifo(QFile::encodeName(site + u"x.htm"_s).constData(), 0600), 0);
    open();

    // The up entry's path is the parent of the site folder; both its tag and its key hold the
    // whole path, and "Index.htm" and "index.htm" are two rows.
    const struct { const char *name; const char *imageKey; const char *type; QString path; } rows[] = {
        {" ..", "Up", "Folder", env.root() + u"/"_s},
        {"site.html", "Folder", "Folder", site + u"site.html"_s},
        {"Index.htm", "WebFile", "HTML File", site + u"Index.htm"_s},
        {"index.htm", "WebFile", "HTML File", site + u"index.htm"_s},
        {"locked.htm", "WebFile", "HTML File", site + u"locked.htm"_s},
    };
    ASSERT_EQ(w->lsvDirs->topLevelItemCount(), int(std::size(rows))) << names().join(u'|').toStdString();
    for (const auto &r : rows) {
        QTreeWidgetItem *item = row(QString::fromUtf8(r.name));
        ASSERT_TRUE(item) << r.name;
        EXPECT_EQ(itemImageKey(item), QString::fromUtf8(r.imageKey)) << r.name;
        EXPECT_EQ(item->text(1), QString::fromUtf8(r.type)) << r.name;
        EXPECT_EQ(Platform::itemTag(item), r.path) << r.name;
        EXPECT_EQ(Platform::itemKey(item), r.path) << r.name;
    }

    // A listed subfolder shows its other files with the "WinFile" image.
    w->addDirs(site + u"site.html"_s);
    EXPECT_EQ(itemImageKey(row(u"readme.txt"_s)), u"WinFile"_s);
    // Listing "/" gives no up entry, since the root has no parent, and shows the system's own
    // folders.
    w->addDirs(FolderRows::driveFolder(u"/ [root]"_s));
    EXPECT_FALSE(row(u" .."_s));
    EXPECT_TRUE(row(u"tmp"_s) || row(u"usr"_s));
    // A folder that does not exist empties the list without a box.
    w->addDirs(site + u"missing"_s);
    EXPECT_EQ(w->lsvDirs->topLevelItemCount(), 0);
    EXPECT_TRUE(env.dialogs.shown().isEmpty());
}

// The up entry, then the folders, then the files, in either order of a column, as the FTP panes.
TEST_F(MetaTagTest, SortsUpEntryFoldersFilesIgnoringCaseAndEachClickReverses)
{
    for (const char *file : {"b.htm", "A.txt", "c.HTM"})
        env.writeFile(site + QString::fromUtf8(file), kPage);
    for (const char *folder : {"Zeta", "alpha"})
        QDir().mkpath(site + QString::fromUtf8(folder));
    open();
    // Folders and files sort apart and without case ("alpha" before "Zeta", "A.txt" before
    // "b.htm"); descending reverses each group, but the up entry stays on top.
    const QStringList ascending = {u" .."_s, u"alpha"_s, u"Zeta"_s, u"A.txt"_s, u"b.htm"_s, u"c.HTM"_s};
    const QStringList descending = {u" .."_s, u"Zeta"_s, u"alpha"_s, u"c.HTM"_s, u"b.htm"_s, u"A.txt"_s};
    const auto clickHeader = [this](int column) { TestSupport::clickHeader(w->lsvDirs, column); };
    EXPECT_EQ(names(), ascending);
    clickHeader(0);
    EXPECT_EQ(names(), descending);
    clickHeader(0);
    EXPECT_EQ(names(), ascending);
    clickHeader(1);   // another column sorts ascending
    EXPECT_EQ(names(), ascending);
    clickHeader(1);   // by type, descending: "HTML File" before "File", the up entry and folders still first
    EXPECT_EQ(names(), descending);
    const QStringList byType = names();
    w->addDirs(site);   // a new listing keeps the order
    EXPECT_EQ(names(), byType);
}

// Enter and a double click do the same on every kind of row: a folder or the up entry is listed,
// a page that is read shows its tags (a head tag with attributes is its head), a page whose tags
// cannot be read (no head, over the size cap) empties the boxes, and a row that gives no page
// (another file, an entry gone since the listing) keeps what the user typed.
TEST_F(MetaTagTest, RowsOfEveryKindWithEnterAndDoubleClick)
{
    env.writeFile(site + u"a.htm"_s, kPage);
    QFile::setPermissions(site + u"a.htm"_s, QFile::ReadOwner);   // a read-only page is shown too
    env.writeFile(site + u"nohead.htm"_s, "<html><body>x</body></html>");
    // The head tag carries an attribute here, and the page must still show its tags.
    env.writeFile(site + u"profile.htm"_s, QByteArray(kPage).replace("<head>", "<head profile=\"http://gmpg.org/xfn/11\">"));
    env.writeFile(site + u"notes.txt"_s, "<head><title>No</title></head>");
    env.writeFile(site + u"sub [1]/b.htm"_s, kPage);
    {
        // One byte past the cap is enough for the size refusal; the file needs no HTML content.
        QFile big(site + u"big.htm"_s);
        ASSERT_TRUE(big.open(QIODevice::WriteOnly) && big.resize(modCommon::kMaxHtmlFileBytes + 1));
    }
    // Shown: the page's title and keywords fill the boxes; Emptied: they are cleared; Kept: the
    // typed text stays; Listed: the row's folder is listed.
    enum Outcome { Shown, Emptied, Kept, Listed };
    const struct { const char *name; Outcome outcome; const char *box; } rows[] = {
        {"a.htm", Shown, nullptr},
        {"profile.htm", Shown, nullptr},
        {"nohead.htm", Emptied, nullptr},
        {"big.htm", Emptied, "The file is larger than 8388608 bytes."},
        {"notes.txt", Kept, nullptr},
        {"gone.htm", Kept, "The file or folder no longer exists: "},
        {"sub [1]", Listed, nullptr},
        {" ..", Listed, nullptr},
    };
    for (const bool byEnter : {true, false}) {
        for (const auto &r : rows) {
            const QString name = QString::fromUtf8(r.name);
            SCOPED_TRACE(name.toStdString() + (byEnter ? " by Enter" : " by double click"));
            // The page is written before open() so it gets a row, then deleted, so the row is
            // stale when it is used.
            env.writeFile(site + u"gone.htm"_s, kPage);
            open();
            QFile::remove(site + u"gone.htm"_s);
            // Typed text that differs from the page's tags, so kept boxes and filled boxes can be
            // told apart.
            w->txtTitle->clear();
            QTest::keyClicks(w->txtTitle, u"typed"_s);
            w->txtKeyword->clear();
            QTest::keyClicks(w->txtKeyword, u"mine"_s);
            env.dialogs.clearLog();
            // A reply is queued only for rows that expect a box; any other box would show up in
            // the prompt log checked below.
            if (r.box)
                env.dialogs.answerMessage(Platform::Ok);
            QTreeWidgetItem *item = row(name);
            ASSERT_TRUE(item);
            // The tag is read before the action, because listing a folder replaces the row.
            const QString tag = Platform::itemTag(item);
            if (byEnter) {
                w->lsvDirs->setFocus();
                w->lsvDirs->setCurrentItem(item);
                QTest::keyClick(w->lsvDirs, Qt::Key_Return);
            } else {
                TestSupport::doubleClickRow(w->lsvDirs, item);
            }
            // Every kind of row puts its path in the address box, even when nothing is loaded.
            EXPECT_EQ(w->cboAddress->currentText(), tag);
            const bool shown = r.outcome == Shown;
            const bool emptied = r.outcome == Emptied;
            EXPECT_EQ(w->txtTitle->text(), shown ? u"Shop"_s : emptied ? QString() : u"typed"_s);
            EXPECT_EQ(w->txtKeyword->toPlainText(), shown ? u"a,b"_s : emptied ? QString() : u"mine"_s);
            // The label counts keyword characters: "a,b" gives 3 and "mine" gives 4; emptied boxes
            // show the plain "Keywords:".
            EXPECT_EQ(w->Label1[2]->text(), shown     ? u"Keywords (3 characters)"_s
                                            : emptied ? u"Keywords:"_s
                                                      : u"Keywords (4 characters)"_s);
            if (r.outcome == Listed) {
                // The up entry lists the parent, which holds "site"; "sub [1]" lists its b.htm.
                EXPECT_TRUE(row(name == u" .."_s ? u"site"_s : u"b.htm"_s));
            }
            // Exactly one box for rows that expect one and none for the others, with no busy
            // pointer left either way.
            ASSERT_EQ(env.dialogs.prompts().size(), r.box ? 1 : 0);
            if (r.box) {
                EXPECT_TRUE(env.dialogs.prompts()[0].contains(QString::fromUtf8(r.box))) << env.dialogs.prompts()[0].toStdString();
            }
            EXPECT_FALSE(Platform::isBusyPointer());
        }
    }
}

// Typing a name's first letters selects the row, a folder's as well as a file's.
TEST_F(MetaTagTest, TypeAheadReachesFoldersAndFiles)
{
    for (const char *folder : {"docs", "Images"})
        QDir().mkpath(site + QString::fromUtf8(folder));
    for (const char *file : {"index.htm", "notes.txt"})
        env.writeFile(site + QString::fromUtf8(file), kPage);
    open();
    EXPECT_EQ(names(), (QStringList{u" .."_s, u"docs"_s, u"Images"_s, u"index.htm"_s, u"notes.txt"_s}));
    w->lsvDirs->setFocus();
    // The search gap is cut to 100 ms so each 150 ms pause below starts a fresh search; the old
    // value is put back afterwards.
    const int interval = QApplication::keyboardInputInterval();
    QApplication::setKeyboardInputInterval(100);
    // "in" must reach index.htm past Images, and "IMA" reaches Images without case.
    for (const char *typed : {"im", "in", "do", "no", "IMA"}) {
        QTest::qWait(150);   // a pause: the next letters start a new search
        QTest::keyClicks(w->lsvDirs, QString::fromUtf8(typed));
        ASSERT_TRUE(w->lsvDirs->currentItem()) << typed;
        EXPECT_TRUE(w->lsvDirs->currentItem()->text(0).startsWith(QString::fromUtf8(typed), Qt::CaseInsensitive)) << typed;
    }
    QApplication::setKeyboardInputInterval(interval);
    QTest::keyClick(w->lsvDirs, Qt::Key_Return);   // the folder found opens
    // Images is empty, so only the up entry is listed after it opens.
    EXPECT_EQ(names(), QStringList{u" .."_s});
    EXPECT_EQ(w->cboAddress->currentText(), site + u"Images"_s);
}

TEST_F(MetaTagTest, ViewSourceOnlyForPagesAndWithTheWholePath)
{
    env.writeFile(site + u"my page.HTM"_s, kPage);
    env.writeFile(site + u"notes.txt"_s, "x");
    QDir().mkpath(site + u"pages.html"_s);
    open();
    const struct { const char *name; bool enabled; } cases[] = {
        {" ..", false}, {"pages.html", false}, {"notes.txt", false}, {"my page.HTM", true},
    };
    for (const auto &c : cases) {
        // The menu item starts in the opposite state, so the check below shows that the right
        // click itself set it.
        w->mnuViewSource->setEnabled(!c.enabled);
        TestSupport::rightClickRow(w->lsvDirs, row(QString::fromUtf8(c.name)));
        ASSERT_TRUE(w->mnuPopup->isVisible()) << c.name;
        EXPECT_EQ(w->mnuViewSource->isEnabled(), c.enabled) << c.name;
        QTest::keyClick(w->mnuPopup, Qt::Key_Escape);
    }
    // The shell request carries the whole path, space included, after "editor:".
    viewSource(u"my page.HTM"_s);
    EXPECT_EQ(env.shellRequests, QStringList{u"editor:"_s + site + u"my page.HTM"_s});

    w->addDirs(site + u"pages.html"_s);
    w->lsvDirs->clear();   // nothing selected: nothing happens
    TestSupport::rightClickAt(w->lsvDirs->viewport(), QPoint(10, 10));
    EXPECT_FALSE(w->mnuPopup->isVisible());
    // Still only the one request from before.
    EXPECT_EQ(env.shellRequests.size(), 1);
}

namespace {

// Sets environment variables for one scope and puts the old values back.
class EnvironmentScope {
public:
    // The old value and whether the variable existed are recorded before each overwrite, so
    // setting the same name twice records it twice.
    void set(const char *name, const QByteArray &value)
    {
        m_old.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        qputenv(name, value);
    }
    ~EnvironmentScope()
    {
        // Restoring in reverse order lets the first record of a name win: set("X","a") and then
        // set("X","b") end with X back to its value before both.
        for (auto it = m_old.crbegin(); it != m_old.crend(); ++it)
            it->wasSet ? qputenv(it->name, it->value) : qunsetenv(it->name);
    }

private:
    struct Old {
        const char *name;
        QByteArray value;
        // This tells an unset variable from one set to an empty value, so the destructor either
        // unsets it or writes the value back.
        bool wasSet;
    };
    QList<Old> m_old;
};

} // namespace

// The user's editor first; one that needs a terminal only inside a terminal window; then the
// installed text editors; never the browser, and nothing when no editor can show the file.
TEST(ViewSourceEditor, TheUsersEditorATerminalOneInATerminalWindowElseAnInstalledOne)
{
    using Platform::Launch;
    const QString page = u"/site/my page.htm"_s;
    // Expectations per case: "kate -n" from VISUAL runs with its own argument; vi or nano without
    // a graphical window goes inside xterm or x-terminal-emulator with "-e"; vi without a terminal
    // falls back to gedit; a missing VISUAL with only terminal editors, or only a browser, gives
    // nothing.
    const struct { const char *visual, *editor; QStringList installed; QList<Launch> first; } cases[] = {
        {"kate -n", "vi", {u"kate"_s, u"vi"_s, u"xterm"_s}, {{u"/bin/kate"_s, {u"-n"_s, page}}}},
        {"", "vi", {u"vi"_s, u"xterm"_s, u"gedit"_s}, {{u"/bin/xterm"_s, {u"-e"_s, u"/bin/vi"_s, page}}}},
        {"", "nano -w", {u"nano"_s, u"x-terminal-emulator"_s}, {{u"/bin/x-terminal-emulator"_s, {u"-e"_s, u"/bin/nano"_s, u"-w"_s, page}}}},
        {"", "vi", {u"vi"_s, u"gedit"_s}, {{u"/bin/gedit"_s, {page}}}},
        {"missing", "emacs -nw", {u"emacs"_s, u"vi"_s, u"firefox"_s}, {}},
        {"", "", {u"firefox"_s}, {}},
    };
    for (const auto &c : cases) {
        EnvironmentScope scope;
        scope.set("VISUAL", c.visual);
        scope.set("EDITOR", c.editor);
        // A program name resolves to "/bin/<name>" only when the case lists it as installed;
        // otherwise it gives an empty string.
        const auto find = [&c](const QString &name) { return c.installed.contains(name) ? u"/bin/"_s + name : QString(); };
        const QList<Launch> launches = Platform::textEditorLaunches(page, find);
        // Only the first launch is compared; an empty expectation means there is no launch at all.
        EXPECT_EQ(launches.mid(0, 1), c.first) << c.visual << " / " << c.editor;
    }
}

// View Source starts an installed editor with the page, or shows its box: vi without a terminal
// window would show nothing.
TEST_F(MetaTagTest, ViewSourceStartsAnEditorOrShowsItsBox)
{
    env.writeFile(site + u"a.htm"_s, kPage);
    const QString bin = env.root() + u"/bin/"_s;
    const QString marker = env.root() + u"/editor-args"_s;
    // Each fake program is a shell script that writes its arguments to the marker file, so the
    // test can see what was started and with what.
    const auto fakeProgram = [&](const char *name) {
        env.writeFile(bin + QString::fromUtf8(name), "#!/bin/sh\necho \"$@\" > '" + marker.toUtf8() + "'\n");
        QFile::setPermissions(bin + QString::fromUtf8(name), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    fakeProgram("vi");
    EnvironmentScope scope;
    // PATH holds only the fake programs, and the shell hook is cleared, so View Source really
    // starts a process.
    scope.set("PATH", bin.toUtf8());
    scope.set("VISUAL", "vi");
    scope.set("EDITOR", "");
    Platform::setShellHook(nullptr);
    open();
    env.dialogs.answerMessage(Platform::Ok);
    viewSource(u"a.htm"_s);
    // vi alone needs a terminal and none is installed, so only the error box appears and the
    // marker is never written.
    ASSERT_EQ(env.dialogs.prompts().size(), 1);
    EXPECT_TRUE(env.dialogs.prompts()[0].startsWith(u"ViewSource_Error: "_s));
    EXPECT_EQ(env.dialogs.shown()[0].title, u"Error"_s);
    EXPECT_FALSE(QFile::exists(marker));

    fakeProgram("gedit");
    viewSource(u"a.htm"_s);
    // Still the one earlier box: this time gedit is found and no new box follows.
    EXPECT_EQ(env.dialogs.shown().size(), 1);
    ASSERT_TRUE(Platform::waitUntil([&] { return QFile::exists(marker) && QFileInfo(marker).size() > 0; }, 8000));
    // The only argument is the page's whole path; the newline comes from echo.
    EXPECT_EQ(TestSupport::TestEnvironment::readFile(marker), (site + u"a.htm\n"_s).toUtf8());
}

// A folder is opened by its whole name: a "[" in it is no drive box label.
TEST_F(MetaTagTest, DoubleClickOpensAFolderWhoseNameHoldsABracket)
{
    env.writeFile(site + u"photos [2020]/a.htm"_s, kPage);
    open();
    QTreeWidgetItem *folder = row(u"photos [2020]"_s);
    ASSERT_TRUE(folder);
    TestSupport::doubleClickRow(w->lsvDirs, folder);
    // The folder opens by its full name, bracket included; the list then holds the up entry and
    // its page.
    EXPECT_EQ(names(), (QStringList{u" .."_s, u"a.htm"_s}));
    EXPECT_EQ(Platform::itemTag(row(u"a.htm"_s)), site + u"photos [2020]/a.htm"_s);
}

TEST_F(MetaTagTest, LoadsAtTheRootWithTheSplitterAtTwoFifthsAndMouseMovesEndTheHourglass)
{
    w = frmMetaTag::instance();
    // The drive box starts at the root entry, whose label follows "/ [", and the root has no up
    // entry.
    EXPECT_TRUE(w->Drive1->currentText().startsWith(u"/ ["_s));
    EXPECT_GT(w->lsvDirs->topLevelItemCount(), 0);
    EXPECT_FALSE(row(u" .."_s));
    const QList<int> sizes = w->picSpliter->sizes();
    // The list pane takes about two fifths of the splitter's width, within five hundredths.
    EXPECT_NEAR(double(sizes[0]) / (sizes[0] + sizes[1]), 0.4, 0.05);
    EXPECT_EQ(w->lsvDirs->headerItem()->text(0), u"Name"_s);
    EXPECT_EQ(w->lsvDirs->headerItem()->text(1), u"Type"_s);
    // A plain mouse move over any of these three areas must clear the busy pointer set just before
    // it.
    for (QWidget *area : {w->lsvDirs->viewport(), static_cast<QWidget *>(w->fraMeTaTag[0]), w->txtDescription->viewport()}) {
        Platform::setBusyPointer(true);
        QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(area, &move);
        EXPECT_FALSE(Platform::isBusyPointer()) << area->objectName().toStdString();
    }
}
