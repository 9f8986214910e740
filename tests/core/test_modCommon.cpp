/*
 * Exercises the shared helpers: profile-style INI reading and writing, small string helpers for
 * NUL characters, bars and line breaks, history lists kept in combo boxes and stored in a file in
 * the engine data folder, file dialogs answered through the test environment's dialog log, window
 * centring and version text. The fixture sets WindowsDir to the engine data folder before each
 * test, and historyFile builds the history path from it, so tests that clear or redirect
 * WindowsDir change where history goes. History round trips run saveHistory to the file and
 * loadHistory back, with readINIValue used to look at single keys.
 */
#include "core/modCommon.h"
#include "core/modStartUp.h"

#include "support/TestEnvironment.h"
#include "platform/AnsiCodec.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>
#include <cmath>

using TestSupport::TestEnvironment;

namespace {

class ModCommonTest : public TestSupport::VelquistTest {
protected:
    // Reset before every test, because some tests clear or redirect WindowsDir.
    void SetUp() override { WindowsDir = env.engineDataFolder(); }
    QString iniPath() const { return env.root() + QStringLiteral("/site.vqs"); }
    // The history file the history helpers read and write, in the engine data folder.
    QString history() const { return env.engineDataFolder() + QStringLiteral("orvane.dmc"); }
    static QStringList items(const QComboBox &combo)
    {
        QStringList list;
        for (int i = 0; i < combo.count(); ++i)
            list.append(combo.itemText(i));
        return list;
    }
    // Numbering starts at 1 so that item numbers match history keys: after a save, key "12" holds
    // "new12".
    static void fill(QComboBox &combo, int count, const QString &prefix = QStringLiteral("item"))
    {
        for (int i = 1; i <= count; ++i)
            combo.addItem(prefix + QString::number(i));
    }
};

} // namespace

// Sections and keys match without regard to case, the value is trimmed of surrounding spaces and
// keeps everything after the first "=", and the first matching section wins, so "second" is never
// read.
TEST_F(ModCommonTest, ReadIniValueFollowsTheProfileRules)
{
    TestEnvironment::writeFile(iniPath(), "[WEB SITE INFO]\r\ntitle=  a=b  \r\nlong=" + QByteArray(300, 'x')
                                              + "\r\n[Web Site Info]\r\ntitle=second\r\n");
    EXPECT_EQ(modCommon::readINIValue(iniPath(), QStringLiteral("Web Site Info"), QStringLiteral("Title")),
              QStringLiteral("a=b"));
    // A 300-character value comes back whole, not cut to a fixed length.
    EXPECT_EQ(modCommon::readINIValue(iniPath(), QStringLiteral("Web Site Info"), QStringLiteral("long")).size(), 300);
    // A missing key and a missing file both give an empty string.
    EXPECT_EQ(modCommon::readINIValue(iniPath(), QStringLiteral("Web Site Info"), QStringLiteral("none")), QString());
    EXPECT_EQ(modCommon::readINIValue(env.root() + QStringLiteral("/missing.ini"), QStringLiteral("A"),
                                      QStringLiteral("b")),
              QString());
}

// The result is the text "1" or "0", not a number. A CR LF inside the value is stored as one
// space.
TEST_F(ModCommonTest, WriteIniValueReportsOneOrZero)
{
    EXPECT_EQ(modCommon::writeINIValue(iniPath(), QStringLiteral("URL"), QStringLiteral("1"), QStringLiteral("a\r\nb")),
              QStringLiteral("1"));
    EXPECT_EQ(TestEnvironment::readFile(iniPath()), QByteArray("[URL]\r\n1=a b\r\n"));
    // A folder that does not exist makes the write fail and give "0".
    EXPECT_EQ(modCommon::writeINIValue(env.root() + QStringLiteral("/no/folder/x.ini"), QStringLiteral("A"),
                                       QStringLiteral("b"), QStringLiteral("c")),
              QStringLiteral("0"));
}

TEST_F(ModCommonTest, EveryByteRoundTripsThroughWriteAndRead)
{
    // Every byte value except CR and LF, which the writer would turn into a space.
    QByteArray bytes;
    for (int b = 0; b < 256; ++b) {
        if (b != '\r' && b != '\n')
            bytes.append(static_cast<char>(b));
    }
    // The brackets keep the leading control bytes and the trailing high bytes away from the ends
    // of the value, where a read trims.
    const QString value = u'[' + Platform::fromAnsi(bytes) + u']';
    ASSERT_EQ(modCommon::writeINIValue(iniPath(), QStringLiteral("S"), QStringLiteral("k"), value), QStringLiteral("1"));
    EXPECT_EQ(modCommon::readINIValue(iniPath(), QStringLiteral("S"), QStringLiteral("k")), value);
    // The file holds the raw bytes, one per character, between "k=[" and the closing bracket.
    EXPECT_TRUE(TestEnvironment::readFile(iniPath()).contains(QByteArray("k=[" + bytes + "]\r\n")));
}

TEST_F(ModCommonTest, TrimNullCutsAtTheFirstNul)
{
    // Everything from the first NUL on is dropped, here "\0cd".
    EXPECT_EQ(modCommon::trimNull(QString::fromUtf16(u"ab\0cd", 5)), QStringLiteral("ab"));
    EXPECT_EQ(modCommon::trimNull(QStringLiteral("abc")), QStringLiteral("abc"));
    // A lone NUL gives an empty string.
    EXPECT_EQ(modCommon::trimNull(QString(QChar(0))), QString());
}

TEST_F(ModCommonTest, WindowsDirectoryIsTheEngineDataFolderEndingInASlash)
{
    EXPECT_EQ(modCommon::getWindowsDirectory(), env.engineDataFolder());
    TestEnvironment::writeFile(env.root() + QStringLiteral("/file"), "x");
    // A path below a regular file cannot be a folder, so the lookup gives an empty string.
    qputenv("VELQUIST_WINDIR", (env.root() + QStringLiteral("/file/sub")).toUtf8());
    EXPECT_EQ(modCommon::getWindowsDirectory(), QString());
}

TEST_F(ModCommonTest, SplitAtBarSplitsAtTheFirstBarOnly)
{
    QString text = QStringLiteral("Shop|/p/x.vqs|y");
    QString rest = QStringLiteral("old");
    // Only the first bar splits: the rest keeps the second bar.
    modCommon::splitAtBar(text, rest);
    EXPECT_EQ(text, QStringLiteral("Shop"));
    EXPECT_EQ(rest, QStringLiteral("/p/x.vqs|y"));

    text = QStringLiteral("Shop");
    // Without a bar the text stays as it is and rest is emptied, overwriting its old value.
    modCommon::splitAtBar(text, rest);
    EXPECT_EQ(text, QStringLiteral("Shop"));
    EXPECT_EQ(rest, QString());

    text = QStringLiteral("|");
    modCommon::splitAtBar(text, rest);
    EXPECT_EQ(text, QString());
    EXPECT_EQ(rest, QString());
}

TEST_F(ModCommonTest, ReplaceCrLfPicksOneSeparator)
{
    // When a CR LF is present, each CR LF becomes a space and a lone CR stays.
    EXPECT_EQ(modCommon::replaceCrLf(QStringLiteral("a\r\nb\rc")), QStringLiteral("a b\rc"));
    // Without a CR LF, each lone CR becomes a space and the LF stays.
    EXPECT_EQ(modCommon::replaceCrLf(QStringLiteral("a\rb\nc")), QStringLiteral("a b\nc"));
    // A text with only LFs is left as it is.
    EXPECT_EQ(modCommon::replaceCrLf(QStringLiteral("a\nb")), QStringLiteral("a\nb"));
    EXPECT_EQ(modCommon::replaceCrLf(QStringLiteral("\r\n\r\n")), QStringLiteral("  "));
    EXPECT_EQ(modCommon::replaceCrLf(QString()), QString());
}

TEST_F(ModCommonTest, MultiLineBoxesGiveAndTakeCrLf)
{
    QPlainTextEdit box;
    // The box holds LF line ends and multiLineText gives CR LF back.
    modCommon::setMultiLineText(&box, QStringLiteral("one\r\ntwo\r\n"));
    EXPECT_EQ(box.toPlainText(), QStringLiteral("one\ntwo\n"));
    EXPECT_EQ(modCommon::multiLineText(&box), QStringLiteral("one\r\ntwo\r\n"));
    // The box's text then behaves as the CR LF helpers expect.
    EXPECT_EQ(modCommon::replaceCrLf(modCommon::multiLineText(&box)), QStringLiteral("one two "));
    // lfToCrLf leaves an existing CR LF alone instead of doubling its CR.
    EXPECT_EQ(modCommon::lfToCrLf(QStringLiteral("a\r\nb\nc")), QStringLiteral("a\r\nb\r\nc"));
    EXPECT_EQ(modCommon::lfToCrLf(QStringLiteral("\n")), QStringLiteral("\r\n"));
    // A no-break space, as pasted from a web page, comes back as it went in, and so do the
    // box's own line separators as line ends.
    const QString nbsp = QStringLiteral("caf\u00e9\u00a0\u00e0 la carte");
    modCommon::setMultiLineText(&box, nbsp + QStringLiteral("\r\nnext"));
    EXPECT_EQ(modCommon::multiLineText(&box), nbsp + QStringLiteral("\r\nnext"));
    // A Unicode line separator inside the box comes back as a CR LF.
    box.setPlainText(QStringLiteral("a") + QChar(QChar::LineSeparator) + QStringLiteral("b"));
    EXPECT_EQ(modCommon::multiLineText(&box), QStringLiteral("a\r\nb"));
}

TEST_F(ModCommonTest, HistoryFileLivesInTheEngineDataFolder)
{
    EXPECT_EQ(modCommon::historyFile(), history());
    WindowsDir.clear();
    // With WindowsDir empty, the path is just the bare file name.
    EXPECT_EQ(modCommon::historyFile(), QStringLiteral("orvane.dmc"));
}

TEST_F(ModCommonTest, LoadHistoryStopsAtTheFirstGapAndAtTheLimit)
{
    // Key 6 is missing, so loading stops at 5 and never reaches 7.
    TestEnvironment::writeFile(history(), "[Optimizer]\r\n1=a\r\n2=b\r\n3=c\r\n4=d\r\n5=e\r\n7=g\r\n");
    QComboBox combo;
    combo.addItem(QStringLiteral("existing"));
    // The section name matches without regard to case, and loaded items are appended after the
    // box's existing ones.
    modCommon::loadHistory(&combo, QStringLiteral("optimizer"), 30);
    EXPECT_EQ(items(combo), (QStringList{QStringLiteral("existing"), QStringLiteral("a"), QStringLiteral("b"),
                                         QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e")}));
    QComboBox limited;
    modCommon::loadHistory(&limited, QStringLiteral("Optimizer"), 2);
    EXPECT_EQ(items(limited), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));

    // An empty value counts as a gap, so "c" after it is not loaded.
    TestEnvironment::writeFile(history(), "[Search]\r\n1=a\r\n2=\r\n3=c\r\n");
    QComboBox gap;
    modCommon::loadHistory(&gap, QStringLiteral("Search"), 30);
    EXPECT_EQ(items(gap), QStringList{QStringLiteral("a")});
}

TEST_F(ModCommonTest, ProfileHistoryLoadsUpToAHundredAndKeepsStaleKeys)
{
    QByteArray file = "[DoorwayProfile]\r\n";
    for (int i = 1; i <= 100; ++i)
        file += QByteArray::number(i) + "=p" + QByteArray::number(i) + "\r\n";
    TestEnvironment::writeFile(history(), file);
    QComboBox combo;
    // A limit of 100 loads all hundred keys.
    modCommon::loadHistory(&combo, QStringLiteral("DoorwayProfile"), 100);
    EXPECT_EQ(combo.count(), 100);
    combo.setItemText(0, QStringLiteral("changed"));
    modCommon::saveHistory(&combo, QStringLiteral("DoorwayProfile"));
    EXPECT_EQ(modCommon::readINIValue(history(), QStringLiteral("DoorwayProfile"), QStringLiteral("1")),
              QStringLiteral("changed"));
    // Save writes only the first thirty keys, so key 100 still holds its old value and a reload
    // again finds a hundred.
    EXPECT_EQ(modCommon::readINIValue(history(), QStringLiteral("DoorwayProfile"), QStringLiteral("100")),
              QStringLiteral("p100"));
    QComboBox reloaded;
    modCommon::loadHistory(&reloaded, QStringLiteral("DoorwayProfile"), 100);
    EXPECT_EQ(reloaded.count(), 100);
}

TEST_F(ModCommonTest, SaveHistoryWritesAtMostThirtyAndLeavesHigherKeys)
{
    QComboBox twenty;
    fill(twenty, 20, QStringLiteral("old"));
    modCommon::saveHistory(&twenty, QStringLiteral("Search"));
    QComboBox twelve;
    fill(twelve, 12, QStringLiteral("new"));
    // Saving twelve over twenty rewrites keys 1 to 12 and leaves 13 to 20 as they were.
    modCommon::saveHistory(&twelve, QStringLiteral("Search"));
    EXPECT_EQ(modCommon::readINIValue(history(), QStringLiteral("Search"), QStringLiteral("12")), QStringLiteral("new12"));
    EXPECT_EQ(modCommon::readINIValue(history(), QStringLiteral("Search"), QStringLiteral("13")), QStringLiteral("old13"));
    EXPECT_EQ(modCommon::readINIValue(history(), QStringLiteral("Search"), QStringLiteral("20")), QStringLiteral("old20"));

    QComboBox forty;
    fill(forty, 40);
    // Only thirty entries are written out of forty, so key 31 does not exist.
    modCommon::saveHistory(&forty, QStringLiteral("Doorway"));
    EXPECT_EQ(modCommon::readINIValue(history(), QStringLiteral("Doorway"), QStringLiteral("30")), QStringLiteral("item30"));
    EXPECT_EQ(modCommon::readINIValue(history(), QStringLiteral("Doorway"), QStringLiteral("31")), QString());
    const QByteArray written = TestEnvironment::readFile(history());
    // The rewritten Search section stays at the head of the file with its new values in place.
    EXPECT_TRUE(written.startsWith("[Search]\r\n1=new1\r\n2=new2\r\n")) << written.left(60).toStdString();
}

TEST_F(ModCommonTest, AddHistoryPutsNewTextOnTopOnce)
{
    QComboBox combo;
    combo.addItem(QStringLiteral("example.com"));
    combo.addItem(QStringLiteral("other.org"));
    // The duplicate check ignores case, and an existing entry is left where it is rather than
    // moved to the top.
    modCommon::addHistory(&combo, QStringLiteral("Example.COM"));
    EXPECT_EQ(items(combo), (QStringList{QStringLiteral("example.com"), QStringLiteral("other.org")}));
    modCommon::addHistory(&combo, QStringLiteral("other.ORG"));
    EXPECT_EQ(items(combo).first(), QStringLiteral("example.com"));
    // Only new text goes to the top.
    modCommon::addHistory(&combo, QStringLiteral("new.net"));
    EXPECT_EQ(items(combo).first(), QStringLiteral("new.net"));
    EXPECT_EQ(combo.count(), 3);
}

TEST_F(ModCommonTest, AddHistoryKeepsThirtyAndDropsTheOldest)
{
    QComboBox combo;
    for (int i = 1; i <= 30; ++i)
        modCommon::addHistory(&combo, QStringLiteral("e") + QString::number(i));
    EXPECT_EQ(combo.count(), 30);
    // With thirty entries the bottom one is dropped to make room: e1 goes and e2 is now last.
    modCommon::addHistory(&combo, QStringLiteral("e31"));
    EXPECT_EQ(combo.count(), 30);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("e31"));
    EXPECT_EQ(combo.itemText(29), QStringLiteral("e2"));

    // A longer list (profiles load up to 100) loses only its last entry.
    QComboBox profiles;
    fill(profiles, 100, QStringLiteral("p"));
    // A list above thirty also loses just its last entry, p100, so its count stays at 100.
    modCommon::addHistory(&profiles, QStringLiteral("newest"));
    EXPECT_EQ(profiles.count(), 100);
    EXPECT_EQ(profiles.itemText(0), QStringLiteral("newest"));
    EXPECT_EQ(profiles.itemText(99), QStringLiteral("p99"));
}

TEST_F(ModCommonTest, EmptyHistoryTextIsIgnoredSoTheListSurvives)
{
    QComboBox combo;
    combo.addItem(QStringLiteral("kept"));
    modCommon::addHistory(&combo, QString());
    // Empty and whitespace-only text is ignored, so the list that is saved and reloaded still
    // holds "kept".
    modCommon::addHistory(&combo, QStringLiteral("   "));
    EXPECT_EQ(items(combo), QStringList{QStringLiteral("kept")});
    modCommon::saveHistory(&combo, QStringLiteral("KeywordBuilder"));
    QComboBox reloaded;
    modCommon::loadHistory(&reloaded, QStringLiteral("KeywordBuilder"), 30);
    EXPECT_EQ(items(reloaded), QStringList{QStringLiteral("kept")});
}

TEST_F(ModCommonTest, SaveHistoryStopsQuietlyWhenTheFileCannotBeWritten)
{
    // A folder that does not exist, so the history file cannot be written.
    WindowsDir = env.root() + QStringLiteral("/no/such/");
    QComboBox combo;
    fill(combo, 3);
    modCommon::saveHistory(&combo, QStringLiteral("Search"));
    EXPECT_FALSE(QFile::exists(WindowsDir + QStringLiteral("orvane.dmc")));
    // The failure is silent: no file is created and no message is shown.
    EXPECT_TRUE(env.dialogs.shown().isEmpty());
}

TEST_F(ModCommonTest, FileDialogCancelGivesEmptyAndKeepsTheIndex)
{
    int index = 3;
    // An empty answer stands for Cancel.
    env.dialogs.answerFile(QString());
    // The filter text alternates a name and a pattern, each followed by a bar.
    EXPECT_EQ(modCommon::showFileDialog(true, QStringLiteral("A|*.a|B|*.b|"), QStringLiteral("x.a"), index), QString());
    EXPECT_EQ(index, 3);
}

TEST_F(ModCommonTest, SaveDialogReportsTheChosenFilterAndStartsAtTheFirst)
{
    int index = 1;
    // The chosen filter 2 is the second name and pattern pair and is passed back through index.
    env.dialogs.answerFile(QStringLiteral("/tmp/out.txt"), 2);
    EXPECT_EQ(modCommon::showFileDialog(true, QStringLiteral("HTML|*.htm|Text|*.txt|"), QStringLiteral("out"), index),
              QStringLiteral("/tmp/out.txt"));
    EXPECT_EQ(index, 2);
    ASSERT_EQ(env.dialogs.shown().size(), 1);
    EXPECT_EQ(env.dialogs.shown()[0].kind, Platform::DialogKind::SaveFile);
    EXPECT_EQ(env.dialogs.shown()[0].defaultText, QStringLiteral("out"));
}

TEST_F(ModCommonTest, OpenDialogHasNoDefaultNameAndLeavesTheIndex)
{
    int index = 2;
    env.dialogs.answerFile(QStringLiteral("/tmp/in.eng"), 1);
    // An open dialog gets no default name and leaves the index as it was, even though filter 1 was
    // chosen.
    EXPECT_EQ(modCommon::showFileDialog(false, QStringLiteral("Eng|*.eng|"), QStringLiteral("ignored"), index),
              QStringLiteral("/tmp/in.eng"));
    EXPECT_EQ(index, 2);
    EXPECT_EQ(env.dialogs.shown()[0].kind, Platform::DialogKind::OpenFile);
    EXPECT_EQ(env.dialogs.shown()[0].defaultText, QString());
}

TEST_F(ModCommonTest, CenterFormPlacesTheWindowAboveTheMiddle)
{
    QWidget form;
    form.resize(301, 201);
    modCommon::centerForm(&form);
    const QRect area = form.screen()->availableGeometry();
    // Top is half of 90 percent of the area height minus the window height, which sets the window
    // above the middle. With a 1000-pixel area: round(900 - 201) = 699, and 699 / 2 = 349.
    const int expectedTop = static_cast<int>(std::lround(area.height() * 0.9 - 201)) / 2;
    // Left centres exactly: with a 1920-pixel area, (1920 - 301) / 2 = 809.
    EXPECT_EQ(form.pos(), QPoint(area.x() + (area.width() - 301) / 2, area.y() + expectedTop));
    // A null form is accepted.
    modCommon::centerForm(nullptr);
}

TEST_F(ModCommonTest, CenterFormTruncatesTowardZeroForLargeWindows)
{
    QWidget form;
    const QRect area = form.screen()->availableGeometry();
    form.resize(area.width() + 3, area.height() + 11);
    modCommon::centerForm(&form);
    const int top = static_cast<int>(std::lround(area.height() * 0.9 - (area.height() + 11))) / 2;
    // Integer division truncates toward zero: (width - (width + 3)) / 2 gives -1, not -2. The top
    // offset is negative in the same way.
    EXPECT_EQ(form.pos(), QPoint(area.x() - 1, area.y() + top));
}

TEST_F(ModCommonTest, CenterFormCentresADialogAgainWithTheSizeItsLayoutGivesIt)
{
    // Centred while it is built, as the dialogs do, before the layout has sized it.
    QDialog dialog;
    auto *content = new QWidget(&dialog);
    content->setMinimumSize(500, 300);
    (new QVBoxLayout(&dialog))->addWidget(content);
    // Centred before the layout has sized the dialog; showing it centres it again with the size
    // the layout gives it.
    modCommon::centerForm(&dialog);
    dialog.show();
    const QRect area = dialog.screen()->availableGeometry();
    const QSize size = dialog.size();
    ASSERT_GE(size.width(), 500);
    const int top = static_cast<int>(std::lround(area.height() * 0.9 - size.height())) / 2;
    EXPECT_EQ(dialog.pos(), QPoint(area.x() + (area.width() - size.width()) / 2, area.y() + top));

    // Once only: a window the user moved stays where it was put when it is shown again.
    dialog.hide();
    dialog.move(area.topLeft() + QPoint(7, 9));
    dialog.show();
    // The second show keeps the user's position, so centring at show happens only once.
    EXPECT_EQ(dialog.pos(), area.topLeft() + QPoint(7, 9));
}

TEST_F(ModCommonTest, VersionTextPadsOnlyTheRevision)
{
    // Only the revision is padded, to two digits; major and minor are not.
    EXPECT_EQ(modCommon::versionNumberText(6, 1, 5), QStringLiteral("6.1.05"));
    EXPECT_EQ(modCommon::versionNumberText(6, 1, 16), QStringLiteral("6.1.16"));
    EXPECT_EQ(modCommon::versionNumberText(6, 1, 123), QStringLiteral("6.1.123"));
    EXPECT_EQ(modCommon::versionNumberText(10, 0, 0), QStringLiteral("10.0.00"));
}

// An entry the history file can not hold is left out, never stored as "?"; "Café" and an entry an
// older version stored with "?" are kept as they are, in their order.
TEST_F(ModCommonTest, SaveHistoryLeavesOutEntriesTheFileCanNotHold)
{
    QComboBox combo;
    combo.addItems({QStringLiteral("Caf\u00E9"), QString::fromUtf8("\xD0\x9C\xD0\xB0\xD0\xB3\xD0\xB0\xD0\xB7\xD0\xB8\xD0\xBD"),
                    QStringLiteral("shop"), QStringLiteral("???????"), QString::fromUtf8("http://\xE2\x9C\x93.example/")});
    // The second and last entries cannot be held by the file and are left out. The rest are
    // renumbered 1 to 3 with no gap, so that a load does not stop early.
    modCommon::saveHistory(&combo, QStringLiteral("Search"));
    EXPECT_EQ(TestEnvironment::readFile(history()), "[Search]\r\n1=Caf\xE9\r\n2=shop\r\n3=???????\r\n");
    QComboBox reloaded;
    modCommon::loadHistory(&reloaded, QStringLiteral("Search"), 30);
    EXPECT_EQ(items(reloaded), (QStringList{QStringLiteral("Caf\u00E9"), QStringLiteral("shop"), QStringLiteral("???????")}));
}
