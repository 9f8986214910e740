// The ranking window's profiles: listing, loading into the fields, Add, Update and Remove. The
// file itself is read and written by RankingProfiles; a failed write is shown and the lists keep
// showing what the file holds.
#include "ranking/frmRanking.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include "core/modCommon.h"
#include "platform/Dialogs.h"
#include "platform/KeyedListView.h"

using namespace Qt::StringLiterals;

namespace {

const QString kTitle = u"Web Ranking"_s;
const QString kAddTitle = u"Add a new profile"_s;

// Used for every refusal, always as a critical box under the window title.
void refuse(const QString &why)
{
    Platform::msgBox(why, Platform::Critical, kTitle);
}

// Snapshot of the shown profile names, which addProfile checks a typed name against.
QStringList comboItems(const QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items.append(combo->itemText(i));
    return items;
}

} // namespace

void frmRanking::loadProfile()
{
    // Each profile goes both into the combo and into the report list keyed by its name, with its
    // last report date.
    for (const RankingProfileEntry &entry : RankingProfiles::list(profilePath())) {
        cboProfile->addItem(entry.name);
        ListView2->addRow(entry.name, {entry.name, entry.date}, QString());
    }
    // The first profile is loaded so the fields start filled; with no profiles the fields keep
    // their defaults.
    if (cboProfile->count() > 0) {
        cboProfile->setCurrentIndex(0);
        cboProfile_Click();
    }
}

void frmRanking::cboProfile_Click()
{
    // With no profile shown, the fields, the rows and the changed flag are left untouched.
    if (cboProfile->currentText().isEmpty())
        return;
    const std::optional<RankingProfile> profile = RankingProfiles::load(profilePath(), cboProfile->currentText());
    // When loading fails the fields keep their values, but the rows and the flag are still reset
    // below.
    if (profile)
        showProfile(*profile);
    // What the rows tell of a run or a report was another profile's.
    for (int i = 1; i <= engineRowCount(); ++i) {
        // Every column from pages to status is cleared, leaving only the engine name.
        for (int column = clsRanking::kPagesColumn; column <= clsRanking::kStatusColumn; ++column)
            engineRow(i)->setText(column, QString());
    }
    // Cleared last, because showProfile's setText calls fire the change signals that set it.
    m_bProfileChanged = false;
}

void frmRanking::showProfile(const RankingProfile &profile)
{
    cboSiteURL->setEditText(profile.url);
    txtKeyword->setText(profile.keyword);
    // Checking a radio that was off runs Option1_Click. Setting m_intSearchType directly also
    // covers a radio that was already on and fires nothing, and the count is then overwritten from
    // the profile.
    Option1[profile.links ? 1 : 0]->setChecked(true);
    m_intSearchType = profile.links ? 1 : 0;
    txtPageLinks->setText(profile.value);
    // A profile holds at most kRankCheckEngines ticks; rows past that keep their current state.
    for (int i = 1; i <= engineRowCount() && i <= kRankCheckEngines; ++i)
        engineRow(i)->setCheckState(0, profile.engines[std::size_t(i - 1)] ? Qt::Checked : Qt::Unchecked);
}

RankingProfile frmRanking::fieldsAsProfile() const
{
    RankingProfile profile;
    profile.url = cboSiteURL->currentText();
    profile.keyword = txtKeyword->text();
    profile.links = m_intSearchType == 1;
    profile.value = txtPageLinks->text();
    // Ticks on rows past kRankCheckEngines are not stored in the profile.
    for (int i = 1; i <= engineRowCount() && i <= kRankCheckEngines; ++i)
        profile.engines[std::size_t(i - 1)] = engineRow(i)->checkState(0) == Qt::Checked;
    return profile;
}

// Everything up to and including the first "://" leaves the site box.
void frmRanking::stripScheme()
{
    const QString url = cboSiteURL->currentText();
    const qsizetype scheme = url.indexOf(u"://"_s);
    if (scheme >= 0)
        cboSiteURL->setEditText(url.mid(scheme + 3));
}

void frmRanking::Command2_Click(int index)
{
    // Remove strips the scheme but skips acceptFields, so it neither checks the values nor touches
    // the site history.
    if (index == 2) {
        stripScheme();
        removeProfile();
    } else if (acceptFields()) {
        if (index == 0)
            addProfile();
        else
            updateProfile();
    }
}

// What the profile file cannot hold is refused before anything is kept.
bool frmRanking::acceptFields()
{
    stripScheme();
    // valueProblem judges every field the profile would store; a reason stops the action with
    // nothing kept.
    if (const std::optional<QString> why = RankingProfiles::valueProblem(fieldsAsProfile())) {
        refuse(*why);
        return false;
    }
    // The site joins the history only once the values are accepted.
    modCommon::addHistory(cboSiteURL, cboSiteURL->currentText());
    return true;
}

bool frmRanking::saveProfile(const QString &name)
{
    // The changed flag stays set when the write fails, so a later start asks to save again.
    if (!RankingProfiles::save(profilePath(), name, fieldsAsProfile())) {
        Platform::msgBox(RankingProfiles::errorText(RankingProfiles::kSaveErrorPrefix, profilePath()),
                         Platform::Critical, kTitle);
        return false;
    }
    m_bProfileChanged = false;
    return true;
}

bool frmRanking::updateProfile()
{
    const QString shown = cboProfile->currentText();
    if (shown.isEmpty()) {
        Platform::msgBox(u"Please select the profile name you would like to update!"_s, Platform::Information, kTitle);
        return false;
    }
    // A hand-edited file can list a name that cannot be saved under, so the shown name is checked
    // before the write.
    if (const std::optional<QString> why = RankingProfiles::nameProblem(shown)) {
        refuse(*why);
        return false;
    }
    return saveProfile(shown);
}

void frmRanking::addProfile()
{
    // An empty answer (cancel) ends the loop with no name. An invalid name ends the whole add
    // after its box. A duplicate asks again with the name filled in.
    QString typed = Platform::inputBox(u"Please specify the name of the new profile you would like to save:"_s, kAddTitle);
    const QStringList listed = comboItems(cboProfile);
    std::optional<QString> name;
    while (!typed.isEmpty()) {
        if (const std::optional<QString> why = RankingProfiles::nameProblem(typed, listed)) {
            refuse(*why);
            return;
        }
        // Kept trimmed, so "  Shop " is compared and saved as "Shop".
        name = typed.trimmed();
        if (!RankingProfiles::contains(listed, *name))
            break;
        typed = Platform::inputBox(u"The profile '"_s + *name + u"' already exists.\r\n\r\nPlease specify a new profile name: "_s,
                                   kAddTitle, *name);
        // Reset so that cancelling the repeated question leaves no name and nothing is saved.
        name.reset();
    }
    if (!name || !saveProfile(*name))
        return;
    // Appended and selected; cboProfile_Click then reloads it from the file, clearing the rows and
    // the changed flag.
    cboProfile->addItem(*name);
    cboProfile->setCurrentIndex(cboProfile->count() - 1);
    cboProfile_Click();
    // The date column stays empty until a report for this profile is written.
    ListView2->addRow(*name, {*name, QString()}, QString());
}

void frmRanking::removeProfile()
{
    const QString shown = cboProfile->currentText();
    if (shown.isEmpty()) {
        Platform::msgBox(u"Please select a profile name you want to remove!"_s, Platform::Information, kTitle);
        return;
    }
    m_bProfileChanged = false;
    if (Platform::msgBox(u"Are you sure you want to remove this profile: \r\n\r\n"_s + shown,
                         Platform::YesNo | Platform::Information, kTitle)
        != Platform::Yes)
        return;
    // On failure both lists still show the profile, matching the file.
    if (!RankingProfiles::remove(profilePath(), shown)) {
        Platform::msgBox(RankingProfiles::errorText(RankingProfiles::kRemoveErrorPrefix, profilePath()),
                         Platform::Information, u"Error"_s);
        return;
    }
    ListView2->removeByKey(shown);
    // The current index is the removed profile; the first remaining one is then loaded into the
    // fields.
    cboProfile->removeItem(cboProfile->currentIndex());
    if (cboProfile->count() > 0) {
        cboProfile->setCurrentIndex(0);
        cboProfile_Click();
    }
}
