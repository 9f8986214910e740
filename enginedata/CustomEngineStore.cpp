/*
 * Loads the user's custom search engines from a key=value engine file and a bracketed category
 * file into records, tracks whether they differ from what was last loaded or saved, writes them
 * back in a chosen order, and merges them as marked blocks into the engine database and the
 * category data file. load must run first: it fills m_records, takes the snapshot m_stored, and
 * notes in m_unreadable and m_loadIncomplete what it could not read. save uses m_loadIncomplete to
 * keep .bak copies first, and merge refuses to run while m_unreadable is set. The category file's
 * item lines are kept per engine name so a save writes each item as it was read. CustomEngineMerge
 * holds the byte-level helpers that find, replace or append a block framed by dash lines around a
 * title line.
 */
#include "enginedata/CustomEngineStore.h"

#include <functional>

#include <QFile>
#include <QFileInfo>

#include "platform/AnsiCodec.h"
#include "platform/Folders.h"
#include "platform/Numbers.h"
#include "platform/FileSet.h"
#include "platform/TextFile.h"
#include "sitedata/EngineRecordReader.h"
#include "sitedata/modDataFiles.h"
#include "sitedata/modEngineData.h"
#include "platform/modDSSockLog.h"

using modEngineData::EngineKey;

namespace {

const QByteArray kCrLf("\r\n");

// The four keys whose values the reader gives as numbers; load rejects such a line when its value
// gave no number.
bool isNumberKey(EngineKey key)
{
    return key == EngineKey::MaxTitle || key == EngineKey::MaxKeywords || key == EngineKey::MaxDescription
           || key == EngineKey::SiteLevel;
}

// The Category mode test shared by load, which decides whether an engine takes category data, and
// categoryFileBytes, which decides whether it gets an entry; an empty mode is not "Y".
bool beginsWithY(const QString &mode)
{
    return mode.startsWith(QLatin1Char('Y'), Qt::CaseInsensitive);
}

// A line break inside a value would split the record: it is written as a space.
QString oneLine(QString value)
{
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return value;
}

// A directory or an empty file counts as absent, so load leaves the store empty for both.
bool fileHoldsBytes(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.size() > 0;
}

// The file's bytes; a missing file is empty. Nothing when it exists and cannot be read.
std::optional<QByteArray> bytesOrEmpty(const QString &path)
{
    // A missing data file is empty, so merge adds its block to nothing; only an existing file that
    // cannot be read gives nothing and stops the merge.
    if (!QFileInfo::exists(path))
        return QByteArray();
    return Platform::readBinaryFile(path);
}

} // namespace

// A value of the record reader into its field of the record.
void CustomEngineStore::fill(CustomEngineRecord &record, EngineKey key, const EngineRecordReader::Value &value) const
{
    // Text keys copy the text; number keys take 0 when the value held no number, and SiteLevel is
    // narrowed to qint16.
    switch (key) {
    case EngineKey::Name: record.Name = value.text; break;
    case EngineKey::Home: record.Home = value.text; break;
    case EngineKey::AddURL: record.AddURL = value.text; break;
    case EngineKey::Country: record.Country = value.text; break;
    case EngineKey::CountryOnly: record.CountryOnly = value.text; break;
    case EngineKey::Type: record.Type = value.text; break;
    case EngineKey::Category:
        // Only a mode that begins with "Y" takes the engine's entry of the custom category file.
        record.Category = value.text;
        // m_customCategory is filled only while load runs, so this finds data only then. Example:
        // Category "Yes" with Name "Foo" takes the entry read under "[foo]"; "No" empties
        // CategoryData.
        record.CategoryData = beginsWithY(value.text) ? lastCategoryData(record.Name) : QString();
        break;
    case EngineKey::Method: record.Method = value.text; break;
    case EngineKey::Action: record.Action = value.text; break;
    case EngineKey::Query: record.Query = value.text; break;
    case EngineKey::AdultOnlySites: record.AdultOnlySites = value.text; break;
    case EngineKey::Adults: record.Adults = value.text; break;
    case EngineKey::Language: record.Language = value.text; break;
    case EngineKey::MaxTitle: record.MaxTitle = value.number.value_or(0); break;
    case EngineKey::MaxKeywords: record.MaxKeywords = value.number.value_or(0); break;
    case EngineKey::MaxDescription: record.MaxDescription = value.number.value_or(0); break;
    case EngineKey::SiteLevel: record.SiteLevel = qint16(value.number.value_or(0)); break;
    case EngineKey::Ignored: break;
    }
}

// Only the two paths inside the folder are fixed here; nothing is read until load.
CustomEngineStore::CustomEngineStore(const QString &folder)
    : m_folder(folder),
      m_engineFile(Platform::joinPath(folder, QLatin1String(kEngineFileName))),
      m_categoryFile(Platform::joinPath(folder, QLatin1String(kCategoryFileName)))
{
}

// Scans the engine file without touching the store; returning false once a Name line with a value
// is found ends the scan.
bool CustomEngineStore::holdsEngine() const
{
    bool found = false;
    modDataFiles::forEachByteLine(m_engineFile, [&found](QByteArrayView bytes) {
        const modEngineData::EngineByteLine line = modEngineData::readEngineLine(bytes);
        found = line.kind == modEngineData::EngineByteLine::KeyLine && line.key == EngineKey::Name
                && !line.value.isEmpty();
        return !found;
    });
    return found;
}

void CustomEngineStore::load()
{
    // Everything from an earlier load is dropped first, so an absent or empty engine file leaves
    // an empty store whose snapshot is empty too.
    m_records.clear();
    m_stored.clear();
    m_errors.clear();
    m_loadIncomplete = false;
    m_unreadable.clear();
    m_readCategories.clear();
    if (!fileHoldsBytes(m_engineFile))
        return;

    m_customCategory.clear();
    if (fileHoldsBytes(m_categoryFile))
        readCategoryFile();

    // Each rejected line is kept in m_errors, written to the error log and marks the load
    // incomplete, so the next save keeps backups first.
    auto reject = [this](const QString &line) {
        const QString error = QStringLiteral("loadCustomEngineError: ") + line;
        m_errors.append(error);
        modDSSock::writeErrorLog(error);
        m_loadIncomplete = true;
    };
    // No end marker here: an "END:Version 6.0" line is one more line without a key.
    EngineRecordReader reader(EngineRecordReader::Source::CustomEngineFile);
    // Key lines before the first Name line have no record to fill and are rejected.
    bool seenName = false;
    const auto reading = modDataFiles::forEachByteLine(m_engineFile, [&](QByteArrayView bytes) {
        const modEngineData::EngineByteLine line = modEngineData::readEngineLine(bytes);
        // Blank lines, comments and other lines without a key are skipped without a report.
        if (line.kind != modEngineData::EngineByteLine::KeyLine)
            return true;
        if (line.key == EngineKey::Name) {
            seenName = true;
            // A Name line opens a new record; every later key line fills it until the next Name
            // line.
            m_records.append(CustomEngineRecord());
        } else if (!seenName) {
            reject(modDataFiles::decoded(bytes));
            return true;
        }
        const EngineRecordReader::Value &value = reader.read(line.key, line.value);
        // The field is still filled, with 0, so the record keeps its place.
        if (isNumberKey(line.key) && !value.number)
            reject(modDataFiles::decoded(bytes));   // left at 0
        fill(m_records.last(), line.key, value);
        return true;
    });
    // The category map is needed only while fill runs; m_readCategories stays for later saves.
    m_customCategory.clear();
    // Only the first cause is kept: an unreadable file, then the first overlong line, then a file
    // without an engine. Any of them makes merge refuse.
    if (!reading.readable)
        m_unreadable = QStringLiteral("cannot read ") + m_engineFile;
    else if (!reading.skippedLines.isEmpty())
        m_unreadable = QStringLiteral("line %1 is too long").arg(reading.skippedLines.first());
    else if (m_records.isEmpty())
        // Bytes without a single engine (another encoding, a binary file) are still the user's.
        m_unreadable = QStringLiteral("no engine could be read from ") + m_engineFile;
    if (!m_unreadable.isEmpty())
        reject(m_unreadable);
    // The snapshot changed compares against, and that save replaces.
    m_stored = m_records;
}

// Feeds each line to the parser and, in step, keeps each entry's raw item lines: a "[" line
// holding "]" opens an entry, and every later line that is not a comment or blank joins the latest
// one. Stops at the first line the parser refuses.
void CustomEngineStore::readCategoryFile()
{
    modEngineData::EngineCategoryParser categories;
    QList<QStringList> entryLines;
    const auto reading = modDataFiles::forEachLine(m_categoryFile, [&](const QString &line) {
        if (!categories.feed(line))
            return false;
        if (line.startsWith(QLatin1Char('['))) {
            if (line.contains(QLatin1Char(']')))
                entryLines.append(QStringList());
        } else if (!entryLines.isEmpty() && !line.startsWith(QLatin1Char('#')) && !modEngineData::trimSpaces(line).isEmpty()) {
            entryLines.last().append(line);
        }
        return true;
    });
    // An unreadable or partly skipped category file also marks the load incomplete, so the next
    // save keeps backups.
    m_loadIncomplete = !reading.readable || !reading.skippedLines.isEmpty();
    const QList<modEngineData::EngineCategoryEntry> entries = categories.takeEntries();
    // A later entry of a name takes the place of an earlier one: the last one wins.
    for (qsizetype i = 0; i < entries.size() && i < entryLines.size(); ++i) {
        // Parser entries and collected line groups are paired by position; the surplus of the
        // longer list is ignored.
        const QString name = entries.at(i).Name.toCaseFolded();
        m_customCategory.insert(name, entries.at(i).CategoryData);
        m_readCategories.insert(name, entryLines.at(i));
    }
}

// `order` lists indices of m_records in their shown order. Changed when the count differs from the
// snapshot or any record at position i differs from stored record i; two equal records swapped as
// {1, 0} count as unchanged.
bool CustomEngineStore::changed(const QList<qsizetype> &order) const
{
    if (order.size() != m_stored.size())
        return true;
    for (qsizetype i = 0; i < order.size(); ++i) {
        if (!(m_records.at(order.at(i)) == m_stored.at(i)))
            return true;
    }
    return false;
}

// Looked up case-folded, so "Foo" and "FOO" share one entry; empty when there is none.
QString CustomEngineStore::lastCategoryData(const QString &name) const
{
    return m_customCategory.value(name.toCaseFolded());
}

// Each record in the given order becomes eighteen key=value lines in a fixed order, WebType always
// empty, then two blank lines; the text is converted to the ANSI code page.
QByteArray CustomEngineStore::engineFileBytes(const QList<qsizetype> &order) const
{
    QString text;
    auto line = [&text](const char *key, const QString &value) {
        text += QLatin1String(key) + QLatin1Char('=') + oneLine(value) + QLatin1String("\r\n");
    };
    for (qsizetype index : order) {
        const CustomEngineRecord &r = m_records.at(index);
        line("Name", r.Name);
        line("Home", r.Home);
        line("AddURL", r.AddURL);
        line("Country", r.Country);
        line("CountryOnly", r.CountryOnly);
        line("Type", r.Type);
        line("Category", r.Category);
        line("Method", r.Method);
        line("Action", r.Action);
        line("Query", r.Query);
        line("WebType", QString());
        line("Adults", r.Adults);
        line("AdultOnlySites", r.AdultOnlySites);
        line("Language", r.Language);
        line("MaxTitle", QString::number(r.MaxTitle));
        line("MaxKeywords", QString::number(r.MaxKeywords));
        line("MaxDescription", QString::number(r.MaxDescription));
        line("SiteLevel", QString::number(r.SiteLevel));
        text += QLatin1String("\r\n\r\n");
    }
    return Platform::toAnsi(text);
}

QByteArray CustomEngineStore::categoryFileBytes(const QList<qsizetype> &order) const
{
    QString text;
    for (qsizetype index : order) {
        const CustomEngineRecord &r = m_records.at(index);
        // Only engines whose mode begins with "Y" and that hold data get an entry: "[name]", one
        // line per item, then two blank lines.
        if (!beginsWithY(r.Category) || r.CategoryData.isEmpty())
            continue;
        text += QLatin1Char('[') + oneLine(r.Name) + QLatin1String("]\r\n");
        for (const QString &item : categoryItems(r.Name, r.CategoryData))
            text += oneLine(item) + QLatin1String("\r\n");
        text += QLatin1String("\r\n\r\n");
    }
    return Platform::toAnsi(text);
}

// Splits the data at ">" into items, except where a line read for this engine matches at the
// current position and ends at a ">" or at the data's end: the longest such line is taken whole.
// Example: read line "a>b" and data "a>b>c" give "a>b" and "c"; without read lines they give "a",
// "b" and "c".
QStringList CustomEngineStore::categoryItems(const QString &name, const QString &categoryData) const
{
    const QStringList read = m_readCategories.value(name.toCaseFolded());
    const auto readItemAt = [&](qsizetype at) -> qsizetype {
        qsizetype longest = -1;
        for (const QString &line : read) {
            const qsizetype end = at + line.size();
            // Lines no longer than the best match so far, or running past the data, cannot win.
            if (line.size() <= longest || end > categoryData.size())
                continue;
            const bool endsItem = end == categoryData.size() || categoryData.at(end) == QLatin1Char('>');
            if (endsItem && QStringView(categoryData).sliced(at).startsWith(line))
                longest = line.size();
        }
        return longest;
    };
    QStringList items;
    // The data ends with ">" as read, and without it as the builder makes it: no item follows it.
    for (qsizetype at = 0; at < categoryData.size();) {
        qsizetype length = readItemAt(at);
        if (length < 0) {
            const qsizetype next = categoryData.indexOf(QLatin1Char('>'), at);
            length = (next < 0 ? categoryData.size() : next) - at;
        }
        items.append(categoryData.mid(at, length));
        // Steps over the ">" after the item; after the last item this passes the end and ends the
        // loop.
        at += length + 1;
    }
    return items;
}

// "cannot write A and B (the file is read-only)": the files and why the write just made failed.
QString CustomEngineStore::cannotWrite(const QString &files)
{
    QString reason = Platform::lastWriteFailure();
    if (reason.isEmpty())
        reason = QStringLiteral("the reason is not known");
    return QStringLiteral("cannot write ") + files + QStringLiteral(" (") + reason + u')';
}

// Keeps the message for the caller and returns false, so a failing step can return fail(...)
// directly.
bool CustomEngineStore::fail(const QString &error)
{
    m_lastError = error;
    return false;
}

// After a load that left something on disk unread, the files are the only full copy.
bool CustomEngineStore::keepBackups()
{
    // Each existing file is read whole and copied to its ".bak" name in one atomic write; a file
    // that exists but cannot be read stops the save before anything is written.
    QList<Platform::FileBytes> backups;
    for (const QString &path : {m_engineFile, m_categoryFile}) {
        if (!QFileInfo::exists(path))
            continue;
        const auto bytes = Platform::readBinaryFile(path);
        if (!bytes)
            return fail(QStringLiteral("cannot read ") + path);
        backups.append({path + QStringLiteral(".bak"), *bytes});
    }
    if (!Platform::writeBinaryFilesAtomically(backups))
        return fail(cannotWrite(QStringLiteral("the backup copies of ") + m_engineFile));
    return true;
}

bool CustomEngineStore::save(const QList<qsizetype> &order)
{
    // Backups come before every save while the load is incomplete; a successful save clears the
    // flag, so later saves keep none.
    if (m_loadIncomplete && !keepBackups())
        return false;
    // An empty order deletes both files instead of writing empty ones; a file already missing is
    // not an error.
    if (order.isEmpty()) {
        for (const QString &path : {m_engineFile, m_categoryFile}) {
            if (QFile file(path); file.exists() && !file.remove())
                return fail(QStringLiteral("cannot delete ") + path + QStringLiteral(" (") + file.errorString() + u')');
        }
    } else if (!Platform::writeBinaryFilesAtomically({{m_engineFile, engineFileBytes(order)},
                                                      {m_categoryFile, categoryFileBytes(order)}})) {
        return fail(cannotWrite(m_engineFile + QStringLiteral(" and ") + m_categoryFile));
    }
    m_loadIncomplete = false;
    // The snapshot now follows the saved order, so changed with that same order gives false.
    m_stored.clear();
    for (qsizetype index : order)
        m_stored.append(m_records.at(index));
    return true;
}

bool CustomEngineStore::save()
{
    // Saves every record in index order.
    QList<qsizetype> all;
    for (qsizetype i = 0; i < m_records.size(); ++i)
        all.append(i);
    return save(all);
}

bool CustomEngineStore::merge(const QList<qsizetype> &order)
{
    // The blocks hold the records, never the file as it stands: lines the load rejected would
    // break the engine database or fill the fields of the engine before them.
    if (!m_unreadable.isEmpty())
        return fail(QStringLiteral("the custom engine file could not be read (") + m_unreadable
                    + QStringLiteral("), so the engine data files were not changed."));
    // The custom files are saved first; a failed save leaves both data files untouched.
    if (!save(order))
        return false;
    const QString databasePath = Platform::joinPath(m_folder, QLatin1String(kEngineDataFileName));
    const QString categoryDataPath = Platform::joinPath(m_folder, QLatin1String(kCategoryDataFileName));
    const auto database = bytesOrEmpty(databasePath);
    const auto categoryData = bytesOrEmpty(categoryDataPath);
    // Either data file existing but unreadable ends the merge before anything is written.
    for (const auto &[bytes, path] : {std::pair{&database, databasePath}, std::pair{&categoryData, categoryDataPath}}) {
        if (!*bytes)
            return fail(QStringLiteral("cannot read ") + path);
    }

    QList<Platform::FileBytes> changed;
    const QByteArray newDatabase = CustomEngineMerge::intoEngineDatabase(
        *database, CustomEngineMerge::block("# Custom Engine Data", engineFileBytes(order)));
    // Only files whose bytes change are written, so a merge that changes nothing rewrites nothing.
    if (newDatabase != *database)
        changed.append({databasePath, newDatabase});
    const QByteArray newCategoryData = CustomEngineMerge::intoCategoryData(
        *categoryData, CustomEngineMerge::block("# Custom Engine Category", categoryFileBytes(order)));
    if (newCategoryData != *categoryData)
        changed.append({categoryDataPath, newCategoryData});
    if (!Platform::writeBinaryFilesAtomically(changed))
        return fail(cannotWrite(databasePath + QStringLiteral(" and ") + categoryDataPath));
    return true;
}

// One name per line, then an empty line, in the ANSI code page: {"A", "B"} gives "A\r\nB\r\n\r\n".
bool CustomEngineStore::exportList(const QString &path, const QStringList &names)
{
    QString text;
    for (const QString &name : names)
        text += name + QLatin1String("\r\n");
    text += QLatin1String("\r\n");
    if (!Platform::writeBinaryFileAtomically(path, Platform::toAnsi(text)))
        return fail(cannotWrite(path));
    return true;
}

namespace CustomEngineMerge {

namespace {

// "# " and 36 dashes: the frame line above and below each block's title.
const QByteArray kDashLine = QByteArray("# ") + QByteArray(36, '-');

// Where a block with this title starts (its first dash line), or -1.
qsizetype findBlock(const QByteArray &bytes, const QByteArray &title)
{
    for (qsizetype at = modEngineData::findWholeLine(bytes, kDashLine); at >= 0;
         at = modEngineData::findWholeLine(bytes, kDashLine, modEngineData::nextLineStart(bytes, at))) {
        if (modEngineData::isWholeLineAt(bytes, modEngineData::nextLineStart(bytes, at), title))
            return at;
    }
    return -1;
}

// The bytes with the block after their last line; a last line without its line end gets one first.
QByteArray appended(const QByteArray &bytes, const QByteArray &block)
{
    if (block.isEmpty())
        return bytes;
    const bool openLastLine = !bytes.isEmpty() && !bytes.endsWith('\r') && !bytes.endsWith('\n');
    return bytes + (openLastLine ? kCrLf : QByteArray()) + block;
}

// Calls `onName` with the case-folded name of each Name line of the bytes up to an end line.
void forEachEngineName(QByteArrayView bytes, const std::function<void(const QString &)> &onName)
{
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype next = modEngineData::nextLineStart(bytes, at);
        QByteArrayView line = bytes.sliced(at, next - at);
        // Line ends are chopped before the line is read; the first end marker ends the walk.
        while (!line.isEmpty() && (line.back() == '\r' || line.back() == '\n'))
            line.chop(1);
        const modEngineData::EngineByteLine read = modEngineData::readEngineLine(line);
        if (read.kind == modEngineData::EngineByteLine::EndMarker)
            return;
        if (read.kind == modEngineData::EngineByteLine::KeyLine && read.key == EngineKey::Name)
            onName(Platform::fromAnsi(read.value.toByteArray()).toCaseFolded());
        at = next;
    }
}

} // namespace

// Dash line, title, dash line, the custom file and one more CR LF. An empty custom file gives no
// block, so the two merges below drop an old one.
QByteArray block(const QByteArray &title, const QByteArray &customFile)
{
    if (customFile.isEmpty())
        return QByteArray();
    return kDashLine + kCrLf + title + kCrLf + kDashLine + kCrLf + customFile + kCrLf;
}

// From an earlier custom block, or from the end marker when that comes first, to the end of the
// database, everything gives way to the block; with neither, the block is appended. An empty block
// cuts an old block off and leaves the end marker alone.
QByteArray intoEngineDatabase(const QByteArray &database, const QByteArray &block)
{
    qsizetype start = findBlock(database, "# Custom Engine Data");
    if (!block.isEmpty()) {
        // The block takes the marker's place; what followed the marker was never read.
        const qsizetype marker = modEngineData::findWholeLine(database, "END:Version 6.0");
        if (marker >= 0 && (start < 0 || marker < start))
            start = marker;
    }
    if (start < 0)
        return appended(database, block);
    return database.left(start) + block;
}

// An earlier block before the END line, or with no END line, is replaced up to END or the file's
// end; otherwise the block goes right before END. Example: "X\r\nEND\r\n" with no earlier block
// becomes "X\r\n", the block, then "END\r\n".
QByteArray intoCategoryData(const QByteArray &categoryData, const QByteArray &block)
{
    const qsizetype earlier = findBlock(categoryData, "# Custom Engine Category");
    const qsizetype end = modEngineData::findWholeLine(categoryData, "END");
    // A block behind the end line was never read: the new one goes before the end line.
    if (earlier >= 0 && (end < 0 || earlier < end)) {
        const qsizetype stop = end < 0 ? categoryData.size() : end;
        return categoryData.left(earlier) + block + categoryData.mid(stop);
    }
    // With no earlier block, an empty block leaves the bytes as they are.
    if (end < 0 || block.isEmpty())
        return appended(categoryData, block);
    return categoryData.left(end) + block + categoryData.mid(end);
}

// The case-folded names of the custom block, from its start to the first end marker after it;
// empty without a block.
QSet<QString> mergedEngineNames(const QByteArray &database)
{
    QSet<QString> names;
    const qsizetype start = findBlock(database, "# Custom Engine Data");
    if (start >= 0)
        forEachEngineName(QByteArrayView(database).sliced(start), [&names](const QString &name) { names.insert(name); });
    return names;
}

// Searches only before the custom block, or the whole database when there is none, up to the first
// end marker, and keeps just the names found in `among`: custom names the database already holds
// outside its custom block.
QSet<QString> vendorEngineNames(const QByteArray &database, const QSet<QString> &among)
{
    QSet<QString> names;
    const qsizetype block = findBlock(database, "# Custom Engine Data");
    forEachEngineName(QByteArrayView(database).first(block < 0 ? database.size() : block), [&](const QString &name) {
        if (among.contains(name))
            names.insert(name);
    });
    return names;
}

} // namespace CustomEngineMerge
