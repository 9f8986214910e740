// The readers of what an FTP server sends, and the path and size texts of both panes.
#include <gtest/gtest.h>

#include <QLocale>

#include "support/TestEnvironment.h"
#include "ftp/modFTP.h"
#include "platform/AnsiCodec.h"
#include "platform/modDSSockLog.h"

using namespace Qt::StringLiterals;

// Each case pairs a line with the code replyCode must give, where 0 means no code. A line that
// starts with a blank has none, a bare "150" has one, and "2261234567 x" gives 226123, its first
// six digits.
TEST(FtpReplies, CodesAndMultiLineRepliesEndOnTheirFinalLine)
{
    struct Case {
        const char *line;
        int code;
    } codes[] = {{"230 Logged in", 230}, {"230-Welcome", 230}, {"150", 150}, {" 226 x", 0},
                 {"Hello", 0}, {"", 0}, {"2261234567 x", 226123}};
    for (const Case &c : codes)
        EXPECT_EQ(modFTP::replyCode(QString::fromLatin1(c.line)), c.code) << c.line;

    // Lines between the first and the last are not final, even when they look like replies.
    int open = 0;
    // `open` carries a multi-line reply's code from line to line. "220-Welcome" opens it and only
    // a line starting "220 " closes it, so the indented line, the other code and "220-still" in
    // between all stay not final.
    const char *reply[] = {"220-Welcome", " 220 indented text", "226 other code", "220-still", "220 Ready"};
    QList<bool> finals;
    for (const char *line : reply)
        finals << modFTP::readReplyLine(QString::fromLatin1(line), open).final;
    EXPECT_EQ(finals, (QList<bool>{false, false, false, false, true}));
    // After the closing line `open` is 0 again, so the next two lines are read as one-line
    // replies: a bare "220" still yields its code, and "331 Password" is final.
    EXPECT_EQ(open, 0);
    EXPECT_EQ(modFTP::readReplyLine(u"220"_s, open).code, 220);
    EXPECT_TRUE(modFTP::readReplyLine(u"331 Password"_s, open).final);
}

// Commands owed a reply, oldest first ("!" marks one given up), a reply code, and the command it
// answers ("-" none) with the owed ones left after it.
TEST(FtpReplies, EachReplyAnswersTheOldestCommandOwedOne)
{
    // `owed` lists the queued verbs oldest first and `owner` is the expected answer, both written
    // with "!" for a command given up.
    struct Case {
        QStringList owed;
        int code;
        const char *owner;
        QStringList left;
    } cases[] = {
        {{u"CWD "_s, u"TYPE"_s}, 250, "CWD ", {u"TYPE"_s}},
        {{u"STOR"_s}, 150, "STOR", {u"STOR"_s}},                      // preliminary: still owed
        {{u"!CWD "_s, u"TYPE"_s}, 250, "!CWD ", {u"TYPE"_s}},         // late, its own
        {{u"!LIST"_s, u"TYPE"_s}, 200, "TYPE", {}},                   // a 200 never ends a LIST
        {{u"!LIST"_s, u"CWD "_s}, 250, "CWD ", {}},                   // nor a 250 on a 226 server
        {{u"!LIST"_s, u"CWD "_s}, 226, "!LIST", {u"CWD "_s}},
        {{u"!SIZE"_s, u"PASV"_s}, 550, "!SIZE", {u"PASV"_s}},         // an error fits any command
        {{u"TYPE"_s}, 213, "-", {u"TYPE"_s}},                         // no answer to what is awaited
        {{}, 226, "-", {}},
        {{u""_s}, 220, "", {}},                                       // the greeting
    };
    // Each case starts from an empty State, so the owed queue holds only the commands listed.
    for (const Case &c : cases) {
        modFTP::State &s = modFTP::state();
        s = {};
        for (const QString &owed : c.owed)
            s.owed.append({owed.startsWith(u'!') ? owed.mid(1) : owed, owed.startsWith(u'!')});
        // replyOwner reads s.owed and may shrink it. The 150 case names STOR yet leaves it queued.
        // A final code removes its owner and any given-up commands before it, as "!LIST" then CWD
        // with 250 leaves nothing.
        const std::optional<modFTP::OwedReply> owner = modFTP::replyOwner(c.code);
        const QString expected = QString::fromLatin1(c.owner);
        const QString trace = c.owed.join(u',') + u' ' + QString::number(c.code);
        // "-" marks a reply that no owed command takes, such as 213 while only TYPE waits, or any
        // code on an empty queue; the owed list must then stay as it was.
        if (expected == u"-"_s) {
            EXPECT_FALSE(owner) << trace.toStdString();
        } else {
            ASSERT_TRUE(owner) << trace.toStdString();
            EXPECT_EQ((owner->givenUp ? u"!"_s : QString()) + owner->verb, expected) << trace.toStdString();
        }
        QStringList left;
        for (const modFTP::OwedReply &owed : s.owed)
            left << owed.verb;
        EXPECT_EQ(left, c.left) << trace.toStdString();
    }
    // The state is global, so it is cleared to keep the last case's queue out of later tests.
    modFTP::state() = {};
}

TEST(FtpReplies, PassiveRepliesAndQuotedPaths)
{
    // The six numbers are four address parts and a port sent as high*256+low. (…,19,137) gives
    // 19*256+137 = 5001, and 300,1 gives 76801. No parentheses, an unclosed one, five numbers, a
    // letter or a number before the parenthesis are all refused.
    struct Case {
        const char *line;
        const char *address;   // null: not understood
        int port;
    } cases[] = {
        {"227 Entering Passive Mode (192,168,1,10,19,137)", "192.168.1.10", 5001},
        {"227 Entering passive mode (127,0,0,1,4,1).", "127.0.0.1", 1025},
        {"227 ( 127, 0, 0, 1, 4, 1 )", "127.0.0.1", 1025},
        {"227 ok (127,0,0,1,300,1)", "127.0.0.1", 76801},
        {"227 Entering Passive Mode 127,0,0,1,4,1", nullptr, 0},
        {"227 1,(127,0,0,1,4,1)", nullptr, 0},
        {"227 (127,0,0,1,4)", nullptr, 0},
        {"227 (127,0,0,1,4,1", nullptr, 0},
        {"227 (127,0,0,1,x,1)", nullptr, 0},
    };
    for (const Case &c : cases) {
        const auto reply = modFTP::parsePassiveReply(QString::fromLatin1(c.line));
        ASSERT_EQ(reply.has_value(), c.address != nullptr) << c.line;
        if (reply) {
            EXPECT_EQ(reply->address, QString::fromLatin1(c.address)) << c.line;
            EXPECT_EQ(reply->port, c.port) << c.line;
        }
    }
    // getQuotedPath takes the text between the quotes, reading a doubled quote as one, or without
    // quotes the text after the code. A carriage return ends the path in either form, so "/a\rDELE
    // x" yields only "/a".
    EXPECT_EQ(modFTP::getQuotedPath(u"257 \"/\" is the current directory.\r\n"_s), u"/"_s);
    EXPECT_EQ(modFTP::getQuotedPath(u"257 /usr/web"_s), u"/usr/web"_s);
    EXPECT_EQ(modFTP::getQuotedPath(u"257 \"/a b\" created"_s), u"/a b"_s);
    EXPECT_EQ(modFTP::getQuotedPath(u"257 \"/say \"\"hi\"\"\" is current"_s), u"/say \"hi\""_s);
    EXPECT_EQ(modFTP::getQuotedPath(u"257 \"/a\rDELE x\" is current\r\n"_s), u"/a"_s);
    EXPECT_EQ(modFTP::getQuotedPath(u"257 /b\r\r\n"_s), u"/b"_s);
}

TEST(FtpListing, LinesBecomeEntriesWithAModeStringEightFieldsAndTheRestAsName)
{
    // A kept line has a mode string of type "d" or "-" with permission letters, optionally
    // followed by "+" or ".", then eight fields and a non-empty name. Links, totals, blank lines
    // and other mode letters are ignored.
    struct Case {
        const char *line;
        const char *name;   // null: ignored
        bool folder;
        const char *date;
    } cases[] = {
        {"drwxr-xr-x    2 65534    65534        4096 Dec 08 18:57 images\r\n", "images", true, "Dec 08 18:57"},
        {"-rw-r--r-- 1 o g 1234 Feb 3 2003 index.html\n", "index.html", false, "Feb 3 2003"},
        {"-rw-r--r-- 1 o g 1 Dec  8 18:57 a.txt", "a.txt", false, "Dec 8 18:57"},
        {"drwxrwxrwt   2 root root 4096 Dec 09 00:19 pub", "pub", true, "Dec 09 00:19"},
        {"drwxrwxrwx 2 o g 4096 Dec 09 00:19 open", "open", true, "Dec 09 00:19"},
        {"drwxr-xr-x+ 2 o g 4096 Dec 09 00:19 acl", "acl", true, "Dec 09 00:19"},
        {"-rwsr-Sr-T. 1 o g 7 Jan 1 2020 odd", "odd", false, "Jan 1 2020"},
        {"total 24", nullptr, false, nullptr},
        {"", nullptr, false, nullptr},
        {"\r\n", nullptr, false, nullptr},
        {"-rw-r--r--", nullptr, false, nullptr},
        {"-rw-r--r-- 1 o g 1 Dec 8 18:57", nullptr, false, nullptr},
        {"-rw-r--r-- 1 o g 1 Dec 8 18:57 name with  blanks.txt\r\n", "name with  blanks.txt", false, "Dec 8 18:57"},
        {"drwxr-xr-x 2 o g 4096 Feb  3  2003   open dir", "  open dir", true, "Feb 3 2003"},
        {"-rw-r--r-- 1 o g 1 Dec 8 18:57   lead blank.htm", "  lead blank.htm", false, "Dec 8 18:57"},
        {"-rw-r--r-- 1 o g 1 Dec 8 18:57 ", nullptr, false, nullptr},
        {"lrwxrwxrwx 1 o g 7 Dec 8 18:57 bin -> usr/bin", nullptr, false, nullptr},
        {"xrw-r--r-- 1 o g 1 Dec 8 18:57 a", nullptr, false, nullptr},
        {"-rw-r--r--x 1 o g 1 Dec 8 18:57 a", nullptr, false, nullptr},
        {"-rw-r--r-q 1 o g 1 Dec 8 18:57 a", nullptr, false, nullptr},
    };
    // The date is the three date fields joined by single blanks, so "Dec  8" becomes "Dec 8". The
    // name keeps every blank after the one that ends the date, so "   open dir" gives "  open
    // dir".
    for (const Case &c : cases) {
        const auto entry = modFTP::parseListingLine(QString::fromLatin1(c.line));
        ASSERT_EQ(entry.has_value(), c.name != nullptr) << c.line;
        if (entry) {
            EXPECT_EQ(entry->name, QString::fromLatin1(c.name)) << c.line;
            EXPECT_EQ(entry->folder, c.folder) << c.line;
            EXPECT_EQ(entry->date, QString::fromLatin1(c.date)) << c.line;
        }
    }
    // remoteKind must call a file ending ".html" an HTML File and the upper-case ".HTM" a plain
    // File. Any folder is a Folder whatever its name.
    const auto page = [](const char *name) { return modFTP::remoteKind({false, QString::fromLatin1(name), {}, {}}); };
    EXPECT_EQ(page("index.html"), u"HTML File"_s);
    EXPECT_EQ(page("INDEX.HTM"), u"File"_s);
    EXPECT_EQ(modFTP::remoteKind({true, u"x.htm"_s, {}, {}}), u"Folder"_s);
}

TEST(FtpPaths, UpFoldersJoinsAndTypedPaths)
{
    // getUpDir gives the parent with a trailing slash, and falls back to "/" for the root, a bare
    // name or an empty path.
    const std::pair<const char *, const char *> ups[] = {
        {"/pages/images", "/pages/"}, {"/pages/images/", "/pages/"}, {"/pages", "/"}, {"/", "/"}, {"docs", "/"}, {"", "/"}};
    for (const auto &[path, up] : ups)
        EXPECT_EQ(modFTP::getUpDir(QString::fromLatin1(path)), QString::fromLatin1(up)) << path;
    // A remote folder known only relative to the login folder keeps its parent relative.
    for (const auto &[folder, up] : {std::pair{"docs", "."}, {"docs/images", "docs"}, {".", ".."}, {"/pages/x", "/pages/"}})
        EXPECT_EQ(modFTP::remoteParent(QString::fromLatin1(folder)), QString::fromLatin1(up)) << folder;
    // resolveRemotePath applies a typed path to the current folder. An absolute input replaces it,
    // "." and ".." are folded, ".." never climbs above "/", and an empty input gives an empty
    // result. A relative current folder stays relative: "public_html" with ".." gives ".", and "."
    // with ".." gives "..".
    const std::tuple<const char *, const char *, const char *> typed[] = {
        {"/pages", "docs", "/pages/docs"}, {"/pages", "..", "/"}, {"/pages/", "./a/../b", "/pages/b"},
        {"/pages", "/other/", "/other"}, {"", "docs", "/docs"}, {"/", "../..", "/"}, {"/pages", "", ""},
        // Relative to the login folder, where the server never named its folder.
        {"public_html", "images", "public_html/images"}, {"public_html", "..", "."}, {".", "..", ".."},
        {"public_html", "/abs", "/abs"}, {".", "docs", "docs"}};
    for (const auto &[current, input, result] : typed)
        EXPECT_EQ(modFTP::resolveRemotePath(QString::fromLatin1(current), QString::fromLatin1(input)),
                  QString::fromLatin1(result)) << input;
    // joinRemote adds one slash between folder and name, none after "/", and for "." the name
    // stands alone.
    EXPECT_EQ(modFTP::joinRemote(u"/pages"_s, u"a"_s), u"/pages/a"_s);
    EXPECT_EQ(modFTP::joinRemote(u"/"_s, u"a"_s), u"/a"_s);
    EXPECT_EQ(modFTP::joinRemote(u"."_s, u"a"_s), u"a"_s);
    // routeBetween gives the relative route from one folder to another: "a/b" to "a/c" is "../c".
    // An absolute target, or an empty one, comes back unchanged.
    const std::tuple<const char *, const char *, const char *> routes[] = {
        {".", "public_html", "public_html"}, {"public_html", "public_html/images", "images"},
        {"public_html/images", "public_html", ".."}, {"public_html", ".", ".."}, {"a/b", "a/c", "../c"},
        {"public_html", "/abs", "/abs"}, {"/pages", "/pages/x", "/pages/x"}, {".", "", ""}};
    for (const auto &[from, to, route] : routes)
        EXPECT_EQ(modFTP::routeBetween(QString::fromLatin1(from), QString::fromLatin1(to)), QString::fromLatin1(route))
            << from << " -> " << to;
    // hostAndPort trims the field and uses port 21 when there is no colon. Text after the colon
    // that is not a number, or is out of port range as 99999 shows, gives port 0.
    const std::tuple<const char *, const char *, int> hosts[] = {
        {"ftp.example.com", "ftp.example.com", 21}, {"host:2121", "host", 2121}, {"host:0", "host", 0},
        {"host:99999", "host", 0}, {"host:x", "host", 0}, {" 127.0.0.1:21 ", "127.0.0.1", 21}};
    for (const auto &[field, host, port] : hosts)
        EXPECT_EQ(modFTP::hostAndPort(QString::fromLatin1(field)), std::make_pair(QString::fromLatin1(host), port)) << field;
}

TEST(FtpTexts, SizesDatesAndTheMaskedPassword)
{
    // The locale is fixed so the digit grouping is known ("4,096 Bytes"). A size text that is not
    // a number shows as "0 Bytes".
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(modFTP::remoteSizeText(u"4096"_s), u"4,096 Bytes"_s);
    EXPECT_EQ(modFTP::remoteSizeText(u"3000000000"_s), u"3,000,000,000 Bytes"_s);
    EXPECT_EQ(modFTP::remoteSizeText(u"big"_s), u"0 Bytes"_s);
    QLocale::setDefault(QLocale::system());
    // localSizeText divides by 1024 rounding down but shows at least 1KB: 5000/1024 = 4.88 gives
    // "4KB", and 0 gives "1KB".
    const std::pair<qint64, const char *> sizes[] = {{0, "1KB"}, {2047, "1KB"}, {2048, "2KB"}, {5000, "4KB"}};
    for (const auto &[bytes, text] : sizes)
        EXPECT_EQ(modFTP::localSizeText(bytes), QString::fromLatin1(text)) << bytes;
    // generalDate shows a time of exactly midnight as the short date alone. One second later it
    // gives the same text as generalDateTimeText.
    const QDateTime midnight(QDate(2026, 3, 4), QTime(0, 0));
    EXPECT_EQ(modFTP::generalDate(midnight), QLocale::system().toString(midnight.date(), QLocale::ShortFormat));
    EXPECT_EQ(modFTP::generalDate(midnight.addSecs(1)), modDSSock::generalDateTimeText(midnight.addSecs(1)));
    // maskLogins hides the PASS argument up to the line end and keeps the lines after it; "BYPASS"
    // is not taken as PASS.
    EXPECT_EQ(modDSSock::maskLogins(u"SendData (100): PASS s3cret\r\n"_s), u"SendData (100): PASS ****\r\n"_s);
    EXPECT_EQ(modDSSock::maskLogins(u"BYPASS this"_s), u"BYPASS this"_s);
    EXPECT_EQ(modDSSock::maskLogins(u"PASS s3cret\r\nUSER web"_s), u"PASS ****\r\nUSER web"_s);
}

// In a UTF-8 session what comes in goes back as the same bytes, valid UTF-8 or not, and a name
// that is not UTF-8 shows as the code page reads it; an 8-bit session passes bytes through.
TEST(FtpTexts, AUtf8SessionSendsBackTheBytesItRead)
{
    // Each row holds the bytes as read and, for a UTF-8 session, the text shownText must give. The
    // rows mix valid UTF-8 with bytes that are not valid UTF-8.
    const struct {
        QByteArray bytes;
        QString shown;
    } rows[] = {
        {"257 \"/caf\xC3\xA9\"", u"257 \"/café\""_s},
        {"257 \"/\xD0\xBC\xD0\xB0\xD0\xB3/caf\xE9\"", u"257 \"/маг/café\""_s},   // name by name
        {"caf\xE9 \xF0\x9F\x98\x80", u"café ðŸ˜€"_s},   // one byte not UTF-8
        {"\xED\xB2\x80 \x80\xFF", u"í²€ €ÿ"_s},          // an encoded stand-in
        {"\xEF\xBB\xBF" "a", u"\uFEFFa"_s},               // a byte order mark is a character like any
    };
    // Both modes must restore every row exactly. The bytes go in through fromAnsi and
    // receivedText, back out through wireText and toAnsi, and must match the bytes read.
    for (const bool utf8 : {true, false}) {
        modFTP::state().utf8 = utf8;
        for (const auto &row : rows) {
            const QString received = modFTP::receivedText(Platform::fromAnsi(row.bytes));
            EXPECT_EQ(Platform::toAnsi(modFTP::wireText(received)), row.bytes) << utf8 << row.bytes.toHex().toStdString();
            // Only a UTF-8 session is checked for what the pane shows; an 8-bit session is checked
            // only for the round trip.
            if (utf8) {
                EXPECT_EQ(modFTP::shownText(received), row.shown) << row.bytes.toHex().toStdString();
            }
        }
    }
    // A character beyond U+FFFF whose second half looks like a stand-in is sent as UTF-8.
    modFTP::state().utf8 = true;
    // A character beyond U+FFFF built straight from UTF-8, not read from the wire, must still
    // leave as its own four bytes.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x92\x80");
    EXPECT_EQ(Platform::toAnsi(modFTP::wireText(emoji)), QByteArray("\xF0\x9F\x92\x80"));
    // Resetting State here also clears the utf8 flag for later tests.
    modFTP::state() = modFTP::State{};
}
