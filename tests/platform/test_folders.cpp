/*
 * Checks path helpers and folder lookups: joinPath's handling of separators, isSafeFileName's
 * refusals, and the folder functions that read environment variables and create what is missing.
 * It also checks storedPath with pathFromStored, which store paths inside the program folder
 * relative to it and read them back full. The FoldersTest cases take their expected folders from
 * env, the fixture's environment, and set or unset variables with qputenv and qunsetenv before
 * calling the function under test.
 */
#include "platform/Folders.h"

#include "support/TestEnvironment.h"

#include <QDir>
#include <QFileInfo>

using namespace Platform;
using TestSupport::TestEnvironment;

using FoldersTest = TestSupport::VelquistTest;

TEST(JoinPath, JoinsWithOneSeparatorWhateverTheInputs)
{
    // Backslashes count as separators, and any run of separators where the parts meet becomes a
    // single "/".
    EXPECT_EQ(joinPath(QStringLiteral("/a/"), QStringLiteral("b")), QStringLiteral("/a/b"));
    EXPECT_EQ(joinPath(QStringLiteral("/a"), QStringLiteral("\\b")), QStringLiteral("/a/b"));
    EXPECT_EQ(joinPath(QStringLiteral("/a\\"), QStringLiteral("/b")), QStringLiteral("/a/b"));
    EXPECT_EQ(joinPath(QStringLiteral("/a//"), QStringLiteral("//b")), QStringLiteral("/a/b"));
    EXPECT_EQ(joinPath(QStringLiteral("/"), QStringLiteral("b")), QStringLiteral("/b"));
    // An empty first part gives the second alone with no leading separator; an empty second part
    // leaves the first as it was, trailing "/" included.
    EXPECT_EQ(joinPath(QString(), QStringLiteral("b")), QStringLiteral("b"));
    EXPECT_EQ(joinPath(QStringLiteral("/a/"), QString()), QStringLiteral("/a/"));
    // More than two parts chain the same way, and backslashes inside a part also turn into "/".
    EXPECT_EQ(joinPath(QStringLiteral("/p"), QStringLiteral("Reports\\Submition"), QStringLiteral("x.htm")),
              QStringLiteral("/p/Reports/Submition/x.htm"));
}

TEST(JoinPath, KeepsBlanksAndNonAsciiLetters)
{
    // Blanks and letters outside ASCII pass through unchanged.
    EXPECT_EQ(joinPath(QStringLiteral("/home/Zoë Ünal/My Files/"), QStringLiteral("project.vqj")),
              QStringLiteral("/home/Zoë Ünal/My Files/project.vqj"));
}

TEST(SafeFileName, RejectsNamesThatLeaveTheFolder)
{
    EXPECT_TRUE(isSafeFileName(QStringLiteral("My Site")));
    // "..x" only begins with dots, so it stays a plain name, while "." and ".." themselves are
    // refused.
    EXPECT_TRUE(isSafeFileName(QStringLiteral("..x")));
    // Refused: empty, the two dot names, either separator, and control characters such as newline,
    // tab and DEL (0x7F).
    for (const QString &bad : {QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("a/b"),
                               QStringLiteral("a\\b"), QStringLiteral("a\nb"), QStringLiteral("a\tb"),
                               QString(QChar(0x7F))})
        EXPECT_FALSE(isSafeFileName(bad)) << bad.toStdString();
}

TEST_F(FoldersTest, FoldersComeFromTheEnvironmentAndEndInASlash)
{
    EXPECT_EQ(programFolder(), env.programFolder());
    EXPECT_EQ(engineDataFolder(), env.engineDataFolder());
    EXPECT_EQ(settingsFolder(), env.settingsFolder());
}

TEST_F(FoldersTest, MissingFoldersAreMade)
{
    // The new home has a blank in its name and does not exist yet.
    const QString home = env.root() + QStringLiteral("/new home");
    qputenv("VELQUIST_HOME", home.toUtf8());
    // With the data-folder variable unset, the engine data folder defaults to "system" under the
    // home, and the call creates it on disk.
    qunsetenv("VELQUIST_WINDIR");
    EXPECT_EQ(programFolder(), home + u'/');
    EXPECT_EQ(engineDataFolder(), home + QStringLiteral("/system/"));
    EXPECT_TRUE(QFileInfo(home + QStringLiteral("/system")).isDir());
}

TEST_F(FoldersTest, BackslashesInTheEnvironmentAreSeparators)
{
    // A path written with backslashes comes back with "/" separators and a trailing "/".
    qputenv("VELQUIST_WINDIR", (env.root() + QStringLiteral("\\data\\win")).toUtf8());
    EXPECT_EQ(engineDataFolder(), env.root() + QStringLiteral("/data/win/"));
}

TEST_F(FoldersTest, EngineDataFolderThatCannotBeMadeIsEmpty)
{
    // A plain file where a folder should be makes the subfolder impossible to create, and the
    // result is then an empty string.
    TestEnvironment::writeFile(env.root() + QStringLiteral("/plainfile"), "x");
    qputenv("VELQUIST_WINDIR", (env.root() + QStringLiteral("/plainfile/sub")).toUtf8());
    EXPECT_TRUE(engineDataFolder().isEmpty());
}

TEST_F(FoldersTest, VendorHostDefaultsToAReservedName)
{
    EXPECT_EQ(vendorHost(), QStringLiteral("127.0.0.1:9"));
    // A value of blanks only does not count as unset: it gives the reserved host name instead of
    // the loopback default.
    qputenv("VELQUIST_VENDOR_HOST", "  ");
    EXPECT_EQ(vendorHost(), QStringLiteral("www.velquist.example"));
}

TEST_F(FoldersTest, SettingsFolderFallsBackToXdgConfigHome)
{
    // With the settings variable unset, the folder is a subfolder of XDG_CONFIG_HOME, ending in
    // "/".
    qunsetenv("VELQUIST_CONFIG");
    qputenv("XDG_CONFIG_HOME", env.root().toUtf8());
    EXPECT_EQ(settingsFolder(), env.root() + QStringLiteral("/Velquist/"));
}

TEST_F(FoldersTest, PathsInTheProgramFolderAreStoredRelativeAndReadBackUnderAnyFolderName)
{
    // The home's name is given as UTF-8 bytes and holds a blank, so storing must work for names
    // outside ASCII.
    const QString home = env.root() + QString::fromUtf8("/\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB5\xD0\xBA\xD1\x82 home");
    qputenv("VELQUIST_HOME", home.toUtf8());
    const QString inside = home + QStringLiteral("/Projects/Shop/site.vqs");
    // A path inside the home is stored relative with "/" separators and reads back to the same
    // full path.
    EXPECT_EQ(storedPath(inside), QStringLiteral("Projects/Shop/site.vqs"));
    EXPECT_EQ(pathFromStored(storedPath(inside)), inside);
    // Beside the folder and a folder whose name only begins like it stay full; the folder itself
    // is ".", with or without its separator.
    for (const QString &outside : QStringList{QStringLiteral("/tmp/site.vqs"), home + QStringLiteral("2/site.vqs"), home + u'2'})
        EXPECT_EQ(storedPath(outside), outside) << outside.toStdString();
    for (const QString &itself : QStringList{home, home + u'/', home + QStringLiteral("/Projects/..")})
        EXPECT_EQ(storedPath(itself), QStringLiteral(".")) << itself.toStdString();
    // "." reads back as the home with its trailing "/".
    EXPECT_EQ(pathFromStored(QStringLiteral(".")), home + u'/');
    // Older files hold full paths, some with "\" separators; those read as they stand.
    EXPECT_EQ(pathFromStored(QStringLiteral("/srv/a\\b.vqs")), QStringLiteral("/srv/a/b.vqs"));
    // A path with a drive letter is not taken as relative; only its separators change.
    EXPECT_EQ(pathFromStored(QStringLiteral("C:\\Sites\\a.vqs")), QStringLiteral("C:/Sites/a.vqs"));
    EXPECT_EQ(pathFromStored(QString()), QString());
    // A relative stored path with backslashes is joined onto the home.
    EXPECT_EQ(pathFromStored(QStringLiteral("Reports\\Ranking\\p.html")), home + QStringLiteral("/Reports/Ranking/p.html"));
    // Steps, doubled separators and "\\" that lead into the folder are cleaned away, with the
    // folder taken once as with the folder given.
    for (const QString &roundabout : QStringList{home + QStringLiteral("/x/../Projects//Shop/./site.vqs"),
                                                  home + QStringLiteral("\\Projects\\Shop\\site.vqs")}) {
        EXPECT_EQ(storedPath(roundabout), QStringLiteral("Projects/Shop/site.vqs")) << roundabout.toStdString();
        // Passing the folder explicitly gives the same result as letting storedPath look it up.
        EXPECT_EQ(storedPath(roundabout, programFolder()), QStringLiteral("Projects/Shop/site.vqs"));
    }
    // pathFromStored also takes the folder to resolve against, here "/p/" in place of the home.
    EXPECT_EQ(pathFromStored(QStringLiteral("Projects\\a.vqs"), QStringLiteral("/p/")), QStringLiteral("/p/Projects/a.vqs"));
}
