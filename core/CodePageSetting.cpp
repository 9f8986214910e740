/*
 * Picks the code page for this run and sets it. choose() first takes the stored value; when there
 * is none it picks one from the earlier settings or the locale and stores it. A valid
 * VELQUIST_CODEPAGE then replaces it for this run only. Problems are collected as notes during
 * both steps and written to the error log only after Platform::setCodePage, so the log is in the
 * page finally chosen.
 */
#include "core/CodePageSetting.h"

#include "platform/AnsiCodec.h"
#include "platform/SettingsStore.h"
#include "platform/modDSSockLog.h"

#include <QStringList>

#include <optional>

using namespace Qt::StringLiterals;

namespace CodePageSetting {
namespace {

const QString kApp = u"Velquist"_s;
const QString kSection = u"Setting"_s;
const QString kKey = u"CodePage"_s;
// Used when the stored text names no code page, and when other settings exist but this key is
// missing.
constexpr int kEarlierVersionsCodePage = 1252;

std::optional<int> codePageOf(const QString &text)
{
    bool isNumber = false;
    // Surrounding blanks are ignored: " 1250 " gives 1250. "12x" or an empty text fails toInt, and
    // a number Platform::isCodePage rejects also yields nullopt.
    const int number = text.trimmed().toInt(&isNumber);
    return isNumber && Platform::isCodePage(number) ? std::optional<int>(number) : std::nullopt;
}

// The locale a first start takes its code page from; an empty variable counts as unset.
QString localeName()
{
    for (const char *name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty())
            return value;
    }
    return QString();
}

QString unusableNote(const QString &where, const QString &text, int used)
{
    return u"CodePage: "_s + where + u'=' + text + u" names none of the code pages 874, 1250-1258; "_s
           + QString::number(used) + u" is used."_s;
}

// The user's code page as stored, or chosen and stored now.
int storedCodePage(QStringList &notes)
{
    if (const std::optional<QString> stored = Platform::findSetting(kApp, kSection, kKey)) {
        if (const std::optional<int> page = codePageOf(*stored))
            return *page;
        // The note names the settings file and the Setting/CodePage key, so the user can find and
        // mend the bad value, which is left unchanged.
        notes.append(unusableNote(Platform::settingsFile(kApp) + u' ' + kSection + u'/' + kKey, *stored,
                                  kEarlierVersionsCodePage));
        return kEarlierVersionsCodePage;
    }
    // A store holding any other setting marks a run after an earlier version, so it gets 1252
    // rather than the locale's page.
    const int page = Platform::anySettingStored(kApp) ? kEarlierVersionsCodePage
                                                      : Platform::codePageForLocale(localeName());
    // A failed save still returns the chosen page; the next start will choose again.
    if (!Platform::saveSetting(kApp, kSection, kKey, QString::number(page)))
        notes.append(u"CodePage: "_s + QString::number(page) + u" could not be stored in "_s + Platform::settingsFile(kApp));
    return page;
}

std::optional<int> overridingCodePage(QStringList &notes, int stored)
{
    const QString text = qEnvironmentVariable("VELQUIST_CODEPAGE");
    // An unset or all-blank variable is no override and adds no note.
    if (text.trimmed().isEmpty())
        return std::nullopt;
    const std::optional<int> page = codePageOf(text);
    // The note reports the stored page as the one used, because returning nullopt makes choose()
    // fall back to it.
    if (!page)
        notes.append(unusableNote(u"VELQUIST_CODEPAGE"_s, text, stored));
    return page;
}

} // namespace

void choose()
{
    QStringList notes;
    const int stored = storedCodePage(notes);
    const int page = overridingCodePage(notes, stored).value_or(stored);
    Platform::setCodePage(page);
    // The log is in the code page chosen.
    for (const QString &note : notes)
        modDSSock::writeErrorLog(note);
}

} // namespace CodePageSetting
