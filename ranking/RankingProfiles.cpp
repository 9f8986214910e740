/*
 * Stores named ranking-check profiles as sections of an INI-style profile file. Each section holds
 * URL, Keyword, Type, Value, Date and one EngineN flag per engine. A name is checked before use:
 * it must be a valid file name, must fit the code page and must leave room for the report. Names
 * compare case-insensitively through IniDocument::sameSection. list, load and save each load the
 * whole document; save commits it through IniDocument, while remove rewrites its text without the
 * named section.
 */
#include "ranking/RankingProfiles.h"

#include <QFileInfo>
#include <QSet>

#include "platform/CaseInsensitiveKey.h"
#include "platform/AnsiCodec.h"
#include "platform/Folders.h"
#include "platform/IniDocument.h"
#include "platform/TextFile.h"

namespace RankingProfiles {
namespace {

QString engineKey(qsizetype row)
{
    // Keys count from 1, so row 0 is stored as "Engine1".
    return QStringLiteral("Engine") + QString::number(row + 1);
}

const QString kCrLf = QStringLiteral("\r\n");
const QString kReportSuffix = QStringLiteral(".html");

const QString kProfileFile = QStringLiteral("The profile file");

} // namespace

QString errorText(const char *prefix, const QString &file)
{
    // The prefix comes first, so prefix "Error: " with file "p.ini" gives "Error: The profile file
    // p.ini could not be written."
    return QLatin1String(prefix) + QStringLiteral("The profile file ") + file
           + QStringLiteral(" could not be written.");
}

std::optional<QString> nameProblem(const QString &typed, const QStringList &listed)
{
    const QString name = typed.trimmed();
    // Brackets are refused because they would end or open a section header.
    if (!Platform::isSafeFileName(name) || name.contains(u'[') || name.contains(u']'))
        return QString::fromLatin1(kInvalidName);
    // The characters the code page can't hold are listed, together with what the name would read
    // back as after the round trip through that code page.
    if (const QString missing = Platform::charsWithoutAnsiByte(name); !missing.isEmpty()) {
        const QString readBack = Platform::fromAnsi(Platform::toAnsi(name)).trimmed();
        QString text = QStringLiteral("Invalid Profile name. ") + kProfileFile
                       + QStringLiteral(" can not hold these characters of the name: ") + missing + kCrLf
                       + kCrLf + QStringLiteral("It would be read back as '") + readBack + u'\'';
        // The comparison ignores letter case, so a name that reads back as "Main" clashes with a
        // listed "main".
        if (contains(listed, readBack))
            text += QStringLiteral(", the name of another profile");
        return text + u'.';
    }
    // The folder of the reports is named after the profile, and so is the report in it.
    if (!Platform::fitsFileName(name + kReportSuffix))
        return Platform::nameTooLongText(QStringLiteral("the folder and the file of its report"));
    return std::nullopt;
}

std::optional<QString> validName(const QString &typed)
{
    // Any problem gives nothing; otherwise the trimmed name is returned.
    if (nameProblem(typed))
        return std::nullopt;
    return typed.trimmed();
}

std::optional<QString> valueProblem(const RankingProfile &profile)
{
    const std::pair<QString, QString> fields[] = {{QStringLiteral("URL"), profile.url},
                                                  {QStringLiteral("Keywords"), profile.keyword},
                                                  {QStringLiteral("number of pages or links"), profile.value}};
    // The fields are checked in order URL, keywords, then count; only the first problem is
    // returned.
    for (const auto &[what, value] : fields) {
        if (std::optional<QString> problem = Platform::unheldProblem(kProfileFile, what, value))
            return problem;
    }
    return std::nullopt;
}

bool contains(const QStringList &names, const QString &name)
{
    for (const QString &listed : names) {
        if (Platform::IniDocument::sameSection(listed, name))
            return true;
    }
    return false;
}

QList<RankingProfileEntry> list(const QString &file)
{
    const std::optional<Platform::IniDocument> document = Platform::IniDocument::load(file);
    QList<RankingProfileEntry> entries;
    if (!document)
        return entries;
    QSet<CaseInsensitiveKey> seen;
    for (const QString &name : document->sections()) {
        // A blank name cannot be chosen, saved or removed by name.
        if (name.isEmpty() || seen.contains(CaseInsensitiveKey{name}))
            continue;
        seen.insert(CaseInsensitiveKey{name});
        // A section without "Date" gets whatever valueOr gives for a missing key.
        entries.append({name, document->valueOr(name, QStringLiteral("Date"))});
    }
    return entries;
}

std::optional<RankingProfile> load(const QString &file, const QString &name)
{
    const std::optional<Platform::IniDocument> document = Platform::IniDocument::load(file);
    // An unreadable file or a missing section gives nothing.
    if (!document || !document->hasSection(name))
        return std::nullopt;
    const auto value = [&](const QString &key) { return document->valueOr(name, key); };
    RankingProfile profile;
    profile.url = value(QStringLiteral("URL"));
    profile.keyword = value(QStringLiteral("Keyword"));
    // Only "1" means links; any other value, including a missing one, means pages.
    profile.links = value(QStringLiteral("Type")) == QStringLiteral("1");
    profile.value = value(QStringLiteral("Value"));
    for (qsizetype row = 0; row < kRankCheckEngines; ++row)
        profile.engines[row] = value(engineKey(row)).compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0;
    return profile;
}

bool save(const QString &file, const QString &name, const RankingProfile &profile)
{
    std::optional<Platform::IniDocument> document = Platform::IniDocument::load(file);
    // A file that fails to load, an invalid name or a value the file can't hold writes nothing and
    // returns false.
    if (!document || !validName(name) || valueProblem(profile))
        return false;
    const auto set = [&](const QString &key, const QString &value) { document->setValue(name, key, value); };
    set(QStringLiteral("URL"), profile.url);
    set(QStringLiteral("Keyword"), profile.keyword);
    set(QStringLiteral("Type"), profile.links ? QStringLiteral("1") : QStringLiteral("0"));
    set(QStringLiteral("Value"), profile.value);
    for (qsizetype row = 0; row < kRankCheckEngines; ++row)
        set(engineKey(row), profile.engines[row] ? QStringLiteral("True") : QStringLiteral("False"));
    return document->commit();
}

bool remove(const QString &file, const QString &name)
{
    // A missing file has nothing to remove, so that counts as success.
    if (!QFileInfo::exists(file))
        return true;
    const std::optional<Platform::IniDocument> document = Platform::IniDocument::load(file);
    if (!document)
        return false;
    // The document tells which lines are headers: the n-th header line, trimmed, is the first
    // line after the (n-1)-th one to read the same, since no other line starts with "[".
    const QStringList headers = document->headerLines();
    const QStringList sections = document->sections();
    // The index of the next header expected in the text; lines before the first header are kept,
    // since dropping starts out false.
    qsizetype nextHeader = 0;
    bool dropping = false;
    QString text;
    for (const QString &line : Platform::splitLines(document->text())) {
        if (nextHeader < headers.size() && line.trimmed() == headers[nextHeader])
            dropping = Platform::IniDocument::sameSection(sections[nextHeader++], name);
        if (!dropping)
            text += line + QStringLiteral("\r\n");
    }
    // The kept text, followed by one more CR LF, replaces the file in one step.
    return Platform::writeTextFileAtomically(file, text + QStringLiteral("\r\n"));
}

} // namespace RankingProfiles
