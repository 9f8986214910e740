// The ranking window offscreen: its engine rows, validation, the questions before a run, the
// profile commands, "&Get Report" and "&View Report", Stop, Enter and Esc, and closing mid-run.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTest>

#include "RankingWindowFixture.h"
#include "core/modCommon.h"
#include "platform/AnsiCodec.h"
#include "platform/KeyedListView.h"
#include "platform/Shell.h"
#include "platform/TextFile.h"
#include "transport/HttpClient.h"

using namespace Qt::StringLiterals;
using TestSupport::clickOn;

namespace {

class RankingWindow : public RankingTest::WindowFixture {
protected:
    // Writes the engine file and the profile before open() so that the window loads both; with no
    // argument only the first row, "Alpha Search", is ticked.
    void openShop(const QList<int> &ticked = {1})
    {
        writeEngines({{"Alpha Search"}, {"Beta"}, {"Gamma"}});
        writeProfile(ticked);
        open();
    }
    // Collects the profile box's texts in their order, so that the tests compare the whole list,
    // duplicates and order included.
    QStringList profileNames() const
    {
        QStringList names;
        for (int i = 0; i < w->cboProfile->count(); ++i)
            names.append(w->cboProfile->itemText(i));
        return names;
    }
    // Reads from the profile file on disk rather than from the window, so an assertion checks what
    // was written and not what is shown.
    QString profileValue(const QString &profile, const QString &key) const
    {
        return modCommon::readINIValue(profileFile(), profile, key);
    }
    // Clicks the engine's name and ticks or unticks it with the space bar.
    void toggleTick(int row)
    {
        QTreeWidget *list = w->lsvRankingEngines;
        // Aims at the middle of column 0 on the row's line, so that the click lands on the name
        // and makes the row current before the space bar acts on it.
        const int y = TestSupport::rowPoint(list, w->engineRow(row)).y();
        TestSupport::clickAt(list->viewport(), QPoint(list->columnViewportPosition(0) + list->columnWidth(0) / 2, y));
        QTest::keyClick(list, Qt::Key_Space);
    }
    // Pages, Position and Status of a row.
    QString columns(int row) const { return cell(row, 1) + u'|' + cell(row, 2) + u'|' + cell(row, 3); }
    // The second panel of the status bar, where the run and the report write their state.
    QString status() const { return w->StatusBar2->panelText(1); }
    // Shop's report as bytes; the default folder is the one the tests use for the Shop profile.
    QByteArray report() const { return TestSupport::TestEnvironment::readFile(folder() + u"Shop.html"_s); }
    // The files of a profile's folder, hidden ones too, sorted.
    QStringList folderFiles(const QString &profile = u"Shop"_s) const
    {
        // QDir::Hidden keeps dot-led names such as ".Dot[1].html" in the list where the platform
        // hides them; QDir::Name gives the sorted order that the tests compare against.
        return QDir(folder(profile)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // Chooses the profile with the keys, then makes its report with a click.
    void reportOf(int profile)
    {
        // Command1[1] is "&Get Report"; choosing by keys goes through the same signals a user
        // would fire.
        TestSupport::chooseItem(w->cboProfile, profile);
        clickOn(w->Command1[1]);
    }
    // Answers the end of the run's box and waits for the end.
    bool runAnswering(int answer)
    {
        // With the connection question off, the one queued answer goes to the box at the run's
        // end; the result is false if the run is still going after 8 seconds.
        myPreference().setPromptConnection(0);
        env.dialogs.answerMessage(answer);
        clickOn(w->Command1[0]);
        return Platform::waitUntil([this] { return !w->ranking().isRunning(); }, 8000);
    }
    // The end box's whole text when at least one engine was searched; the tests compare it
    // exactly, line breaks included.
    static constexpr const char *kDone = "Search Done !\r\n\r\nDo you want to view your ranking report now?";
};

TEST_F(RankingWindow, RowsCarryTheirRecordsAndEachGetsAClientAndATimer)
{
    // Eleven entries, with entry 2 left blank: the ten named engines are E1 and E3 to E11.
    QByteArray text = "[Engines]\r\nNumOfEngines=11\r\n1=E1\r\n2=\r\n";
    for (int i = 3; i <= 11; ++i)
        text += QByteArray::number(i) + "=E" + QByteArray::number(i) + "\r\n";
    // Every engine gets a section with its own URL, so a row's record can be told apart by its
    // address.
    for (int i = 1; i <= 11; ++i)
        text += "[E" + QByteArray::number(i) + "]\r\nEngineURL=http://e" + QByteArray::number(i) + ".example/\r\n";
    TestSupport::TestEnvironment::writeFile(rankingEngineFilePath(), text);
    open();
    // Eight rows are kept, E1 and E3 to E9; the two that are left over, E10 and E11, go to the
    // error log below.
    ASSERT_EQ(w->engineRowCount(), 8);
    // Row 2 holds E3, since the blank entry took no row.
    EXPECT_EQ(frmRanking::rowEngine(w->engineRow(2)).EngineURL, u"http://e3.example/"_s);
    EXPECT_EQ(w->engineRow(8)->text(0), u"E9"_s);
    EXPECT_FALSE(w->engineRow(1)->icon(0).isNull());
    // Nine clients for eight rows: slot 0 stays empty and row n uses slot n, which is why Http1[8]
    // reports index 8.
    ASSERT_EQ(w->ranking().Http1.size(), 9u);
    EXPECT_EQ(w->ranking().Http1[8]->index(), 8);
    // Slot 0 has neither a client nor a timer.
    EXPECT_FALSE(w->ranking().Http1[0] || w->ranking().TimerNextPage[0]);
    const QByteArray log = TestSupport::TestEnvironment::readFile(env.programFolder() + u"Error.log"_s);
    EXPECT_TRUE(log.contains("Ranking engine not used: E10") && log.contains("Ranking engine not used: E11"));
    // Closes the first window and drops what it left queued before the second open reads a new
    // file.
    w->close();
    TestSupport::TestEnvironment::dropQueuedCalls();

    // A count that is not a number fails the whole file: a box is shown, no row is made, and only
    // the empty slot 0 remains.
    TestSupport::TestEnvironment::writeFile(rankingEngineFilePath(), "[Engines]\r\nNumOfEngines=abc\r\n");
    env.dialogs.answerMessage(Platform::Ok);
    open();
    EXPECT_TRUE(env.dialogs.wasShown(u"Engine data file is corrupted"_s));
    EXPECT_EQ(w->engineRowCount(), 0);
    EXPECT_EQ(w->ranking().Http1.size(), 1u);
}

TEST_F(RankingWindow, AnEngineFileThatFailsPartWayKeepsTheRowsBeforeTheFailure)
{
    // Three good engines, after which Beta's section is given a Start value that makes loading
    // fail at Beta.
    writeEngines({{"Alpha Search"}, {"Beta"}, {"Gamma"}});
    QByteArray text = TestSupport::TestEnvironment::readFile(rankingEngineFilePath());
    TestSupport::TestEnvironment::writeFile(rankingEngineFilePath(), text.replace("[Beta]\r\n", "[Beta]\r\nStart=99999\r\n"));
    env.dialogs.answerMessage(Platform::Ok);
    open();
    EXPECT_TRUE(env.dialogs.wasShown(u"Engine data file is corrupted"_s));
    // Alpha, which was read before the failure, keeps its row; Beta and Gamma, which come after
    // it, get none.
    ASSERT_EQ(w->engineRowCount(), 1);
    EXPECT_EQ(w->engineRow(1)->text(0), u"Alpha Search"_s);
    // Two slots: the empty slot 0 and Alpha's client.
    EXPECT_EQ(w->ranking().Http1.size(), 2u);
}

TEST_F(RankingWindow, AReportsFolderThatCannotBeMadeIsShownOnOpening)
{
    // A plain file named "Reports" stands where the reports folder would be made, so making the
    // folder fails.
    TestSupport::TestEnvironment::writeFile(env.programFolder() + u"Reports"_s, "a file");
    writeEngines({{"Alpha Search"}});
    env.dialogs.answerMessage(Platform::Ok);
    open();
    // One box only: the critical error with the window's title; the engine rows still load after
    // it.
    ASSERT_EQ(env.dialogs.shown().size(), 1);
    EXPECT_TRUE(env.dialogs.shown()[0].prompt.startsWith(u"loadWebRanking_Error: "_s));
    EXPECT_EQ(env.dialogs.shown()[0].title, u"Web Ranking"_s);
    EXPECT_EQ(env.dialogs.shown()[0].style, int(Platform::Critical));
    EXPECT_EQ(w->engineRowCount(), 1);   // the window opens with what it could load
}

TEST_F(RankingWindow, ValidationStopsAtTheFirstFailingCheckWithItsMessage)
{
    // Each case fails one check, or none; the first case leaves both the site and the keywords
    // empty and gets only the site message, which shows that the site is checked before the
    // keywords.
    const struct Case {
        QString site, keywords, number;
        bool profile, ticked;
        const char *message;   // null: the run starts
    } cases[] = {
        {u""_s, u""_s, u"3"_s, true, true, "Please specify the web site URL you want to rank."},
        {u"s"_s, u""_s, u"3"_s, true, true, "Please enter the keywords you want to search for."},
        {u"s"_s, QString(101, u'k'), u"3"_s, true, true, "The keywords must be less than 100 characters."},
        {u"s"_s, u"k"_s, u""_s, true, true, "Please specify the number of pages/links you want to search for."},
        {u"s"_s, u"k"_s, u"abc"_s, true, true, "Please specify the number of pages/links you want to search for."},
        {u"s"_s, u"k"_s, u"0"_s, true, true, "Please specify the number of pages/links you want to search for."},
        {u"s"_s, u"k"_s, u"1000"_s, true, true, "Please specify the number of pages/links you want to search for."},
        {u"s"_s, u"k"_s, u"2.5"_s, true, true, "Please specify the number of pages/links you want to search for."},
        {u"s"_s, u"k"_s, u"3"_s, false, true, "Please save the profile first before starting a new ranking."},
        {u"s"_s, u"k"_s, u"3"_s, true, false,
         "There is no engine selected. Please select the engine you want to search and try again."},
        {u"s"_s, QString(100, u'k'), u"999"_s, true, true, nullptr},
    };
    openShop();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message ? c.message : "valid");
        // Index -1 leaves no profile chosen, which gives the "save the profile first" case.
        w->cboProfile->setCurrentIndex(c.profile ? 0 : -1);
        w->cboSiteURL->setEditText(c.site);
        w->txtKeyword->setText(c.keywords);
        w->txtPageLinks->setText(c.number);
        w->engineRow(1)->setCheckState(0, c.ticked ? Qt::Checked : Qt::Unchecked);
        // The log is cleared per case, so each case's prompts are its own.
        env.dialogs.clearLog();
        if (c.message) {
            env.dialogs.answerMessage(Platform::Ok);
            EXPECT_FALSE(w->isValidField());
            // Exactly one prompt: validation stops at the first failure and shows nothing more.
            EXPECT_EQ(env.dialogs.prompts(), QStringList{QString::fromLatin1(c.message)});
        } else {
            // The valid fields differ from the saved profile, so validation asks the save
            // question; No accepts them as they stand.
            env.dialogs.answerMessage(Platform::No);   // the save question
            EXPECT_TRUE(w->isValidField());
        }
    }
}

TEST_F(RankingWindow, TheSaveAndConnectionQuestionsComeOnlyWhenDue)
{
    openShop();
    // The server never replies, so a run that starts stays running while the test checks it.
    server.neverAnswer();
    myPreference().setPromptConnection(1);
    // With the connection question on, No leaves the window idle and the button keeps its start
    // label.
    env.dialogs.answerMessage(Platform::No);   // not connected: nothing starts
    clickOn(w->Command1[0]);
    EXPECT_TRUE(env.dialogs.wasShown(u"Please make sure you are connected to the internet"_s));
    EXPECT_EQ(w->Command1[0]->text(), u"&Start Search"_s);

    w->txtKeyword->setText(u"new words"_s);
    myPreference().setPromptConnection(0);
    env.dialogs.clearLog();
    // The changed keywords bring up the save question; Yes writes them to the profile file before
    // the run starts.
    env.dialogs.answerMessage(Platform::Yes);   // save the changes
    clickOn(w->Command1[0]);
    EXPECT_EQ(env.dialogs.prompts(),
              QStringList{u"The current profile has been changed, do you want to save the changes before a new searching?"_s});
    EXPECT_EQ(profileValue(u"Shop"_s, u"Keyword"_s), u"new words"_s);
    // The button now shows "&Stop", and the request below shows that the run reached the server.
    EXPECT_EQ(w->Command1[0]->text(), u"&Stop"_s);
    EXPECT_TRUE(server.waitForRequests(1, 3000));
}

// Start with typed fields: keywords the request cannot carry are refused before the save
// question and nothing is searched; "café" goes as ever. A save answered Yes and refused, by the
// profile file's code page or by a file that cannot be written, starts nothing and leaves the
// fields as typed; a No starts the run with them.
TEST_F(RankingWindow, StartSearchesOnlyWhatTheRequestCarriesAndNothingAfterARefusedSave)
{
    openShop();
    myPreference().setPromptConnection(0);
    const QString save = u"The current profile has been changed, do you want to save the changes before a new searching?"_s;
    const QString blocked = u"Profile is a folder"_s;
    // Each case types into one field and queues its answers in order; an empty box means the run
    // starts, and an empty searched value means nothing is sent.
    const struct {
        const char *name;
        QWidget *field;
        QString typed;
        QList<int> answers;     // the save question's, then the end of the run's
        QString box;            // the refusal's; none when the run starts
        QByteArray searched;    // in the first request line, when the run starts
    } cases[] = {
        {"keywords the request cannot carry", w->txtKeyword, u"поиск tools"_s, {},
         u"The request can not hold these characters of the Keywords: поиск\r\n\r\nPlease change them and try again."_s, {}},
        {"keywords in the code page", w->txtKeyword, u"café tools"_s, {Platform::No, Platform::No}, {}, "q=caf\xE9+tools"},
        {"save refused by the profile file", w->cboSiteURL, u"www.магазин.example"_s, {Platform::Yes},
         u"The profile file can not hold these characters of the URL: магзин\r\n\r\nPlease change them and try again."_s, {}},
        {"save answered No", w->txtKeyword, u"new words"_s, {Platform::No, Platform::No}, {}, "q=new+words"},
        {"save that cannot be written", w->txtKeyword, u"new words"_s, {Platform::Yes},
         QString::fromLatin1(RankingProfiles::kSaveErrorPrefix) + u"The profile file "_s + profileFile() + u" could not be written."_s, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::chooseItem(w->cboProfile, 0);
        // The case that cannot be written removes the file and makes a folder in its place, so it
        // must stay last: no later case would find a profile file.
        if (c.name == std::string("save that cannot be written")) {
            ASSERT_TRUE(QFile::remove(profileFile()));
            ASSERT_TRUE(QDir().mkpath(profileFile() + u'/' + blocked));
        }
        // A snapshot taken after the profile is chosen: a refusal and an answer of No must both
        // leave the file byte for byte as it was.
        const QByteArray before = TestSupport::TestEnvironment::readFile(profileFile());
        // Ctrl+A selects the field's text so that the typing replaces it instead of adding to it.
        QTest::keyClick(c.field, Qt::Key_A, Qt::ControlModifier);
        TestSupport::typeText(c.field, c.typed);
        env.dialogs.clearLog();
        for (const int answer : c.answers)
            env.dialogs.answerMessage(answer);
        // The refusal box is queued after the save answers, since it comes after them.
        if (!c.box.isEmpty())
            env.dialogs.answerMessage(Platform::Ok);
        // Requests are counted from here, so that earlier cases' traffic is not counted in this
        // one.
        const qsizetype requests = server.requests().size();
        clickOn(w->Command1[0]);
        // When nothing starts the wait returns at once; when a run starts it waits for the end box
        // that the queued No answers.
        ASSERT_TRUE(Platform::waitUntil([this] { return !w->ranking().isRunning(); }, 8000));
        // With answers queued, the first prompt is the save question; without any, it is the
        // refusal itself.
        EXPECT_EQ(env.dialogs.prompts().value(0), c.answers.isEmpty() ? c.box : save);
        EXPECT_EQ(c.field == w->cboSiteURL ? w->cboSiteURL->currentText() : w->txtKeyword->text(), c.typed);
        EXPECT_EQ(TestSupport::TestEnvironment::readFile(profileFile()), before);
        if (c.searched.isEmpty()) {
            EXPECT_EQ(env.dialogs.prompts().constLast(), c.box);
            EXPECT_EQ(server.requests().size(), requests);
            EXPECT_EQ(w->Command1[0]->text(), u"&Start Search"_s);
            // Nothing was saved, so the profile still counts as changed.
            EXPECT_TRUE(w->profileChanged());
        } else {
            ASSERT_GT(server.requests().size(), requests);
            const QByteArray first = server.requests()[requests];
            // Only the request line, up to the first CR, is searched, so a match elsewhere in the
            // headers would not count.
            EXPECT_TRUE(first.left(first.indexOf('\r')).contains(c.searched)) << first.constData();
        }
    }
}

TEST_F(RankingWindow, ChoosingPagesOrLinksFillsOnlyAnEmptyNumber)
{
    openShop();
    const struct { int option; const char *before, *after; } cases[] = {
        {1, "", "30"}, {0, "", "3"}, {1, "7", "7"},
    };
    for (const auto &c : cases) {
        // Clicks the other option first, so that clicking the chosen option is a real change and
        // its handler runs.
        clickOn(w->Option1[std::size_t(1 - c.option)]);
        w->txtPageLinks->setText(QString::fromLatin1(c.before));
        // Worked: Links with an empty number gives "30" and Pages gives "3"; Links with "7" keeps
        // "7".
        clickOn(w->Option1[std::size_t(c.option)]);
        EXPECT_EQ(w->txtPageLinks->text(), QString::fromLatin1(c.after));
        EXPECT_EQ(w->pagesMode(), c.option == 0);
    }
    EXPECT_TRUE(w->profileChanged());
}

TEST_F(RankingWindow, AddAsksAgainForATakenNameAndRefusesUnsafeOnes)
{
    openShop();
    w->cboSiteURL->setEditText(u"http://www.x.example"_s);
    env.dialogs.answerInput(u"shop"_s);
    env.dialogs.answerInput(QString());   // cancel the second prompt
    // Command2[0] is Add; "shop" matches "Shop" without regard to case, so the name is asked for
    // again and the empty answer cancels.
    clickOn(w->Command2[0]);
    EXPECT_EQ(env.dialogs.shown().constLast().prompt,
              u"The profile 'shop' already exists.\r\n\r\nPlease specify a new profile name: "_s);
    EXPECT_EQ(profileNames(), QStringList{u"Shop"_s});
    EXPECT_EQ(w->cboSiteURL->currentText(), u"www.x.example"_s);

    // Names that climb out of the folder, hold a slash, are a lone dot or hold brackets are each
    // refused with the same text, and no profile is added.
    for (const QString &name : {u"../x"_s, u"a/b"_s, u"."_s, u"[x]"_s}) {
        env.dialogs.answerInput(name);
        env.dialogs.answerMessage(Platform::Ok);
        clickOn(w->Command2[0]);
        EXPECT_EQ(env.dialogs.shown().constLast().prompt, QString::fromLatin1(RankingProfiles::kInvalidName)) << name.toStdString();
    }
    EXPECT_EQ(profileNames(), QStringList{u"Shop"_s});

    w->txtKeyword->setText(u"[seo] tools"_s);
    // The spaces around the name are trimmed, so the profile is "Tools"; the list is keyed by the
    // lower-case name.
    env.dialogs.answerInput(u" Tools "_s);
    clickOn(w->Command2[0]);
    EXPECT_EQ(profileNames(), (QStringList{u"Shop"_s, u"Tools"_s}));
    EXPECT_EQ(w->cboProfile->currentText(), u"Tools"_s);
    EXPECT_TRUE(w->ListView2->rowByKey(u"tools"_s));
    EXPECT_EQ(profileValue(u"Tools"_s, u"URL"_s), u"www.x.example"_s);
    EXPECT_EQ(w->cboSiteURL->itemText(0), u"www.x.example"_s);
    // Add saves the fields, so the window no longer counts them as changed.
    EXPECT_FALSE(w->profileChanged());
}

// The profile file keeps its 8-bit code page: a name or value it cannot hold is refused with a box
// that says why, and the file stays byte for byte as it was; Update and Remove beside a refused
// name work as before, and a name at the report folder's limit runs and reports.
TEST_F(RankingWindow, AddAndUpdateRefuseWhatTheProfileFileCannotHold)
{
    writeEngines({{"Alpha Search"}});
    // "??" as an earlier version stored a name it could not hold.
    const QByteArray shop = profileText("Shop", {1});
    TestSupport::TestEnvironment::writeFile(profileFile(), shop + "[??]\r\nURL=www.old.example\r\n");
    const QByteArray before = TestSupport::TestEnvironment::readFile(profileFile());
    open();
    const QString refusedName = u"Invalid Profile name. The profile file can not hold these characters of the name: "_s;
    const QString refusedValue = u"The profile file can not hold these characters of the "_s;
    const QString tooLong = u"Invalid Profile name. The name is too long to name the folder and the file of its "
                            u"report. Please use a shorter name."_s;

    const struct {
        QLineEdit *field;
        int command;
        QString value, prompt;
    } values[] = {
        {w->cboSiteURL->lineEdit(), 0, u"www.пример.example"_s, u"URL: приме"_s},
        {w->txtKeyword, 0, u"поиск tools"_s, u"Keywords: поиск"_s},
        {w->txtKeyword, 1, u"日本 tools 日"_s, u"Keywords: 日本"_s},
        {w->txtPageLinks, 1, u"５"_s, u"number of pages or links: ５"_s},
    };
    for (const auto &c : values) {
        SCOPED_TRACE(c.prompt.toStdString());
        TestSupport::chooseItem(w->cboProfile, 0);
        c.field->setText(c.value);
        env.dialogs.answerMessage(Platform::Ok);   // no name is asked for
        clickOn(w->Command2[std::size_t(c.command)]);
        EXPECT_EQ(env.dialogs.prompts().constLast(),
                  refusedValue + c.prompt + u"\r\n\r\nPlease change them and try again."_s);
        EXPECT_EQ(TestSupport::TestEnvironment::readFile(profileFile()), before);
        // The site history gains nothing from a refused value.
        EXPECT_NE(w->cboSiteURL->itemText(0), u"www.пример.example"_s);
    }
    TestSupport::chooseItem(w->cboProfile, 0);

    const struct {
        QString name, prompt;
    } names[] = {
        {u"日本"_s, refusedName + u"日本\r\n\r\nIt would be read back as '?\?', the name of another profile."_s},
        {u" 中文 "_s, refusedName + u"中文\r\n\r\nIt would be read back as '?\?', the name of another profile."_s},
        {u"Магазин"_s, refusedName + u"Магзин\r\n\r\nIt would be read back as '??????\?'."_s},
        {u"Shop ☺"_s, refusedName + u"☺\r\n\r\nIt would be read back as 'Shop ?'."_s},
        {QString(238, u'n'), tooLong},
        {QString(119, u'é'), tooLong},
    };
    for (const auto &c : names) {
        SCOPED_TRACE(c.name.toStdString());
        env.dialogs.answerInput(c.name);
        env.dialogs.answerMessage(Platform::Ok);
        clickOn(w->Command2[0]);
        EXPECT_EQ(env.dialogs.prompts().constLast(), c.prompt);
        EXPECT_EQ(profileNames(), (QStringList{u"Shop"_s, u"??"_s}));
        EXPECT_EQ(TestSupport::TestEnvironment::readFile(profileFile()), before);
    }

    // Beside the refused names: Update rewrites its own line, Remove drops the old "??" alone.
    w->txtKeyword->setText(u"web tools seo"_s);
    clickOn(w->Command2[1]);
    QByteArray expected = before;
    expected.replace("Keyword=web tools\r\n", "Keyword=web tools seo\r\n");
    EXPECT_EQ(TestSupport::TestEnvironment::readFile(profileFile()), expected);
    TestSupport::chooseItem(w->cboProfile, 1);
    env.dialogs.answerMessage(Platform::Yes);
    clickOn(w->Command2[2]);
    expected = QByteArray(shop).replace("Keyword=web tools\r\n", "Keyword=web tools seo\r\n") + "\r\n";
    EXPECT_EQ(TestSupport::TestEnvironment::readFile(profileFile()), expected);
    EXPECT_EQ(profileNames(), QStringList{u"Shop"_s});

    // A name at the limit names its folder and its report.
    for (const QString &name : QStringList{QString(237, u'n'), u'n' + QString(118, u'é')}) {
        env.dialogs.answerInput(name);
        clickOn(w->Command2[0]);
        ASSERT_EQ(w->cboProfile->currentText(), name);
        // Yes at the end writes the report under the long name and opens it, which shows that the
        // folder and the file could both be made.
        ASSERT_TRUE(runAnswering(Platform::Yes));
        EXPECT_EQ(env.shellRequests.constLast(), u"open:"_s + folder(name) + name + u".html"_s);
        EXPECT_TRUE(QFileInfo::exists(folder(name) + name + u".html"_s));
    }
}

TEST_F(RankingWindow, RemoveSelectsTheFirstLeftAndAFailedWriteChangesNothing)
{
    writeEngines({{"Alpha Search"}});
    // Three profiles, so that removing the middle one leaves profiles on both sides.
    TestSupport::TestEnvironment::writeFile(profileFile(), "[A]\r\nURL=a\r\n[B]\r\nURL=b\r\n[C]\r\nURL=c\r\n");
    open();
    TestSupport::chooseItem(w->cboProfile, 1);
    env.dialogs.answerMessage(Platform::Yes);
    clickOn(w->Command2[2]);
    EXPECT_EQ(profileNames(), (QStringList{u"A"_s, u"C"_s}));
    // The first profile left is chosen and its site is loaded.
    EXPECT_EQ(w->cboSiteURL->currentText(), u"a"_s);
    EXPECT_EQ(w->ListView2->topLevelItemCount(), 2);

    QFile::remove(profileFile());
    // A folder where the file should be makes every write to the profile file fail.
    ASSERT_TRUE(QDir().mkpath(profileFile()));   // a folder where the file should be
    env.dialogs.answerMessage(Platform::Yes);
    // Yes answers the remove question and OK answers the error that follows it.
    env.dialogs.answerMessage(Platform::Ok);
    clickOn(w->Command2[2]);
    EXPECT_TRUE(env.dialogs.wasShown(QString::fromLatin1(RankingProfiles::kRemoveErrorPrefix)));
    EXPECT_EQ(profileNames(), (QStringList{u"A"_s, u"C"_s}));
    env.dialogs.answerInput(u"New"_s);
    env.dialogs.answerMessage(Platform::Ok);
    // Add fails on the same write, and the list is left as it was.
    clickOn(w->Command2[0]);
    EXPECT_TRUE(env.dialogs.wasShown(QString::fromLatin1(RankingProfiles::kSaveErrorPrefix)));
    EXPECT_EQ(profileNames(), (QStringList{u"A"_s, u"C"_s}));
}

TEST_F(RankingWindow, GetReportReadsTheFolderOfTheProfileShownAndRecordsTheReport)
{
    openShop({1, 2});
    env.dialogs.answerMessage(Platform::Ok);
    // With no run there is no folder to read, so a box asks for a new search.
    clickOn(w->Command1[1]);   // no run yet: no folder
    EXPECT_TRUE(env.dialogs.wasShown(u"Please re-run a new search then generate the ranking report again."_s));

    for (int page = 1; page <= 3; ++page)
        TestSupport::TestEnvironment::writeFile(pageFile(u"Alpha Search"_s, page), resultPage(page, 3, "alpha-search", 2, 4));
    TestSupport::TestEnvironment::writeFile(pageFile(u"Beta"_s, 1), "<html>No results</html>");
    // Two passes give the same position, and each pass opens the report, so two open requests are
    // expected below.
    for (int pass = 0; pass < 2; ++pass) {
        clickOn(w->Command1[1]);
        EXPECT_EQ(cell(1, 2), u"14"_s);
        // Beta's page has no results, so it gets no position.
        EXPECT_EQ(cell(2, 2), QString());
    }
    const QString report = folder() + u"Shop.html"_s;
    EXPECT_EQ(env.shellRequests, (QStringList{u"open:"_s + report, u"open:"_s + report}));
    // The report's path is stored relative to the program folder.
    EXPECT_EQ(profileValue(u"Shop"_s, u"ReportFile"_s), u"Reports/Ranking/Shop/Shop.html"_s);
    EXPECT_FALSE(profileValue(u"Shop"_s, u"Date"_s).isEmpty());
    EXPECT_EQ(w->ListView2->rowByKey(u"Shop"_s)->text(1), profileValue(u"Shop"_s, u"Date"_s));
    const QByteArray html = TestSupport::TestEnvironment::readFile(report);
    EXPECT_TRUE(html.contains("<b>Page: 2 Position: 14</b>"));
    EXPECT_TRUE(html.contains("<li>No documents match the query !</blink><br>"));
    // The page name "Alpha Search[3].html" is linked percent-encoded: the space becomes %20 and
    // the brackets become %5B and %5D.
    EXPECT_TRUE(html.contains("<a href=Alpha%20Search%5B3%5D.html>"));

    // Get Report checks the site as Start does.
    w->cboSiteURL->setEditText(QString());
    env.dialogs.answerMessage(Platform::Ok);
    clickOn(w->Command1[1]);
    EXPECT_EQ(env.dialogs.prompts().constLast(), u"Please specify the web site URL you want to rank."_s);
}

TEST_F(RankingWindow, AFailedReportWriteIsShownAndRecordsNothing)
{
    openShop();
    TestSupport::TestEnvironment::writeFile(pageFile(u"Alpha Search"_s, 1), resultPage(1, 1, "alpha-search"));
    // A folder with the report's name makes the report write fail.
    ASSERT_TRUE(QDir().mkpath(folder() + u"Shop.html"_s));
    env.dialogs.answerMessage(Platform::Ok);
    clickOn(w->Command1[1]);
    EXPECT_TRUE(env.dialogs.prompts().constLast().startsWith(u"Module: CreateReport - \r\n"_s));
    EXPECT_EQ(env.dialogs.shown().constLast().title, u"Web Ranking"_s);
    EXPECT_TRUE(profileValue(u"Shop"_s, u"ReportFile"_s).isEmpty());
    EXPECT_TRUE(env.shellRequests.isEmpty());
    // After the failure the start and add buttons are enabled again.
    EXPECT_TRUE(w->Command1[0]->isEnabled() && w->Command2[0]->isEnabled());
}

TEST_F(RankingWindow, AProfileNamedOutsideItsFolderNeitherRunsNorReports)
{
    writeEngines({{"Alpha Search"}});
    // A profile named ".." would put its folder and its report outside the reports folder.
    TestSupport::TestEnvironment::writeFile(profileFile(), "[..]\r\nURL=a\r\nKeyword=k\r\nValue=1\r\nEngine1=True\r\n");
    open();
    myPreference().setPromptConnection(0);
    // Both Start (0) and Get Report (1) refuse the name with the same box and leave the buttons
    // enabled.
    for (int command : {0, 1}) {
        env.dialogs.answerMessage(Platform::Ok);
        clickOn(w->Command1[std::size_t(command)]);
        EXPECT_EQ(env.dialogs.prompts().constLast(), QString::fromLatin1(RankingProfiles::kInvalidName)) << command;
        EXPECT_TRUE(w->Command2[0]->isEnabled() && w->Command1[1]->isEnabled());
    }
    EXPECT_EQ(w->Command1[0]->text(), u"&Start Search"_s);
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(env.programFolder() + u"Reports/.html"_s));
}

TEST_F(RankingWindow, ViewReportOpensTheRecordedReportOrSaysWhy)
{
    openShop();
    const QString missing = u"The ranking report file you want to view is missing or does not exist, please re-run a new "
                            u"ranking and try again."_s;
    // "&View Report" is on the second tab.
    TestSupport::clickTab(w->SSTab1, 1);
    env.dialogs.answerMessage(Platform::Ok);
    clickOn(w->Command3);   // no ReportFile
    EXPECT_EQ(env.dialogs.prompts().constLast(), missing);
    const QString report = folder() + u"Shop.html"_s;
    // A recorded path whose file is missing gets the same box as no path at all.
    modCommon::writeINIValue(profileFile(), u"Shop"_s, u"ReportFile"_s, report);
    env.dialogs.answerMessage(Platform::Ok);
    clickOn(w->Command3);   // recorded, but gone
    EXPECT_EQ(env.dialogs.prompts().constLast(), missing);

    TestSupport::TestEnvironment::writeFile(report, "<html></html>");
    clickOn(w->Command3);
    EXPECT_EQ(env.shellRequests, QStringList{u"open:"_s + report});
    // A shell hook that returns false makes the open fail, and the window then names the browser
    // as the fault.
    Platform::setShellHook([](Platform::ShellAction, const QString &) { return false; });
    env.dialogs.answerMessage(Platform::Ok);
    clickOn(w->Command3);
    EXPECT_TRUE(env.dialogs.prompts().constLast().startsWith(u"Invalid Web Browser"_s));
}

// Under a program folder whose name the profile file can not hold, the report's path is kept
// relative to it: a new window finds the report; an older file that holds the path as "?" too.
TEST_F(RankingWindow, ViewReportFindsTheReportAfterARestartUnderAProgramFolderNamedOutsideTheCodePage)
{
    // The program folder gets a name that the 8-bit profile file cannot hold.
    env.renameProgramFolder(QString::fromUtf8("\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB3\xD1\x80\xD0\xB0\xD0\xBC\xD0\xBC\xD0\xB0"));
    openShop();
    TestSupport::TestEnvironment::writeFile(pageFile(u"Alpha Search"_s, 1), resultPage(1, 1, "alpha-search"));
    clickOn(w->Command1[1]);
    const QString report = folder() + u"Shop.html"_s;
    ASSERT_EQ(env.shellRequests, QStringList{u"open:"_s + report});
    const QString stored = profileValue(u"Shop"_s, u"ReportFile"_s);
    // Tries the relative path that was stored and then the path converted to the code page; a
    // fresh window must find the report from either.
    for (const QString &recorded : {stored, QString::fromLatin1(Platform::toAnsi(report))}) {
        modCommon::writeINIValue(profileFile(), u"Shop"_s, u"ReportFile"_s, recorded);
        // Each reopen reads the path from the file, not from the window's memory.
        w->close();
        TestSupport::TestEnvironment::dropQueuedCalls();
        env.shellRequests.clear();
        open();
        TestSupport::clickTab(w->SSTab1, 1);
        clickOn(w->Command3);
        EXPECT_EQ(env.shellRequests, QStringList{u"open:"_s + report}) << recorded.toStdString();
    }
    EXPECT_TRUE(env.dialogs.shown().isEmpty());
}

TEST_F(RankingWindow, StopCancelsEveryRowAndReturnsTheWindowToIdle)
{
    // No reply ever comes, so the run is still mid-request when Stop is clicked.
    server.neverAnswer();
    openShop({1});
    myPreference().setPromptConnection(0);
    clickOn(w->Command1[0]);
    ASSERT_TRUE(server.waitForRequests(1, 3000));
    EXPECT_EQ(w->Command1[0]->text(), u"&Stop"_s);
    // While running, Add and Get Report are disabled.
    EXPECT_FALSE(w->Command2[0]->isEnabled() || w->Command1[1]->isEnabled());
    clickOn(w->Command1[0]);
    // Both rows are marked Cancelled, including Beta, which was not ticked.
    EXPECT_EQ(cell(1, 3) + u'|' + cell(2, 3), u"Cancelled|Cancelled"_s);
    EXPECT_EQ(w->StatusBar2->panelText(1), u"Done"_s);
    EXPECT_EQ(w->ProgressBar1->value(), 0);
    EXPECT_TRUE(w->Command2[2]->isEnabled() && w->Command1[1]->isEnabled());
    // Waits 300 ms so that any request sent after Stop would show in the count.
    Platform::waitUntil([] { return false; }, 300);
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(env.dialogs.shown().isEmpty());
}

TEST_F(RankingWindow, ClosingMidRunDropsTheConnectionsAndKeepsTheHistory)
{
    QPointer<QTcpSocket> peer;
    // Holds each socket open without a reply, so the run is mid-request when the window closes.
    server.setHandler([&peer](QTcpSocket *client, const QByteArray &) { peer = client; });
    openShop({1});
    // Update writes the site into the history, which must outlive the closed window.
    clickOn(w->Command2[1]);   // Update puts the site into the history
    myPreference().setPromptConnection(0);
    clickOn(w->Command1[0]);
    ASSERT_TRUE(server.waitForRequests(1, 3000));
    w->close();
    TestSupport::TestEnvironment::dropQueuedCalls();
    EXPECT_FALSE(frmRanking::loadedInstance());
    // The held socket is closed or gone within 3 seconds of the close.
    EXPECT_TRUE(Platform::waitUntil([&peer] { return !peer || peer->state() != QAbstractSocket::ConnectedState; }, 3000));
    // A short wait gives any late box or write the chance to appear before the checks.
    Platform::waitUntil([] { return false; }, 200);
    EXPECT_TRUE(env.dialogs.shown().isEmpty());
    EXPECT_EQ(modCommon::readINIValue(modCommon::historyFile(), u"WebRanking"_s, u"1"_s), u"www.shop.example"_s);
}

// During a run Enter (in a field or on the focused Stop button) and Esc do nothing; after it Esc
// closes the window as "&Exit" does.
TEST_F(RankingWindow, EnterAndEscNeverStopARunAndEscClosesAnIdleWindow)
{
    server.neverAnswer();
    openShop({1});
    myPreference().setPromptConnection(0);
    // Shown and made active so that Enter and Esc reach the window the way a user's keys would.
    w->show();
    QApplication::setActiveWindow(w);
    QTest::mouseClick(w->Command1[0], Qt::LeftButton);
    ASSERT_TRUE(server.waitForRequests(1, 3000));
    // Each of the four targets gets Return, Enter and Esc in turn, and none of them stops the run
    // or closes the window.
    for (QWidget *target : std::initializer_list<QWidget *>{w->txtKeyword, w->txtPageLinks, w->Command1[0], w->Command4}) {
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
            target->setFocus();
            QTest::keyClick(target, key);
            EXPECT_TRUE(w->ranking().isRunning()) << target->metaObject()->className() << ' ' << key;
        }
    }
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->Command1[0]->text(), u"&Stop"_s);
    // Stop is not the default button during the run, so Enter in a field cannot press it.
    EXPECT_FALSE(w->Command1[0]->isDefault());
    EXPECT_EQ(cell(1, 3), u"Connecting to server ..."_s);
    EXPECT_TRUE(env.dialogs.shown().isEmpty());

    QTest::mouseClick(w->Command1[0], Qt::LeftButton);
    EXPECT_FALSE(w->ranking().isRunning());
    // Once idle, the start button is the default again, and Esc closes the window.
    EXPECT_TRUE(w->Command1[0]->isDefault());
    QTest::keyClick(w->txtKeyword, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    TestSupport::TestEnvironment::dropQueuedCalls();
    EXPECT_FALSE(frmRanking::loadedInstance());
    // One request only: no key started a second run.
    EXPECT_EQ(requestLines().size(), 1);
}

// Run 1 finds the site with all three engines. Run 2 ticks Alpha and Gamma, and Gamma's server
// redirects in a loop; Yes at its end makes the report at once. Reopened, the window gets the
// profile's ticks back: Beta, which the last run did not search, says so, and Gamma still failed.
TEST_F(RankingWindow, TheReportStatesOnlyWhatTheLastRunMeasured)
{
    openShop({1, 2, 3});
    ASSERT_TRUE(runAnswering(Platform::No));
    EXPECT_EQ(env.dialogs.prompts(), QStringList{QString::fromLatin1(kDone)});
    // The end box asks Yes or No, with the information style.
    EXPECT_EQ(env.dialogs.shown()[0].style, int(Platform::YesNo | Platform::Information));
    EXPECT_EQ(status(), u"Search completed !"_s);
    EXPECT_TRUE(env.shellRequests.isEmpty());

    // Requests outside "/gamma/" are answered as usual; Gamma's are bounced between two addresses
    // forever.
    server.setHandler([this](QTcpSocket *client, const QByteArray &request) {
        const QByteArray path = requestPath(request);
        if (!path.startsWith("/gamma/"))
            return answer(client, request);
        client->write(TestSupport::LoopbackServer::httpReply(
            302, "", path.startsWith("/gamma/1") ? "Location: /gamma/b\r\n" : "Location: /gamma/1?q=web+tools\r\n"));
        client->disconnectFromHost();
    });
    // Unticks Beta, row 2, so run 2 searches only Alpha and Gamma.
    toggleTick(2);
    ASSERT_EQ(w->engineRow(2)->checkState(0), Qt::Unchecked);
    ASSERT_TRUE(runAnswering(Platform::Yes));
    EXPECT_EQ(env.shellRequests.size(), 1);
    EXPECT_EQ(status(), u"Ranking report created."_s);
    // Alpha: 3 pages at position 14, Completed; Gamma: no pages, Failed.
    EXPECT_EQ(columns(1) + u'/' + columns(3), u"3|14|Completed/0||Failed"_s);
    QByteArray html = report();
    EXPECT_TRUE(html.contains("<td><font face=arial size=2>0 - <a href=\"#Gamma\">Details</a></font></td>\r\n"
                              "<td><font face=arial size=2></font></td>\r\n<td width= 20%><font face=arial size=2>Failed"));
    EXPECT_FALSE(html.contains("Not Found"));
    // Beta was not searched, so the report has no anchor for it.
    EXPECT_FALSE(html.contains("#Beta"));

    w->close();
    TestSupport::TestEnvironment::dropQueuedCalls();
    open();
    // The profile's tick for Beta comes back, since the untick was never saved.
    ASSERT_EQ(w->engineRow(2)->checkState(0), Qt::Checked);
    w->show();
    QApplication::setActiveWindow(w);
    QTest::mouseClick(w->Command1[1], Qt::LeftButton);
    // Beta's row now says "Not searched" in place of a status from an earlier run.
    EXPECT_EQ(columns(1) + u'/' + columns(2) + u'/' + columns(3), u"3|14|Completed/0||Not searched/0||Failed"_s);
    html = report();
    EXPECT_EQ(html.count("Not searched"), 1);
    EXPECT_EQ(html.count("Failed"), 1);
    EXPECT_FALSE(html.contains("Not Found"));
    EXPECT_TRUE(html.contains("<b>Page: 2 Position: 14</b>"));
    // The focus stays on "&Get Report": Enter makes the report again, it never closes the window.
    EXPECT_EQ(QApplication::focusWidget(), w->Command1[1]);
    QTest::keyClick(w->Command1[1], Qt::Key_Return);
    EXPECT_TRUE(w->isVisible());
    // Three opens: run 2's Yes, the click, and Enter.
    EXPECT_EQ(env.shellRequests.size(), 3);
}

// Every engine fails: the end box names each engine's reason and offers no report, and
// "&Get Report" then keeps the recorded report, and the pages it links to, rather than write
// one with no page.
TEST_F(RankingWindow, WhenEveryEngineFailsNoReportIsOfferedOrWritten)
{
    // Both engines point at an address that the test server does not serve, so each fails.
    writeEngines({{"Alpha Search", "Link", "http://127.0.0.1:1"}, {"Beta", "Link", "https://127.0.0.1:1"}});
    writeProfile({1, 2});
    // Files from an earlier report that a failed run must not remove.
    const QStringList kept = {u"Alpha Search[1].html"_s, u"Shop.html"_s, u"beta1.html"_s};
    for (const QString &file : kept)
        TestSupport::TestEnvironment::writeFile(folder() + file, "recorded report");
    open();
    // Only one answer is queued, since the failure box offers no Yes or No.
    ASSERT_TRUE(runAnswering(Platform::Ok));
    ASSERT_EQ(env.dialogs.shown().size(), 1);
    const QString box = env.dialogs.shown()[0].prompt;
    EXPECT_TRUE(box.startsWith(u"No engine could be searched, so there is no ranking report to view.\r\n\r\n"
                               u"Alpha Search: "_s)) << box.toStdString();
    EXPECT_TRUE(box.contains(u"\r\nBeta: "_s)) << box.toStdString();
    EXPECT_EQ(env.dialogs.shown()[0].style, int(Platform::Exclamation));
    EXPECT_EQ(status(), u"No engine could be searched."_s);
    EXPECT_EQ(columns(1) + u'/' + columns(2), u"0||Failed/0||Failed"_s);

    env.dialogs.answerMessage(Platform::Ok);
    clickOn(w->Command1[1]);
    EXPECT_TRUE(env.dialogs.prompts().constLast().startsWith(u"No result page of the last search was found"_s));
    EXPECT_EQ(report(), "recorded report");
    // "[run].ini" sorts between "Shop.html" and "beta1.html", because '[' comes after 'S' and
    // before 'b' in byte order.
    EXPECT_EQ(folderFiles(), (QStringList{kept[0], kept[1], u"[run].ini"_s, kept[2]}));
    EXPECT_TRUE(env.shellRequests.isEmpty());
    EXPECT_EQ(status(), u"No ranking report was created."_s);
    EXPECT_TRUE(w->Command1[0]->isEnabled() && w->Command1[1]->isEnabled());
}

// A folder from before the page names changed: its pages are read under their old names and
// the report links to them; a failed start says so in the status line.
TEST_F(RankingWindow, AFolderOfAnEarlierVersionIsReadUnderItsOldPageNames)
{
    openShop({1, 2});
    // Pages under the lower-case names of the earlier version, with the space kept.
    for (int page = 1; page <= 3; ++page)
        TestSupport::TestEnvironment::writeFile(folder() + u"alpha search%1.html"_s.arg(page),
                                                resultPage(page, 3, "alpha-search", 2, 4));
    TestSupport::TestEnvironment::writeFile(folder() + u"beta1.html"_s, "<html>No results</html>");
    TestSupport::TestEnvironment::writeFile(folder() + u"Shop.html"_s, "recorded report");
    clickOn(w->Command1[1]);
    // Beta's single page counts as one page with no position; neither row has a status, since no
    // run took place.
    EXPECT_EQ(columns(1) + u'/' + columns(2), u"3|14|/1||"_s);
    const QByteArray html = report();
    EXPECT_TRUE(html.contains("<b>Page: 2 Position: 14</b>"));
    EXPECT_TRUE(html.contains("<a href=alpha%20search3.html>"));
    EXPECT_TRUE(html.contains("<li>No documents match the query !</blink><br>"));
    EXPECT_EQ(env.shellRequests.size(), 1);

    ASSERT_TRUE(QDir(folder()).removeRecursively());
    // A file where the folder goes makes the start fail with its own box.
    TestSupport::TestEnvironment::writeFile(folder().chopped(1), "a file where the folder goes");
    env.dialogs.answerMessage(Platform::Ok);
    myPreference().setPromptConnection(0);
    clickOn(w->Command1[0]);
    EXPECT_TRUE(env.dialogs.prompts().constLast().startsWith(u"RankingConnect_Error: "_s));
    EXPECT_EQ(status(), u"The search could not be started."_s);
}

// Mid-run the profile box and every field the run read take no click or key; Yes to the end
// question writes the run's own profile's report, and the other profile gets none.
TEST_F(RankingWindow, ARunOwnsItsProfileAndTheReportAtItsEnd)
{
    writeEngines({{"Alpha Search"}, {"Beta"}});
    TestSupport::TestEnvironment::writeFile(profileFile(), profileText("Shop", {1}) + profileText("Other", {2}));
    QList<QPair<QPointer<QTcpSocket>, QByteArray>> held;
    bool holding = true;
    // Holds every request while holding is set, so the run stays mid-way while the test tries the
    // controls.
    server.setHandler([&](QTcpSocket *client, const QByteArray &request) {
        if (holding)
            held.append({client, request});
        else
            answer(client, request);
    });
    open();
    myPreference().setPromptConnection(0);
    clickOn(w->Command1[0]);
    ASSERT_TRUE(server.waitForRequests(1, 3000));
    // Tries the profile box by mouse and by keys; both must fail to move it off Shop.
    clickOn(w->cboProfile);
    if (QAbstractItemView *list = w->cboProfile->view(); list->isVisible()) {
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
    }
    QTest::keyClick(w->cboProfile, Qt::Key_Down);
    EXPECT_EQ(w->cboProfile->currentText(), u"Shop"_s);
    EXPECT_EQ(w->engineRow(1)->checkState(0), Qt::Checked);
    // Every field the run read is disabled, the engine list included.
    for (QWidget *input : std::initializer_list<QWidget *>{w->cboProfile, w->cboSiteURL, w->txtKeyword, w->Option1[1],
                                                            w->txtPageLinks, w->lsvRankingEngines})
        EXPECT_FALSE(input->isEnabled()) << input->metaObject()->className();

    holding = false;
    // Releases the held requests; a socket that has gone is skipped.
    for (const auto &[client, request] : held) {
        if (client)
            answer(client, request);
    }
    env.dialogs.answerMessage(Platform::Yes);
    ASSERT_TRUE(Platform::waitUntil([this] { return !w->ranking().isRunning(); }, 8000));
    EXPECT_EQ(env.dialogs.prompts(), QStringList{QString::fromLatin1(kDone)});
    EXPECT_EQ(env.shellRequests, QStringList{u"open:"_s + folder() + u"Shop.html"_s});
    EXPECT_TRUE(report().contains("<b>Page: 2 Position: 14</b>"));
    EXPECT_EQ(profileValue(u"Shop"_s, u"ReportFile"_s), u"Reports/Ranking/Shop/Shop.html"_s);
    // The other profile gets no report, no path and no date.
    EXPECT_TRUE(profileValue(u"Other"_s, u"ReportFile"_s).isEmpty() && profileValue(u"Other"_s, u"Date"_s).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder(u"Other"_s)));
    EXPECT_TRUE(w->cboProfile->isEnabled() && w->lsvRankingEngines->isEnabled());
}

// "Other" runs (Beta completes), then "Shop" (Alpha is stopped after its first page, Beta fails
// after its first): each profile's report tells how its own engines ended, also after the
// window is closed and opened again.
TEST_F(RankingWindow, StatusesBelongToTheirProfileAlsoAfterARestart)
{
    writeEngines({{"Alpha Search"}, {"Beta"}});
    TestSupport::TestEnvironment::writeFile(profileFile(), profileText("Shop", {1, 2}) + profileText("Other", {2}));
    bool shopRun = false;
    // During Shop's run, Alpha's page 2 gets no reply and Beta's page 2 connection is closed
    // without a reply.
    server.setHandler([&](QTcpSocket *client, const QByteArray &request) {
        const QByteArray path = requestPath(request);
        if (shopRun && path == "/alpha-search/2")
            return;   // silent until Stop
        if (shopRun && path == "/beta/2")
            return client->disconnectFromHost();   // closed without a reply
        answer(client, request);
    });
    open();
    TestSupport::chooseItem(w->cboProfile, 1);
    // Other ticks only Beta, row 2, which completes 3 pages.
    ASSERT_TRUE(runAnswering(Platform::No));
    EXPECT_EQ(columns(2), u"3||Completed"_s);

    shopRun = true;
    TestSupport::chooseItem(w->cboProfile, 0);
    // Shop's rows show nothing of Other's run.
    EXPECT_EQ(columns(2), u"||"_s);   // Other's run is not Shop's
    myPreference().setPromptConnection(0);
    clickOn(w->Command1[0]);
    ASSERT_TRUE(Platform::waitUntil(
        [this] { return cell(2, 3) == u"Failed"_s && !requestLines().filter(u"/alpha-search/2 "_s).isEmpty(); }, 5000));
    clickOn(w->Command1[0]);   // Stop
    EXPECT_EQ(columns(1) + u'/' + columns(2), u"1||Cancelled/1||Failed"_s);

    // The second pass repeats the checks after a reopen; each pass opens two reports, hence 4 in
    // all.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "same window" : "reopened");
        reportOf(1);
        EXPECT_EQ(columns(1) + u'/' + columns(2), u"||/3|14|Completed"_s);
        const QByteArray other = TestSupport::TestEnvironment::readFile(folder(u"Other"_s) + u"Other.html"_s);
        EXPECT_TRUE(other.contains("Completed") && !other.contains("Failed"));
        reportOf(0);
        EXPECT_EQ(columns(1) + u'/' + columns(2), u"1||Cancelled/1||Failed"_s);
        EXPECT_FALSE(report().contains("Not Found"));
        w->close();
        TestSupport::TestEnvironment::dropQueuedCalls();
        open();
    }
    EXPECT_EQ(env.shellRequests.size(), 4);
}

// Beside the pages of "Top", ".Dot", "Web" (which fails) and "Gamma" (not ticked) lie files of
// every name shape. The run replaces the pages of the engines that saved a new first page, under
// both namings, and touches nothing else.
TEST_F(RankingWindow, OldPagesGoOnlyWhenReplacedAndOnlyTheProgramsOwn)
{
    writeEngines({{"Top"}, {".Dot"}, {"Web", "Link", "http://127.0.0.1:1"}, {"Gamma"}});
    // Top, .Dot and Web are ticked; Gamma is not.
    writeProfile({1, 2, 3}, "1");
    // The pages of Top and .Dot under both namings, which the new first pages replace.
    const QStringList replaced = {u"Top[1].html"_s, u"Top[2].html"_s, u"top1.html"_s, u"top2.html"_s, u"top3.html"_s,
                                  u".Dot[1].html"_s, u".dot1.html"_s};
    // Near-miss names and the pages of Web, which fails, and of Gamma, which is not ticked; the
    // run must leave each of them in place.
    QStringList kept = {u"Web[1].html"_s, u"web1.html"_s, u"web2024.html"_s, u"Gamma[1].html"_s, u"gamma1.html"_s,
                        u"Shop.html"_s, u"notes.html"_s, u"top10.html"_s, u"Top[4].html"_s, u"Top1.html"_s,
                        u"TOP[2].html"_s, u"top\u0664.html"_s, u"top01.html"_s, u".top1.html"_s, u"topaz1.html"_s,
                        u"Topaz[1].html"_s, u".dot[2].html"_s};
    for (const QString &file : replaced + kept)
        TestSupport::TestEnvironment::writeFile(folder() + file, "earlier");
    open();
    ASSERT_TRUE(runAnswering(Platform::No));
    EXPECT_EQ(columns(1) + u'/' + columns(2) + u'/' + columns(3), u"1||Completed/1||Completed/0||Failed"_s);
    // Adds the new first pages and the run file, and sorts the list to match the folder's order.
    kept += {u"Top[1].html"_s, u".Dot[1].html"_s, u"[run].ini"_s};
    kept.sort();
    EXPECT_EQ(folderFiles(), kept);
    // The first pages hold what the server sent in this run, not the "earlier" text.
    EXPECT_TRUE(TestSupport::TestEnvironment::readFile(pageFile(u"Top"_s, 1)).contains("/top/2"));
    EXPECT_TRUE(TestSupport::TestEnvironment::readFile(pageFile(u".Dot"_s, 1)).contains("/.dot/2"));
}

// Profile "web2" names its report as an earlier version named page 2 of engine "Web": the report
// is neither read nor removed as a page.
TEST_F(RankingWindow, TheReportIsNeverAPage)
{
    writeEngines({{"Web"}});
    // The report of profile "web2" is "web2.html", the same name that the earlier version gave to
    // page 2 of engine "Web".
    TestSupport::TestEnvironment::writeFile(profileFile(), profileText("web2", {1}));
    for (const QString &file : {u"web1.html"_s, u"web2.html"_s, u"web3.html"_s})
        TestSupport::TestEnvironment::writeFile(folder(u"web2"_s) + file, resultPage(1, 3, "web", 1, 4));
    open();
    clickOn(w->Command1[1]);
    // Get Report reads one page at position 4 and does not take the report for page 2.
    EXPECT_EQ(columns(1), u"1|4|"_s);
    pagesServed = 1;
    ASSERT_TRUE(runAnswering(Platform::No));
    EXPECT_EQ(folderFiles(u"web2"_s),
              (QStringList{u"Web[1].html"_s, u"[run].ini"_s, u"web2.html"_s, u"web3.html"_s}));
}

// Pages whose every anchor names the site: the row lists the first positions and how many more,
// and the report lists a bounded share of the results.
TEST_F(RankingWindow, AReportOfHostilePagesStaysBounded)
{
    openShop();
    QByteArray page = "<!--results-->";
    // 600 anchors on each of 3 pages give 1800 hits.
    for (int i = 1; i <= 600; ++i)
        page += "<a href=\"http://www.shop.example/p" + QByteArray::number(i) + "\">Shop</A>";
    for (int n = 1; n <= 3; ++n)
        TestSupport::TestEnvironment::writeFile(pageFile(u"Alpha Search"_s, n), page);
    clickOn(w->Command1[1]);
    // The row lists the first ten positions and the other 1790 (1800 - 10).
    EXPECT_EQ(columns(1), u"3|1, 2, 3, 4, 5, 6, 7, 8, 9, 10 and 1790 more|"_s);
    const QByteArray html = report();
    // Page 1 lists all 600, page 2 lists 400 (the last being position 1000) and page 3 lists none,
    // so 1000 positions are listed in all.
    EXPECT_EQ(html.count("Position: "), AnchorBudget::kAnchors);
    EXPECT_TRUE(html.contains("<b>Page: 2 Position: 1000</b>"));
    EXPECT_TRUE(html.contains("<li>(200 more results of this page are not listed)<br>\r\n<br><b>Page 3: </b>"));
    EXPECT_TRUE(html.contains("<li>(600 more results of this page are not listed)<br>\r\n</ol>"));
}

} // namespace

// In the user's own code page a keyword in its script goes out in the request as the code page's
// bytes, as "café" goes in Windows-1252, and a profile named and filled in it is stored so and
// shown again when the window opens anew.
TEST_F(RankingWindow, TheUsersCodePageCarriesItsKeywordsIntoTheRequestAndTheProfile)
{
    // Sets a code page in which the keywords and the name typed below can be held.
    ASSERT_TRUE(Platform::setCodePage(1251));
    openShop();
    myPreference().setPromptConnection(0);
    QTest::keyClick(w->txtKeyword, Qt::Key_A, Qt::ControlModifier);
    TestSupport::typeText(w->txtKeyword, u"купить"_s);
    env.dialogs.answerInput(u"Магазин"_s);
    clickOn(w->Command2[0]);
    const QByteArray profiles = TestSupport::TestEnvironment::readFile(profileFile());
    // The profile file holds the name and the keywords as code-page bytes, not as UTF-8.
    EXPECT_TRUE(profiles.contains("\r\n[\xCC\xE0\xE3\xE0\xE7\xE8\xED]\r\n")) << profiles.constData();
    EXPECT_TRUE(profiles.contains("\r\nKeyword=\xEA\xF3\xEF\xE8\xF2\xFC\r\n")) << profiles.constData();

    env.dialogs.answerMessage(Platform::No);   // the end of the run's question
    clickOn(w->Command1[0]);
    ASSERT_TRUE(Platform::waitUntil([this] { return !w->ranking().isRunning(); }, 8000));
    ASSERT_FALSE(server.requests().isEmpty());
    const QByteArray first = server.requests()[0];
    // The request carries the same bytes as the profile, percent-free, in its query.
    EXPECT_TRUE(first.left(first.indexOf('\r')).contains("q=\xEA\xF3\xEF\xE8\xF2\xFC")) << first.constData();

    w->close();
    TestSupport::TestEnvironment::dropQueuedCalls();
    open();
    EXPECT_EQ(profileNames(), (QStringList{u"Shop"_s, u"Магазин"_s}));
    TestSupport::chooseItem(w->cboProfile, 1);
    EXPECT_EQ(w->txtKeyword->text(), u"купить"_s);
    // Two prompts: the name asked for by Add and the box at the end of the run.
    EXPECT_EQ(env.dialogs.prompts().size(), 2);   // the name asked for and the end of the run
}
