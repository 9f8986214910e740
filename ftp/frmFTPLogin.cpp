#include "ftp/frmFTPLogin.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "ftp/frmFTPClient.h"
#include "ftp/modFTP.h"
#include "platform/Dialogs.h"
#include "platform/SettingsStore.h"
#include "platform/TextFile.h"

using namespace Qt::StringLiterals;

namespace {

const QString kApp = u"Velquist"_s;
const QString kSection = u"FTP"_s;

// The FTP window whose last login the settings file could not take: until that window goes, its
// next login box shows what was typed, not the older values the file still holds.
QPointer<frmFTPClient> s_unstoredLoginOf;

QLineEdit *loginBox(const QString &key, const QString &text)
{
    auto *box = new QLineEdit(text);
    box->setObjectName(key);
    box->setMinimumWidth(260);
    return box;
}

QString stored(const QString &key, const QString &defaultValue = QString())
{
    return Platform::getSetting(kApp, kSection, key, defaultValue);
}

} // namespace

frmFTPLogin::frmFTPLogin(frmFTPClient *client) : QDialog(client), m_client(client)
{
    setObjectName(u"frmFTPLogin"_s);
    setWindowTitle(u"FTP Site Login"_s);
    const bool typed = client && s_unstoredLoginOf == client;
    txtHostName = loginBox(u"Host"_s, typed ? client->m_sFTPHost : stored(u"Host"_s, u"ftp.example.com"_s));
    txtUsername = loginBox(u"Username"_s, typed ? client->m_sFTPUserName : stored(u"Username"_s));
    txtPassword = loginBox(u"Password"_s, typed ? client->m_sFTPPassword : stored(u"Password"_s));
    txtPassword->setEchoMode(QLineEdit::Password);
    txtRemotePath = loginBox(u"RemotePath"_s, typed ? modFTP::state().remotePath : stored(u"RemotePath"_s));
    auto *form = new QFormLayout(this);
    form->addRow(u"Host Name:"_s, txtHostName);
    form->addRow(u"User Name:"_s, txtUsername);
    form->addRow(u"Password:"_s, txtPassword);
    form->addRow(u"Remote Path:"_s, txtRemotePath);
    auto *buttons = new QDialogButtonBox;
    QPushButton *ok = buttons->addButton(u"&OK"_s, QDialogButtonBox::AcceptRole);
    QPushButton *cancel = buttons->addButton(u"&Cancel"_s, QDialogButtonBox::RejectRole);
    ok->setDefault(true);   // Enter in any box is OK
    connect(ok, &QPushButton::clicked, this, &frmFTPLogin::btnOK_Click);
    connect(cancel, &QPushButton::clicked, this, &frmFTPLogin::btnCancel_Click);
    form->addRow(buttons);
    m_client->m_sLogin = u"Cancel"_s;
}

void frmFTPLogin::btnOK_Click()
{
    // The settings file and the FTP commands are 8-bit: a field with characters they lack is
    // refused here, and the dialog stays open with nothing stored or sent.
    const std::pair<QLineEdit *, QString> fields[] = {{txtHostName, u"Host Name"_s},
                                                      {txtUsername, u"User Name"_s},
                                                      {txtPassword, u"Password"_s},
                                                      {txtRemotePath, u"Remote Path"_s}};
    for (const auto &[box, field] : fields) {
        // A password's characters are not spelled out in the box.
        const auto refuse = box == txtPassword ? Platform::refuseUnheldSecret : Platform::refuseUnheld;
        if (refuse(u"The settings file"_s, field, box->text(), windowTitle())) {
            box->setFocus();
            return;
        }
    }
    const bool saved = Platform::saveSettings(kApp, kSection,
                                              {{u"Host"_s, txtHostName->text()},
                                               {u"RemotePath"_s, txtRemotePath->text()},
                                               {u"Username"_s, txtUsername->text()},
                                               {u"Password"_s, txtPassword->text()}});
    s_unstoredLoginOf = saved ? nullptr : m_client;
    m_client->m_sLogin = u"OK"_s;
    m_client->m_sFTPHost = txtHostName->text();
    modFTP::state().remotePath = txtRemotePath->text();
    m_client->m_sFTPUserName = txtUsername->text();
    m_client->m_sFTPPassword = txtPassword->text();
    // The login goes on with what was typed, handed over before the box; the user learns that it
    // was not kept.
    if (!saved) {
        Platform::msgBox(Platform::writeFailureText(Platform::settingsFile(kApp))
                             + u"\r\n\r\nThe connection goes on with what you typed, which the next login shows again."_s,
                         Platform::OkOnly | Platform::Exclamation, windowTitle());
    }
    accept();
}

void frmFTPLogin::btnCancel_Click()
{
    m_client->m_sLogin = u"Cancel"_s;
    reject();
}
