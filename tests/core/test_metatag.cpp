// Meta-tag editing of local HTML files: exact results on a folder of sample pages, bytes outside
// the edited spots kept, and the failure cases.
#include "support/TestEnvironment.h"

#include "core/modCommonHtml.h"
#include "platform/AnsiCodec.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;
using TestSupport::TestEnvironment;
using TestSupport::VelquistTest;

namespace {

// The exact tag text that replace writes for the keywords "x" the fixture passes; expected pages
// are built from it so that quoting and spacing are checked byte for byte.
const QByteArray kKeywordsTag = "<meta name=\"keywords\" content=\"x\">";
// The description counterpart of kKeywordsTag, written for the description "d".
const QByteArray kDescriptionTag = "<meta name=\"description\" content=\"d\">";

// Gives each test a fresh page in the program folder and wraps the two editing calls with the
// fixed title "New", keywords "x" and description "d", so expected results can be written out
// literally.
class MetaTagFiles : public VelquistTest {
protected:
    // A copy of the sample page in the test's own folder.
    QString sample(const QString &name)
    {
        const QString target = env.programFolder() + name;
        // QFile::copy does not overwrite an existing file, so a page left by an earlier call in
        // the same test, such as the edited copy before a replace, is removed first.
        QFile::remove(target);
        EXPECT_TRUE(QFile::copy(QStringLiteral(VELQUIST_TEST_DATA_DIR "/metatag/") + name, target));
        // QFile::copy carries over the source file's permissions, so a read-only data file would
        // stay read-only; owner read and write lets the edit rewrite the copy.
        QFile(target).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return target;
    }
    // Every call without a name writes page.htm, so a second call overwrites the page the first
    // one made.
    QString page(const QByteArray &bytes, const QString &name = QStringLiteral("page.htm"))
    {
        const QString target = env.programFolder() + name;
        TestEnvironment::writeFile(target, bytes);
        return target;
    }
    static QByteArray bytesOf(const QString &path) { return TestEnvironment::readFile(path); }
    // Reads the untouched data file, against which the edited copy is compared.
    static QByteArray originalOf(const QString &name)
    {
        return TestEnvironment::readFile(QStringLiteral(VELQUIST_TEST_DATA_DIR "/metatag/") + name);
    }
    // Insert puts the new text in front of what is there: on the lower-case sample the title
    // "Shop" becomes "NewShop" and keywords "a,b" become "xa,b".
    void insert(const QString &path) { modCommon::insertMetaTag(path, u"New"_s, u"x"_s, u"d"_s); }
    // Replace puts the new tags in place of the old ones and sets the whole title to "New".
    void replace(const QString &path) { modCommon::replaceMetaTag(path, u"New"_s, u"x"_s, u"d"_s); }
};

// Whether `small` can be read out of `big` in order by leaving characters out.
bool isSubsequence(const QByteArray &small, const QByteArray &big)
{
    // Greedy search: each character of small is looked for at or after the position just past the
    // previous match, e.g. "ab" in "xaxb" matches at 1 and then 3. An empty small is always a
    // subsequence.
    qsizetype at = 0;
    for (char c : small) {
        at = big.indexOf(c, at);
        if (at < 0)
            return false;
        ++at;
    }
    return true;
}

} // namespace

// The lower-case page has no description, so insert adds one right after the head start tag. Its
// keywords and title are prefixed in place.
TEST_F(MetaTagFiles, InsertIntoLowerCasePageAddsMissingDescriptionAndPrefixesTheRest)
{
    const QString file = sample(u"lower.htm"_s);
    insert(file);
    // The page gains a CR LF at its very end, as the plain page with no edits at all shows.
    EXPECT_EQ(bytesOf(file),
              "<html>\r\n<head>" + kDescriptionTag + "\r\n\r\n<title>NewShop</title>\r\n"
              "<meta name=\"keywords\" content=\"xa,b\">\r\n</head>\r\n<body>Hi</body>\r\n</html>\r\n\r\n");
}

TEST_F(MetaTagFiles, ReplaceOnLowerCasePageSwapsTagsAndTitle)
{
    const QString file = sample(u"lower.htm"_s);
    replace(file);
    EXPECT_EQ(bytesOf(file), "<html>\r\n<head>\r\n" + kKeywordsTag + "\r\n" + kDescriptionTag
                                 + "\r\n<title>New</title>\r\n\r\n</head>\r\n<body>Hi</body>\r\n</html>\r\n\r\n");
}

// Description "d" is added by the first insert and prefixed by the second, giving "dd" in a single
// tag.
TEST_F(MetaTagFiles, InsertTwiceStacksTheNewTextInFront)
{
    const QString file = sample(u"lower.htm"_s);
    insert(file);
    insert(file);
    const QByteArray result = bytesOf(file);
    EXPECT_TRUE(result.contains("<title>NewNewShop</title>"));
    EXPECT_TRUE(result.contains("content=\"xxa,b\""));
    EXPECT_TRUE(result.contains("content=\"dd\""));
    EXPECT_EQ(result.count("<meta name=\"description\""), 1);
    // Each write adds one CR LF at the end: two inserts leave three where the sample ended in one.
    EXPECT_TRUE(result.endsWith("</html>\r\n\r\n\r\n"));
}

// Unquoted keywords content gets a comma between the new and the old text ("x,a,b"), whereas
// quoted content gets none ("xa,b" on the lower-case page).
TEST_F(MetaTagFiles, UpperCaseUnquotedAndSingleQuotedTagsKeepEveryOtherByte)
{
    const QString file = sample(u"upper.htm"_s);
    insert(file);
    EXPECT_EQ(bytesOf(file),
              "<HTML>\r\n<HEAD>\r\n<TITLE>NewCaf\xc3\xa9</TITLE>\r\n<META NAME=KEYWORDS CONTENT=x,a,b>\r\n"
              "<META NAME='description' CONTENT='dold text'>\r\n</HEAD>\r\n<BODY BGCOLOR=white>\r\n"
              "\xe2\x82\xac \xff\x80\x81\r\n</BODY>\r\n</HTML>\r\n");

    // A second copy, because the first was changed by insert.
    const QString again = sample(u"upper.htm"_s);
    replace(again);
    // Replace leaves the line breaks that followed the removed tags, which is where the extra CR
    // LFs before the head end tag come from.
    EXPECT_EQ(bytesOf(again),
              "<HTML>\r\n<HEAD>\r\n" + kKeywordsTag + "\r\n" + kDescriptionTag
                  + "\r\n<TITLE>New</TITLE>\r\n\r\n\r\n</HEAD>\r\n<BODY BGCOLOR=white>\r\n"
                    "\xe2\x82\xac \xff\x80\x81\r\n</BODY>\r\n</HTML>\r\n");
}

// Without a head, insert makes one right after the html start tag holding a title and both tags.
// Replace makes the same block without a title, because there is no title to replace.
TEST_F(MetaTagFiles, PageWithoutHeadGetsAHeadBlockAfterHtml)
{
    const QString file = sample(u"nohead.htm"_s);
    insert(file);
    EXPECT_EQ(bytesOf(file), "<html><head><title>New</title>\r\n" + kKeywordsTag + "\r\n" + kDescriptionTag
                                 + "\r\n</head>\n<body>\xc3\xa4\xc3\xb6 \xf0\x9f\x98\x80</body>\n</html>\n\r\n");

    const QString again = sample(u"nohead.htm"_s);
    replace(again);
    EXPECT_EQ(bytesOf(again), "<html><head>\r\n" + kKeywordsTag + "\r\n" + kDescriptionTag
                                  + "\r\n</head>\n<body>\xc3\xa4\xc3\xb6 \xf0\x9f\x98\x80</body>\n</html>\n\r\n");
}

// With neither tag, insert has no place for its block and only the trailing CR LF is added.
// Replace puts the head block at the very start.
TEST_F(MetaTagFiles, PageWithNeitherHeadNorHtml)
{
    const QString file = sample(u"plain.htm"_s);
    insert(file);
    EXPECT_EQ(bytesOf(file), originalOf(u"plain.htm"_s) + "\r\n");

    const QString again = sample(u"plain.htm"_s);
    replace(again);
    EXPECT_EQ(bytesOf(again), "<head>\r\n" + kKeywordsTag + "\r\n" + kDescriptionTag + "\r\n</head>"
                                  + originalOf(u"plain.htm"_s) + "\r\n");
}

// A head or html tag with attributes is the page's own, as a browser finds it; "<header>" and a
// tag inside a comment are not. A new head goes after the page's byte-order mark.
TEST_F(MetaTagFiles, HeadAndHtmlTagsAreFoundWithTheirAttributes)
{
    const QByteArray tags = kKeywordsTag + "\r\n" + kDescriptionTag;
    const QByteArray block = "<head>\r\n" + tags + "\r\n</head>";
    // Each case holds the page, its expected text after insert and its expected text after
    // replace. The trailing CR LF is added when they are compared.
    const struct { QByteArray page; QByteArray inserted; QByteArray replaced; } cases[] = {
        {originalOf(u"headattr.htm"_s),
         "<html lang=\"en\">\r\n<head profile=\"x\">" + tags + "\r\n\r\n<title>NewT</title>\r\n</head>\r\n<body>\xC2\xA0</body>\r\n</html>\r\n",
         "<html lang=\"en\">\r\n<head profile=\"x\">\r\n" + tags + "\r\n<title>New</title>\r\n</head>\r\n<body>\xC2\xA0</body>\r\n</html>\r\n"},
        {"<HTML><Head\tprefix=\"og: x\"/><meta name=keywords content=a></head>",
         "<HTML><Head\tprefix=\"og: x\"/>" + kDescriptionTag + "\r\n<title>New</title><meta name=keywords content=x,a></head>",
         "<HTML><Head\tprefix=\"og: x\"/>\r\n" + tags + "</head>"},
        {"<html lang=fr><header>h</header>", "<html lang=fr><head><title>New</title>\r\n" + tags + "\r\n</head><header>h</header>",
         "<html lang=fr>" + block + "<header>h</header>"},
        {"<!-- <head> --><html>", "<!-- <head> --><html><head><title>New</title>\r\n" + tags + "\r\n</head>",
         "<!-- <head> --><html>" + block},
        {"<header>h</header>", "<header>h</header>", block + "<header>h</header>"},
        {"\xEF\xBB\xBF<p>\xC3\xA9</p>", "\xEF\xBB\xBF<p>\xC3\xA9</p>", "\xEF\xBB\xBF" + block + "<p>\xC3\xA9</p>"},
        // A title with attributes is the page's title: never a second one.
        {"<head><title lang=\"fr\">Old</title></head>", "<head>" + tags + "\r\n<title lang=\"fr\">NewOld</title></head>",
         "<head>\r\n" + tags + "<title lang=\"fr\">New</title></head>"},
    };
    for (const auto &c : cases) {
        const QString file = page(c.page);
        insert(file);
        // Printing the page names the failing case, since all cases run in one test.
        EXPECT_EQ(bytesOf(file), c.inserted + "\r\n") << c.page.data();
        // page() rewrites the same page.htm, so file again holds the unedited page before replace
        // runs on it.
        replace(page(c.page));
        EXPECT_EQ(bytesOf(file), c.replaced + "\r\n") << c.page.data();
    }
}

// Insert changes only the content values of the keyword and description tags and leaves the rest
// of each tag untouched.
TEST_F(MetaTagFiles, InsertEditsOnlyTheContentOfItsOwnTag)
{
    const QString file = sample(u"mixed.htm"_s);
    insert(file);
    EXPECT_EQ(bytesOf(file), "<head><title>New</title><meta name=keywords content=x,a,b>"
                             "<meta name=\"description\" content=\"dold\"></head><body>x</body>\r\n");

    const QString again = sample(u"mixed.htm"_s);
    replace(again);
    EXPECT_EQ(bytesOf(again), "<head>\r\n" + kKeywordsTag + "\r\n" + kDescriptionTag + "</head><body>x</body>\r\n");
}

TEST_F(MetaTagFiles, EverySampleKeepsItsBytesThroughInsertAndItsBodyThroughReplace)
{
    const QStringList names = QDir(QStringLiteral(VELQUIST_TEST_DATA_DIR "/metatag")).entryList(QDir::Files);
    // At least six samples are required so that an empty or wrong data folder cannot pass with no
    // checks made.
    ASSERT_GE(names.size(), 6);
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray original = originalOf(name);
        const QString file = sample(name);
        insert(file);
        // Insert only adds bytes: every original byte is still in the result, in order.
        EXPECT_TRUE(isSubsequence(original, bytesOf(file)));

        const QString again = sample(name);
        replace(again);
        // The position is found in the decoded text and used as a byte offset into the original,
        // which holds only while the decoding gives one character per byte.
        const qsizetype body = modCommon::indexOfNoCase(Platform::fromAnsi(original), u"<body");
        // Pages without a body start tag get no tail check.
        if (body >= 0) {
            const QByteArray tail = original.mid(body) + QByteArray("\r\n");
            EXPECT_TRUE(bytesOf(again).endsWith(tail));
        }
    }
}

// A keywords tag without content is left exactly as it is, while the description is still prefixed
// and a title is added after the head start tag.
TEST_F(MetaTagFiles, KeywordsTagWithoutContentIsMarkedButNotEdited)
{
    const QString file = page("<head><meta name=keywords><meta name=description content=\"old\"></head>");
    insert(file);
    EXPECT_EQ(bytesOf(file), "<head><title>New</title><meta name=keywords>"
                             "<meta name=description content=\"dold\"></head>\r\n");
}

// With an empty description, unquoted content still gets the separating comma, giving ",old".
TEST_F(MetaTagFiles, EmptyDescriptionStillAddsCommaToUnquotedContent)
{
    const QString file = page("<head><title></title><meta name=description content=old></head>");
    modCommon::insertMetaTag(file, u"T"_s, u"k"_s, QString());
    EXPECT_TRUE(bytesOf(file).contains("<meta name=description content=,old>"));
}

// The inserted keywords text looks like the start of a keywords tag; the edit moves past what it
// inserted, so that text is not found and edited again.
TEST_F(MetaTagFiles, InsertedTextThatLooksLikeATagIsNotEditedAgain)
{
    const QString file = page("<head><b><meta name=\"keywords\" content=\"a\"></head>");
    modCommon::insertMetaTag(file, u"T"_s, u"<meta name=keywords content=\""_s, u"d"_s);
    const QByteArray result = bytesOf(file);
    EXPECT_EQ(result.count("<meta name=keywords content=\""), 1);
    EXPECT_TRUE(result.contains("content=\"<meta name=keywords content=\"a\">"));
}

// Tags in any letter case are removed, and so is the description. The new tags go after the head
// start tag with no CR LF after them, because the old tags had no line break between them.
TEST_F(MetaTagFiles, ReplaceRemovesEveryKeywordsTagInAnyCase)
{
    const QString file = page("<html><head><META NAME=KEYWORDS CONTENT=one><meta name=\"keywords\" content=\"two\">"
                              "<Meta Name=Description Content=three></head><body></body></html>");
    replace(file);
    const QByteArray result = bytesOf(file);
    EXPECT_EQ(result, "<html><head>\r\n" + kKeywordsTag + "\r\n" + kDescriptionTag + "</head><body></body></html>\r\n");
}

// The description's content "somebody" contains "body", and the scan ends after that tag, so the
// later keywords tag is kept.
TEST_F(MetaTagFiles, ReplaceScanEndsAfterATagMentioningBody)
{
    const QString file = page("<head><meta name=description content=\"somebody\"><meta name=keywords content=k></head>");
    replace(file);
    EXPECT_EQ(bytesOf(file), "<head>\r\n" + kKeywordsTag + "\r\n" + kDescriptionTag
                                 + "<meta name=keywords content=k></head>\r\n");
}

// A title end tag before any start tag is ignored: only the text between the real title tags is
// replaced, and "junk" stays.
TEST_F(MetaTagFiles, TitleEndTagBeforeItsStartDoesNotDuplicateText)
{
    const QString file = page("<head></title>junk<title>Old</title></head>");
    replace(file);
    EXPECT_EQ(bytesOf(file), "<head>\r\n" + kKeywordsTag + "\r\n" + kDescriptionTag
                                 + "</title>junk<title>New</title></head>\r\n");
}

// A character the page's encoding has no byte for is written as a decimal reference (U+4E2D is
// 20013), while "é" is written as one byte.
TEST_F(MetaTagFiles, CharactersWithoutAByteAreWrittenAsReferences)
{
    const QString file = page("<html><head><title>Old</title></head></html>");
    modCommon::replaceMetaTag(file, QString::fromUtf8("\u4e2d caf\u00e9"), u"x"_s, u"d"_s);
    EXPECT_TRUE(bytesOf(file).contains("<title>&#20013; caf\xe9</title>"));
}

TEST_F(MetaTagFiles, TagsBeyondTheOld16BitLimitAreEdited)
{
    const QByteArray filler(40000, 'a');
    // 40000 filler bytes put the head past the 16-bit limit the test is named for.
    const QString file = page("<html><!--" + filler + "--><head><title>Old</title></head></html>");
    replace(file);
    const QByteArray result = bytesOf(file);
    EXPECT_TRUE(result.contains("<title>New</title>"));
    EXPECT_TRUE(result.contains(filler));
}

// An empty path and a missing file both end the edit without creating the file or showing a
// message.
TEST_F(MetaTagFiles, MissingFileOrEmptyPathChangesNothingAndShowsNothing)
{
    insert(QString());
    replace(QString());
    insert(env.programFolder() + u"missing.htm"_s);
    replace(env.programFolder() + u"missing.htm"_s);
    EXPECT_FALSE(QFile::exists(env.programFolder() + u"missing.htm"_s));
    EXPECT_TRUE(env.dialogs.shown().isEmpty());
}

TEST_F(MetaTagFiles, FailedWriteShowsTheRoutineAndKeepsTheFile)
{
    // The replacement file beside a name of the longest allowed length cannot be made.
    const QString file = page("<html><head><title>Old</title></head></html>", QString(250, u'n') + u".htm"_s);
    const QByteArray before = bytesOf(file);
    // Two Ok answers are queued, one for the message each failing call shows.
    env.dialogs.answerMessage(Platform::Ok);
    env.dialogs.answerMessage(Platform::Ok);
    insert(file);
    replace(file);
    // Neither failed write touched the page.
    EXPECT_EQ(bytesOf(file), before);
    ASSERT_EQ(env.dialogs.shown().size(), 2);
    // Each message names the routine that failed, in call order.
    EXPECT_TRUE(env.dialogs.shown()[0].prompt.startsWith(u"Module: insertMetaTag\r\n"_s));
    EXPECT_TRUE(env.dialogs.shown()[1].prompt.startsWith(u"Module: replaceMetaTag\r\n"_s));
    EXPECT_EQ(env.dialogs.shown()[0].title, u"Error"_s);
    EXPECT_EQ(env.dialogs.shown()[0].style, int(Platform::Information));
}
