/*
 * Reads and edits a project list held as an INI document. projects() walks the header lines, and
 * readProject turns each section's Description, Last and numbered entries into a Project with its
 * sites, resolving site paths against the program folder taken when the object is built. Values
 * change through setValue on the document. Rename and remove instead rewrite the whole text and
 * re-parse it through replaceText. Nothing reaches the disk until commit; siteFiles and storeValue
 * load a list, act on it and, for storeValue, commit in one call.
 */
#include "sitedata/ProjectList.h"

#include <algorithm>
#include <vector>

#include <QSet>

#include "platform/Folders.h"
#include "sitedata/NameIndex.h"
#include "sitedata/clsMainText.h"

namespace {

// Ends the rewritten text of a rename or a removal before it is parsed again.
const QString kCrLf = QStringLiteral("\r\n");
const QString kDescription = QStringLiteral("Description");
const QString kLast = QStringLiteral("Last");

// The project name of a header line, or nothing when the line is not a header.
std::optional<QString> projectHeader(const QString &line)
{
    if (!clsMainText::isSectionHeader(line))
        return std::nullopt;
    const QString trimmed = line.trimmed();
    // Drops the first and last characters after trimming, then trims again: "  [ My Site ] " gives
    // "[ My Site ]", then " My Site ", then "My Site".
    return trimmed.mid(1, trimmed.size() - 2).trimmed();
}

// The line (by span) holding the header of `name`, or -1.
qsizetype findHeaderLine(const QString &text, const QList<clsMainText::LineSpan> &spans, const QString &name)
{
    const QString wanted = name.trimmed();
    for (qsizetype i = 0; i < spans.size(); ++i) {
        // The match ignores letter case and surrounding blanks, so "my site " finds "[My Site]";
        // the first matching line is the one returned.
        const auto header = projectHeader(text.mid(spans[i].start, spans[i].length));
        if (header && header->compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// The entry number of a key written as a plain number (no sign, no leading zero, within int).
std::optional<int> entryNumber(QStringView key)
{
    // "12" gives 12, while "012", "+3", "-1" and "" are refused by the digit test; "99999999999"
    // passes that test but fails toInt, so ok stays false and nothing is returned.
    const bool plainNumber = !key.isEmpty() && key.front() != u'0'
                             && std::all_of(key.begin(), key.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    bool ok = false;
    const int n = plainNumber ? key.toInt(&ok) : 0;
    return ok ? std::optional<int>(n) : std::nullopt;
}

} // namespace

// The program folder is read once here and reused by sitePath for every site of the list.
ProjectList::ProjectList(Platform::IniDocument document)
    : m_document(std::move(document)), m_programFolder(Platform::programFolder())
{
}

QString ProjectList::projectsFolder(const QString &programFolder)
{
    return Platform::joinPath(programFolder, QStringLiteral("Projects"));
}

QString ProjectList::sitePath(QStringView stored) const
{
    // The stored path is made full against the program folder, and atKnownPlace is then given the
    // projects folder as the place to look.
    return Platform::atKnownPlace(Platform::pathFromStored(stored.toString(), m_programFolder),
                                  projectsFolder(m_programFolder));
}

std::optional<ProjectList> ProjectList::load(const QString &file)
{
    std::optional<Platform::IniDocument> document = Platform::IniDocument::load(file);
    if (!document)
        return std::nullopt;
    return ProjectList(std::move(*document));
}

QList<Project> ProjectList::projects(bool withRepeats) const
{
    QList<Project> list;
    QSet<QString> seen;
    // Not every header line is a project header; projectHeader filters the rest out below.
    const QStringList headers = m_document.headerLines();
    list.reserve(headers.size());
    seen.reserve(headers.size());
    for (const QString &line : headers) {
        const auto name = projectHeader(line);
        if (!name)
            continue;
        // A case-folded name grows the set only when it is new: with "[A]" then "[a]", the second
        // leaves the size unchanged and is listed only when withRepeats is set, read under its own
        // spelling.
        const qsizetype before = seen.size();
        seen.insert(name->toCaseFolded());
        if (withRepeats || seen.size() > before)
            list.append(readProject(*name));
    }
    return list;
}

Project ProjectList::readProject(const QString &name) const
{
    // One pass over the section: the first line of a key wins, as in a look-up by key.
    std::optional<QStringView> description;
    std::optional<QStringView> last;
    std::vector<std::pair<int, QStringView>> numbered;
    const QList<std::pair<QStringView, QStringView>> entries = m_document.entryViews(name);
    numbered.reserve(size_t(entries.size()));
    // A numeric key never counts as Description or Last; for those two, the first line met is kept
    // and later ones are ignored.
    for (const auto &[key, value] : entries) {
        if (const std::optional<int> n = entryNumber(key))
            numbered.emplace_back(*n, value);
        else if (!description && NameIndex::sameName(key, kDescription))
            description = value;
        else if (!last && NameIndex::sameName(key, kLast))
            last = value;
    }
    // stable_sort keeps the file order among equal numbers, so the first line of a repeated number
    // stays in front; a list already in order is not sorted.
    const auto byNumber = [](const auto &a, const auto &b) { return a.first < b.first; };
    if (!std::is_sorted(numbered.begin(), numbered.end(), byNumber))
        std::stable_sort(numbered.begin(), numbered.end(), byNumber);

    Project project{name, description ? description->toString() : QString(), {}};
    // Numbers above lastNumber are dropped; since the list is sorted, the loop stops at the first
    // one.
    const int lastNumber = clsMainText::leadingDigits(last ? last->toString() : QString());
    project.sites.reserve(qsizetype(numbered.size()));
    for (size_t i = 0; i < numbered.size() && numbered[i].first <= lastNumber; ++i) {
        const auto &[number, value] = numbered[i];
        // Of a repeated number, only its first line is used.
        if (i > 0 && numbered[i - 1].first == number)
            continue;
        // Splits at the first bar: "Home|sites/home.vqs" gives name "Home" and a resolved path,
        // "Home" alone gives an empty file, and "|x" has an empty name and is skipped.
        const qsizetype bar = value.indexOf(u'|');
        const QStringView siteName = bar < 0 ? value : value.left(bar);
        if (!siteName.isEmpty())
            project.sites.append({number, siteName.toString(), bar < 0 ? QString() : sitePath(value.mid(bar + 1))});
    }
    return project;
}

QStringList ProjectList::siteFiles(const QString &file)
{
    QStringList files;
    const std::optional<ProjectList> list = load(file);
    // An unreadable list gives an empty result rather than a failure.
    for (const Project &project : list ? list->projects() : QList<Project>()) {
        for (const ProjectSite &site : project.sites) {
            if (!site.file.isEmpty())
                files.append(site.file);
        }
    }
    return files;
}

bool ProjectList::addProject(const QString &project)
{
    // The second write runs only when the first succeeds, so a failed description leaves Last
    // unwritten.
    return m_document.setValue(project, kDescription, QString()) && m_document.setValue(project, kLast, QStringLiteral("0"));
}

QString ProjectList::addSite(const QString &project, const QString &siteName, const QString &siteFile)
{
    const QString entry = siteEntry(siteName, siteFile);
    const qint64 last = clsMainText::leadingDigits(m_document.valueOr(project, kLast));
    QSet<qint64> used;
    const QMap<int, QString> entries = m_document.numberedValues(project, QString());
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        // Blank entries are not counted as used, so their numbers are handed out again.
        if (!it.value().isEmpty())
            used.insert(it.key());
    }
    // The walk ends at the first number not in use: never more steps than entries present.
    qint64 number = 1;
    // With Last=3 and used {1,2}, number 3 is taken and Last stays; with used {1,2,3}, number 4 is
    // taken and Last becomes 4.
    while (number <= last && used.contains(number))
        ++number;
    const QString key = QString::number(number);
    // A refused write returns before Last is touched.
    if (!m_document.setValue(project, key, entry))
        return QString();
    if (number > last)
        m_document.setValue(project, kLast, key);
    return key;
}

QString ProjectList::siteEntry(const QString &siteName, const QString &siteFile)
{
    // Example: "Home" and a file under the program folder give "Home|" followed by its stored,
    // relative form.
    return siteName + u'|' + Platform::storedPath(siteFile);
}

bool ProjectList::setValue(const QString &project, const QString &key, const QString &value)
{
    return m_document.setValue(project, key, value);
}

void ProjectList::replaceText(const QString &text)
{
    // Re-parses the text under the same file name; the change stays in memory until commit.
    m_document = Platform::IniDocument::fromText(m_document.fileName(), text);
}

bool ProjectList::renameProject(const QString &oldName, const QString &newName)
{
    QString text = m_document.text();
    const QList<clsMainText::LineSpan> spans = clsMainText::lineSpans(text);
    const qsizetype line = findHeaderLine(text, spans, oldName);
    const QString newHeader = u'[' + newName + u']';
    if (line >= 0) {
        const qsizetype open = text.indexOf(u'[', spans[line].start);
        // Only the text from the first "[" to the last "]" of the header line is replaced, so "
        // [Old]  " becomes "  [New]  ".
        const qsizetype close = text.lastIndexOf(u']', spans[line].start + spans[line].length - 1);
        text.replace(open, close - open + 1, newHeader);
    } else {
        // An unknown name gets a new header on its own line at the end.
        text += kCrLf + newHeader;
    }
    replaceText(text + kCrLf);
    // False when the header was appended rather than renamed, even though the text changed.
    return line >= 0;
}

bool ProjectList::removeProject(const QString &project)
{
    const QString text = m_document.text();
    const QList<clsMainText::LineSpan> spans = clsMainText::lineSpans(text);
    const qsizetype line = findHeaderLine(text, spans, project);
    if (line < 0)
        return false;
    // The cut runs from the header line up to the next project header, or to the end of the text
    // when none follows.
    qsizetype cutEnd = text.size();
    for (qsizetype i = line + 1; i < spans.size(); ++i) {
        if (projectHeader(text.mid(spans[i].start, spans[i].length))) {
            cutEnd = spans[i].start;
            break;
        }
    }
    replaceText(text.left(spans[line].start) + text.mid(cutEnd) + kCrLf);
    return true;
}

bool ProjectList::storeValue(const QString &file, const QString &project, const QString &key, const QString &value)
{
    std::optional<ProjectList> list = load(file);
    // Stops at the first step that fails: a list that could not be loaded, a refused value, then
    // the write.
    return list && list->setValue(project, key, value) && list->commit();
}

bool ProjectList::commit() const
{
    return m_document.commit();
}
