#include "core/modCommonHtml.h"

#include "core/modCommon.h"
#include "platform/AnsiCodec.h"
#include "platform/Dialogs.h"
#include "platform/PageEncoding.h"
#include "platform/TextFile.h"

#include <QFile>

#include <optional>
#include <utility>

namespace modCommon {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

char16_t asciiLower(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + (u'a' - u'A')) : c;
}

bool containsNoCase(QStringView text, QStringView needle)
{
    return indexOfNoCase(text, needle) >= 0;
}

bool equalsNoCase(QStringView a, QStringView b)
{
    return a.size() == b.size() && indexOfNoCase(a, b) == 0;
}

// Blanks (spaces only) trimmed at both ends.
QString trimBlanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == u' ')
        ++begin;
    while (end > begin && text[end - 1] == u' ')
        --end;
    return text.mid(begin, end - begin);
}

QString metaTag(const QString &name, const QString &content)
{
    return QStringLiteral("<meta name=\"") + name + QStringLiteral("\" content=\"") + content
           + QStringLiteral("\">");
}

void showModuleError(const QString &routine, const QString &errorText)
{
    Platform::msgBox(QStringLiteral("Module: ") + routine + kCrLf + errorText, Platform::Information,
                     QStringLiteral("Error"));
}

// The bytes of a page file, or nothing with the reason when it cannot be read or is larger than
// kMaxHtmlFileBytes. The size is checked before anything is held; a file that changes its size
// while it is read is refused rather than taken in part.
std::optional<QByteArray> readPageFile(const QString &path, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return std::nullopt;
    }
    const qint64 size = file.size();
    if (size > kMaxHtmlFileBytes) {
        error = QStringLiteral("The file is larger than ") + QString::number(kMaxHtmlFileBytes)
                + QStringLiteral(" bytes.");
        return std::nullopt;
    }
    const QByteArray bytes = file.read(size);
    char more = 0;
    const bool whole = bytes.size() == size && file.read(&more, 1) == 0;
    if (file.error() != QFileDevice::NoError || !whole) {
        error = file.error() != QFileDevice::NoError ? file.errorString()
                                                      : QStringLiteral("The file changed while it was read.");
        return std::nullopt;
    }
    return bytes;
}

// The file's bytes, or nothing (after the routine's error box) when it cannot be read.
std::optional<QByteArray> readForEdit(const QString &file, const QString &routine)
{
    QString error;
    std::optional<QByteArray> bytes = readPageFile(file, error);
    if (!bytes)
        showModuleError(routine, error);
    return bytes;
}

// Every line end of the text (CR LF, CR or LF) as `lineEnd`.
QString withLineEnds(const QString &text, QStringView lineEnd)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n') {
            result += text[i];
            continue;
        }
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        result += lineEnd;
    }
    return result;
}

// The first line end of the text; CR LF when it has none.
QString firstLineEnd(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n')
            return QStringLiteral("\n");
        if (text[i] == u'\r')
            return i + 1 < text.size() && text[i + 1] == u'\n' ? kCrLf : QStringLiteral("\r");
    }
    return kCrLf;
}

// A page being edited as PageEncoding::editText gives it, so that whatever is not edited is
// written back as it came, and its encoding, in which the edited text goes in.
struct PageBytes {
    PageEncoding::Encoding encoding;
    QString text;
    qsizetype markChars;   // its byte-order mark's length in `text`
    QString lineEnd;       // its own line ends, which a value the user gave takes

    explicit PageBytes(const QByteArray &bytes)
        : encoding(PageEncoding::pageEncoding(bytes)), text(PageEncoding::editText(bytes, encoding)),
          markChars(PageEncoding::editMarkLength(bytes, encoding))
    {
        lineEnd = firstLineEnd(text);
    }
    // Text the user gave, as the page holds it.
    QString typed(const QString &value) const
    {
        return asText(PageEncoding::encodeTyped(withLineEnds(value, lineEnd), encoding));
    }
    // The user's value in place of the page's `original` one: the original as it stands when the
    // value is what its box showed of it (the one-line title's line ends as blanks, a multi-line
    // box's as CR LF), else the value with the page's line ends, the letters both share keeping
    // their bytes.
    QString edited(const QString &original, const QString &value, bool oneLine) const
    {
        const QByteArray bytes = PageEncoding::editBytes(original, encoding);
        const QString letters = PageEncoding::decode(bytes, encoding);
        if (oneLine ? value == replaceCrLf(letters) : withLineEnds(value, u"\n") == withLineEnds(letters, u"\n"))
            return original;
        return asText(PageEncoding::encodeEdited(bytes, withLineEnds(value, lineEnd), encoding));
    }
    // The page's bytes with the CR LF the write appends.
    QByteArray bytes() const { return PageEncoding::editBytes(QString(text + kCrLf), encoding); }

private:
    QString asText(const QByteArray &bytes) const { return PageEncoding::editText(bytes, encoding); }
};

// Builds the edited copy of a text in one pass: the cuts and insertions come in the order of
// their places in the original.
class TextEdit {
public:
    explicit TextEdit(const QString &original) : m_original(original) {}

    void insert(qsizetype at, QStringView piece)
    {
        copyTo(at);
        m_result += piece;
    }
    // Leaves out [from, to).
    void cut(qsizetype from, qsizetype to)
    {
        copyTo(from);
        m_copied = to;
    }
    bool edited() const { return m_edited; }
    QString result()
    {
        copyTo(m_original.size());
        return m_result;
    }

private:
    void copyTo(qsizetype at)
    {
        if (!m_edited)
            m_result.reserve(m_original.size() + 256);
        m_edited = true;
        m_result += QStringView(m_original).mid(m_copied, at - m_copied);
        m_copied = at;
    }

    const QString &m_original;
    QString m_result;
    qsizetype m_copied = 0;
    bool m_edited = false;
};

// Case-insensitive (ASCII letters only) search of `needle` in `text` from its end; -1 when absent.
qsizetype lastIndexOfNoCase(QStringView text, QStringView needle)
{
    for (qsizetype i = text.size() - needle.size(); i >= 0; --i) {
        qsizetype k = 0;
        while (k < needle.size() && asciiLower(text[i + k].unicode()) == asciiLower(needle[k].unicode()))
            ++k;
        if (k == needle.size())
            return i;
    }
    return -1;
}

// The words the head scan looks for in a tag [p, end]. Where a word last starts in the stretch
// [from, end] tells whether a tag [p, end] with p >= from holds it, so the tags of a run of "<"
// before one ">" (each a part of the one before) are searched once between them.
class TagWords {
public:
    enum Word { Body, Meta, Keywords, Description };

    void cover(QStringView text, qsizetype p, qsizetype end)
    {
        if (end == m_end)
            return;
        m_end = end;
        static constexpr QStringView words[] = {u"body", u"meta", u"keywords", u"description"};
        for (int i = 0; i < 4; ++i) {
            const qsizetype last = lastIndexOfNoCase(text.mid(p, end - p + 1), words[i]);
            m_last[i] = last < 0 ? -1 : p + last;
        }
    }
    bool holds(Word word, qsizetype p) const { return m_last[word] >= p; }

private:
    qsizetype m_end = -1;
    qsizetype m_last[4] = {-1, -1, -1, -1};
};

// Puts `value` into the content attribute of the tag at [begin, end], in front of the old
// content: right after an opening quote, or followed by "," right after an unquoted "=".
// Only the tag itself is searched.
void insertIntoContent(TextEdit &edit, QStringView text, qsizetype begin, qsizetype end, const QString &value)
{
    const QStringView tag = text.mid(begin, end - begin + 1);
    const qsizetype content = indexOfNoCase(tag, u"content", 1);
    if (content < 0)
        return;
    const qsizetype equals = tag.indexOf(u'=', content);
    if (equals < 0)
        return;
    qsizetype valueStart = equals + 1;
    while (valueStart < tag.size() && tag[valueStart] == u' ')
        ++valueStart;
    if (valueStart < tag.size() && (tag[valueStart] == u'"' || tag[valueStart] == u'\'')) {
        edit.insert(begin + valueStart + 1, value);
        return;
    }
    edit.insert(begin + equals + 1, QString(value + u','));
}

struct MetaMarks {
    bool keywords = false;
    bool description = false;
};

// Edits the keywords and description tags of the head in front of their contents and tells which
// of the two were seen. The scan ends at the first tag holding "body" or at "</head>".
MetaMarks insertIntoExistingTags(QString &text, const QString &keywords, const QString &description)
{
    MetaMarks marks;
    TextEdit edit(text);
    TagWords words;
    qsizetype q = -1;
    qsizetype p = text.indexOf(u'<');
    while (p >= 0) {
        // The tags of a run of "<" share the ">" after them.
        if (p + 4 > q)
            q = text.indexOf(u'>', p + 4);
        if (q < 0)
            break;   // no later "<" has a ">" after it either
        words.cover(text, p, q);
        if (words.holds(TagWords::Body, p) || equalsNoCase(QStringView(text).mid(p, q - p + 1), u"</head>"))
            break;
        const bool isKeywords = words.holds(TagWords::Keywords, p);
        const bool isDescription = words.holds(TagWords::Description, p);
        qsizetype next = p + 1;
        if (words.holds(TagWords::Meta, p) && (isKeywords || isDescription)) {
            marks.keywords = marks.keywords || isKeywords;
            marks.description = marks.description || isDescription;
            insertIntoContent(edit, text, p, q, isDescription ? description : keywords);
            // Go on after this tag: its own "<" or the inserted text must not be edited again.
            next = q + 1;
        }
        p = text.indexOf(u'<', next);
    }
    if (edit.edited())
        text = edit.result();
    return marks;
}

// Removes every keywords or description meta tag before the first tag that holds "body" or is
// "</head>" or "</html>" (that tag is examined, and removed when it is such a meta tag, first).
void removeMetaTags(QString &text)
{
    TextEdit edit(text);
    QStringView lastTag;
    qsizetype p = text.indexOf(u'<');
    for (;;) {
        if (containsNoCase(lastTag, u"body") || equalsNoCase(lastTag, u"</head>")
            || equalsNoCase(lastTag, u"</html>") || p < 0)
            break;
        const qsizetype q = text.indexOf(u'>', p + 4);
        if (q < 0)
            break;
        lastTag = QStringView(text).mid(p, q - p + 1);
        if (containsNoCase(lastTag, u"meta")
            && (containsNoCase(lastTag, u"description") || containsNoCase(lastTag, u"keywords")))
            edit.cut(p, q + 1);
        p = text.indexOf(u'<', q);
    }
    if (edit.edited())
        text = edit.result();
}

// [start of the opening tag, start of the closing tag), the closing tag searched after the
// opening one; nothing when either is missing.
std::optional<std::pair<qsizetype, qsizetype>> findPair(const QString &text, QStringView open,
                                                         QStringView close, qsizetype closeFrom)
{
    const qsizetype start = indexOfNoCase(text, open);
    if (start < 0)
        return std::nullopt;
    const qsizetype end = indexOfNoCase(text, close, start + closeFrom);
    if (end < 0)
        return std::nullopt;
    return std::make_pair(start, end);
}

// Quotes of an attribute value: a value in quotes ends at its closing quote; otherwise one quote
// is dropped at either end.
QString unquoted(const QString &value)
{
    if (!value.isEmpty() && (value[0] == u'"' || value[0] == u'\'')) {
        const qsizetype close = value.indexOf(value[0], 1);
        if (close > 0)
            return value.mid(1, close - 1);
        return value.mid(1);
    }
    if (value.endsWith(u'"') || value.endsWith(u'\''))
        return value.chopped(1);
    return value;
}

// A keywords or description meta tag (text between "<" and ">") sets the matching argument.
void takeMetaContent(const QString &tag, QString &keywords, QString &description)
{
    if (!containsNoCase(tag, u"meta")
        || !(containsNoCase(tag, u"keywords") || containsNoCase(tag, u"description")))
        return;
    const qsizetype content = indexOfNoCase(tag, u"content");
    if (content < 0)
        return;
    const qsizetype equals = tag.indexOf(u'=', content);
    if (equals < 0)
        return;
    const QString value = unquoted(trimBlanks(tag.mid(equals + 1)));
    if (containsNoCase(QStringView(tag).left(content), u"keywords"))
        keywords = value;
    else
        description = value;
}

bool isTagBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f';
}

// The page's first opening tag of `name` ("head", "html") as a browser finds it, attributes and
// all, outside comments: [its "<", after its ">"); nothing when there is none.
std::optional<std::pair<qsizetype, qsizetype>> openingTag(QStringView text, QStringView name)
{
    for (qsizetype at = text.indexOf(u'<'); at >= 0; at = text.indexOf(u'<', at + 1)) {
        if (text.mid(at, 4) == u"<!--") {
            at = text.indexOf(u"-->", at + 2);
            if (at < 0)
                break;
            continue;
        }
        const qsizetype after = at + 1 + name.size();
        if (after >= text.size() || !equalsNoCase(text.mid(at + 1, name.size()), name)
            || !(text[after] == u'>' || text[after] == u'/' || isTagBlank(text[after])))
            continue;
        const qsizetype close = text.indexOf(u'>', after);
        if (close < 0)
            break;
        return std::make_pair(at, close + 1);
    }
    return std::nullopt;
}

// An element whose opening tag is found as a browser finds it (openingTag): where its "<" stands,
// where its text begins and where its closing tag stands.
struct Element {
    qsizetype start;
    qsizetype textFrom;
    qsizetype closeAt;
};

std::optional<Element> element(QStringView text, QStringView name)
{
    const auto open = openingTag(text, name);
    if (!open)
        return std::nullopt;
    const QString close = u"</" + name.toString() + u'>';
    const qsizetype end = indexOfNoCase(text, close, open->second);
    if (end < 0)
        return std::nullopt;
    return Element{open->first, open->second, end};
}

// The head section: from its opening tag through the "</head>" after it.
std::optional<QStringView> headSection(QStringView text)
{
    const auto head = element(text, u"head");
    if (!head)
        return std::nullopt;
    return text.mid(head->start, head->closeAt + 7 - head->start);
}

// The title's text, [after its opening tag, at its "</title>"), with attributes or without.
std::optional<std::pair<qsizetype, qsizetype>> titleText(QStringView text)
{
    const auto title = element(text, u"title");
    if (!title)
        return std::nullopt;
    return std::make_pair(title->textFrom, title->closeAt);
}

bool isScriptTag(const QString &html, qsizetype lt)
{
    return equalsNoCase(QStringView(html).mid(lt + 1, 6), u"script");
}

} // namespace

qsizetype indexOfNoCase(QStringView text, QStringView needle, qsizetype from)
{
    if (from < 0)
        from = 0;
    const qsizetype last = text.size() - needle.size();
    for (qsizetype i = from; i <= last; ++i) {
        qsizetype k = 0;
        while (k < needle.size()
               && asciiLower(text[i + k].unicode()) == asciiLower(needle[k].unicode()))
            ++k;
        if (k == needle.size())
            return i;
    }
    return -1;
}

QString readHTMLFile(const QString &path, int part)
{
    if (path.isEmpty())
        return QString();
    QString error;
    const std::optional<QByteArray> read = readPageFile(path, error);
    if (!read) {
        Platform::msgBox(error + kCrLf
                             + QStringLiteral("Open HTML file error. Please make sure the file is not "
                                              "open by other program and try again."),
                         Platform::Information, QStringLiteral("Error"));
        return QString();
    }
    const QString text = PageEncoding::decodePage(*read);
    std::optional<std::pair<qsizetype, qsizetype>> range;
    switch (part) {
    case WholeFile:
        return text;
    case HeadPart:
        return headSection(text).value_or(QStringView()).toString();
    case BodyPart:
        range = findPair(text, u"<body", u"</body>", 5);
        return range ? text.mid(range->first, range->second - range->first + 7) : QString();
    default:
        return QString();
    }
}

namespace {

// The title, keywords and description of the page's head as they stand in the text.
ShownMetaTags headTags(const QString &text)
{
    ShownMetaTags tags;
    if (const auto head = headSection(text)) {
        QString visible;
        retrieveMetaTag(head->toString(), tags.keywords, tags.description, tags.title, visible);
    }
    return tags;
}

} // namespace

std::optional<MetaTagEdit> insertedMetaTags(const QString &file, const QString &title, const QString &keywords,
                                            const QString &description)
{
    const QString routine = QStringLiteral("insertMetaTag");
    if (!Platform::fileExists(file))
        return std::nullopt;
    const std::optional<QByteArray> read = readForEdit(file, routine);
    if (!read)
        return std::nullopt;
    PageBytes page(*read);
    QString &text = page.text;
    const QString titlePiece = page.typed(title);
    const QString keywordsPiece = page.typed(keywords);
    const QString descriptionPiece = page.typed(description);
    const QString keywordsTag = metaTag(QStringLiteral("keywords"), keywordsPiece);
    const QString descriptionTag = metaTag(QStringLiteral("description"), descriptionPiece);

    if (const auto head = openingTag(text, u"head")) {
        if (const auto titleRange = titleText(text))
            text.insert(titleRange->first, titlePiece);
        else
            text.insert(head->second, QStringLiteral("<title>") + titlePiece + QStringLiteral("</title>"));
        const MetaMarks marks = insertIntoExistingTags(text, keywordsPiece, descriptionPiece);
        const qsizetype afterHead = openingTag(text, u"head")->second;
        if (!marks.description)
            text.insert(afterHead, descriptionTag + kCrLf);
        if (!marks.keywords)
            text.insert(afterHead, keywordsTag + kCrLf);
    } else if (const auto html = openingTag(text, u"html")) {
        text.insert(html->second, QStringLiteral("<head><title>") + titlePiece + QStringLiteral("</title>")
                                      + kCrLf + keywordsTag + kCrLf + descriptionTag + kCrLf
                                      + QStringLiteral("</head>"));
    }
    return MetaTagEdit{file, page.bytes(), routine};
}

std::optional<MetaTagEdit> replacedMetaTags(const QString &file, const QString &title, const QString &keywords,
                                            const QString &description)
{
    const QString routine = QStringLiteral("replaceMetaTag");
    if (!Platform::fileExists(file))
        return std::nullopt;
    const std::optional<QByteArray> read = readForEdit(file, routine);
    if (!read)
        return std::nullopt;
    PageBytes page(*read);
    QString &text = page.text;
    // A value the user left as the page shows it keeps the page's own bytes.
    const ShownMetaTags was = headTags(text);
    removeMetaTags(text);

    const QString tags = metaTag(QStringLiteral("keywords"), page.edited(was.keywords, keywords, false)) + kCrLf
                         + metaTag(QStringLiteral("description"), page.edited(was.description, description, false));
    if (const auto head = openingTag(text, u"head"))
        text.insert(head->second, kCrLf + tags);
    else if (const auto html = openingTag(text, u"html"))
        text.insert(html->second, QStringLiteral("<head>") + kCrLf + tags + kCrLf + QStringLiteral("</head>"));
    else   // in front of the text, after its byte-order mark
        text.insert(page.markChars, QStringLiteral("<head>") + kCrLf + tags + kCrLf + QStringLiteral("</head>"));

    if (const auto titleRange = titleText(text))
        text.replace(titleRange->first, titleRange->second - titleRange->first, page.edited(was.title, title, true));
    return MetaTagEdit{file, page.bytes(), routine};
}

// The edited page goes back through an atomic replacement, so a failed write leaves the old file.
bool writeMetaTagEdit(const MetaTagEdit &edit)
{
    return Platform::writeBinaryFileAtomically(edit.file, edit.bytes);
}

void reportUnwrittenEdit(const MetaTagEdit &edit)
{
    showModuleError(edit.routine, QStringLiteral("The file could not be written: ") + edit.file);
}

namespace {

void writeOrReport(const std::optional<MetaTagEdit> &edit)
{
    if (edit && !writeMetaTagEdit(*edit))
        reportUnwrittenEdit(*edit);
}

} // namespace

void insertMetaTag(const QString &file, const QString &title, const QString &keywords,
                   const QString &description)
{
    writeOrReport(insertedMetaTags(file, title, keywords, description));
}

void replaceMetaTag(const QString &file, const QString &title, const QString &keywords,
                    const QString &description)
{
    writeOrReport(replacedMetaTags(file, title, keywords, description));
}

void retrieveMetaTag(const QString &html, QString &keywords, QString &description, QString &title,
                     QString &text)
{
    // Scans by position instead of cutting the text at every tag, so large pages stay linear.
    qsizetype p = html.indexOf(u'<');
    while (p >= 0) {
        if (isScriptTag(html, p)) {
            const qsizetype end = indexOfNoCase(html, u"</script>", p + 7);
            if (end < 0)
                break;   // the rest of the page is script
            p = html.indexOf(u'<', end + 9);
            continue;
        }
        const qsizetype q = html.indexOf(u'>', p + 1);
        if (q < 0)
            break;
        const QString tag = html.mid(p + 1, q - p - 1);
        takeMetaContent(tag, keywords, description);
        const qsizetype next = html.indexOf(u'<', q + 1);
        if (next > q + 1 && !containsNoCase(tag, u"title"))
            text += html.mid(q + 1, next - q - 1);
        p = next;
    }
    text = trimBlanks(replaceCrLf(text));

    if (const auto titleRange = titleText(html))
        title = html.mid(titleRange->first, titleRange->second - titleRange->first);
}

namespace {

// The first kMaxShownTagChars characters of the text, one fewer where the cut would split a
// surrogate pair or a CR LF.
QString shownPart(const QString &text)
{
    if (text.size() <= kMaxShownTagChars)
        return text;
    const QChar last = text[kMaxShownTagChars - 1];
    const QChar next = text[kMaxShownTagChars];
    const bool splits = (last.isHighSurrogate() && next.isLowSurrogate()) || (last == u'\r' && next == u'\n');
    return text.left(kMaxShownTagChars - (splits ? 1 : 0));
}

} // namespace

ShownMetaTags shownMetaTags(const QString &page)
{
    QString keywords;
    QString description;
    QString title;
    QString text;
    retrieveMetaTag(page, keywords, description, title, text);
    return {shownPart(replaceCrLf(title)), shownPart(keywords), shownPart(description)};
}

} // namespace modCommon
