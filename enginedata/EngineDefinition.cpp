/*
 * Turns the values of the engine builder's controls into a custom engine record and decides
 * whether they may be saved. refusal() runs its checks in a fixed order and returns the first
 * failure with its message, title, tab and box. toRecord() then fills a record from the same
 * controls, taking the category mode from the rows and the request box and the category data from
 * the mapping rows and the item lines read earlier. The other functions give the type index of a
 * type code and the texts of single refusals.
 */
#include "enginedata/EngineDefinition.h"

#include <algorithm>
#include <tuple>

#include <QHash>
#include <QSet>
#include <QStringList>

#include "platform/AnsiCodec.h"
#include "platform/Numbers.h"

namespace EngineDefinition {

namespace {

// The builder's tabs the user is sent to (frmEngineBuilder::Tab).
constexpr int kSourceTab = 0;
constexpr int kFieldsTab = 1;
constexpr int kCategoryTab = 2;
constexpr int kSettingsTab = 3;

const QString kTitle = QStringLiteral("Engine Builder");

QString yesNo(bool ticked)
{
    return ticked ? QStringLiteral("Yes") : QStringLiteral("No");
}

// An item with no "=" is its own key, since left() of a negative count gives the whole string.
QString itemKey(const QString &item)
{
    return item.left(item.indexOf(QLatin1Char('=')));
}

// The mapping row of the category (ignoring case), or null.
const QString *mappedValue(const Rows &mappings, const QString &key)
{
    for (const auto &[category, engineCategory] : mappings) {
        if (category.compare(key, Qt::CaseInsensitive) == 0)
            return &engineCategory;
    }
    return nullptr;
}

// The category string, items joined by ">": the stored items first, in their order, as they were
// where the row still shows the value the last of them gave it (or where no row shows them); a
// changed row's value in the place of its first item; then the rows mapped anew, in list order.
QString categoryData(const Rows &mappings, const QStringList &stored)
{
    // insert overwrites, so a key stored twice keeps the value of its last item, the one its row
    // was shown with.
    QHash<QString, QString> shown;   // case-folded key: the value the row was given
    for (const QString &item : stored) {
        if (item.contains(QLatin1Char('=')))
            shown.insert(itemKey(item).toCaseFolded(), item.mid(item.indexOf(QLatin1Char('=')) + 1));
    }
    QStringList items;
    QSet<QString> placed;
    for (const QString &item : stored) {
        const QString folded = itemKey(item).toCaseFolded();
        const QString *row = item.contains(QLatin1Char('=')) ? mappedValue(mappings, itemKey(item)) : nullptr;
        // Example: stored "A=1>A=3" with row A still 3 keeps both items. With row A changed to 9,
        // the first item becomes "A=9" and the second, already placed, is dropped. With row A
        // cleared, both are dropped.
        if (!row || *row == shown.value(folded))
            items.append(item);
        else if (!placed.contains(folded) && !row->isEmpty())
            items.append(itemKey(item) + QLatin1Char('=') + *row);
        placed.insert(folded);
    }
    // Rows whose category no stored item named are new mappings. They go after the stored items in
    // row order, and empty rows add nothing.
    for (const auto &[key, engineCategory] : mappings) {
        if (!engineCategory.isEmpty() && !shown.contains(key.toCaseFolded()))
            items.append(key + QLatin1Char('=') + engineCategory);
    }
    return items.join(QLatin1Char('>'));
}

bool anyRowMapped(const Rows &mappings)
{
    return std::any_of(mappings.begin(), mappings.end(), [](const auto &row) { return !row.second.isEmpty(); });
}

// Gives "Y", "N" or "F". With no row mapped, a ticked request box gives "F" for the type kFfaLinks
// and "Y" for any other.
QString categoryMode(const Controls &c)
{
    // A mapped row means the engine asks for a category, whatever the request box says.
    if (anyRowMapped(c.mappings))
        return QStringLiteral("Y");
    if (!c.requestCategory)
        return QStringLiteral("N");
    return c.engineType == kFfaLinks ? QStringLiteral("F") : QStringLiteral("Y");
}

// Empty when the numbers fit. The site level must parse strictly as a 16-bit number. The three
// maxima use the lenient 32-bit parse and share one message.
QString numbersError(const Controls &c)
{
    if (!Platform::strictToInt16(c.siteLevel))
        return QStringLiteral("The site level \"%1\" is not a whole number from -32768 to 32767.").arg(c.siteLevel);
    for (const QString &text : {c.maxTitle, c.maxKeywords, c.maxDescription}) {
        if (!Platform::lenientToInt32(text))
            return QStringLiteral("A maximum length is too large.");
    }
    return QString();
}

// The first field whose text the custom engine files can not hold: its box, on its tab.
std::optional<Refusal> unheldRefusal(const Controls &c)
{
    // The list order decides which field is named when several fail.
    QList<std::tuple<int, QString, QString>> fields = {
        {kSourceTab, QStringLiteral("Engine Name"), c.name},
        {kSourceTab, QStringLiteral("Home URL"), c.home},
        {kSourceTab, QStringLiteral("Submit URL"), c.addUrl},
        {kFieldsTab, QStringLiteral("Method"), c.method},
        {kFieldsTab, QStringLiteral("Action"), c.action},
        {kSettingsTab, QStringLiteral("Engine Home Country"), c.country},
        {kSettingsTab, QStringLiteral("Language"), c.language},
        {kSettingsTab, QStringLiteral("Site Level"), c.siteLevel},
        {kSettingsTab, QStringLiteral("Max Title"), c.maxTitle},
        {kSettingsTab, QStringLiteral("Max Keywords"), c.maxKeywords},
        {kSettingsTab, QStringLiteral("Max Description"), c.maxDescription}};
    // A data field is checked as its name followed by its value.
    for (const auto &[name, value] : c.fields)
        fields.append({kFieldsTab, QStringLiteral("data field ") + name, name + value});
    for (const auto &[category, engineCategory] : c.mappings)
        fields.append({kCategoryTab, QStringLiteral("Engine Category of ") + category, engineCategory});
    for (const auto &[tab, field, text] : fields) {
        if (std::optional<QString> problem = Platform::unheldProblem(QStringLiteral("The custom engine file"), field, text))
            return Refusal{*problem, kTitle, tab, Refusal::Box::None};
    }
    return std::nullopt;
}

} // namespace

QString bracketNameRefusal(const QString &name)
{
    return name.contains(QLatin1Char(']')) ? QStringLiteral("An engine name cannot contain ']'.") : QString();
}

QString nameInDatabaseMessage()
{
    return QStringLiteral("This engine name is already exsit in the engine database. Please choose a different name.");
}

// Compares the code with the type table ignoring case; -1 when no entry has it.
int engineTypeIndex(const QString &code)
{
    for (int i = 0; i < kEngineTypeCount; ++i) {
        if (code.compare(QLatin1String(kEngineTypes[i].code), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// The first failing check is returned, so an empty name is reported before anything else and the
// numbers only once all text is held. nullopt means the controls may be saved. An empty
// inEngineDatabase skips the name check.
std::optional<Refusal> refusal(const Controls &c, const std::function<bool(const QString &)> &inEngineDatabase)
{
    using Box = Refusal::Box;
    if (c.name.isEmpty())
        return Refusal{QStringLiteral("Please enter engine name."), kTitle, kSourceTab, Box::Name};
    if (std::optional<Refusal> unheld = unheldRefusal(c))
        return unheld;
    if (const QString refused = bracketNameRefusal(c.name); !refused.isEmpty())
        return Refusal{refused, kTitle, -1, Box::None};
    // The main loader keeps the first of two engines of one name: a merged one would be dropped.
    if (inEngineDatabase && inEngineDatabase(c.name))
        return Refusal{nameInDatabaseMessage(), QStringLiteral("Save Engine"), kSourceTab, Box::Name};
    // Only the presence of "://" is checked.
    if (!c.action.contains(QLatin1String("://")))
        return Refusal{QStringLiteral("Invalid Action Field ! Please make sure to use FULL URL path."), kTitle,
                       kFieldsTab, Box::Action};
    if (const QString error = numbersError(c); !error.isEmpty())
        return Refusal{QStringLiteral("saveEngineData_Error:") + error, kTitle, -1, Box::None};
    return std::nullopt;
}

QString withScheme(const QString &url)
{
    return url.contains(QLatin1String("://")) ? url : QStringLiteral("http://") + url;
}

// record comes in by value and every field but WebType is set here, so the record passed in keeps
// its WebType.
CustomEngineRecord toRecord(const Controls &c, CustomEngineRecord record)
{
    QStringList query;
    // Each data field becomes name=value; they are joined with "&" in row order, with values taken
    // as they stand.
    for (const auto &[name, value] : c.fields)
        query.append(name + QLatin1Char('=') + value);
    record.Name = c.name;
    record.Home = withScheme(c.home);
    record.AddURL = withScheme(c.addUrl);
    record.Country = c.country;
    record.CountryOnly = yesNo(c.countryOnly);
    record.Type = c.engineType >= 0 && c.engineType < kEngineTypeCount ? QLatin1String(kEngineTypes[c.engineType].code)
                                                                       : QString();
    record.Category = categoryMode(c);
    record.CategoryData = categoryData(c.mappings, c.categoryItems);
    record.Method = c.method;
    record.Action = c.action;
    record.Query = query.join(QLatin1Char('&'));
    record.Adults = yesNo(c.allowAdultSites);
    record.AdultOnlySites = yesNo(c.adultOnlySite);
    record.Language = c.language;
    // Text these parses fail on is stored as 0; refusal() turns such text away through the same
    // parses.
    record.MaxTitle = Platform::lenientToInt32(c.maxTitle).value_or(0);
    record.MaxKeywords = Platform::lenientToInt32(c.maxKeywords).value_or(0);
    record.MaxDescription = Platform::lenientToInt32(c.maxDescription).value_or(0);
    record.SiteLevel = Platform::strictToInt16(c.siteLevel).value_or(0);
    return record;
}

// Empty when the mapping is allowed. ">" separates items and "=" ends a key in the category data,
// so an engine category may not hold ">" and a mapped category's name may hold neither. An
// unmapped row's name is not checked.
QString mappingRefusal(const QString &key, const QString &engineCategory)
{
    if (engineCategory.contains(QLatin1Char('>')))
        return QStringLiteral("An engine category cannot contain \">\": \"%1\".").arg(engineCategory);
    if (!engineCategory.isEmpty() && (key.contains(QLatin1Char('=')) || key.contains(QLatin1Char('>'))))
        return QStringLiteral("The category \"%1\" cannot be mapped: its name contains \"=\" or \">\".").arg(key);
    return QString();
}

} // namespace EngineDefinition
