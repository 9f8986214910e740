// Adding URL rows from a local copy of a web site: extension filter, domain checks, sub-folders,
// hidden files and repeated runs.
#include "support/TestEnvironment.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "platform/AnsiCodec.h"
#include "platform/CommonControls.h"
#include "platform/KeyedListView.h"
#include "sitedata/frmAddURL.h"
#include "support/UserInput.h"

using namespace Qt::StringLiterals;
using TestSupport::TestEnvironment;
using TestSupport::VelquistTest;

namespace {

// Fixture that builds a small site under the test root and opens a frmAddURL that writes its rows
// into urls. The site has pages with different extensions, a file with no extension, a hidden
// page, and sub-folders one and two levels deep.
class AddFromFolder : public VelquistTest {
protected:
    void SetUp() override
    {
        site = env.root() + u"/site"_s;
        // Each name checks one rule. page.html and Index.HTM match the html boxes, but x.jhtml
        // does not. logo.gif and a match only when no box is ticked, and form.cgi only with the
        // cgi box. .hidden.html matches by extension but is hidden. docs/a.htm and img/pic.shtml
        // are one level down, and docs/old/b.htm is two levels down.
        for (const char *file : {"page.html", "logo.gif", "Index.HTM", "form.cgi", "a", "x.jhtml", ".hidden.html",
                                 "docs/a.htm", "docs/old/b.htm", "img/pic.shtml"})
            TestEnvironment::writeFile(site + u'/' + QString::fromLatin1(file), "<html></html>");
        // site2 sits beside site and its name starts with "site". A plain prefix test on paths
        // would count it as lying below site, and SubFoldersAddOneLevelBelowTheChosenFolder checks
        // that it does not.
        TestEnvironment::writeFile(env.root() + u"/site2/stray.htm"_s, "x");
        // The dialog keeps the address of urls, so urls must outlive it. TearDown deletes the
        // dialog before the fixture's members are destroyed.
        dialog = new frmAddURL(&urls);
        ASSERT_TRUE(TestSupport::showWindow(dialog));
    }
    void TearDown() override { delete dialog; }

    // Fills in every input and then presses Get. chkExtention[0..2] follow the order of the
    // extensionFilter arguments (html, asp, cgi). An empty folder means the fixture's site.
    void get(const QString &domain, bool html, bool asp, bool cgi, bool subFolders, const QString &folder = {})
    {
        dialog->txtFolder->setText(folder.isEmpty() ? site : folder);
        dialog->txtDomain->setText(domain);
        dialog->chkExtention[0]->setChecked(html);
        dialog->chkExtention[1]->setChecked(asp);
        dialog->chkExtention[2]->setChecked(cgi);
        dialog->chkSubDirectory->setChecked(subFolders);
        // The dialog closes after a run: each run opens it again.
        ASSERT_TRUE(TestSupport::showWindow(dialog));
        // Get runs to completion inside the click, so callers can check rows, message boxes and
        // result() right after get returns.
        TestSupport::clickOn(dialog->Command1[frmAddURL::GetButton]);
    }
    // Texts come back in the view's row order, so tests that compare whole lists also check that
    // order, for example Index.HTM before page.html.
    QStringList urlTexts() const
    {
        QStringList texts;
        for (QTreeWidgetItem *row : urls.rows())
            texts << row->text(0);
        return texts;
    }
    // For rows added from a folder, the tag holds the absolute path of the local file the URL came
    // from.
    QString tagOf(const QString &url) const { return Platform::itemTag(urls.rowByKey(url)); }

    QString site;
    KeyedListView urls;
    frmAddURL *dialog = nullptr;
};

} // namespace

// Entries are comma-joined in a fixed order: the three html extensions first, then .asp, then
// .cgi. With no box ticked the filter is the empty string, which matchesFilter treats as matching
// every name.
TEST(AddFromFolderRules, ExtensionFilterFromTheTickedBoxes)
{
    EXPECT_EQ(frmAddURL::extensionFilter(true, false, false), u".htm,.html,.shtml"_s);
    EXPECT_EQ(frmAddURL::extensionFilter(true, true, true), u".htm,.html,.shtml,.asp,.cgi"_s);
    EXPECT_EQ(frmAddURL::extensionFilter(false, true, true), u".asp,.cgi"_s);
    EXPECT_EQ(frmAddURL::extensionFilter(false, false, false), QString());
}

// A name matches when it ends with a whole entry, compared without regard to case. "x.jhtml" ends
// in "html" but not in ".html". "sp" is shorter than ".asp". "page.html.bak" contains ".html" but
// ends in something else.
TEST(AddFromFolderRules, FilesMatchByTheirExtensionOnly)
{
    const QString html = frmAddURL::extensionFilter(true, false, false);
    EXPECT_TRUE(frmAddURL::matchesFilter(u"page.html"_s, html));
    EXPECT_TRUE(frmAddURL::matchesFilter(u"INDEX.HTM"_s, html));
    EXPECT_TRUE(frmAddURL::matchesFilter(u"x.shtml"_s, html));
    // Short names and endings that merely contain an entry are not pages.
    EXPECT_FALSE(frmAddURL::matchesFilter(u"x.jhtml"_s, html));
    EXPECT_FALSE(frmAddURL::matchesFilter(u"a"_s, u".asp"_s));
    EXPECT_FALSE(frmAddURL::matchesFilter(u"sp"_s, u".asp"_s));
    EXPECT_FALSE(frmAddURL::matchesFilter(u"page.html.bak"_s, html));
    EXPECT_TRUE(frmAddURL::matchesFilter(u"anything"_s, QString()));
}

TEST(AddFromFolderRules, BaseUrlGetsSchemeAndSlashOnlyWhenMissing)
{
    EXPECT_EQ(frmAddURL::baseURL(u"example.com"_s), u"http://example.com/"_s);
    EXPECT_EQ(frmAddURL::baseURL(u"http://example.com/"_s), u"http://example.com/"_s);
    EXPECT_EQ(frmAddURL::baseURL(u"HTTPS://x.com"_s), u"HTTPS://x.com/"_s);
}

TEST_F(AddFromFolder, LoadStartsInTheProgramFolderWithTheDomainPreset)
{
    EXPECT_EQ(dialog->txtFolder->text(), env.programFolder());
    EXPECT_EQ(dialog->txtDomain->text(), u"www."_s);
    EXPECT_EQ(dialog->windowTitle(), u"Create URL from Local Folder"_s);
}

// In the top folder only page.html and Index.HTM pass the html filter. .hidden.html passes by
// extension but is left out because it is hidden. A successful run shows no message box and ends
// Accepted.
TEST_F(AddFromFolder, HtmlPagesOfTheFolderBecomeRowsTiedToTheirFiles)
{
    get(u"example.com"_s, true, false, false, false);
    EXPECT_EQ(urlTexts(), QStringList({u"http://example.com/Index.HTM"_s, u"http://example.com/page.html"_s}));
    EXPECT_EQ(tagOf(u"http://example.com/page.html"_s), site + u"/page.html"_s);
    EXPECT_EQ(itemImageKey(urls.rowByKey(u"http://example.com/page.html"_s)), u"HTMLFile"_s);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(env.dialogs.shown().isEmpty());
}

// The six visible top-level files are page.html, logo.gif, Index.HTM, form.cgi, a and x.jhtml.
// Sub-folders are off, so docs and img add nothing. A domain typed with its scheme and slash gives
// the same base URL, with no doubled slash.
TEST_F(AddFromFolder, NoTickedBoxTakesEveryVisibleFile)
{
    get(u"http://example.com/"_s, false, false, false, false);
    const QStringList texts = urlTexts();
    EXPECT_EQ(texts.size(), 6);
    EXPECT_TRUE(texts.contains(u"http://example.com/logo.gif"_s));
    EXPECT_TRUE(texts.contains(u"http://example.com/a"_s));
    for (const QString &text : texts)
        EXPECT_FALSE(text.contains(u".hidden"_s)) << text.toStdString();
}

// With html and cgi ticked, the top folder gives Index.HTM, page.html and form.cgi, and one level
// down gives docs/a.htm and img/pic.shtml. b.htm is two levels down in docs/old and is left out.
TEST_F(AddFromFolder, SubFoldersAddOneLevelBelowTheChosenFolder)
{
    get(u"example.com"_s, true, false, true, true);
    const QStringList texts = urlTexts();
    EXPECT_TRUE(texts.contains(u"http://example.com/docs/a.htm"_s));
    EXPECT_TRUE(texts.contains(u"http://example.com/img/pic.shtml"_s));
    EXPECT_TRUE(texts.contains(u"http://example.com/form.cgi"_s));
    EXPECT_FALSE(texts.contains(u"http://example.com/docs/old/b.htm"_s));
    EXPECT_EQ(tagOf(u"http://example.com/docs/a.htm"_s), site + u"/docs/a.htm"_s);
    // A folder beside the chosen one that shares its name's start is not below it.
    for (const QString &text : texts)
        EXPECT_FALSE(text.contains(u"stray"_s)) << text.toStdString();
}

// Simply joining the typed folder and a file name would give "site//page.html". The tags must keep
// exactly one separator.
TEST_F(AddFromFolder, ChosenFolderWithTrailingSlashGivesCleanPaths)
{
    get(u"example.com"_s, true, false, false, true, site + u'/');
    EXPECT_EQ(tagOf(u"http://example.com/page.html"_s), site + u"/page.html"_s);
    EXPECT_EQ(tagOf(u"http://example.com/docs/a.htm"_s), site + u"/docs/a.htm"_s);
}

// The pre-existing row has a different tag. After two runs there are only two rows: that row and
// Index.HTM. A URL already in the list is skipped rather than replaced, so its tag stays as it
// was.
TEST_F(AddFromFolder, GettingTwiceAddsNoDuplicateAndKeepsTheFirstFile)
{
    urls.addRow(u"http://example.com/page.html"_s, {u"http://example.com/page.html"_s}, u"HTMLFile"_s);
    Platform::setItemTag(urls.rowByKey(u"http://example.com/page.html"_s), u"/elsewhere/page.html"_s);
    get(u"example.com"_s, true, false, false, false);
    get(u"example.com"_s, true, false, false, false);
    EXPECT_EQ(urls.topLevelItemCount(), 2);
    EXPECT_EQ(tagOf(u"http://example.com/page.html"_s), u"/elsewhere/page.html"_s);
}

// One Ok answer is queued for each refusal. An empty domain gets the first prompt, and "localhost"
// has no dot so it gets the second. No rows are added and result() stays Rejected.
TEST_F(AddFromFolder, EmptyOrDotlessDomainIsRefusedAndTheDialogStays)
{
    env.dialogs.answerMessage(Platform::Ok);
    env.dialogs.answerMessage(Platform::Ok);
    get(QString(), true, false, false, false);
    get(u"localhost"_s, true, false, false, false);
    ASSERT_EQ(env.dialogs.shown().size(), 2);
    EXPECT_EQ(env.dialogs.shown()[0].prompt,
              u"Please enter a default domain name you want to combine with your local HTML file."_s);
    EXPECT_EQ(env.dialogs.shown()[1].prompt, u"In valid domain name. Please enter a correct domain name."_s);
    EXPECT_EQ(env.dialogs.shown()[1].title, u"Add URL From Local Folder"_s);
    EXPECT_EQ(urls.topLevelItemCount(), 0);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

// A folder that does not exist ends in an error box whose prompt starts with the "AddURL_Error: "
// prefix. The list stays empty.
TEST_F(AddFromFolder, MissingFolderIsReportedAndNothingIsAdded)
{
    env.dialogs.answerMessage(Platform::Ok);
    get(u"example.com"_s, true, false, false, false, env.root() + u"/nowhere"_s);
    ASSERT_EQ(env.dialogs.shown().size(), 1);
    EXPECT_TRUE(env.dialogs.shown()[0].prompt.startsWith(u"AddURL_Error: "_s));
    EXPECT_EQ(env.dialogs.shown()[0].title, u"AddURL"_s);
    EXPECT_EQ(urls.topLevelItemCount(), 0);
}

TEST_F(AddFromFolder, EnterInEitherBoxGetsOnceAndCancelAddsNothing)
{
    dialog->show();
    dialog->txtFolder->setText(site);
    dialog->txtDomain->setText(QString());
    env.dialogs.answerMessage(Platform::Ok);
    // Return in the domain box must raise the refusal once. A count of 2 would mean that both the
    // key handler and the default button ran Get.
    QTest::keyClick(dialog->txtDomain, Qt::Key_Return);
    EXPECT_EQ(env.dialogs.shown().size(), 1);   // one refusal, not one per handler
    EXPECT_TRUE(dialog->isVisible());
    dialog->txtDomain->setText(u"example.com"_s);
    QTest::keyClick(dialog->txtFolder, Qt::Key_Return);
    // Six rows is the same count as the no-box run in NoTickedBoxTakesEveryVisibleFile.
    EXPECT_EQ(urls.topLevelItemCount(), 6);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);

    // A second dialog on the same list, cancelled, leaves the six rows untouched and ends
    // Rejected.
    frmAddURL second(&urls);
    second.txtFolder->setText(env.root() + u"/site2"_s);
    ASSERT_TRUE(TestSupport::showWindow(&second));
    TestSupport::clickOn(second.Command1[frmAddURL::CancelButton]);
    EXPECT_EQ(urls.topLevelItemCount(), 6);
    EXPECT_EQ(second.result(), QDialog::Rejected);
}

TEST_F(AddFromFolder, BrowseTakesTheChosenFolderAndCancelKeepsTheOld)
{
    // The first queued answer picks site. The empty answer acts as a cancelled browse, and the
    // folder text keeps its earlier value.
    env.dialogs.answerFolder(site);
    TestSupport::clickOn(dialog->cmdBrowse);
    EXPECT_EQ(dialog->txtFolder->text(), site);
    env.dialogs.answerFolder(QString());
    TestSupport::clickOn(dialog->cmdBrowse);
    EXPECT_EQ(dialog->txtFolder->text(), site);
}

// A folder or domain the web site file can not hold is refused with the box naming it; nothing is
// added. A folder under the program folder is fine whatever the program folder is called.
TEST_F(AddFromFolder, FolderOrDomainTheSiteFileCanNotHoldIsRefused)
{
    // The tests below expect the web site file to be unable to hold this folder name.
    const QString shop = QString::fromUtf8("\xD0\x9C\xD0\xB0\xD0\xB3");
    const QString folder = env.root() + u'/' + shop;
    TestEnvironment::writeFile(folder + u"/page.html"_s, "<html></html>");
    // Each row gives the domain and folder to type, plus the field name and text that the refusal
    // box must name. The first row makes the folder the problem and the second makes the domain
    // the problem.
    const struct {
        QString domain, folder, field, text;
    } rows[] = {{u"example.com"_s, folder, u"Local Folder"_s, folder},
                {shop + u".example"_s, site, u"domain name"_s, shop + u".example"_s}};
    for (const auto &row : rows) {
        // The log is cleared so that shown() counts only this row's boxes.
        env.dialogs.clearLog();
        env.dialogs.answerMessage(Platform::Ok);
        get(row.domain, true, false, false, false, row.folder);
        ASSERT_EQ(env.dialogs.shown().size(), 1);
        EXPECT_EQ(env.dialogs.shown()[0].prompt, *Platform::unheldProblem(u"The web site file"_s, row.field, row.text));
        EXPECT_EQ(urls.topLevelItemCount(), 0);
    }
    // Pages whose names it can not hold are left out and named in one box; the others are added.
    TestEnvironment::writeFile(site + u'/' + shop + u".html"_s, "x");
    TestEnvironment::writeFile(site + u"/docs/"_s + shop + u".htm"_s, "x");
    env.dialogs.clearLog();
    env.dialogs.answerMessage(Platform::Ok);
    get(u"example.com"_s, true, false, false, true);
    EXPECT_EQ(env.dialogs.prompts(),
              QStringList(u"These pages were not added: the web site file can not hold the characters of their names.\r\n\r\n"_s
                          + shop + u".html\r\ndocs/"_s + shop + u".htm"_s));
    // form.cgi is absent because only the html box is ticked for this run.
    EXPECT_EQ(urlTexts(), QStringList({u"http://example.com/Index.HTM"_s, u"http://example.com/page.html"_s,
                                       u"http://example.com/docs/a.htm"_s, u"http://example.com/img/pic.shtml"_s}));

    // Under a program folder named so, the dialog opens on it, and it and a folder in it are taken.
    urls.clear();
    // programFolder() ends with a separator, as the joins with "pages/..." show. The folder's name
    // now holds the same characters as shop, yet folders under it are still accepted.
    env.renameProgramFolder(shop + u" program"_s);
    TestEnvironment::writeFile(env.programFolder() + u"pages/page.html"_s, "<html></html>");
    TestEnvironment::writeFile(env.programFolder() + u"top.html"_s, "<html></html>");
    get(u"example.com"_s, true, false, false, false, env.programFolder() + u"pages"_s);
    EXPECT_EQ(tagOf(u"http://example.com/page.html"_s), env.programFolder() + u"pages/page.html"_s);
    // A new dialog opens on the renamed program folder. Get with only the html box ticked takes
    // top.html from it and raises no box.
    frmAddURL fresh(&urls);
    EXPECT_EQ(fresh.txtFolder->text(), env.programFolder());
    fresh.txtDomain->setText(u"example.com"_s);
    fresh.chkExtention[0]->setChecked(true);
    ASSERT_TRUE(TestSupport::showWindow(&fresh));
    env.dialogs.clearLog();
    TestSupport::clickOn(fresh.Command1[frmAddURL::GetButton]);
    EXPECT_TRUE(env.dialogs.shown().isEmpty());
    EXPECT_EQ(tagOf(u"http://example.com/top.html"_s), env.programFolder() + u"top.html"_s);
}
