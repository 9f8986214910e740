// Submission form extraction: the skeleton and the fields of real-world shaped pages against
// expected files, attribute values, placeholders and the query value encoding.
#include <gtest/gtest.h>

#include <QDir>

#include "support/ExpectedFile.h"
#include "support/TestEnvironment.h"

#include "enginedata/FormReader.h"
#include "platform/AnsiCodec.h"

using namespace Qt::StringLiterals;
using TestSupport::TestEnvironment;
using TestSupport::matchesExpectedFile;

namespace {

// The directory of sample pages; each "x.html" there has "x.skeleton" and "x.rows" beside it.
const QString kForms = QStringLiteral(VELQUIST_TEST_DATA_DIR "/forms/");

// Method, action, the rows and any error as lines, for the expected files.
QByteArray fieldsText(const FormReader::FormFields &found)
{
    // Fields that are empty still write their "method=" and "action=" lines, so the expected files
    // always start the same way.
    QString text = u"method="_s + found.method + u"\r\naction="_s + found.action + u"\r\n"_s;
    for (const FormReader::FieldRow &row : found.rows)
        text += row.name + u" -> "_s + row.value + u"\r\n"_s;
    // The error line appears only when reading stopped early, so clean pages have none.
    if (!found.error.isEmpty())
        text += u"error="_s + found.error + u"\r\n"_s;
    // The text is turned into ANSI bytes so it compares byte for byte with the expected files.
    return Platform::toAnsi(text);
}

} // namespace

TEST(Forms, PagesGiveTheirExpectedSkeletonsAndRows)
{
    // The pages are sorted by name. Requiring at least 7 makes a missing or empty directory fail
    // instead of passing with no checks.
    const QStringList pages = QDir(kForms).entryList({u"*.html"_s}, QDir::Files, QDir::Name);
    ASSERT_GE(pages.size(), 7);
    for (const QString &page : pages) {
        // chopped(5) removes ".html", so "a.html" gives the base ".../a".
        const QString base = kForms + page.chopped(5);
        const QString text = Platform::fromAnsi(TestEnvironment::readFile(kForms + page));
        const QString skeleton = FormReader::skeleton(text);
        EXPECT_TRUE(matchesExpectedFile(Platform::toAnsi(skeleton), base + u".skeleton"_s));
        // The rows are read from the skeleton, not the page, just as they are in the builder.
        EXPECT_TRUE(matchesExpectedFile(fieldsText(FormReader::fields(skeleton)), base + u".rows"_s));
    }
}

TEST(Forms, ElementsComeOneOfEachKindPerPass)
{
    const QString skeleton = FormReader::skeleton(
        u"<form action=x><input name=I1><input name=I2><input name=I3><textarea name=T1></textarea>"
        "<select name=S1></select></form>"_s);
    // Each pass takes at most one input, one textarea and one select. So I1, T1 and S1 come first,
    // then I2 and I3 in later passes, and a line of "=" closes the form.
    EXPECT_EQ(skeleton, u"<form action=x>\r\n<input name=I1>\r\n<textarea name=T1></textarea>\r\n<select name=S1></select>\r\n"
                        "<input name=I2>\r\n<input name=I3>\r\n=============================\r\n"_s);
}

TEST(Forms, AttributeValues)
{
    // An attribute matches only as a whole name, in any case, with spaces around "=" and quotes
    // allowed. Text inside a quoted value is never read as an attribute. An unclosed quote or an
    // empty value gives "".
    const struct { const char *tag, *attribute, *value; } cases[] = {
        {"input type=\"submit\" value=\"Add URL\">", "value", "Add URL"},
        {"input name=q type=text>", "name", "q"},
        {"input name=x>", "name", "x"},
        {"input NAME = 'a b' >", "name", "a b"},
        {"input username=u name=n>", "name", "n"},
        {"input value=\"x name=y\" name=real>", "name", "real"},
        {"input value=\"unclosed name=y>", "name", ""},
        {"input type=text>", "name", ""},
        {"input name=>", "name", ""},
        {"name=first", "name", "first"},
        {"form method=Post action=/cgi-bin/add>", "ACTION", "/cgi-bin/add"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(FormReader::getFieldValue(QLatin1String(c.tag), QLatin1String(c.attribute)), QLatin1String(c.value))
            << c.tag;
    }
}

TEST(Forms, PlaceholdersAreForWholeNamesInAnyCase)
{
    // A placeholder is chosen by a whole word of the name: "contact email" matches EMAIL, but
    // "e-mail" and "titles" match nothing.
    const struct { const char *name, *placeholder; } cases[] = {
        {"EMAIL", "<EMAIL>"}, {"contact email", "<EMAIL>"}, {"e-mail", ""}, {"address", "<address>"},
        {"Zip", "<POSTCODE>"}, {"descr", "<DESCRIPTION>"}, {"suburb", "<CITY>"}, {"titles", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormReader::placeholderFor(QLatin1String(c.name)), QLatin1String(c.placeholder)) << c.name;
}

TEST(Forms, QueryValuesAreEncodedOnceAndDecodeBack)
{
    // Space becomes "+", so a literal "+" must become %2B and "%" must become %25 for decoding to
    // give back the same text. "@" and "." stay as they are.
    const struct { const char *plain, *stored; } cases[] = {
        {"a/b", "a%2Fb"}, {"Add URL", "Add+URL"}, {"50%", "50%25"}, {"a+b", "a%2Bb"},
        {"two\r\nlines", "two%0D%0Alines"}, {"me@x.example", "me@x.example"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(FormReader::encodeQueryValue(QLatin1String(c.plain)), QLatin1String(c.stored)) << c.plain;
        EXPECT_EQ(FormReader::decodeQueryValue(QLatin1String(c.stored)), QLatin1String(c.plain)) << c.stored;
    }
    // An incomplete escape such as "%4" is kept as it is, not dropped.
    EXPECT_EQ(FormReader::decodeQueryValue(u"%4"_s), u"%4"_s);
    // Hex digits decode in either case, and each byte becomes one Latin-1 character, so %E9 gives
    // "é".
    EXPECT_EQ(FormReader::decodeQueryValue(u"%e9t%E9"_s), u"\u00e9t\u00e9"_s);
    EXPECT_TRUE(FormReader::isPlaceholder(u"<URL>"_s));
    // A placeholder needs both angle brackets.
    EXPECT_FALSE(FormReader::isPlaceholder(u"<URL"_s));
}

TEST(Forms, ATagThatNeverClosesStopsTheScanAndKeepsTheRowsSoFar)
{
    const FormReader::FormFields found =
        FormReader::fields(u"<form method=post action=http://x.example/><input name=url><input name=next"_s);
    // The method comes back upper case even though the page wrote "post".
    EXPECT_EQ(found.method, u"POST"_s);
    // The unclosed "next" input gives no row. The "url" row found before it survives, and the
    // error is set.
    ASSERT_EQ(found.rows.size(), 1);
    EXPECT_EQ(found.rows[0].value, u"<URL>"_s);
    EXPECT_FALSE(found.error.isEmpty());
    // Inputs outside any form do not count as a form.
    EXPECT_FALSE(FormReader::fields(u"no form here <input name=a>"_s).formFound);
}

TEST(Forms, TheSkeletonStaysWithinASmallMultipleOfThePage)
{
    // 3000 unclosed "<form " openings make a page of 18001 characters in the first case, so the
    // skeleton may grow to at most 144072.
    const QString manyForms = u"<form "_s.repeated(3000);
    const struct { QString page; QString firstTag; } cases[] = {
        {manyForms + u">"_s, QString()},   // one ">" far behind every form
        {u"<form action=a <form action=b>"_s, QLatin1String(FormReader::kSeparator) + u"\r\n<form action=b>"_s},
        {manyForms + u"<input name=a>"_s.repeated(2000), QString()},
    };
    for (const auto &c : cases) {
        const QString skeleton = FormReader::skeleton(c.page);
        EXPECT_LE(skeleton.size(), 8 * c.page.size() + 64) << c.page.size();
        EXPECT_TRUE(skeleton.startsWith(c.firstTag));
    }
}
