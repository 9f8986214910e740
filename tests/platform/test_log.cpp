#include "platform/modDSSockLog.h"

#include "platform/CommandLine.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <unistd.h>

using TestSupport::TestEnvironment;

namespace {

class LogTest : public TestSupport::VelquistTest {
protected:
    QString logPath() const { return env.programFolder() + QStringLiteral("Error.log"); }
    QByteArray log() const { return TestEnvironment::readFile(logPath()); }
    static void debugSwitch(const QString &argument) { Platform::setCommandLineArguments({argument}); }
};

// "<date> <time>\r\n" as the debug writer stamps its entries.
const QRegularExpression stamp(QStringLiteral("^\\S.* \\d\\d:\\d\\d:\\d\\d\\r\\n"));

} // namespace

TEST_F(LogTest, LogIsErrorLogInTheProgramFolder)
{
    EXPECT_EQ(modDSSock::errorLogFile(), logPath());
}

TEST_F(LogTest, WithoutTheSwitchDebugEntriesLeaveNoTrace)
{
    Platform::setCommandLineArguments({QStringLiteral("/dev/null"), QStringLiteral("x/Dy")});
    modDSSock::writeDebugLog(QStringLiteral("trace"));
    EXPECT_FALSE(QFile::exists(logPath()));
    modDSSock::writeErrorLog(QStringLiteral("first"));
    EXPECT_EQ(log(), QByteArray("first\r\n"));
}

TEST_F(LogTest, ErrorEntriesAppendToWhatIsThere)
{
    TestEnvironment::writeFile(logPath(), "old\r\n");
    modDSSock::writeErrorLog(QStringLiteral("a"));
    modDSSock::writeErrorLog(QString());
    modDSSock::writeErrorLog(QStringLiteral("b\r\nc"));
    EXPECT_EQ(log(), QByteArray("old\r\na\r\n\r\nb\r\nc\r\n"));
}

TEST_F(LogTest, LowerCaseSwitchTurnsDebugEntriesOn)
{
    debugSwitch(QStringLiteral("/d"));
    modDSSock::writeDebugLog(QStringLiteral("SendData (100): GET /"));
    const QString text = QString::fromLatin1(log());
    EXPECT_TRUE(stamp.match(text).hasMatch()) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\nSendData (100): GET /\r\n")));
}

TEST_F(LogTest, EmptyDebugMessageGivesTheStampAndTwoLineEnds)
{
    debugSwitch(QStringLiteral("/D"));
    modDSSock::writeDebugLog(QString());
    const QString text = QString::fromLatin1(log());
    EXPECT_TRUE(stamp.match(text).hasMatch());
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n\r\n")));
    EXPECT_EQ(text.count(QStringLiteral("\r\n")), 2);
}

TEST_F(LogTest, AlternatingWritersKeepCallOrderAndNeverOverwrite)
{
    debugSwitch(QStringLiteral("/D"));
    modDSSock::writeErrorLog(QStringLiteral("E1"));
    modDSSock::writeDebugLog(QStringLiteral("D1"));
    modDSSock::writeErrorLog(QStringLiteral("E2"));
    modDSSock::writeDebugLog(QStringLiteral("D2"));
    modDSSock::writeErrorLog(QStringLiteral("E3"));
    const QStringList lines = QString::fromLatin1(log()).split(QStringLiteral("\r\n"));
    QStringList messages;
    for (const QString &line : lines) {
        if (line.size() == 2)
            messages.append(line);
    }
    EXPECT_EQ(messages, (QStringList{QStringLiteral("E1"), QStringLiteral("D1"), QStringLiteral("E2"),
                                     QStringLiteral("D2"), QStringLiteral("E3")}));
}

TEST_F(LogTest, EntriesAreOnDiskAtOnce)
{
    modDSSock::writeErrorLog(QStringLiteral("before a quick exit"));
    QFile reader(logPath());
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
    EXPECT_EQ(reader.readAll(), QByteArray("before a quick exit\r\n"));
}

TEST_F(LogTest, CharactersWithoutAByteBecomeQuestionMarks)
{
    modDSSock::writeErrorLog(QStringLiteral("caf\u00E9 \u4E2D \u20AC"));
    EXPECT_EQ(log(), QByteArray("caf\xE9 ? \x80\r\n"));
}

TEST_F(LogTest, UnwritableFolderDropsEntriesQuietlyAndIsNotRetried)
{
    TestEnvironment::writeFile(env.root() + QStringLiteral("/blocker"), "x");
    const QString blocked = env.root() + QStringLiteral("/blocker/home");
    qputenv("VELQUIST_HOME", blocked.toUtf8());
    modDSSock::writeErrorLog(QStringLiteral("lost"));
    EXPECT_TRUE(env.dialogs.shown().isEmpty());
    // Even once the folder could be used, this run's writer stays closed.
    qputenv("VELQUIST_HOME", env.programFolder().toUtf8());
    modDSSock::writeErrorLog(QStringLiteral("also lost"));
    EXPECT_FALSE(QFile::exists(logPath()));
}

TEST_F(LogTest, WriterKeepsItsHandleWhenTheFileIsRemoved)
{
    modDSSock::writeErrorLog(QStringLiteral("one"));
    ASSERT_TRUE(QFile::remove(logPath()));
    modDSSock::writeErrorLog(QStringLiteral("two"));
    // The entry went to the file opened first, not a new one.
    EXPECT_FALSE(QFile::exists(logPath()));
    // Once the handles are dropped, the next entry opens the log anew.
    modDSSock::closeLogFiles();
    modDSSock::writeErrorLog(QStringLiteral("three"));
    EXPECT_EQ(log(), QByteArray("three\r\n"));
}

TEST_F(LogTest, LogIsOwnerOnlyWhetherNewOrThereBefore)
{
    const auto othersRights = [this] {
        return QFile::permissions(logPath())
               & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther);
    };
    modDSSock::writeErrorLog(QStringLiteral("new"));
    EXPECT_EQ(othersRights(), QFile::Permissions());
    EXPECT_TRUE(QFile::permissions(logPath()) & QFile::WriteOwner);

    // A log from before keeps its entries; the debug writer opens its own handle.
    ASSERT_TRUE(QFile::setPermissions(logPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                                     | QFile::ReadOther | QFile::WriteOther));
    debugSwitch(QStringLiteral("/D"));
    modDSSock::writeDebugLog(QStringLiteral("trace"));
    EXPECT_EQ(othersRights(), QFile::Permissions());
    EXPECT_TRUE(log().startsWith("new\r\n"));
}

TEST_F(LogTest, EveryEntryHasItsLoginsMasked)
{
    debugSwitch(QStringLiteral("/D"));
    modDSSock::writeErrorLog(QStringLiteral("HTTPConnect_Error:Authorization: Basic dTpw\r\nURL: http://ann:secret@a.example/"));
    modDSSock::writeDebugLog(QStringLiteral("SendData: Proxy-Authorization: Basic dTpw"));
    const QString text = QString::fromLatin1(log());
    EXPECT_TRUE(text.startsWith(QStringLiteral("HTTPConnect_Error:Authorization: Basic ****\r\nURL: http://ann:****@a.example/\r\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\nSendData: Proxy-Authorization: Basic ****\r\n")));
    EXPECT_FALSE(text.contains(QStringLiteral("dTpw")) || text.contains(QStringLiteral("secret")));
}

TEST(LogMasking, BasicCredentialsNeverReachTheLog)
{
    using modDSSock::maskLogins;
    EXPECT_EQ(maskLogins(QStringLiteral("GET / HTTP/1.0\r\nProxy-Authorization: Basic dXNlcjpwYXNz\r\nHost: h\r\n")),
              QStringLiteral("GET / HTTP/1.0\r\nProxy-Authorization: Basic ****\r\nHost: h\r\n"));
    EXPECT_EQ(maskLogins(QStringLiteral("authorization: basic\tdTpw")), QStringLiteral("authorization: basic\t****"));
    // A request cut in the middle of its login still hides the part that is there.
    EXPECT_EQ(maskLogins(QStringLiteral("Authorization: Basic dXNl")), QStringLiteral("Authorization: Basic ****"));
    // Text without a login is left alone, "Basic" inside a word included.
    EXPECT_EQ(maskLogins(QStringLiteral("title=BasicShop&x=1")), QStringLiteral("title=BasicShop&x=1"));
}

TEST(LogMasking, EchoedLoginsAndUrlPasswordsAreHiddenAndOtherTextIsKept)
{
    const struct {
        const char *text;
        const char *masked;
    } cases[] = {
        {"{\"Authorization\": \"Basic dTpw\"}", "{\"Authorization\": \"Basic ****\"}"},
        {"<td>Authorization</td><td>Basic dTpw</td>", "<td>Authorization</td><td>Basic ****</td>"},
        {"Basic YW5uOnNlY3JldA==", "Basic ****"},
        {"authorization=basic dTpw&x=1", "authorization=basic ****&x=1"},
        {"URL: http://ann:secret@shop.example/p?q=1", "URL: http://ann:****@shop.example/p?q=1"},
        {"GET ftp://ann:s:e:c@h.example/ HTTP/1.0", "GET ftp://ann:****@h.example/ HTTP/1.0"},
        {"Host: ann:secret@shop.example\r\n", "Host: ann:****@shop.example\r\n"},
        {"URL: http://ann@shop.example/", "URL: http://ann@shop.example/"},
        {"URL: http://shop.example:8080/a@b", "URL: http://shop.example:8080/a@b"},
        {"Engine: Basic Search - TimeOut", "Engine: Basic Search - TimeOut"},
        {"WWW-Authenticate: Basic realm=\"x\"", "WWW-Authenticate: Basic realm=\"x\""},
        {"Email: mailto:ann@shop.example", "Email: mailto:ann@shop.example"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(modDSSock::maskLogins(QString::fromLatin1(c.text)), QString::fromLatin1(c.masked)) << c.text;
}
