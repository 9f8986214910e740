// The engine builder window offscreen: saving the controls into records, loading them back, the
// row editing, the toolbar commands, the page fetch from a server on 127.0.0.1 and closing.
#include "support/FailingWrites.h"
#include "support/LoopbackServer.h"
#include "support/UserInput.h"
#include "sitedata/MainObjectFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>

#include "core/clsPreference.h"
#include "core/modCommon.h"
#include "enginedata/EngineDefinition.h"
#include "enginedata/frmEngineBuilder.h"
#include "platform/CommonControls.h"
#include "platform/EventLoop.h"
#include "platform/KeyedListView.h"
#include "sitedata/EngineCollection.h"
#include "transport/frmHTTP.h"

using namespace Qt::StringLiterals;
using TestSupport::LoopbackServer;
using TestSupport::TestEnvironment;
using TestSupport::clickOn;

namespace {

// Upper bound in milliseconds for every wait on the loopback server or on the fetched page.
// Platform::waitUntil returns false when it runs out, and the ASSERTs on it turn that into a
// failure.
constexpr int kWaitMs = 8000;

// Every test starts from a freshly written category file, a timeout preference and a shown builder
// window. TearDown undoes what a test may leave behind: pending questions, an open window and
// engines added to the shared collection.
class Builder : public MainObjectTest {
protected:
    void SetUp() override
    {
        MainObjectTest::SetUp();
        // The load test traces this file. The first line comes before any bracket and gives no
        // row. "[Arts]" gives Arts, plus Music and Theatre under it. "[Shopping]" gives Shopping
        // and Retail. The second "Music" and the child "Shopping" repeat existing keys and give no
        // row, and "[]" adds nothing. That leaves five rows.
        writeProgramFile(u"cat.vqs"_s, crlf({"Lines before any main category give no row", "[Arts]", "Music", "Theatre",
                                             "[Shopping]", "Music", "Shopping", "Retail", "[]"}));
        myPreference().setTimeOut(2);
        // The window is opened last so it is built after the category file and the preference are
        // in place.
        openBuilder();
    }
    void TearDown() override
    {
        // Closing may raise a question box, for example after a failed write. Accepting everything
        // here keeps TearDown from waiting on an answer nobody queued.
        env.dialogs.acceptAllMessages();
        // loadedInstance is null once the window has closed, so tests that already closed it skip
        // this step.
        if (frmEngineBuilder *open = frmEngineBuilder::loadedInstance())
            open->close();
        // Run after every close in this file. The tests check loadedInstance for null only once
        // this call has run.
        TestEnvironment::dropQueuedCalls();
        // Several tests add engines to the shared collection, such as "Falcon Search". Clearing it
        // keeps those names from refusing saves in later tests.
        myEngines().clear();
        MainObjectTest::TearDown();
    }

    // The shown window, as the user meets it.
    void openBuilder()
    {
        b = frmEngineBuilder::instance();
        // Fails the test, without stopping it, if the window did not become visible.
        EXPECT_TRUE(TestSupport::showWindow(b));
    }
    // The toolbar button of a command: "New", "Save", "Delete", "Merge" or "Exit".
    void press(const QString &key)
    {
        // Matches the command key against each action's data string, then clicks the widget the
        // toolbar made for that action, so the real click path runs.
        for (QAction *action : b->Toolbar1Buttons) {
            if (action->data().toString() == key)
                return TestSupport::clickOn(b->Toolbar1->widgetForAction(action));
        }
        // An unknown key fails the test with the key named instead of silently clicking nothing.
        ADD_FAILURE() << "no toolbar button " << key.toStdString();
    }
    // Goes through the window's menu bar. In these tests File item 0 is New, 2 Save, 3 Delete, 5
    // Merge, 6 writes and opens the name list, and 8 Exit.
    void chooseMenu(QAction *item) { TestSupport::chooseFromMenuBar(b->findChild<QMenuBar *>(), item); }
    void clickDataField(const QString &key)
    {
        // The row click is made on the Fields tab, so the tab is selected before the row.
        TestSupport::clickTab(b->SSTab1, frmEngineBuilder::FieldsTab);
        TestSupport::clickRow(b->lsvDataFields, b->lsvDataFields->rowByKey(key));
    }
    // Sets only the name and the action. The default action is a full http URL, so the action
    // check at save passes unless a test passes another value.
    void fill(const QString &name, const QString &action = u"http://www.shop.example/cgi-bin/add"_s)
    {
        b->txtEngineName->setText(name);
        b->txtAction->setText(action);
    }
    bool saveNew(const QString &name)
    {
        // New asks for a name in an input box, so every caller queues answerInput before calling
        // this. fill then sets the name the save uses.
        press(u"New"_s);   // answered by the queued input
        fill(name);
        return b->saveEngineData();
    }
    QStringList engineNames() const
    {
        QStringList names;
        for (int i = 0; i < b->lstEngines->count(); ++i)
            names << b->lstEngines->item(i)->text();
        return names;
    }
    // Each list entry carries in Qt::UserRole the index of its record in the store. This reads the
    // stored record rather than the list text, which can differ: an entry saved again as "SHOP"
    // still shows "Shop".
    const CustomEngineRecord &record(int entry) const
    {
        return b->store().records().at(b->lstEngines->item(entry)->data(Qt::UserRole).toLongLong());
    }
    // Category rows are keyed by the child name alone, for example "Music", while their shown text
    // is "Arts >> Music".
    QTreeWidgetItem *mapping(const QString &key) const { return b->lsvCategory->rowByKey(key); }
    void closeBuilder()
    {
        b->close();
        TestEnvironment::dropQueuedCalls();
    }
    // The custom engine file. The tests read it after closing, because the window writes its
    // records when it closes.
    QByteArray customFile() const { return TestEnvironment::readFile(enginePath(u"vqzengc.dat"_s)); }

    frmEngineBuilder *b = nullptr;
};

} // namespace

// A fresh window lists the five rows traced in SetUp, all unmapped, with the default request
// category, engine type and site level, an engine count of zero and four tabs.
TEST_F(Builder, LoadFillsTheListsAndDefaults)
{
    QStringList rows;
    // Each row is reduced to "key|shown text|image key" so one list comparison checks order, keys,
    // texts and tick images together.
    for (QTreeWidgetItem *row : b->lsvCategory->rows())
        rows << Platform::itemKey(row) + u"|"_s + row->text(0) + u"|"_s + itemImageKey(row);
    EXPECT_EQ(rows, QStringList({u"Arts|Arts|TickOff"_s, u"Music|Arts >> Music|TickOff"_s, u"Theatre|Arts >> Theatre|TickOff"_s,
                                 u"Shopping|Shopping|TickOff"_s, u"Retail|Shopping >> Retail|TickOff"_s}));
    EXPECT_EQ(b->cboCategory->currentText(), u"Yes"_s);
    EXPECT_EQ(b->cboEngineType->currentText(), u"General Engine"_s);
    EXPECT_EQ(b->cboSiteLevel->currentText(), u"1"_s);
    EXPECT_EQ(b->lblEngines->text(), u"Engines: 0"_s);
    EXPECT_EQ(b->SSTab1->count(), 4);
}

TEST_F(Builder, RefusedSavesShowTheirMessageAndChangeNothing)
{
    // A tab of -1 means the refusal leaves the tab where it was, the Settings tab chosen before
    // each save. The name "  " counts as empty. Both a non-number and 40000 are refused as site
    // levels.
    const struct { const char *name, *action, *siteLevel, *prompt; int tab; } cases[] = {
        {"  ", "http://x.example/", "1", "Please enter engine name.", frmEngineBuilder::SourceTab},
        {"Shop]s", "http://x.example/", "1", "An engine name cannot contain ']'.", -1},
        {"Shop", "/cgi-bin/add", "1", "Invalid Action Field ! Please make sure to use FULL URL path.", frmEngineBuilder::FieldsTab},
        {"Shop", "http://x.example/", "abc", "saveEngineData_Error:", -1},
        {"Shop", "http://x.example/", "40000", "saveEngineData_Error:", -1},
    };
    // Every refusal box is closed with its default answer.
    env.dialogs.acceptAllMessages();
    for (const auto &c : cases) {
        // The log is cleared per case so the size check counts only this save's box.
        env.dialogs.clearLog();
        b->SSTab1->setCurrentIndex(frmEngineBuilder::SettingsTab);
        fill(QLatin1String(c.name), QLatin1String(c.action));
        b->cboSiteLevel->setEditText(QLatin1String(c.siteLevel));
        EXPECT_FALSE(b->saveEngineData());
        ASSERT_EQ(env.dialogs.shown().size(), 1);
        EXPECT_TRUE(env.dialogs.shown()[0].prompt.startsWith(QLatin1String(c.prompt))) << c.prompt;
        EXPECT_EQ(b->SSTab1->currentIndex(), c.tab < 0 ? int(frmEngineBuilder::SettingsTab) : c.tab);
        EXPECT_EQ(b->lstEngines->count(), 0);
        // A refused save neither adds a list entry nor a record.
        EXPECT_TRUE(b->store().records().isEmpty());
    }
}

TEST_F(Builder, ModeFollowsRequestCategoryTypeAndMappedRows)
{
    // Traced through the saves: with no mapped row, request category index 1 with type 1 saves
    // "Y", index 1 with type 2 saves "F", and index 0 saves "N". Once a row is mapped the mode is
    // "Y" whatever the other two controls say.
    const struct { int requestCategory, type; const char *mapped, *mode; } cases[] = {
        {1, 2, "", "F"}, {1, 1, "", "Y"}, {0, 1, "", "N"}, {0, 2, "Tunes", "Y"}, {1, 2, "Tunes", "Y"},
    };
    int n = 0;
    for (const auto &c : cases) {
        // Clears what the previous case left, including mapped rows, before the next case's
        // settings are chosen.
        b->ClearFields();
        // A distinct name per case makes each save add a new record, so last() is always this
        // case's record.
        fill(u"Engine "_s + QString::number(++n));
        TestSupport::clickTab(b->SSTab1, frmEngineBuilder::FieldsTab);
        TestSupport::chooseItem(b->cboCategory, c.requestCategory);
        TestSupport::clickTab(b->SSTab1, frmEngineBuilder::SettingsTab);
        TestSupport::chooseItem(b->cboEngineType, c.type);
        // An empty mapped value means no category data at all, so the mode comes from the two
        // combo boxes alone.
        b->setCategoryData(c.mapped[0] ? u"Music="_s + QLatin1String(c.mapped) : QString());
        ASSERT_TRUE(b->saveEngineData());
        EXPECT_EQ(b->store().records().last().Category, QLatin1String(c.mode)) << n;
        EXPECT_EQ(b->store().records().last().CategoryData, c.mapped[0] ? u"Music=Tunes"_s : QString());
    }
}

// Each case loads a single stored record into the controls and then saves it as a new one.
TEST_F(Builder, LoadedRecordsShowAndSaveBackTheirModes)
{
    // The builder cannot express "C" or "G": they show as No and save as "N".
    const struct { const char *mode, *type, *shown, *saved; } cases[] = {
        {"F", "FFA", "Yes", "F"}, {"Y", "DIR", "Yes", "Y"}, {"C", "DIR", "No", "N"}, {"G", "ENG", "No", "N"},
    };
    for (const auto &c : cases) {
        CustomEngineRecord r;
        r.Name = QLatin1String(c.mode) + u" engine"_s;
        r.Category = QLatin1String(c.mode);
        r.Type = QLatin1String(c.type);
        r.Action = u"http://x.example/"_s;
        r.SiteLevel = 4;
        b->store().records() = {r};
        // Loads record 0 into the controls; site level 4 must appear in the combo as "4".
        b->getEngineData(0);
        EXPECT_EQ(b->cboCategory->currentText(), QLatin1String(c.shown)) << c.mode;
        EXPECT_EQ(b->cboSiteLevel->currentText(), u"4"_s);
        // The list and the store are emptied so the next save appends a fresh record instead of
        // updating the loaded one.
        b->lstEngines->clear();
        b->store().records().clear();
        ASSERT_TRUE(b->saveEngineData());
        EXPECT_EQ(b->store().records().last().Category, QLatin1String(c.saved)) << c.mode;
    }
}

TEST_F(Builder, UrlsGetASchemeAndAnEngineSavedUnderAnotherCaseIsUpdated)
{
    fill(u"Shop"_s);
    b->txtEngineURL->setText(u"example.com"_s);
    b->txtSubmitURL->setText(u"ftp://x"_s);
    ASSERT_TRUE(b->saveEngineData());
    EXPECT_EQ(b->txtEngineURL->text(), u"http://example.com"_s);
    EXPECT_EQ(b->txtSubmitURL->text(), u"ftp://x"_s);
    EXPECT_EQ(b->lstEngines->currentRow(), 0);

    // A second save whose name differs only in case updates the same entry. The list text stays
    // "Shop", the record takes "SHOP" and the new action, and the count stays 1.
    fill(u"SHOP"_s, u"http://shop.example/v2"_s);
    ASSERT_TRUE(b->saveEngineData());
    EXPECT_EQ(engineNames(), QStringList({u"Shop"_s}));
    EXPECT_EQ(record(0).Name, u"SHOP"_s);
    EXPECT_EQ(record(0).Action, u"http://shop.example/v2"_s);
    EXPECT_EQ(b->lblEngines->text(), u"Engines: 1"_s);
    closeBuilder();
    // The record is written on close under its latest name.
    EXPECT_TRUE(customFile().startsWith("Name=SHOP\r\n"));
}

TEST_F(Builder, QueryRowsKeepTheirStoredValuesUntilTheUserChangesOne)
{
    // Pairs split at '&'. "bare" has no '=' and gives no row. The value is split at the first '='
    // only, so c's value is "x=y".
    b->setQueryData(u"a=1&bare&c=x=y"_s);
    ASSERT_EQ(b->lsvDataFields->rows().size(), 2);
    EXPECT_EQ(b->lsvDataFields->rowByKey(u"c"_s)->text(1), u"x=y"_s);

    // Percent and plus encoded values are saved back unchanged if no row is edited.
    const QString stored = u"p=%2F&q=a+b&r=%25&e=<EMAIL>"_s;
    b->setQueryData(stored);
    fill(u"Round Trip"_s);
    ASSERT_TRUE(b->saveEngineData());
    EXPECT_EQ(record(0).Query, stored);

    // The value box shows the decoded text: "a+b" shows as "a b", and "%25" as "%".
    clickDataField(u"q"_s);
    EXPECT_EQ(b->txtValue->text(), u"a b"_s);
    // Updating with unchanged text keeps "q=a+b", not a fresh encoding of "a b".
    clickOn(b->cmdUpdate[0]);   // shown text unchanged: the stored form stays
    clickDataField(u"r"_s);
    EXPECT_EQ(b->txtValue->text(), u"%"_s);
    b->txtValue->setText(u"x/y z"_s);
    // Return in the value box applies the edit like the update button. The new text "x/y z" is
    // stored encoded as "x%2Fy+z".
    QTest::keyClick(b->txtValue, Qt::Key_Return);
    clickDataField(u"e"_s);
    // Renaming the field keeps its stored value, so "e=<EMAIL>" becomes "mail=<EMAIL>" in the same
    // position.
    b->txtFieldName->setText(u"mail"_s);
    clickOn(b->cmdUpdate[0]);
    ASSERT_TRUE(b->saveEngineData());
    EXPECT_EQ(record(0).Query, u"p=%2F&q=a+b&r=x%2Fy+z&mail=<EMAIL>"_s);
}

TEST_F(Builder, MappingRowsFollowTheCategoryStringAndTheEditors)
{
    // Items are separated by '>' and a trailing '>' gives no item. "Gone" has no category row, so
    // it is reported in the error log and dropped. Mapped rows show the "Tick" image.
    b->setCategoryData(u"Gone=1>Music=Tunes>Retail=Shops>"_s);
    EXPECT_EQ(mapping(u"Music"_s)->text(1), u"Tunes"_s);
    EXPECT_EQ(itemImageKey(mapping(u"Retail"_s)), u"Tick"_s);
    EXPECT_TRUE(errorLog().contains("Gone"));

    TestSupport::clickTab(b->SSTab1, frmEngineBuilder::CategoryTab);
    TestSupport::clickRow(b->lsvCategory, mapping(u"Theatre"_s));
    // Clicking an unmapped row fills the default category with the row's shown text and offers the
    // row key as the engine category. Applying that unchanged maps Theatre to "Theatre".
    EXPECT_EQ(b->txtDefaultCategory->text(), u"Arts >> Theatre"_s);
    EXPECT_EQ(b->txtEngineCategory->text(), u"Theatre"_s);
    clickOn(b->cmdUpdateCategory);
    EXPECT_EQ(itemImageKey(mapping(u"Theatre"_s)), u"Tick"_s);

    b->lsvCategory->clearSelection();
    mapping(u"Music"_s)->setSelected(true);
    mapping(u"Retail"_s)->setSelected(true);
    b->lsvCategory->setFocus();
    // Delete in the list clears the mapping of every selected row, not just the current one.
    QTest::keyClick(b->lsvCategory, Qt::Key_Delete);
    for (const QString &key : {u"Music"_s, u"Retail"_s}) {
        EXPECT_TRUE(mapping(key)->text(1).isEmpty());
        EXPECT_EQ(itemImageKey(mapping(key)), u"TickOff"_s);
    }
    fill(u"Mapped"_s);
    ASSERT_TRUE(b->saveEngineData());
    // Only Theatre is still mapped after the deletes, and a single item is saved without a
    // trailing '>'.
    EXPECT_EQ(record(0).CategoryData, u"Theatre=Theatre"_s);
}

TEST_F(Builder, RowActionsWithoutAValidSelectionDoNothing)
{
    // Both buttons below are pressed with nothing selected; neither the field rows nor Music's
    // mapping may change.
    b->setQueryData(u"a=1&b=2"_s);
    b->setCategoryData(u"Music=Tunes"_s);
    b->lsvDataFields->clearSelection();
    b->lsvCategory->clearSelection();
    b->txtEngineCategory->setText(u"Changed"_s);
    TestSupport::clickTab(b->SSTab1, frmEngineBuilder::FieldsTab);
    clickOn(b->cmdUpdate[1]);
    TestSupport::clickTab(b->SSTab1, frmEngineBuilder::CategoryTab);
    clickOn(b->cmdUpdateCategory);
    EXPECT_EQ(b->lsvDataFields->rows().size(), 2);
    EXPECT_EQ(mapping(u"Music"_s)->text(1), u"Tunes"_s);

    clickDataField(u"a"_s);
    // The second update button removes the clicked row "a".
    clickOn(b->cmdUpdate[1]);
    b->txtFieldName->setText(u"a"_s);
    b->txtValue->setText(u"9"_s);
    // Update after the removal finds no remembered row, so it neither re-adds "a" nor touches "b".
    clickOn(b->cmdUpdate[0]);   // the remembered row has gone
    ASSERT_EQ(b->lsvDataFields->rows().size(), 1);
    EXPECT_EQ(b->lsvDataFields->rows()[0]->text(1), u"2"_s);

    b->txtFieldName->clear();
    env.dialogs.answerMessage(Platform::Ok);
    // An empty field name is refused in a box titled "Update".
    clickOn(b->cmdUpdate[0]);
    EXPECT_EQ(env.dialogs.shown().last().title, u"Update"_s);
}

TEST_F(Builder, ATagThatNeverClosesStopsGetFieldsAndKeepsTheRowsSoFar)
{
    // The second input tag never closes, so parsing stops there. The "url" row found before it is
    // kept, and the action is taken from the form tag.
    modCommon::setMultiLineText(b->txtSource, u"<form action=http://x.example/>\r\n<input name=url>\r\n<input name=open"_s);
    env.dialogs.answerMessage(Platform::Ok);
    clickOn(b->cmdGetFields);
    EXPECT_EQ(env.dialogs.shown().last().title, QLatin1String(Platform::kApplicationTitle));
    EXPECT_EQ(b->lsvDataFields->rows().size(), 1);
    EXPECT_EQ(b->txtAction->text(), u"http://x.example/"_s);
    // After the stop, the tab, the request category and the enabled Get Fields button all stay as
    // they were. A complete parse changes all three, as the fetch test shows.
    EXPECT_EQ(b->SSTab1->currentIndex(), int(frmEngineBuilder::SourceTab));
    EXPECT_EQ(b->cboCategory->currentText(), u"Yes"_s);
    EXPECT_TRUE(b->cmdGetFields->isEnabled());
}

TEST_F(Builder, NewRefusesMainDatabaseNamesAndAcceptsCustomOnes)
{
    auto engine = std::make_unique<clsEngines>();
    engine->Name = u"Falcon Search"_s;
    myEngines().add(std::move(engine));
    // Names of the main engine database are compared ignoring case, so "FALCON search" is refused
    // and the name box stays empty.
    env.dialogs.answerInput(u"FALCON search"_s);
    env.dialogs.answerMessage(Platform::Ok);
    press(u"New"_s);
    EXPECT_EQ(env.dialogs.shown().last().title, u"New Engine"_s);
    EXPECT_TRUE(b->txtEngineName->text().isEmpty());

    // Custom names are not refused by New, even when one already exists in another case. The menu
    // New accepts "shop" and goes to the Source tab.
    env.dialogs.answerInput(u" Shop "_s);
    ASSERT_TRUE(saveNew(u"Shop"_s));
    env.dialogs.answerInput(u"shop"_s);
    chooseMenu(b->mnuFileItems[0]);
    EXPECT_EQ(b->txtEngineName->text(), u"shop"_s);
    EXPECT_EQ(b->SSTab1->currentIndex(), int(frmEngineBuilder::SourceTab));
    fill(u"shop"_s, u"http://shop.example/new"_s);
    // The menu Save with "shop" updates the existing "Shop" entry rather than adding one.
    chooseMenu(b->mnuFileItems[2]);
    EXPECT_EQ(engineNames(), QStringList({u"Shop"_s}));
    EXPECT_EQ(record(0).Action, u"http://shop.example/new"_s);
}

TEST_F(Builder, DeletingRenumbersTheEntriesAndClosingWritesTheRest)
{
    // Each engine is saved twice. The second save updates the same entry and adds its language.
    for (const QString &name : {u"One"_s, u"Two"_s, u"Three"_s}) {
        env.dialogs.answerInput(name);
        ASSERT_TRUE(saveNew(name));
        b->txtLanguage->setText(name + u" language"_s);
        ASSERT_TRUE(b->saveEngineData());
    }
    TestSupport::clickRow(b->lstEngines, b->lstEngines->item(0));
    env.dialogs.answerMessage(Platform::Yes);
    // Deleting the first entry shows the entry that moved into its place.
    press(u"Delete"_s);
    EXPECT_TRUE(env.dialogs.shown().last().prompt.endsWith(u"Are you sure you want delete this engine : One ?"_s));
    EXPECT_EQ(b->txtEngineName->text(), u"Two"_s);
    env.dialogs.answerInput(u"Four"_s);
    ASSERT_TRUE(saveNew(u"Four"_s));
    ASSERT_EQ(engineNames(), QStringList({u"Two"_s, u"Three"_s, u"Four"_s}));
    // After a delete and an add, clicking each entry shows its own record, so the stored indexes
    // follow the renumbered entries.
    for (int i = 0; i < 3; ++i) {
        TestSupport::clickRow(b->lstEngines, b->lstEngines->item(i));
        EXPECT_EQ(b->txtEngineName->text(), engineNames()[i]);
    }
    // The loop ended on "Four", which was saved without a language, while "Three" still shows its
    // own.
    EXPECT_EQ(b->txtLanguage->text(), QString());
    TestSupport::clickRow(b->lstEngines, b->lstEngines->item(1));
    EXPECT_EQ(b->txtLanguage->text(), u"Three language"_s);

    // With no entry selected the question names none and Yes does nothing.
    b->lstEngines->clearSelection();
    env.dialogs.answerMessage(Platform::Yes);
    press(u"Delete"_s);
    // With no selection the question holds an empty name, and Yes removes nothing.
    EXPECT_TRUE(env.dialogs.shown().last().prompt.endsWith(u"engine :  ?"_s));
    EXPECT_EQ(b->lstEngines->count(), 3);
    closeBuilder();
    // The written file is read back on its own: three records, in list order.
    CustomEngineStore written(env.engineDataFolder());
    written.load();
    ASSERT_EQ(written.records().size(), 3);
    EXPECT_EQ(written.records()[2].Name, u"Four"_s);
}

TEST_F(Builder, DeletingTheLastEntryEmptiesTheControlsAndLeavesNoFiles)
{
    closeBuilder();
    // A one-record custom file is written before the window opens, so it is loaded at open.
    env.writeFile(enginePath(u"vqzengc.dat"_s), crlf({"Name=Only", "Action=http://only.example/"}));
    openBuilder();
    ASSERT_EQ(engineNames(), QStringList({u"Only"_s}));
    TestSupport::clickRow(b->lstEngines, b->lstEngines->item(0));
    EXPECT_EQ(b->txtAction->text(), u"http://only.example/"_s);
    env.dialogs.answerMessage(Platform::Yes);
    // The menu Delete on the last entry clears the controls and the count.
    chooseMenu(b->mnuFileItems[3]);
    EXPECT_TRUE(b->txtEngineName->text().isEmpty());
    EXPECT_TRUE(b->txtAction->text().isEmpty());
    EXPECT_EQ(b->lblEngines->text(), u"Engines: 0"_s);
    closeBuilder();
    // With no engines left, closing leaves neither custom file on disk instead of writing empty
    // ones.
    EXPECT_FALSE(QFile::exists(enginePath(u"vqzengc.dat"_s)));
    EXPECT_FALSE(QFile::exists(enginePath(u"catcus.dat"_s)));
}

TEST_F(Builder, MergeAskedFirstAndExportAndHelpGoThroughTheShell)
{
    installSample();
    env.dialogs.answerInput(u"Shop"_s);
    ASSERT_TRUE(saveNew(u"Shop"_s));
    // No to the merge question leaves the database file as installed and writes no custom file.
    env.dialogs.answerMessage(Platform::No);
    press(u"Merge"_s);
    EXPECT_EQ(TestEnvironment::readFile(enginePath(u"vqzeng5.dat"_s)), sampleFile(u"vqzeng5.dat"_s));
    EXPECT_FALSE(QFile::exists(enginePath(u"vqzengc.dat"_s)));

    // Yes, then OK on the completion box. The merged database now holds the saved engine's record.
    env.dialogs.answerMessage(Platform::Yes);
    env.dialogs.answerMessage(Platform::Ok);
    chooseMenu(b->mnuFileItems[5]);
    EXPECT_TRUE(env.dialogs.shown().last().prompt.startsWith(u"Merge engine data is completed."_s));
    EXPECT_TRUE(TestEnvironment::readFile(enginePath(u"vqzeng5.dat"_s)).contains("\r\nName=Shop\r\n"));

    chooseMenu(b->mnuFileItems[6]);
    // The name list holds each custom name on a CRLF line, plus a final empty line, and is opened
    // through the shell.
    EXPECT_EQ(TestEnvironment::readFile(programPath(u"nenglist.txt"_s)), QByteArray("Shop\r\n\r\n"));
    env.dialogs.answerMessage(Platform::Ok);
    // The help file is absent at first, so a box is shown and no shell request is made. Only the
    // second attempt opens it.
    chooseMenu(b->mnuHelpItems[0]);
    EXPECT_EQ(env.dialogs.shown().last().prompt, u"Help file is missing or could not be found."_s);
    writeProgramFile(u"vqzengb.hlp"_s, "help");
    chooseMenu(b->mnuHelpItems[0]);
    EXPECT_EQ(env.shellRequests, QStringList({u"open:"_s + programPath(u"nenglist.txt"_s), u"open:"_s + programPath(u"vqzengb.hlp"_s)}));
}

TEST_F(Builder, FetchedPageBecomesAnEngineThatTheEngineLoaderReads)
{
    installSample();
    const QByteArray page = TestEnvironment::readFile(QStringLiteral(VELQUIST_TEST_DATA_DIR "/forms/quoted.html"));
    LoopbackServer server;
    server.replyWith(LoopbackServer::httpReply(200, page));
    env.dialogs.answerMessage(Platform::Ok);
    // An empty submit URL is refused before any connection, so the server counts none.
    clickOn(b->cmdGetSource);
    EXPECT_TRUE(env.dialogs.shown().last().prompt.startsWith(u"Please enter engine submit URL."_s));
    EXPECT_EQ(server.connectionCount(), 0);

    // An empty action here means the saved action must come from the fetched form.
    fill(u"Falcon Custom"_s, QString());
    b->txtSubmitURL->setText(u"http://"_s + server.hostPort() + u"/add.html"_s);
    clickOn(b->cmdGetSource);
    // The fetch completes asynchronously, so the test waits until the source box fills.
    ASSERT_TRUE(Platform::waitUntil([this] { return !b->txtSource->toPlainText().isEmpty(); }, kWaitMs));
    EXPECT_TRUE(b->txtSource->toPlainText().startsWith(u"<form method=\"post\""_s));
    EXPECT_TRUE(b->StatusBar1->panelText(1).isEmpty());
    EXPECT_TRUE(b->cmdGetFields->isEnabled());
    // Parsing disables the button, moves to the Fields tab, takes POST from the form and sets the
    // request category to "No".
    clickOn(b->cmdGetFields);
    EXPECT_FALSE(b->cmdGetFields->isEnabled());
    EXPECT_EQ(b->SSTab1->currentIndex(), int(frmEngineBuilder::FieldsTab));
    EXPECT_EQ(b->cboMethod->currentText(), u"POST"_s);
    EXPECT_EQ(b->cboCategory->currentText(), u"No"_s);
    b->setCategoryData(u"Retail=Shops"_s);
    ASSERT_TRUE(b->saveEngineData());

    env.dialogs.answerMessage(Platform::Yes);
    env.dialogs.answerMessage(Platform::Ok);
    press(u"Merge"_s);
    // The main window's loaders read the merged files. The lowercase lookup finds "Falcon Custom",
    // and the category data comes back with a trailing '>'.
    ASSERT_TRUE(main->loadEngineCategory());
    ASSERT_TRUE(main->loadEngines());
    const clsEngines *merged = myEngines().find(u"falcon custom"_s);
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->Action, u"http://www.falcon.example/cgi-bin/add.cgi"_s);
    // The rows come in the skeleton's order: one element of each kind per pass.
    EXPECT_EQ(merged->Query, u"title=<TITLE>&description=<DESCRIPTION>&category=<CATEGORY>&url=<URL>&email=<EMAIL>"
                             "&ref=home+page+%2F+top"_s);
    EXPECT_EQ(merged->CategoryData, u"Retail=Shops>"_s);
}

TEST_F(Builder, AFailedFetchClearsTheStatusAndALateReplyAfterClosingIsDropped)
{
    LoopbackServer server;
    server.replyWith(LoopbackServer::httpReply(404, "gone"));
    // The URL has no scheme, yet this first request still reaches the server, as the count of two
    // requests later shows.
    b->txtSubmitURL->setText(server.hostPort() + u"/missing.html"_s);
    env.dialogs.answerMessage(Platform::Ok);
    clickOn(b->cmdGetSource);
    // A 404 reply ends in a box; the status panel is cleared and the source box stays empty.
    ASSERT_TRUE(Platform::waitUntil([this] { return !env.dialogs.shown().isEmpty(); }, kWaitMs));
    EXPECT_EQ(b->StatusBar1->panelText(1), QString());
    EXPECT_TRUE(b->txtSource->toPlainText().isEmpty());

    QList<QTcpSocket *> clients;
    // This handler keeps the connections open without replying, so the second fetch is still
    // pending when the window closes.
    server.setHandler([&clients](QTcpSocket *client, const QByteArray &) { clients.append(client); });
    clickOn(b->cmdGetSource);
    ASSERT_TRUE(server.waitForRequests(2, kWaitMs));
    // Counts writes to the custom file; the close's own write is the one expected attempt.
    TestSupport::FailingWrites counting(1000, enginePath(u"vqzengc.dat"_s));
    env.dialogs.answerInput(u"Late"_s);
    ASSERT_TRUE(saveNew(u"Late"_s));
    const qsizetype shown = env.dialogs.shown().size();
    closeBuilder();
    EXPECT_EQ(frmEngineBuilder::loadedInstance(), nullptr);
    for (QTcpSocket *client : clients) {
        client->write(LoopbackServer::httpReply(200, "<form action=x><input name=a></form>"));
        client->disconnectFromHost();
    }
    // The condition is never true, so this runs the event loop for the full 500 ms to deliver the
    // late replies.
    Platform::waitUntil([] { return false; }, 500);
    EXPECT_EQ(frmEngineBuilder::loadedInstance(), nullptr);
    // The late reply reopens no window, shows no box and writes nothing more.
    EXPECT_EQ(env.dialogs.shown().size(), shown);
    EXPECT_EQ(counting.attempts(), 1);
}

TEST_F(Builder, ClosingTheMainWindowClosesTheBuilderWhichWritesItsFiles)
{
    env.dialogs.answerInput(u"Kept"_s);
    ASSERT_TRUE(saveNew(u"Kept"_s));
    env.dialogs.acceptAllMessages();
    // Closing the main window closes the builder, which writes the saved engine.
    w->close();
    TestEnvironment::dropQueuedCalls();
    EXPECT_EQ(frmEngineBuilder::loadedInstance(), nullptr);
    EXPECT_TRUE(customFile().startsWith("Name=Kept\r\n"));
}

TEST_F(Builder, AMappingThatWouldNotReadBackIsRefusedWhenApplied)
{
    // "Key=Value" becomes a child row whose key holds '='. The cases show a mapping refused when
    // the typed text holds '>' or the key holds '='; both are separators in the category string.
    // Text with '&' is kept.
    writeProgramFile(u"cat.vqs"_s, crlf({"[Arts]", "Music", "Key=Value"}));
    closeBuilder();
    openBuilder();
    TestSupport::clickTab(b->SSTab1, frmEngineBuilder::CategoryTab);
    const struct { const char *key, *typed, *kept; } cases[] = {
        {"Music", "Arts > Music", ""}, {"Key=Value", "Anything", ""}, {"Music", "Arts & Music", "Arts & Music"},
    };
    for (const auto &c : cases) {
        QTreeWidgetItem *row = mapping(QLatin1String(c.key));
        TestSupport::clickRow(b->lsvCategory, row);
        b->txtEngineCategory->clear();
        QTest::keyClicks(b->txtEngineCategory, QLatin1String(c.typed));
        env.dialogs.clearLog();
        // A refused mapping shows one box, answered here, and leaves the row unmapped.
        if (!*c.kept)
            env.dialogs.answerMessage(Platform::Ok);
        clickOn(b->cmdUpdateCategory);
        EXPECT_EQ(env.dialogs.shown().size(), *c.kept ? 0 : 1) << c.typed;
        EXPECT_EQ(row->text(1), QLatin1String(c.kept)) << c.typed;
    }
}

TEST_F(Builder, SaveRefusesANameOfTheMainEngineDatabase)
{
    auto engine = std::make_unique<clsEngines>();
    engine->Name = u"Falcon Search"_s;
    myEngines().add(std::move(engine));
    TestSupport::clickTab(b->SSTab1, frmEngineBuilder::SettingsTab);
    // A main database name in another case is refused at save too. The refusal moves to the Source
    // tab and stores nothing.
    fill(u"falcon SEARCH"_s);
    env.dialogs.answerMessage(Platform::Ok);
    press(u"Save"_s);
    ASSERT_EQ(env.dialogs.shown().size(), 1);
    EXPECT_TRUE(env.dialogs.shown()[0].prompt.startsWith(u"This engine name is already exsit"_s));
    EXPECT_EQ(b->SSTab1->currentIndex(), int(frmEngineBuilder::SourceTab));
    EXPECT_EQ(b->lstEngines->count(), 0);
    EXPECT_TRUE(b->store().records().isEmpty());
}

TEST_F(Builder, AHeaderClickOnTheDataFieldsKeepsTheStoredQueryOrder)
{
    TestSupport::clickTab(b->SSTab1, frmEngineBuilder::FieldsTab);
    b->setQueryData(u"b=2&url=<URL>&a=1"_s);
    // Two header clicks sort the rows one way and then the other. The saved query still follows
    // the stored order.
    for (int click = 0; click < 2; ++click)
        TestSupport::clickHeader(b->lsvDataFields, 0);
    fill(u"Ordered"_s);
    ASSERT_TRUE(b->saveEngineData());
    EXPECT_EQ(record(0).Query, u"b=2&url=<URL>&a=1"_s);
}

TEST_F(Builder, CustomFilesThatGiveNoEngineAreKeptAndOnlyAChangeRewritesThem)
{
    closeBuilder();
    // 22 bytes the load cannot read as a record. The category file beside it is valid.
    const QByteArray utf16("\xFF\xFEN\0a\0m\0e\0=\0O\0n\0e\0\r\0\n\0", 22);
    const QByteArray categories = crlf({"[One]", "Music=Tunes"});
    env.writeFile(enginePath(u"vqzengc.dat"_s), utf16);
    env.writeFile(enginePath(u"catcus.dat"_s), categories);
    env.dialogs.answerMessage(Platform::Ok);
    openBuilder();
    ASSERT_EQ(env.dialogs.shown().size(), 1);
    // The failed load is reported once in a box.
    EXPECT_TRUE(env.dialogs.shown()[0].prompt.startsWith(u"loadCustomEngineError: "_s));
    {
        // Closing with no change makes no write attempt, so both files keep their exact bytes.
        TestSupport::FailingWrites counting(1000);
        closeBuilder();
        EXPECT_EQ(counting.attempts(), 0);
    }
    EXPECT_EQ(customFile(), utf16);
    EXPECT_EQ(TestEnvironment::readFile(enginePath(u"catcus.dat"_s)), categories);

    // A change is written, and the unreadable files are kept beside it.
    env.dialogs.answerMessage(Platform::Ok);
    openBuilder();
    env.dialogs.answerInput(u"Two"_s);
    // After a real change the new record is written, and each old file is kept with a .bak suffix.
    ASSERT_TRUE(saveNew(u"Two"_s));
    closeBuilder();
    EXPECT_TRUE(customFile().startsWith("Name=Two\r\n"));
    EXPECT_EQ(TestEnvironment::readFile(enginePath(u"vqzengc.dat.bak"_s)), utf16);
    EXPECT_EQ(TestEnvironment::readFile(enginePath(u"catcus.dat.bak"_s)), categories);

    // Opened, browsed and closed: nothing is written.
    openBuilder();
    TestSupport::clickRow(b->lstEngines, b->lstEngines->item(0));
    // Opening, clicking an entry and closing makes no write attempt.
    TestSupport::FailingWrites counting(1000);
    closeBuilder();
    EXPECT_EQ(counting.attempts(), 0);
}

TEST_F(Builder, EscapeKeepsTheWindowAndTabLeavesTheSourceBox)
{
    b->txtEngineName->setFocus();
    QTest::keyClicks(b->txtEngineName, u"Unsaved"_s);
    // Escape neither closes the window nor discards the typed name.
    QTest::keyClick(b->txtEngineName, Qt::Key_Escape);
    EXPECT_EQ(frmEngineBuilder::loadedInstance(), b);
    EXPECT_TRUE(b->isVisible());
    EXPECT_EQ(b->txtEngineName->text(), u"Unsaved"_s);

    modCommon::setMultiLineText(b->txtSource, u"<form>"_s);
    b->txtSource->setFocus();
    // Tab moves focus out of the source box instead of inserting a tab character.
    QTest::keyClick(b->txtSource, Qt::Key_Tab);
    EXPECT_EQ(b->txtSource->toPlainText(), u"<form>"_s);
    EXPECT_FALSE(b->txtSource->hasFocus());

    // Exit closes the window, which writes what was saved.
    fill(u"Kept"_s);
    press(u"Save"_s);
    // Exit closes the window, and the close writes the record saved before it.
    press(u"Exit"_s);
    TestEnvironment::dropQueuedCalls();
    EXPECT_EQ(frmEngineBuilder::loadedInstance(), nullptr);
    EXPECT_TRUE(customFile().startsWith("Name=Kept\r\n"));
}

// Save, then Exit with the custom files unwritable: one real box names the files and the reason
// and asks to close anyway, No on Enter and Esc. Yes closes and writes nothing; No keeps the
// window and its engines, and the next Exit, with the files writable, writes them.
TEST_F(Builder, AnExitWhoseWriteFailedAsksAndNoKeepsTheEngines)
{
    using TestSupport::WriteFault;
    // "Old" is written first; each row below must leave these bytes unchanged while writing fails.
    env.dialogs.answerInput(u"Old"_s);
    ASSERT_TRUE(saveNew(u"Old"_s));
    closeBuilder();
    const QByteArray before = customFile();
    const struct {
        WriteFault fault;
        // True selects File > Exit, false the toolbar's Exit.
        bool menu;                          // File > Exit, else the toolbar's Exit
        // NoButton means the box is answered with the key in the next field instead of a click.
        QMessageBox::StandardButton click;  // none: the key
        Qt::Key key;
    } rows[] = {
        {WriteFault::ReadOnlyFolder, false, QMessageBox::Yes, Qt::Key_unknown},
        {WriteFault::ReadOnlyFolder, true, QMessageBox::No, Qt::Key_unknown},
        {WriteFault::ReadOnlyFolder, false, QMessageBox::NoButton, Qt::Key_Return},
        {WriteFault::ReadOnlyFolder, true, QMessageBox::NoButton, Qt::Key_Escape},
        {WriteFault::ReadOnlyFile, true, QMessageBox::NoButton, Qt::Key_Return},
        {WriteFault::DiskFull, false, QMessageBox::NoButton, Qt::Key_Escape},
    };
    int n = 0;
    for (const auto &row : rows) {
        // A new name per row, so each row's saved engine can be found in the file afterwards.
        const QString name = u"New"_s + QString::number(++n);
        SCOPED_TRACE(name.toStdString() + " / " + TestSupport::writeFaultName(row.fault));
        openBuilder();
        env.dialogs.answerInput(name);
        ASSERT_TRUE(saveNew(name));
        QString asked;
        {
            // The fault is placed on the engine folder for ReadOnlyFolder and on the custom file
            // for the other faults, and it lasts until this block ends.
            TestSupport::WriteFaultAt standIn(row.fault, row.fault == WriteFault::ReadOnlyFolder
                                                             ? env.engineDataFolder() : enginePath(u"vqzengc.dat"_s));
            // The recorded dialogs are removed so the question appears as a real QMessageBox,
            // which the callback answers.
            env.dialogs.uninstall();
            TestSupport::whenMessageBoxShows([&](QMessageBox &box) {
                asked = box.text();
                if (row.click == QMessageBox::NoButton)
                    TestSupport::pressKey(&box, row.key);
                else if (QAbstractButton *button = box.button(row.click))
                    TestSupport::clickOn(button);
                else
                    box.done(QMessageBox::Ok);   // a box without the question: the check of its text fails
            });
            if (row.menu)
                chooseMenu(b->mnuFileItems[8]);
            else
                press(u"Exit"_s);
            // Recorded dialogs are restored before the fault goes away, so the rest of the row
            // runs as in other tests.
            env.dialogs.install();
        }
        TestEnvironment::dropQueuedCalls();
        // The question names both files and the fault's reason, then asks whether to close anyway.
        EXPECT_EQ(asked, u"saveEngineFile_Error: cannot write "_s + enginePath(u"vqzengc.dat"_s) + u" and "_s
                             + enginePath(u"catcus.dat"_s) + u" ("_s + TestSupport::writeFaultReason(row.fault)
                             + u")\r\n\r\nClose anyway and lose your changes?"_s);
        // Whatever the answer, the failed write left the file as it was.
        EXPECT_EQ(customFile(), before);
        if (row.click == QMessageBox::Yes) {
            EXPECT_EQ(frmEngineBuilder::loadedInstance(), nullptr);
            continue;
        }
        // Every row except Yes must keep this same window; the next Exit then has writable files
        // and writes the row's engine.
        if (frmEngineBuilder::loadedInstance() != b) {
            ADD_FAILURE() << "the window closed";
            continue;
        }
        EXPECT_TRUE(b->isVisible());
        EXPECT_EQ(engineNames(), (QStringList{u"Old"_s, name}));
        press(u"Exit"_s);
        TestEnvironment::dropQueuedCalls();
        EXPECT_EQ(frmEngineBuilder::loadedInstance(), nullptr);
        EXPECT_TRUE(customFile().contains(QByteArray("Name=" + name.toLatin1() + "\r\n")));
        // Restores the file so the next row starts with "Old" alone.
        env.writeFile(enginePath(u"vqzengc.dat"_s), before);   // the next row starts from "Old" alone
    }
    // The question never went through the recorded dialogs. Only the input boxes for names did.
    for (const TestSupport::ShownDialog &shown : env.dialogs.shown())
        EXPECT_EQ(shown.kind, Platform::DialogKind::Input) << shown.prompt.toStdString();
}

// The main window's close closes the builder first: when the builder keeps its engines (No, the
// default), the main window stays open too; once the files can be written both close.
TEST_F(Builder, ClosingTheMainWindowStaysWhileTheBuilderKeepsUnwrittenEngines)
{
    ASSERT_TRUE(TestSupport::showWindow(w));
    openBuilder();
    env.dialogs.answerInput(u"Kept"_s);
    ASSERT_TRUE(saveNew(u"Kept"_s));
    env.dialogs.acceptAllMessages();   // Yes to exit, then Enter on the builder's question
    {
        // The fault lasts only for the first close, which returns false because the builder keeps
        // its engines.
        TestSupport::WriteFaultAt standIn(TestSupport::WriteFault::ReadOnlyFolder, env.engineDataFolder());
        EXPECT_FALSE(w->close());
    }
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(frmEngineBuilder::loadedInstance(), b);
    EXPECT_TRUE(env.dialogs.wasShown(u"Close anyway and lose your changes?"_s));
    // Without the fault, the second close succeeds, closes the builder and writes the engine.
    EXPECT_TRUE(w->close());
    TestEnvironment::dropQueuedCalls();
    EXPECT_EQ(frmEngineBuilder::loadedInstance(), nullptr);
    EXPECT_TRUE(customFile().startsWith("Name=Kept\r\n"));
}

TEST(EngineDefinition, RefusalsComeInTheOrderTheUserMeetsThem)
{
    EngineDefinition::Controls c;
    c.action = u"http://x.example/"_s;
    c.siteLevel = u"3"_s;
    // Stands in for the main database lookup: only "Taken" is held, in any case.
    const auto inDatabase = [](const QString &name) { return name.compare(u"Taken"_s, Qt::CaseInsensitive) == 0; };
    // Each case breaks an earlier check than the one after it, so the message shows which check
    // runs first. The first case also has a bad site level, but the empty name is reported. The
    // check "70 chars" passes.
    const struct { const char *name, *action, *siteLevel, *maxTitle, *refusal; } cases[] = {
        {"", "", "x", "", "Please enter engine name."},
        {"a]b", "", "", "", "An engine name cannot contain ']'."},
        {"TAKEN", "", "", "", "This engine name is already exsit"},
        {"Free", "/relative", "", "", "Invalid Action Field !"},
        {"Free", "http://x/", "70000", "", "saveEngineData_Error:The site level"},
        {"Free", "http://x/", "2", "99999999999", "saveEngineData_Error:A maximum length"},
        {"Free", "http://x/", "2", "70 chars", ""},
    };
    for (const auto &k : cases) {
        c.name = QLatin1String(k.name);
        c.action = QLatin1String(k.action);
        c.siteLevel = QLatin1String(k.siteLevel);
        c.maxTitle = QLatin1String(k.maxTitle);
        const auto refused = EngineDefinition::refusal(c, inDatabase);
        // Only the start of the message is compared; an empty expected text means no refusal.
        EXPECT_EQ(refused ? refused->message.left(qsizetype(strlen(k.refusal))) : QString(), QLatin1String(k.refusal)) << k.name;
    }
    // c still holds the last case's values, so maxTitle is "70 chars", which becomes 70 in the
    // record.
    c.home = u"home.example"_s;
    c.fields = {{u"b"_s, u"2"_s}, {u"url"_s, u"<URL>"_s}};
    c.mappings = {{u"Arts"_s, QString()}, {u"Music"_s, u"Tunes"_s}};
    const CustomEngineRecord r = EngineDefinition::toRecord(c, CustomEngineRecord());
    EXPECT_EQ(r.Home, u"http://home.example"_s);
    EXPECT_EQ(r.Query, u"b=2&url=<URL>"_s);
    EXPECT_EQ(r.CategoryData, u"Music=Tunes"_s);
    EXPECT_EQ(r.Category, u"Y"_s);
    EXPECT_EQ(r.MaxTitle, 70);
    // An empty new value is never refused, whatever the key.
    EXPECT_TRUE(EngineDefinition::mappingRefusal(u"A=B"_s, QString()).isEmpty());   // clearing is always fine
}

// After a merge and a restart the database holds the user's own engines: they stay editable,
// also deleted and made anew, while the vendor's names stay refused.
TEST_F(Builder, MergedEnginesStayEditableAfterARestart)
{
    installSample();
    env.dialogs.answerInput(u"Mine"_s);
    ASSERT_TRUE(saveNew(u"Mine"_s));
    env.dialogs.answerMessage(Platform::Yes);
    env.dialogs.answerMessage(Platform::Ok);
    press(u"Merge"_s);
    closeBuilder();
    // The restart reloads the database, which now holds the merged "mine".
    ASSERT_TRUE(main->loadEngineCategory());
    ASSERT_TRUE(main->loadEngines());
    ASSERT_TRUE(myEngines().contains(u"mine"_s));
    openBuilder();
    const qsizetype shown = env.dialogs.shown().size();

    TestSupport::clickRow(b->lstEngines, b->lstEngines->item(0));
    TestSupport::clickTab(b->SSTab1, frmEngineBuilder::SettingsTab);
    b->txtLanguage->selectAll();
    QTest::keyClicks(b->txtLanguage, u"German"_s);
    // The merged engine still saves without a box, and the language change reaches the record.
    press(u"Save"_s);
    EXPECT_EQ(env.dialogs.shown().size(), shown);
    EXPECT_EQ(record(0).Language, u"German"_s);

    env.dialogs.answerMessage(Platform::Yes);
    press(u"Delete"_s);
    ASSERT_EQ(b->lstEngines->count(), 0);
    // After deleting it, the name can be made anew, and the list shows it in its new case.
    env.dialogs.answerInput(u"MINE"_s);
    ASSERT_TRUE(saveNew(u"MINE"_s));
    EXPECT_EQ(engineNames(), QStringList{u"MINE"_s});
    closeBuilder();
    EXPECT_TRUE(customFile().startsWith("Name=MINE\r\n"));

    openBuilder();
    // The installed sample's vendor names are still refused by New.
    for (const QString &vendorName : {u"alpha search"_s, u"Beacon Search"_s}) {
        env.dialogs.answerInput(vendorName);
        env.dialogs.answerMessage(Platform::Ok);
        press(u"New"_s);
        EXPECT_EQ(env.dialogs.shown().last().title, u"New Engine"_s);
    }
}

// A merge after a load that could not read the custom file leaves both engine data files (and
// the engines merged into them before) as they were, and says why.
TEST_F(Builder, AMergeAfterAnUnreadableCustomFileChangesNoDatabaseFile)
{
    installSample();
    env.dialogs.answerInput(u"Mine"_s);
    ASSERT_TRUE(saveNew(u"Mine"_s));
    // A mapped category, so the merge writes the category data file as well.
    b->setCategoryData(u"Music=Tunes"_s);
    ASSERT_TRUE(b->saveEngineData());
    env.dialogs.answerMessage(Platform::Yes);
    env.dialogs.answerMessage(Platform::Ok);
    press(u"Merge"_s);
    closeBuilder();
    // Snapshots of both database files after the first merge, compared after the refused merge.
    const QByteArray database = TestEnvironment::readFile(enginePath(u"vqzeng5.dat"_s));
    const QByteArray categoryData = TestEnvironment::readFile(enginePath(u"catvqs.dat"_s));
    ASSERT_TRUE(database.contains("Name=Mine\r\n"));

    // 24 bytes the load cannot read as a record, written over the custom file.
    const QByteArray utf16("\xFF\xFEN\0a\0m\0e\0=\0M\0i\0n\0e\0\r\0\n\0", 24);
    env.writeFile(enginePath(u"vqzengc.dat"_s), utf16);
    env.dialogs.answerMessage(Platform::Ok);
    openBuilder();
    // The failed load leaves the list empty.
    ASSERT_EQ(b->lstEngines->count(), 0);
    env.dialogs.answerMessage(Platform::Yes);
    env.dialogs.answerMessage(Platform::Ok);
    press(u"Merge"_s);
    // The merge is refused with its reason, and all three files keep their bytes.
    EXPECT_TRUE(env.dialogs.shown().last().prompt.startsWith(u"mergeEngineFile_Error: the custom engine file could not be read"_s));
    EXPECT_EQ(TestEnvironment::readFile(enginePath(u"vqzeng5.dat"_s)), database);
    EXPECT_EQ(TestEnvironment::readFile(enginePath(u"catvqs.dat"_s)), categoryData);
    EXPECT_EQ(customFile(), utf16);
}

// Category items of the user's own file come back as they were read, also items holding ">",
// whether another engine or their own is saved; only an item the user changed is written anew.
TEST_F(Builder, UneditedCategoryItemsAreWrittenBackAsRead)
{
    // Leading and trailing spaces, an item holding ">" and two final blank lines must survive a
    // save that does not change them.
    const QByteArray categories = crlf({"[Hand]", "Music=Arts > Music", "  Theatre=Stage  ", "", ""});
    struct Case {
        const char *name;
        int entry;           // the engine saved
        const char *row;     // the mapping row given a value, or none
        const char *value;
        QByteArray written;
    };
    const Case cases[] = {
        {"another engine saved", 1, nullptr, nullptr, categories},
        {"its own engine saved unchanged", 0, nullptr, nullptr, categories},
        {"its own engine given a new mapping", 0, "Retail", "Shops",
         crlf({"[Hand]", "Music=Arts > Music", "  Theatre=Stage  ", "Retail=Shops", "", ""})},
        {"its own item changed", 0, "Music", "Tunes", crlf({"[Hand]", "Music=Tunes", "  Theatre=Stage  ", "", ""})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        closeBuilder();
        env.writeFile(enginePath(u"vqzengc.dat"_s), crlf({"Name=Hand", "Category=Y", "Action=http://h.example/", "",
                                                          "Name=Other", "Category=N", "Action=http://o.example/"}));
        env.writeFile(enginePath(u"catcus.dat"_s), categories);
        openBuilder();
        TestSupport::clickRow(b->lstEngines, b->lstEngines->item(c.entry));
        // Only the engine "Hand" owns these category items, so its Music row shows the stored
        // value.
        if (c.entry == 0) {
            EXPECT_EQ(mapping(u"Music"_s)->text(1), u"Arts > Music"_s);
        }
        // A new mapping is added after the kept items. A changed item is replaced where it stood.
        if (c.row) {
            TestSupport::clickTab(b->SSTab1, frmEngineBuilder::CategoryTab);
            TestSupport::clickRow(b->lsvCategory, mapping(QString::fromLatin1(c.row)));
            b->txtEngineCategory->selectAll();
            QTest::keyClicks(b->txtEngineCategory, QString::fromLatin1(c.value));
            clickOn(b->cmdUpdateCategory);
        }
        TestSupport::clickTab(b->SSTab1, frmEngineBuilder::SettingsTab);
        // Every case saves an engine with a change, so the files are really written.
        QTest::keyClicks(b->txtLanguage, u"French"_s);
        press(u"Save"_s);
        closeBuilder();
        EXPECT_EQ(TestEnvironment::readFile(enginePath(u"catcus.dat"_s)), c.written);
        EXPECT_TRUE(customFile().contains("Language=French\r\n"));
        openBuilder();
    }
}

// A merged engine the user deleted and merged away is the user's name again at once, in the
// next window and after a restart; an update whose engine database holds that name takes it.
TEST_F(Builder, ADeletedMergedEngineCanBeMadeAgainUntilTheDatabaseHoldsItsName)
{
    installSample();
    env.dialogs.answerInput(u"Mine"_s);
    ASSERT_TRUE(saveNew(u"Mine"_s));
    // Yes to the merge question, then OK on the completion box.
    const auto merge = [this] {
        env.dialogs.answerMessage(Platform::Yes);
        env.dialogs.answerMessage(Platform::Ok);
        press(u"Merge"_s);
    };
    merge();
    closeBuilder();
    const auto restart = [this] { ASSERT_TRUE(main->loadEngineCategory() && main->loadEngines()); };
    restart();
    ASSERT_TRUE(myEngines().contains(u"mine"_s));
    openBuilder();
    TestSupport::clickRow(b->lstEngines, b->lstEngines->item(0));
    env.dialogs.answerMessage(Platform::Yes);
    press(u"Delete"_s);
    merge();
    // The second merge removes the deleted engine from the database.
    ASSERT_FALSE(TestEnvironment::readFile(enginePath(u"vqzeng5.dat"_s)).contains("Name=Mine"));
    // New under the name: true when it is taken, false after the refusal's box.
    const auto newIsAccepted = [this](const QString &name, bool refusalExpected = false) {
        env.dialogs.clearLog();
        env.dialogs.answerInput(name);
        if (refusalExpected)
            env.dialogs.answerMessage(Platform::Ok);
        press(u"New"_s);
        const bool refused = env.dialogs.shown().size() == 2 && env.dialogs.shown()[1].title == u"New Engine"_s;
        return !refused && b->txtEngineName->text() == name;
    };
    EXPECT_TRUE(newIsAccepted(u"MINE"_s)) << "in the window that merged";
    closeBuilder();
    openBuilder();
    EXPECT_TRUE(newIsAccepted(u"mine"_s)) << "in the next window";
    closeBuilder();
    restart();
    openBuilder();
    EXPECT_TRUE(newIsAccepted(u"Mine"_s)) << "after a restart";
    closeBuilder();

    // An update brings an engine database that holds the name.
    writeEngineFile(u"vqzeng5.dat"_s, "Name=Mine\r\nAction=http://vendor.example/\r\nEND:Version 6.0\r\n");
    restart();
    openBuilder();
    // With the database holding the name, New refuses it.
    EXPECT_FALSE(newIsAccepted(u"Mine"_s, true)) << "after an update";
}

// An own engine named like an engine of the engine database is saved and merged, and the user is
// told there that the program loads the database's engine of that name.
TEST_F(Builder, AnOwnEngineNamedLikeADatabaseEngineIsSaidAtSaveAndMerge)
{
    installSample();
    closeBuilder();
    // The custom file holds an engine named like one of the sample database, plus one that is not.
    env.writeFile(enginePath(u"vqzengc.dat"_s), crlf({"Name=Alpha Search", "Action=http://mine.example/", "",
                                                      "Name=Mine", "Action=http://m.example/"}));
    ASSERT_TRUE(main->loadEngineCategory() && main->loadEngines());
    openBuilder();
    const QString held = u"The engine database already holds an engine named \"Alpha Search\""_s;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "before the merge" : "after the merge and a restart");
        env.dialogs.clearLog();
        TestSupport::clickRow(b->lstEngines, b->lstEngines->item(1));
        env.dialogs.answerMessage(Platform::Ok);
        // Saving the other engine shows no box.
        press(u"Save"_s);
        EXPECT_TRUE(env.dialogs.shown().isEmpty());
        TestSupport::clickRow(b->lstEngines, b->lstEngines->item(0));
        TestSupport::clickTab(b->SSTab1, frmEngineBuilder::SettingsTab);
        b->txtLanguage->setText(u"Mine"_s + QString::number(round));
        // Saving the engine named like a database engine shows the notice but still stores the
        // change.
        press(u"Save"_s);
        ASSERT_EQ(env.dialogs.shown().size(), 1);
        EXPECT_TRUE(env.dialogs.shown()[0].prompt.startsWith(held)) << env.dialogs.shown()[0].prompt.toStdString();
        EXPECT_EQ(record(0).Language, u"Mine"_s + QString::number(round));
        env.dialogs.answerMessage(Platform::Yes);
        env.dialogs.answerMessage(Platform::Ok);
        // The completion box repeats the notice.
        press(u"Merge"_s);
        EXPECT_TRUE(env.dialogs.shown().last().prompt.startsWith(u"Merge engine data is completed."_s));
        EXPECT_TRUE(env.dialogs.shown().last().prompt.contains(held));
        closeBuilder();
        ASSERT_TRUE(main->loadEngineCategory() && main->loadEngines());
        // After loading, the engine of that name still has the database's action, not the custom
        // one.
        EXPECT_EQ(myEngines().find(u"Alpha Search"_s)->Action, u"http://www.alpha-search.example/cgi-bin/add"_s);
        openBuilder();
    }
}

// Save refuses what the custom engine files can not hold, in every field, on the field's tab, and
// the files stay byte for byte; "Café" and an older file that holds "?" go through as they are.
TEST_F(Builder, SaveRefusesWhatTheCustomFilesCanNotHoldAndKeepsWhatTheyHold)
{
    closeBuilder();
    // A single-byte file holding "Café ?" and other accented bytes.
    env.writeFile(enginePath(u"vqzengc.dat"_s),
                  crlf({"Name=Caf\xE9 ?", "Home=http://caf\xE9.example/", "Type=ENG", "Category=Y", "Method=GET",
                        "Action=http://caf\xE9.example/add", "Query=url=<url>&lang=caf%E9", "Language=caf\xE9",
                        "SiteLevel=1"}));
    env.writeFile(enginePath(u"catcus.dat"_s), crlf({"[Caf\xE9 ?]", "Music=M\xFAsica"}));
    openBuilder();
    const QString name = QString::fromUtf8("Caf\xC3\xA9 ?");
    // The name loads as "Café ?".
    ASSERT_EQ(engineNames(), QStringList{name});
    TestSupport::clickRow(b->lstEngines, b->lstEngines->item(0));
    // Saving unchanged writes these byte for byte; the snapshots below are what each refused save
    // must leave alone.
    press(u"Save"_s);
    closeBuilder();
    const QByteArray engines = customFile();
    const QByteArray categories = TestEnvironment::readFile(enginePath(u"catcus.dat"_s));
    for (const char *line : {"Name=Caf\xE9 ?\r\n", "Language=caf\xE9\r\n", "Query=url=<url>&lang=caf%E9\r\n"})
        EXPECT_TRUE(engines.contains(line)) << line;
    EXPECT_TRUE(categories.contains("Music=M\xFAsica\r\n"));

    // A text the tests expect the custom files cannot hold, used in every field below.
    const QString home = QString::fromUtf8("\xD0\x94\xD0\xBE\xD0\xBC");
    const auto typeInto = [&](QWidget *box) {
        TestSupport::showPageOf(b->SSTab1, box);
        if (auto *line = qobject_cast<QLineEdit *>(box))
            line->clear();
        // Both typing and pasting are tried, so each way of getting text into a field is checked.
        TestSupport::typeText(box, home);
    };
    const struct {
        const char *field;
        int tab;
        std::function<void()> edit;
    } rows[] = {
        {"Engine Name", frmEngineBuilder::SourceTab, [&] { typeInto(b->txtEngineName); }},
        {"Home URL", frmEngineBuilder::SourceTab, [&] { TestSupport::pasteText(b->txtEngineURL, home); }},
        {"Submit URL", frmEngineBuilder::SourceTab, [&] { typeInto(b->txtSubmitURL); }},
        {"Method", frmEngineBuilder::FieldsTab, [&] { typeInto(b->cboMethod); }},
        {"Action", frmEngineBuilder::FieldsTab, [&] { TestSupport::pasteText(b->txtAction, u"http://"_s + home); }},
        {"data field lang", frmEngineBuilder::FieldsTab, [&] {
             clickDataField(u"lang"_s);
             typeInto(b->txtValue);
             clickOn(b->cmdUpdate[0]);
         }},
        {"Engine Category of Music", frmEngineBuilder::CategoryTab, [&] {
             TestSupport::clickTab(b->SSTab1, frmEngineBuilder::CategoryTab);
             TestSupport::clickRow(b->lsvCategory, mapping(u"Music"_s));
             typeInto(b->txtEngineCategory);
             clickOn(b->cmdUpdateCategory);
         }},
        {"Engine Home Country", frmEngineBuilder::SettingsTab, [&] { typeInto(b->txtCountry); }},
        {"Language", frmEngineBuilder::SettingsTab, [&] { typeInto(b->txtLanguage); }},
        {"Max Title", frmEngineBuilder::SettingsTab, [&] { typeInto(b->txtMaxTitle); }},
    };
    for (const auto &row : rows) {
        env.dialogs.clearLog();
        openBuilder();
        TestSupport::clickRow(b->lstEngines, b->lstEngines->item(0));
        row.edit();
        // Another tab is chosen before the save, so the refusal's switch to the field's own tab
        // can be seen.
        TestSupport::clickTab(b->SSTab1, row.tab == frmEngineBuilder::SourceTab ? frmEngineBuilder::SettingsTab
                                                                                : frmEngineBuilder::SourceTab);
        env.dialogs.answerMessage(Platform::Ok);
        press(u"Save"_s);
        ASSERT_EQ(env.dialogs.shown().size(), 1) << row.field;
        // The refusal names the field and repeats the text, leaves the list unchanged, and both
        // files keep their bytes.
        EXPECT_TRUE(env.dialogs.prompts()[0].contains(u"of the "_s + QLatin1String(row.field) + u": "_s + home)) << row.field;
        EXPECT_EQ(b->SSTab1->currentIndex(), row.tab) << row.field;
        EXPECT_EQ(engineNames(), QStringList{name}) << row.field;
        closeBuilder();
        EXPECT_EQ(customFile(), engines) << row.field;
        EXPECT_EQ(TestEnvironment::readFile(enginePath(u"catcus.dat"_s)), categories) << row.field;
    }
}
