/*
 * Reads and writes a web site file held as an INI document. The readers pull values from its
 * sections, and numbered keys are cut off by the LastURL and LastReport counters. The writers,
 * writeSite and addReport, go through put, which skips any key whose stored value already reads
 * back as the new one and records whether anything changed. The two field tables drive reading,
 * writing and the unheld-text check alike, and writeSite follows their order: version, leading
 * fields, URLs, trailing fields, custom choices. commit writes only after put changed something.
 */
#include "sitedata/SiteFile.h"

#include <QFileDevice>
#include <QSet>

#include "platform/CaseInsensitiveKey.h"
#include "platform/AnsiCodec.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/Numbers.h"
#include "sitedata/clsMainText.h"

namespace {

// A key of "Web Site Info", the member it holds and the field's name as the site pages show it.
struct Field {
    // key names the entry in "Web Site Info", member is the SiteFields string it fills, and
    // shownName goes into the box text.
    QLatin1StringView key;
    QString SiteFields::*member;
    const char *shownName;
};

// Saved before the URL list.
const Field kLeadingFields[] = {
    {QLatin1StringView("Title"), &SiteFields::title, "Title"},
    {QLatin1StringView("Keyword"), &SiteFields::keyword, "Keywords"},
    {QLatin1StringView("Description"), &SiteFields::description, "Description"},
    {QLatin1StringView("WebType"), &SiteFields::webType, "Web Type"},
    {QLatin1StringView("Language"), &SiteFields::language, "Language"},
};

// Saved after the URL list.
const Field kTrailingFields[] = {
    {QLatin1StringView("MainCategory"), &SiteFields::mainCategory, "Main Category"},
    {QLatin1StringView("Category"), &SiteFields::category, "Sub-Category"},
    {QLatin1StringView("YourName"), &SiteFields::yourName, "contact name"},
    {QLatin1StringView("Email"), &SiteFields::email, "E-mail"},
    {QLatin1StringView("Company"), &SiteFields::company, "Company"},
    {QLatin1StringView("Address"), &SiteFields::address, "Address"},
    {QLatin1StringView("City"), &SiteFields::city, "City"},
    {QLatin1StringView("postcode"), &SiteFields::postcode, "Postcode"},
    {QLatin1StringView("State"), &SiteFields::state, "State"},
    {QLatin1StringView("Country"), &SiteFields::country, "Country"},
    {QLatin1StringView("Phone"), &SiteFields::phone, "Phone"},
    {QLatin1StringView("Fax"), &SiteFields::fax, "Fax"},
    {QLatin1StringView("Password"), &SiteFields::password, "Password"},
};

const QString kHolder = QStringLiteral("The web site file");

// The box for text the web site file can not hold, naming the field: `field` followed by
// `which`, joined only then, as a site holds up to 100,000 URLs.
std::optional<QString> unheldText(const QString &text, const QString &field, const QString &which = QString())
{
    // The box text is built only when some character has no ANSI byte, so text the file can hold
    // costs just this check.
    if (Platform::charsWithoutAnsiByte(text).isEmpty())
        return std::nullopt;
    return Platform::unheldProblem(kHolder, field + which, text);
}

// writeSite stores this version; urls() reads a file with no version as the older one-URL layout.
const QString kCurrentVersion = QStringLiteral("6.0");


} // namespace

std::optional<SiteFile> SiteFile::load(const QString &file)
{
    std::optional<Platform::IniDocument> document = Platform::IniDocument::load(file);
    if (!document)
        return std::nullopt;
    return SiteFile(std::move(*document));
}

QString SiteFile::value(QLatin1StringView key) const
{
    return m_document.valueOr(SiteKeys::SiteInfo, key);
}

SiteFields SiteFile::fields() const
{
    SiteFields fields;
    // Fills each member through its pointer-to-member from the key in the same table row.
    for (const auto &[key, member, shownName] : kLeadingFields)
        fields.*member = value(key);
    for (const auto &[key, member, shownName] : kTrailingFields)
        fields.*member = value(key);
    return fields;
}

QList<SiteUrl> SiteFile::urls() const
{
    QList<SiteUrl> list;
    QSet<CaseInsensitiveKey> seen;
    auto add = [&](const QString &url, const QString &localFile) {
        const qsizetype before = seen.size();
        // The comma expression inserts first and then compares sizes: an empty URL is skipped, and
        // a repeat differing only in case does not grow the set and is dropped.
        if (!url.isEmpty() && (seen.insert(CaseInsensitiveKey{url}), seen.size() > before))
            list.append({url, localFile});
    };
    // Only a file without a version gets its single old URL, placed ahead of the numbered ones.
    if (value(SiteKeys::Version).isEmpty())
        add(value(SiteKeys::OldURL), value(SiteKeys::OldLocalFile));
    const int last = clsMainText::leadingDigits(value(SiteKeys::LastURL));
    const QMap<int, QString> urls = m_document.numberedValues(SiteKeys::Urls, SiteKeys::UrlPrefix);
    const QMap<int, QString> localFiles = m_document.numberedValues(SiteKeys::Urls, SiteKeys::LocalFilePrefix);
    list.reserve(list.size() + urls.size());
    seen.reserve(list.size() + urls.size());
    const QString folder = Platform::programFolder();
    // QMap iterates keys in ascending order, so the loop ends at the first number above LastURL; a
    // URL with no LocalFile entry gets an empty path to resolve.
    for (auto it = urls.cbegin(); it != urls.cend() && it.key() <= last; ++it)
        add(it.value(), Platform::pathFromStored(localFiles.value(it.key()), folder));
    return list;
}

QList<SiteReport> SiteFile::reports() const
{
    QList<SiteReport> list;
    const int last = clsMainText::leadingDigits(value(SiteKeys::LastReport));
    const QMap<int, QString> urls = m_document.numberedValues(SiteKeys::Reports, SiteKeys::UrlPrefix);
    const QMap<int, QString> files = m_document.numberedValues(SiteKeys::Reports, SiteKeys::ReportFilePrefix);
    const QMap<int, QString> dates = m_document.numberedValues(SiteKeys::Reports, SiteKeys::DatePrefix);
    // A path an earlier version wrote with "?" is looked for where the runs put their reports.
    const QString knownFolder = reportFolder();
    for (auto it = urls.cbegin(); it != urls.cend() && it.key() <= last; ++it) {
        const QString file = files.value(it.key());
        // An entry missing its URL or its report file is skipped; a missing date becomes empty.
        if (!it.value().isEmpty() && !file.isEmpty())
            list.append({it.value(), dates.value(it.key()), Platform::atKnownPlace(Platform::pathFromStored(file), knownFolder)});
    }
    return list;
}

QString SiteFile::customCategory(const QString &engine) const
{
    return m_document.valueOr(SiteKeys::CustomCategory, engine);
}

void SiteFile::put(QLatin1StringView section, const QString &key, const QString &value)
{
    const std::optional<QString> stored = m_document.value(section, key);
    // The value as it would read back once written: line breaks become spaces and outer blanks are
    // trimmed, so "Shop\n" over a stored "Shop" writes nothing.
    const QString readBack = Platform::trimBlanks(Platform::lineBreaksToSpaces(value));
    // In a file that already has its site section, a missing key reads as empty, so an empty value
    // leaves it missing; a fresh file writes empty keys too.
    if (stored == readBack || (!m_fresh && !stored && readBack.isEmpty()))
        return;
    // setValue is evaluated before the "or", so it always runs, and m_changed stays true once any
    // write succeeded.
    m_changed = m_document.setValue(section, key, value) || m_changed;
}

void SiteFile::writeUrls(const QList<SiteUrl> &list)
{
    // A list that reads back from the file as it is needs no key changed.
    if (list == urls())
        return;
    const QString folder = Platform::programFolder();
    // Entries are renumbered 1 to n; higher keys left in the file are hidden by the new LastURL.
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString n = QString::number(i + 1);
        put(SiteKeys::Urls, SiteKeys::UrlPrefix + n, list[i].url);
        put(SiteKeys::Urls, SiteKeys::LocalFilePrefix + n, Platform::storedPath(list[i].localFile, folder));
    }
    put(SiteKeys::SiteInfo, SiteKeys::LastURL, QString::number(list.size()));
}

void SiteFile::writeSite(const SiteFields &fields, const QList<SiteUrl> &urls, const QList<CustomChoice> &custom)
{
    put(SiteKeys::SiteInfo, SiteKeys::Version, kCurrentVersion);
    for (const auto &[key, member, shownName] : kLeadingFields)
        put(SiteKeys::SiteInfo, key, fields.*member);
    writeUrls(urls);
    for (const auto &[key, member, shownName] : kTrailingFields)
        put(SiteKeys::SiteInfo, key, fields.*member);
    for (const CustomChoice &choice : custom) {
        // An empty category or space id is not written, so a value already stored for that engine
        // stays.
        if (!choice.category.isEmpty())
            put(SiteKeys::CustomCategory, choice.engine, choice.category);
        if (!choice.spaceId.isEmpty())
            put(SiteKeys::CustomCategory, choice.engine + SiteKeys::SpaceIdSuffix, choice.spaceId);
    }
}

std::optional<SiteFile::Unheld> SiteFile::unheldProblem(const SiteFields &fields, const QList<SiteUrl> &urls,
                                                       const QList<CustomChoice> &custom)
{
    // Fields are checked in the order writeSite writes them, so the first problem reported is the
    // first field a save would write; fields give their key, while URLs and custom choices give
    // their section and index.
    for (const Field &field : kLeadingFields) {
        if (auto problem = unheldText(fields.*field.member, QString::fromLatin1(field.shownName)))
            return Unheld{*problem, field.key};
    }
    const QString folder = Platform::programFolder();
    for (qsizetype i = 0; i < urls.size(); ++i) {
        const SiteUrl &url = urls[i];
        if (auto problem = unheldText(url.url, QStringLiteral("URL "), url.url))
            return Unheld{*problem, SiteKeys::Urls, i};
        // The local file is checked in the stored form a save writes, not as shown.
        if (auto problem = unheldText(Platform::storedPath(url.localFile, folder), QStringLiteral("Local File Location of "), url.url))
            return Unheld{*problem, SiteKeys::Urls, i};
    }
    for (const Field &field : kTrailingFields) {
        if (auto problem = unheldText(fields.*field.member, QString::fromLatin1(field.shownName)))
            return Unheld{*problem, field.key};
    }
    for (qsizetype i = 0; i < custom.size(); ++i) {
        const CustomChoice &choice = custom[i];
        if (auto problem = unheldText(choice.category, QStringLiteral("Category of "), choice.engine))
            return Unheld{*problem, SiteKeys::CustomCategory, i};
        if (auto problem = unheldText(choice.spaceId, QStringLiteral("space id of "), choice.engine))
            return Unheld{*problem, SiteKeys::CustomCategory, i};
    }
    return std::nullopt;
}

QString SiteFile::reportFolder()
{
    return Platform::joinPath(Platform::programFolder(), QStringLiteral("Reports"), QStringLiteral("Submition"));
}

void SiteFile::addReport(const SiteReport &report)
{
    // 64 bits: a stored count at the top of the int range has no successor in int.
    const qint64 next = qint64(Platform::lenientToInt32(value(SiteKeys::LastReport)).value_or(0)) + 1;
    const QString n = QString::number(next);
    // The counter is put before the keys it numbers; all of them stay in memory until commit.
    put(SiteKeys::SiteInfo, SiteKeys::LastReport, n);
    put(SiteKeys::Reports, SiteKeys::UrlPrefix + n, report.url);
    put(SiteKeys::Reports, SiteKeys::DatePrefix + n, report.date);
    put(SiteKeys::Reports, SiteKeys::ReportFilePrefix + n, Platform::storedPath(report.file));
}

bool SiteFile::commit() const
{
    // An unchanged file returns true without writing; a write gives the file read and write rights
    // for its owner only.
    return !m_changed || m_document.commit(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
