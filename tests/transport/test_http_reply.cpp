// Reading HTTP/1.0 replies: the header helpers with the odd lines that must read as unreadable in
// every caller alike, and the one rule of whether a reply is whole.
#include "transport/HttpReply.h"
#include "transport/HttpReplyReader.h"

#include <gtest/gtest.h>

#include "support/ReplyLines.h"

#include <limits>

using namespace Qt::StringLiterals;
using namespace HttpReply;

namespace {

// Value the helpers below return when parsing yields nothing, so each table row holds a plain
// number; no status or length case expects a real -1.
constexpr int kUnreadable = -1;

// Turns the optional from statusCode into an int, an empty result becoming kUnreadable.
int code(const QString &line)
{
    return statusCode(line).value_or(kUnreadable);
}

// Same mapping for lengthValue, kept 64-bit so the saturated maximum in the length test compares
// exactly.
qint64 length(const QString &value)
{
    return lengthValue(value).value_or(kUnreadable);
}

} // namespace

// A code counts only as plain ASCII digits right after a single blank: the table accepts a
// lowercase version, a missing line end and a tab after the code, but refuses signs, exponents,
// decimals, a doubled blank, four digits, 000, trailing letters, digits outside ASCII and an empty
// code. A line with no blank at all gets its own value, kNoSpaceStatus, rather than kUnreadable.
TEST(HttpReply, StatusCodesOfRealAndOddStatusLines)
{
    const struct {
        QString line;
        int code;
    } cases[] = {
        {u"HTTP/1.0 200 OK\r\n"_s, 200},
        {u"http/1.1 404 Not Found\r\n"_s, 404},
        {u"HTTP/1.0 503\n"_s, 503},
        {u"HTTP/1.0 302"_s, 302},
        {u"HTTP/1.0 200\tOK\r\n"_s, 200},
        {u"HTTP/1.0 20 OK\r\n"_s, 20},
        {u"HTTP/1.0\r\n"_s, kNoSpaceStatus},
        {u"HTTP/1.0 1e2 x\r\n"_s, kUnreadable},
        {u"HTTP/1.0 9e9\r\n"_s, kUnreadable},
        {u"HTTP/1.0 inf\r\n"_s, kUnreadable},
        {u"HTTP/1.0 +20 x\r\n"_s, kUnreadable},
        {u"HTTP/1.0 -20 x\r\n"_s, kUnreadable},
        {u"HTTP/1.0  200 OK\r\n"_s, kUnreadable},
        {u"HTTP/1.0 2000 OK\r\n"_s, kUnreadable},
        {u"HTTP/1.0 1.5 x\r\n"_s, kUnreadable},
        {u"HTTP/1.0 000 x\r\n"_s, kUnreadable},
        {u"HTTP/1.0 20x\r\n"_s, kUnreadable},
        {u"HTTP/1.0 \u0662\u0660\u0660\r\n"_s, kUnreadable},
        {u"HTTP/1.0 \r\n"_s, kUnreadable},
    };
    for (const auto &c : cases)
        EXPECT_EQ(code(c.line), c.code) << c.line.toStdString();
}

// The version prefix is recognised only at the very start, in either case, even with nothing after
// it; a header ends only on a line that is exactly CRLF or LF, so a lone CR, a blank before the
// line end, an empty string or two line ends do not end it.
TEST(HttpReply, StatusLinesAndTheHeaderEnd)
{
    EXPECT_TRUE(isStatusLine(u"HTTP/1.0 200 OK\r\n"_s));
    EXPECT_TRUE(isStatusLine(u"http/"_s));
    EXPECT_FALSE(isStatusLine(u" HTTP/1.0 200"_s));
    EXPECT_FALSE(isStatusLine(u"XHTTP/1.0 200"_s));

    EXPECT_TRUE(endsHeader(u"\r\n"_s));
    EXPECT_TRUE(endsHeader(u"\n"_s));
    for (const QString &line : {u"\r"_s, u" \r\n"_s, u""_s, u"\r\n\r\n"_s})
        EXPECT_FALSE(endsHeader(line)) << line.toStdString();
}

TEST(HttpReply, FieldValuesMatchTheNameIgnoringCaseAndBlanks)
{
    // Absent fields read as "(none)", which keeps them apart from a field whose value is empty.
    const auto value = [](const QString &line, QLatin1StringView name) {
        return fieldValue(line, name).value_or(u"(none)"_s);
    };
    EXPECT_EQ(value(u"Content-Length: 12\r\n"_s, "Content-Length"_L1), u"12"_s);
    EXPECT_EQ(value(u"content-length:12\r\n"_s, "Content-Length"_L1), u"12"_s);
    EXPECT_EQ(value(u" CONTENT-LENGTH :\t7 \n"_s, "Content-Length"_L1), u"7"_s);
    // Only the first colon separates name and value, so the colons inside a URL survive.
    EXPECT_EQ(value(u"Location: http://a.example/b?c=d:e\r\n"_s, "Location"_L1), u"http://a.example/b?c=d:e"_s);
    // An empty value yields a null QString, not an absent field.
    EXPECT_EQ(value(u"Location:\r\n"_s, "Location"_L1), QString());
    // The name must match whole: a longer name ending in it, or a line without a colon, gives
    // nothing.
    EXPECT_EQ(value(u"X-Content-Length: 5\r\n"_s, "Content-Length"_L1), u"(none)"_s);
    EXPECT_EQ(value(u"Content-Length 5\r\n"_s, "Content-Length"_L1), u"(none)"_s);
}

// Only plain ASCII digits are read, leading zeros allowed; a sign, exponent, point, blank, hex
// prefix or trailing letters, and the empty string, make the value unreadable, while an overlong
// run of digits saturates at the qint64 maximum.
TEST(HttpReply, ContentLengthIsAWholeNumberOrUnreadable)
{
    EXPECT_EQ(length(u"12"_s), 12);
    EXPECT_EQ(length(u"0"_s), 0);
    EXPECT_EQ(length(u"007"_s), 7);
    // No reply reaches it: the body then never counts as complete.
    EXPECT_EQ(length(u"99999999999999999999999"_s), std::numeric_limits<qint64>::max());
    for (const QString &odd : {u""_s, u"1e2"_s, u"+5"_s, u"-5"_s, u"1.0"_s, u"12abc"_s, u"1 2"_s, u"0x10"_s})
        EXPECT_EQ(length(odd), kUnreadable) << odd.toStdString();
}

// A port is split off only when the text after the final colon is a decimal from 1 to 65535 with
// no sign, blank or leading zero; otherwise the whole text stays the host and the port is 80, as
// for an empty string. Splitting at the final colon keeps a bracketed IPv6 address whole.
TEST(HttpReply, HostPortSplitTakesOnlyAPortNumberAtTheEnd)
{
    const struct {
        QString text;
        QString host;
        int port;
    } cases[] = {
        {u"a.example:8080"_s, u"a.example"_s, 8080},
        {u"127.0.0.1:65535"_s, u"127.0.0.1"_s, 65535},
        {u"a.example"_s, u"a.example"_s, 80},
        {u"a.example:"_s, u"a.example:"_s, 80},
        {u"a.example:0"_s, u"a.example:0"_s, 80},
        {u"a.example:65536"_s, u"a.example:65536"_s, 80},
        {u"a.example:000080"_s, u"a.example:000080"_s, 80},
        {u"a.example:+81"_s, u"a.example:+81"_s, 80},
        {u"a.example: 81"_s, u"a.example: 81"_s, 80},
        {u"[::1]:8080"_s, u"[::1]"_s, 8080},
        {u""_s, u""_s, 80},
    };
    for (const auto &c : cases) {
        const auto [host, port] = splitHostPort(c.text);
        EXPECT_EQ(host, c.host) << c.text.toStdString();
        EXPECT_EQ(port, c.port) << c.text.toStdString();
    }
}

namespace {

using State = HttpReplyReader::State;

// Feeds a reply as the clients do: header lines, then body bytes.
HttpReplyReader fed(const QByteArray &reply, qint64 maxBody = HttpReplyReader::kNoLimit)
{
    // Passing maxBody lets BodyLimit test the reader's cap; the other tests keep the default
    // kNoLimit.
    HttpReplyReader reader(maxBody);
    for (const QByteArray &line : TestSupport::replyLines(reply)) {
        // Lines go to headerLine until the reader reports the header over; from then on only their
        // sizes reach bodyBytes, so the reader counts body bytes and never sees their content.
        if (reader.readingHeader())
            reader.headerLine(QString::fromLatin1(line));
        else
            reader.bodyBytes(line.size());
    }
    return reader;
}

} // namespace

// Each row fixes the state while bytes still flow, the state once the connection closes, the body
// bytes counted and the problem text. A Content-Length ends the body and caps the count, a reply
// without one becomes whole only at the close, the status line must be the very first line, and an
// unreadable or conflicting length stops the reader before any body is counted, though a repeated
// identical length is accepted.
TEST(HttpReplyReader, TheOneRuleOfAWholeReply)
{
    const struct {
        const char *name;
        QByteArray reply;
        State before;   // before any close
        State atClose;
        qint64 body;
        QString problem;
    } cases[] = {
        {"length reached", "HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\nabc", State::Whole, State::Whole, 3, {}},
        {"bytes past the length", "HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\nabcdef", State::Whole, State::Whole, 3, {}},
        {"empty body announced", "HTTP/1.0 200 OK\nContent-Length: 0\n\n", State::Whole, State::Whole, 0, {}},
        {"no length", "HTTP/1.0 404 x\r\n\r\nbody", State::Reading, State::EndedByClose, 4, {}},
        {"nothing", "", State::Reading, State::NoReply, 0, u"closed the connection without a reply"_s},
        {"no status line", "<html>\r\n\r\n", State::NoStatusLine, State::NoStatusLine, 0, u"sent no HTTP status line"_s},
        {"blank first line", "\r\nHTTP/1.0 200 OK\r\n\r\n", State::NoStatusLine, State::NoStatusLine, 0,
         u"sent no HTTP status line"_s},
        {"status line only", "HTTP/1.0 200 OK", State::Reading, State::HeaderCut, 0,
         u"closed the connection inside the reply header"_s},
        {"inside the header", "HTTP/1.0 200 OK\r\nX: y\r\n", State::Reading, State::HeaderCut, 0,
         u"closed the connection inside the reply header"_s},
        {"inside the body", "HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\nabcd", State::Reading, State::BodyCut, 4,
         u"stopped sending after 4 of 10 bytes"_s},
        {"unreadable length", "HTTP/1.0 200 OK\r\nContent-Length: 12abc\r\n\r\nbody", State::BadLength, State::BadLength, 0,
         u"sent an unreadable Content-Length: 12abc"_s},
        {"two lengths", "HTTP/1.0 200 OK\r\nContent-Length: 7\r\ncontent-length: 12\r\n\r\n", State::BadLength,
         State::BadLength, 0, u"sent an unreadable Content-Length: 7 and 12"_s},
        {"the same length twice", "HTTP/1.0 200 OK\r\nContent-Length: 2\r\nContent-Length: 2\r\n\r\nab", State::Whole,
         State::Whole, 2, {}},
        {"huge header", "HTTP/1.0 200 OK\r\nX: " + QByteArray(HttpReplyReader::kMaxHeaderBytes, 'h') + "\r\n\r\n",
         State::TooLarge, State::TooLarge, 0, u"sent a reply header of more than 65536 bytes"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const HttpReplyReader reader = fed(c.reply);
        EXPECT_EQ(reader.state(), c.before);
        EXPECT_EQ(reader.atClose(), c.atClose);
        EXPECT_EQ(reader.bodyBytesReceived(), c.body);
        // problem takes the final state and gives an empty text for each state that ends well.
        EXPECT_EQ(reader.problem(reader.atClose()), c.problem);
    }
    // A connection broken by an error ends a body without length as cut.
    EXPECT_EQ(fed("HTTP/1.0 200 OK\r\n\r\nbody").atClose(false), State::BodyCut);
}

// The cap applies in two places: an announced length above it fails as soon as the header ends,
// while without a length the body fails at the first byte past it; a body of exactly the cap ends
// well either way.
TEST(HttpReplyReader, BodyLimit)
{
    EXPECT_EQ(fed("HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\n", 4).state(), State::TooLarge);
    EXPECT_EQ(fed("HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\nabcd", 4).state(), State::Whole);
    const HttpReplyReader open = fed("HTTP/1.0 200 OK\r\n\r\nabcde", 4);
    EXPECT_EQ(open.state(), State::TooLarge);
    EXPECT_EQ(open.problem(open.atClose()), u"sent a body of more than 4 bytes"_s);
    EXPECT_EQ(fed("HTTP/1.0 200 OK\r\n\r\nabcd", 4).atClose(), State::EndedByClose);
}

// Every client follows the same codes; the first Location names where to.
TEST(HttpReplyReader, RedirectCodesAndTheirLocation)
{
    // Only 301, 302, 303, 307 and 308 redirect, with or without a Location; 300, 304, 306, 200 and
    // an unreadable code do not. The location is trimmed, its name matched in any case, and it is
    // reported even when the code does not redirect; without one it is a null QString.
    const struct {
        QByteArray reply;
        bool redirects;
        QString location;
    } cases[] = {
        {"HTTP/1.0 301 x\r\nLocation: /a\r\n\r\n", true, u"/a"_s},
        {"HTTP/1.0 302 x\r\nlocation:  http://h/b \r\nLocation: /c\r\n\r\n", true, u"http://h/b"_s},
        {"HTTP/1.0 303 x\r\nLocation: /a\r\n\r\n", true, u"/a"_s},
        {"HTTP/1.1 307 x\r\nLocation: https://h/\r\n\r\n", true, u"https://h/"_s},
        {"HTTP/1.1 308 x\r\n\r\n", true, QString()},
        {"HTTP/1.0 300 x\r\nLocation: /a\r\n\r\n", false, u"/a"_s},
        {"HTTP/1.0 304 x\r\n\r\n", false, QString()},
        {"HTTP/1.0 306 x\r\n\r\n", false, QString()},
        {"HTTP/1.0 200 OK\r\nLocation: /a\r\n\r\n", false, u"/a"_s},
        {"HTTP/1.0 30x x\r\nLocation: /a\r\n\r\n", false, u"/a"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reply.toStdString());
        const HttpReplyReader reader = fed(c.reply);
        EXPECT_EQ(reader.redirects(), c.redirects);
        EXPECT_EQ(reader.location(), c.location);
    }
}
