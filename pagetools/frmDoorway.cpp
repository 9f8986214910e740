/*
 * Builds and runs the window for doorway page material: a grid of fields, each with a help text
 * that the title and caption labels show when it takes the focus, and four buttons whose index
 * selects the action in Command1_Click. Field contents go to DoorwayPage::createPages through
 * fields(), and to and from profile files through profileValues and setProfileValues, which share
 * one fixed order. The single window lives in s_instance from instance() until Form_Unload, which
 * runs once, on close or on destruction, and saves the address and profile histories and the
 * output folder setting. The constructor must build the widgets before Form_Load fills them.
 */
#include "pagetools/frmDoorway.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/modCommon.h"
#include "pagetools/DoorwayProfile.h"
#include "platform/LongWordWrap.h"
#include "pagetools/TypingCap.h"
#include "platform/AnsiCodec.h"
#include "platform/Dialogs.h"
#include "platform/Folders.h"
#include "platform/SettingsStore.h"
#include "platform/Shell.h"
#include "platform/TextFile.h"

using namespace Qt::StringLiterals;

namespace {

// Caption of this window's message boxes and of the refusals made through refuseUnheld.
const QString kTitle = u"Doorway Page"_s;
const QString kCrLf = u"\r\n"_s;
// Keys under which modCommon keeps the site address history and the profile name history, one for
// each combo box.
const QString kSiteHistory = u"Doorway"_s;
const QString kProfileHistory = u"DoorwayProfile"_s;
const QString kOutputFolder = u"Doorway"_s;
// Field name used in the refusal message when the output folder cannot be kept in the settings
// file; it matches the label of txtFileLocation without its mnemonic.
const QString kFolderField = u"Output File Location"_s;
// Entry limits passed to modCommon::loadHistory for the site list and the profile list.
constexpr int kSiteEntries = 30;
constexpr int kProfileEntries = 100;
// Typing cap for the description box only; a profile loaded through setProfileValues is not held
// to it.
constexpr int kMaxDescriptionChars = 1000;

// Whole mebibytes by integer division, so a cap of 3,670,016 bytes (3.5 MiB) reads "3 MB". Used in
// the size messages of saveProfile and cboProfile_Click.
QString maxSizeText()
{
    return QString::number(DoorwayProfile::kMaxFileBytes / (1024 * 1024)) + u" MB"_s;
}

// Editable so that any address or name can be typed. NoInsert stops Enter from adding entries,
// because entries are added explicitly by loadHistory, addHistory and saveProfile. No completer,
// so an old entry does not replace what is being typed.
QComboBox *historyBox(QWidget *parent, const char *name)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setCompleter(nullptr);
    return box;
}

QLineEdit *lineBox(QWidget *parent, const QString &name)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    return box;
}

// Takes a box that is already created, so that a TypingCap::TextBox and a plain QPlainTextEdit can
// both be passed. The minimum height is `lines` lines plus 12 pixels: 4 lines of 15 pixels give
// 72. Tab moves the focus instead of typing a tab character.
QPlainTextEdit *textBox(QPlainTextEdit *box, const char *name, int lines)
{
    box->setObjectName(QString::fromLatin1(name));
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setMinimumHeight(box->fontMetrics().lineSpacing() * lines + 12);
    box->setTabChangesFocus(true);
    LongWordWrap::keepWrappingFast(box);
    return box;
}

} // namespace

// QPointer clears itself when the window is deleted, and Form_Unload clears it explicitly, so
// instance() builds a fresh window after a close.
QPointer<frmDoorway> frmDoorway::s_instance;

// Creates the window on the first call, or after the previous window was closed and deleted. No
// parent is given, so the window is top-level.
frmDoorway *frmDoorway::instance()
{
    if (!s_instance)
        s_instance = new frmDoorway;
    return s_instance;
}

frmDoorway *frmDoorway::loadedInstance()
{
    return s_instance;
}

// WA_DeleteOnClose deletes the window on close, so each later open starts again from Form_Load
// with the stored folder and histories. buildWindow must come first because Form_Load fills its
// widgets.
frmDoorway::frmDoorway(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"frmDoorway"_s);
    setWindowTitle(u"Doorway Page Creater"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    buildWindow();
    Form_Load();
}

// The window is usually closed first, and then m_unloaded makes this call return without saving a
// second time.
frmDoorway::~frmDoorway()
{
    Form_Unload();
}

// Puts the caption in column 0 with the field as its buddy, so the caption's mnemonic moves the
// focus to the field. Registers the help for eventFilter. An editable combo box passes the focus
// to its line edit, so that child is registered as well; otherwise clicking into the combo's text
// would show no help.
void frmDoorway::addField(QGridLayout *grid, QWidget *field, const QString &label, const Help &help, int row,
                          int column, int span)
{
    if (!label.isEmpty()) {
        auto *caption = new QLabel(label, this);
        caption->setBuddy(field);
        grid->addWidget(caption, row, 0, Qt::AlignTop);
    }
    grid->addWidget(field, row, column, 1, span);
    field->setToolTip(help.text);
    field->installEventFilter(this);
    m_help.insert(field, help);
    if (auto *combo = qobject_cast<QComboBox *>(field)) {
        combo->lineEdit()->installEventFilter(this);
        m_help.insert(combo->lineEdit(), help);
    }
}

void frmDoorway::buildWindow()
{
    lblTitle = new QLabel(this);
    lblTitle->setObjectName(u"lblTitle"_s);
    QFont bold = lblTitle->font();
    bold.setBold(true);
    lblTitle->setFont(bold);
    lblCaption = new QLabel(this);
    lblCaption->setObjectName(u"lblCaption"_s);
    lblCaption->setWordWrap(true);
    lblCaption->setMinimumHeight(lblCaption->fontMetrics().lineSpacing() * 3);
    lblCaption->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto *fieldPanel = new QWidget(this);
    fieldPanel->setObjectName(u"fields"_s);
    auto *grid = new QGridLayout(fieldPanel);
    grid->setContentsMargins(0, 0, 0, 0);

    cboProfile = historyBox(this, "cboProfile");
    txtTitle = lineBox(this, u"txtTitle"_s);
    // One box for each slot of the std::array, named txtKeywords_0 to txtKeywords_7.
    for (int i = 0; i < int(txtKeywords.size()); ++i)
        txtKeywords[i] = lineBox(this, u"txtKeywords_"_s + QString::number(i));
    // Typing, pastes and drops stop at the cap; a profile may set more.
    txtDescription = textBox(new TypingCap::TextBox(kMaxDescriptionChars, this), "txtDescription", 4);
    // The body gets the room the window has to spare.
    txtDescription->setFixedHeight(txtDescription->minimumHeight());
    cboSiteURL = historyBox(this, "cboSiteURL");
    txtSubTitle1 = lineBox(this, u"txtSubTitle1"_s);
    txtSubTitle2 = lineBox(this, u"txtSubTitle2"_s);
    txtSubTitle3 = lineBox(this, u"txtSubTitle3"_s);
    txtSummary = textBox(new QPlainTextEdit(this), "txtSummary", 6);
    txtImageURL = lineBox(this, u"txtImageURL"_s);
    txtCompany = lineBox(this, u"txtCompany"_s);
    txtFileLocation = lineBox(this, u"txtFileLocation"_s);

    addField(grid, cboProfile, u"Page Pro&file:"_s, {u"Page Profile"_s, u"Dooryway page profile name."_s}, 0);
    addField(grid, txtTitle, u"&Title of your Website:"_s,
             {u"Title"_s, u"Write a descriptive TITLE for your page that includes your KEYWORDS."_s}, 1);
    const Help keywordHelp{u"Keywords"_s, u"Select 8 of the most specific keywords of keyword phrases that best "
                                          "describe your website"_s};
    // The eight keyword boxes fill rows 2 and 3, four to a row, each one column wide. For example,
    // i = 5 gives row 2 + 5/4 = 3 and column 1 + 5%4 = 2. Only the first box gets the "Keywords"
    // label.
    for (int i = 0; i < int(txtKeywords.size()); ++i)
        addField(grid, txtKeywords[i], i == 0 ? u"&Keywords:"_s : QString(), keywordHelp, 2 + i / 4, 1 + i % 4, 1);
    const struct {
        QWidget *field;
        QString label;
        Help help;
    } rows[] = {
        {txtDescription, u"&Description:"_s,
         {u"Description"_s, u"Write a descriptive sentence about your website packed with your keywords for your "
                            "DESCRIPTION Meta tag."_s}},
        {cboSiteURL, u"Website &URL:"_s, {u"WebSite URL"_s, u"Please enter your web site URL"_s}},
        {txtSubTitle1, u"Sub Title&1(Option):"_s, {u"Sub Title1"_s, u"Place you next important title phrase here"_s}},
        {txtSubTitle2, u"Sub Title&2(Option):"_s,
         {u"Sub Title2"_s, u"Place you next second important title phrase here"_s}},
        {txtSubTitle3, u"Sub Title&3(Option):"_s, {u"Sub Title3"_s, u"Place you next third important title phrase here"_s}},
        {txtSummary, u"&Body of your page:"_s,
         {u"Body of your page"_s, u"Provide your visitors with a 300-350 word article includes your keywords in "
                                  "every couple of sentences."_s}},
        {txtImageURL, u"&Logo Image Address"_s, {u"Image URL"_s, u"URL location of your company's logo image."_s}},
        {txtCompany, u"Co&mpany Name:"_s, {u"Company"_s, u"Your company name."_s}},
        {txtFileLocation, u"&Output File Location:"_s,
         {u"File Location"_s, u"A local folder where you want to save your doorway pages"_s}},
    };
    // The other fields follow the keyword rows, one to a row, from Description at row 4 to the
    // output folder at row 12, each spanning columns 1 to 4.
    int row = 4;
    for (const auto &field : rows) {
        addField(grid, field.field, field.label, field.help, row);
        ++row;
    }
    // Row 9 is the body of the page (row 4 plus its place, 5, in rows[]), so it takes the height
    // the window has to spare. Columns 1 to 4 share the width equally, which keeps the keyword
    // boxes the same size.
    grid->setRowStretch(9, 1);
    for (int column = 1; column <= 4; ++column)
        grid->setColumnStretch(column, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // The captions must stay in the order of the Button enum, because each button passes its index
    // to Command1_Click.
    const QStringList captions = {u"&New Page"_s, u"&Save"_s, u"Create Doorway &Page"_s, u"&Close"_s};
    for (int i = 0; i < captions.size(); ++i) {
        auto *button = new QPushButton(captions[i], this);
        button->setObjectName(u"Command1_"_s + QString::number(i));
        // With auto-default off, Enter typed in a field presses none of the buttons.
        button->setAutoDefault(false);
        // Filtered so that focus on the New Page button brings back the introduction text.
        button->installEventFilter(this);
        connect(button, &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
        buttons->addWidget(button);
        Command1.append(button);
    }

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblTitle);
    layout->addWidget(lblCaption);
    layout->addWidget(fieldPanel, 1);
    layout->addLayout(buttons);

    // setEditText and setCurrentIndex do not emit activated, so loading the history or saving a
    // profile never reads a profile file.
    connect(cboProfile, &QComboBox::activated, this, [this] { cboProfile_Click(); });
    resize(720, 640);
}

void frmDoorway::Form_Load()
{
    modCommon::centerForm(this);
    showIntroduction();
    // The program folder plus "Doorway" with a trailing slash. It is created on every load so that
    // the default folder exists before it is shown.
    const QString outputFolder = Platform::joinPath(Platform::programFolder(), kOutputFolder) + u'/';
    QDir().mkpath(outputFolder);
    // The folder of the last session while it is there, found whatever the program folder is called.
    const QString lastFolder = Platform::pathFromStored(Platform::getSetting(u"Velquist"_s, u"Doorway"_s, u"DefaultDir"_s));
    // The stored folder is used only when it is non-empty and still an existing folder; otherwise
    // the program's Doorway folder is shown.
    txtFileLocation->setText(!lastFolder.isEmpty() && QFileInfo(lastFolder).isDir() ? lastFolder : outputFolder);
    modCommon::loadHistory(cboSiteURL, kSiteHistory, kSiteEntries);
    modCommon::loadHistory(cboProfile, kProfileHistory, kProfileEntries);
    // A loaded list shows no entry until one is picked.
    cboSiteURL->setCurrentIndex(-1);
    cboProfile->setCurrentIndex(-1);
}

void frmDoorway::Form_Unload()
{
    // closeEvent and the destructor both call this, so the flag makes the saving happen once for
    // each window.
    if (m_unloaded)
        return;
    m_unloaded = true;
    // The pointer is cleared only when it still points here, so the pointer of a newer window is
    // never cleared.
    if (s_instance == this)
        s_instance.clear();
    modCommon::saveHistory(cboSiteURL, kSiteHistory);
    modCommon::saveHistory(cboProfile, kProfileHistory);
    // A folder the settings file can not hold was refused where it was used; the last one stays.
    const QString folder = storedFolder();
    // charsWithoutAnsiByte lists the characters missing from the 8-bit code page; only an empty
    // list lets the folder be written.
    if (Platform::charsWithoutAnsiByte(folder).isEmpty())
        Platform::saveSetting(u"Velquist"_s, u"Doorway"_s, u"DefaultDir"_s, folder);
}

// Saves before the base handler accepts the close. The deletion that WA_DeleteOnClose then causes
// reaches the destructor, whose Form_Unload call returns at once.
void frmDoorway::closeEvent(QCloseEvent *event)
{
    Form_Unload();
    QDialog::closeEvent(event);
}

void frmDoorway::showIntroduction()
{
    lblTitle->setText(u"Dooryway Page"_s);
    lblCaption->setText(u"A doorway page is a webpage specifically designed to rank high "_s
                        u"in Search Engines for a specific keyword or keyword phrase. It is a "_s
                        u"powerful, content rich page packed with your keywords."_s);
}

// The help area follows the focus; of the buttons only "New Page" shows the introduction.
bool frmDoorway::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        if (const auto help = m_help.constFind(watched); help != m_help.cend()) {
            lblTitle->setText(help->title);
            lblCaption->setText(help->text);
        } else if (!Command1.isEmpty() && watched == Command1[NewPageButton]) {
            showIntroduction();
        }
    }
    // The event is passed on rather than consumed, so the widget still takes the focus as usual.
    return QDialog::eventFilter(watched, event);
}

// Esc would close the window and lose the page the user has typed: only Close and the window's
// own close box end it.
void frmDoorway::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmDoorway::Command1_Click(int index)
{
    switch (index) {
    case NewPageButton:
        NewPage();
        break;
    case SaveButton:
        saveProfile();
        break;
    case CreateButton:
        // The address is checked against the history file's code page before it is added. It is
        // added even when the field checks below fail, so a typed address stays in the list.
        if (refuseUnheld(u"The history file"_s, u"Website URL"_s, cboSiteURL->currentText(), cboSiteURL))
            break;
        modCommon::addHistory(cboSiteURL, cboSiteURL->currentText());
        // The fields are checked in ValidateFields order first and then the output folder against
        // the settings file. Pages are written only when both checks pass. refuseUnheld returns
        // true when it refused.
        if (ValidateFields() && !refuseUnheld(u"The settings file"_s, kFolderField, storedFolder(), txtFileLocation))
            CreatePage();
        break;
    case CloseButton:
        close();
        break;
    default:
        break;
    }
}

// Text bound for an 8-bit file that can not hold it: refused with the box; the box that holds it
// keeps it and gets the focus.
bool frmDoorway::refuseUnheld(const QString &holder, const QString &field, const QString &text, QWidget *box)
{
    // Platform::refuseUnheld returns true when it refused the text and showed its message. The box
    // then gets the focus, and the caller stops.
    if (!Platform::refuseUnheld(holder, field, text, kTitle))
        return false;
    box->setFocus();
    return true;
}

bool frmDoorway::ValidateFields()
{
    // Checked in screen order, so the message names the topmost empty field, which also gets the
    // focus. Only the first three keyword boxes are required. The test is for an exactly empty
    // string, so a field holding only spaces passes.
    const struct {
        QWidget *field;
        QString text;
        const char *message;
    } required[] = {
        {txtTitle, txtTitle->text(), "Please enter a title of your web site."},
        {txtKeywords[0], txtKeywords[0]->text(), "Please enter at least 3 specific keywords for your web site."},
        {txtKeywords[1], txtKeywords[1]->text(), "Please enter at least 3 specific keywords for your web site."},
        {txtKeywords[2], txtKeywords[2]->text(), "Please enter at least 3 specific keywords for your web site."},
        {txtDescription, txtDescription->toPlainText(), "Please enter a description of your web site."},
        {cboSiteURL, cboSiteURL->currentText(), "Please enter a Website URL."},
        {txtSummary, txtSummary->toPlainText(), "Please enter a summary of your web site."},
        {txtCompany, txtCompany->text(), "Please enter your company name or the name of your web site."},
    };
    for (const auto &field : required) {
        if (field.text.isEmpty()) {
            Platform::msgBox(QString::fromLatin1(field.message), Platform::Information, kTitle);
            field.field->setFocus();
            return false;
        }
    }
    return true;
}

// Empties every field, the output folder included, and the edit text of both combo boxes. Their
// lists are kept, so earlier addresses and profiles can still be picked.
void frmDoorway::NewPage()
{
    for (QLineEdit *box : {txtTitle, txtSubTitle1, txtSubTitle2, txtSubTitle3, txtImageURL, txtCompany, txtFileLocation})
        box->clear();
    for (QLineEdit *box : txtKeywords)
        box->clear();
    txtDescription->clear();
    txtSummary->clear();
    cboProfile->setEditText(QString());
    cboSiteURL->setEditText(QString());
}

// The output folder as the files keep it: relative to the program folder when it lies in it.
QString frmDoorway::storedFolder() const
{
    // Used for both the folder setting and the profile value, so both keep the same form.
    // Form_Load and setProfileValues turn it back with pathFromStored.
    return Platform::storedPath(txtFileLocation->text());
}

DoorwayPage::Fields frmDoorway::fields() const
{
    // The plain-text boxes are read through modCommon::multiLineText. The folder is the text as
    // typed, not its stored form.
    DoorwayPage::Fields page;
    page.title = txtTitle->text();
    for (size_t i = 0; i < txtKeywords.size(); ++i)
        page.keywords[i] = txtKeywords[i]->text();
    page.description = modCommon::multiLineText(txtDescription);
    page.siteURL = cboSiteURL->currentText();
    page.subTitles = {txtSubTitle1->text(), txtSubTitle2->text(), txtSubTitle3->text()};
    page.body = modCommon::multiLineText(txtSummary);
    page.logoURL = txtImageURL->text();
    page.company = txtCompany->text();
    page.folder = txtFileLocation->text();
    return page;
}

void frmDoorway::CreatePage()
{
    // When the error is non-empty, only the error is shown and no file list appears.
    const DoorwayPage::Outcome outcome = DoorwayPage::createPages(fields());
    if (!outcome.error.isEmpty()) {
        Platform::msgBox(u"CreateDoorway_Error: "_s + outcome.error, Platform::Critical, u"Create Doorway Page"_s);
        return;
    }
    QString list;
    for (const QString &file : outcome.files)
        list += file + kCrLf;
    const int answer = Platform::msgBox(QString::number(outcome.files.size())
                                            + u" Dooryway pages have been created and saved into the following files: "_s
                                            + kCrLf + kCrLf + list + kCrLf + u"Do you want to preview your doorway page?"_s,
                                        Platform::YesNo | Platform::Information, kTitle);
    // The preview opens the last file in the list. With an empty list, a Yes opens nothing.
    if (answer == Platform::Yes && !outcome.files.isEmpty())
        Platform::shellOpen(outcome.files.last());
}

// Gives eighteen values: the title, the eight keywords, the description, the site address, the
// three sub titles, the body, the logo address, the company and the output folder in stored form.
// setProfileValues reads them in the same order, so the two must change together.
QStringList frmDoorway::profileValues() const
{
    const DoorwayPage::Fields page = fields();
    QStringList values = {page.title};
    for (const QString &keyword : page.keywords)
        values.append(keyword);
    values << page.description << page.siteURL << page.subTitles[0] << page.subTitles[1] << page.subTitles[2]
           << page.body << page.logoURL << page.company << storedFolder();
    return values;
}

// values.value gives an empty string past the end, so a profile with fewer entries clears the
// boxes it lacks, and extra entries are ignored. The description is set without its typing cap.
void frmDoorway::setProfileValues(const QStringList &values)
{
    QList<QLineEdit *> lines = {txtTitle};
    lines.append(QList<QLineEdit *>(txtKeywords.begin(), txtKeywords.end()));
    qsizetype at = 0;
    for (QLineEdit *box : lines)
        box->setText(values.value(at++));
    modCommon::setMultiLineText(txtDescription, values.value(at++));
    cboSiteURL->setEditText(values.value(at++));
    for (QLineEdit *box : {txtSubTitle1, txtSubTitle2, txtSubTitle3})
        box->setText(values.value(at++));
    modCommon::setMultiLineText(txtSummary, values.value(at++));
    for (QLineEdit *box : {txtImageURL, txtCompany})
        box->setText(values.value(at++));
    // The folder is the last value. It is turned back from its stored form, the reverse of
    // storedFolder.
    txtFileLocation->setText(Platform::pathFromStored(values.value(at)));
}

void frmDoorway::saveProfile()
{
    const QString title = u"Save Profile"_s;
    // The list of profiles gives its names back trimmed: a name is saved as it will be picked.
    QString name = cboProfile->currentText().trimmed();
    if (name.isEmpty()) {
        name = Platform::inputBox(u"Please specify a new Doorway Page profile name:"_s, u"New Doorway Page"_s,
                                  u"New Doorway Page"_s)
                   .trimmed();
        if (name.isEmpty())
            return;
    }
    // The checks run in this order: file-name safety, name length, the history file's code page,
    // and then the written size, which needs the whole profile. Each refusal returns before
    // anything is written.
    if (!Platform::isSafeFileName(name)) {
        Platform::msgBox(u"The profile name '"_s + name + u"' cannot be used as a file name."_s, Platform::Critical, title);
        return;
    }
    if (!Platform::fitsFileName(name)) {
        Platform::msgBox(Platform::nameTooLongText(u"its file"_s), Platform::Critical, title);
        return;
    }
    // The names are listed in the history file, in its 8-bit code page.
    if (const QString missing = Platform::charsWithoutAnsiByte(name); !missing.isEmpty()) {
        Platform::msgBox(u"The profile name '"_s + name
                             + u"' cannot be kept in the list of profiles, whose file can not hold these characters: "_s
                             + missing,
                         Platform::Critical, title);
        return;
    }
    // A profile too large to be read back is not written.
    if (DoorwayProfile::storedSize(profileValues()) > DoorwayProfile::kMaxFileBytes) {
        Platform::msgBox(u"The profile '"_s + name + u"' would be larger than "_s + maxSizeText() + u" and is not saved."_s,
                         Platform::Critical, title);
        return;
    }
    // The match is exact and case-sensitive: "Shop" and "shop" count as different names, and only
    // an identical name asks whether to overwrite.
    const bool listed = cboProfile->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0;
    if (listed
        && Platform::msgBox(u"The profile name '"_s + name + u"' already exist, do you want to overwrite ?"_s,
                            Platform::YesNo | Platform::Information, kTitle)
               != Platform::Yes)
        return;
    // The name stays on show whatever the write does; the list names only profiles that are written.
    cboProfile->setEditText(name);
    const QString folder = DoorwayProfile::folder();
    if (!QDir().mkpath(folder)) {
        Platform::msgBox(u"The folder could not be created: "_s + folder, Platform::Critical, title);
        return;
    }
    // The file is the profile folder followed directly by the name, the same path cboProfile_Click
    // reads.
    if (!DoorwayProfile::write(folder + name, profileValues())) {
        Platform::msgBox(Platform::writeFailureText(folder + name), Platform::Critical, title);
        return;
    }
    if (!listed) {
        // A new name goes to the top of the list only after a successful write, and the text is
        // set again after the insert.
        cboProfile->insertItem(0, name);
        cboProfile->setEditText(name);
    }
}

void frmDoorway::cboProfile_Click()
{
    const QString name = cboProfile->currentText();
    const QString file = DoorwayProfile::folder() + name;
    // An empty name, an unusable name or a missing file returns without a message, and the fields
    // are left unchanged.
    if (name.isEmpty() || !Platform::isSafeFileName(name) || !Platform::fileExists(file))
        return;
    // The size is checked before reading, so a file over kMaxFileBytes is never loaded.
    if (DoorwayProfile::tooLarge(file)) {
        Platform::msgBox(u"The profile '"_s + name + u"' is larger than "_s + maxSizeText() + u" and is not read: "_s + file,
                         Platform::Information, u"Get Profile"_s);
        return;
    }
    // read gives no value when the file cannot be read, and the fields then keep what they hold.
    const std::optional<QStringList> values = DoorwayProfile::read(file);
    if (!values) {
        Platform::msgBox(u"The profile could not be read: "_s + file, Platform::Information, u"Get Profile"_s);
        return;
    }
    setProfileValues(*values);
}
