/*
 * Builds the page fetch's GET request from the current RequestSettings, sends it, and logs it
 * masked when a login is involved. Login demands are recorded in the preference object and written
 * to the stored settings straight away. askToSendLogin puts the one question to the user, and a
 * Yes records the asking server through rememberLoginDemand.
 */
#include "transport/modHttpGet.h"

#include "core/clsPreference.h"
#include "platform/Dialogs.h"
#include "platform/EventLoop.h"
#include "platform/SettingsStore.h"
#include "platform/modDSSockLog.h"
#include "transport/HttpRequest.h"
#include "transport/modDSSockSocket.h"
#include "transport/modDSSockUrl.h"

using namespace Qt::StringLiterals;

namespace modDSSock {

bool useProxy()
{
    return RequestSettings::current().viaProxy();
}

namespace {

// The part before Accept is logged only when authentication is set; the full text is returned
// either way.
QString loggedText(const HttpRequest &request, const RequestSettings &settings)
{
    // The log writer hides the login.
    if (settings.authentication > 0)
        writeErrorLog(u"-----\r\n"_s + request.textBeforeAccept() + u"\r\n-------"_s);
    return request.text();
}

} // namespace

QString buildHTTPGet(const QString &url)
{
    const RequestSettings settings = RequestSettings::current();
    return loggedText(pageFetchRequest(url, settings), settings);
}

HttpRequest sendHTTPGet(Platform::DsSocket &socket, const QString &url)
{
    // Settings are read once, so the request sent and the one returned match.
    const RequestSettings settings = RequestSettings::current();
    const HttpRequest request = pageFetchRequest(url, settings);
    SendData(socket, loggedText(request, settings));
    return request;
}

bool sendsServerLogin(const QString &url)
{
    return serverLoginGoesTo(RequestSettings::current(), getHostName(url));
}

void rememberLoginDemand(int statusCode, const QString &url)
{
    clsPreference &pref = myPreference();
    // Any status other than 401 is stored as the authentication value as it stands and saved by
    // itself.
    if (statusCode != 401) {
        pref.setAuthentication(statusCode);
        Platform::saveSetting(u"Velquist"_s, u"Preference"_s, u"Authentication"_s, QString::number(statusCode));
        return;
    }
    const QString host = hostPortKey(getHostName(url));
    QStringList allowed = pref.AuthenticationHosts();
    // Skipped when the URL's server already gets the login, so a repeated demand adds no duplicate
    // host.
    if (!sendsServerLogin(url))
        allowed.append(host);
    // The proxy still wants its login beside the server's.
    if (pref.Authentication() != 407)
        pref.setAuthentication(401);
    pref.setAuthenticationHost(host);
    pref.setAuthenticationHosts(allowed);
    // All three values are saved in one call, so the stored settings match the preference object.
    Platform::saveSettings(u"Velquist"_s, u"Preference"_s,
                           {{u"Authentication"_s, QString::number(pref.Authentication())},
                            {u"AuthenticationHost"_s, host},
                            {u"AuthenticationHosts"_s, allowed.join(u' ')}});
}

bool askToSendLogin(QString url)
{
    const QString server = hostPortKey(getHostName(url));
    // The busy pointer is cleared so the question is not shown under a busy cursor.
    Platform::setBusyPointer(false);
    const int answer = Platform::msgBox(server + u" asks for a login.\r\n\r\nSend the stored login of user \""_s
                                            + myPreference().HTTPUserName() + u"\" to "_s + server + u'?',
                                        Platform::YesNo | Platform::Question | Platform::DefaultButton2,
                                        u"Authentication"_s);
    if (answer != Platform::Yes)
        return false;
    // A Yes records the demand as 401 for the server the question named.
    rememberLoginDemand(401, url);
    return true;
}

} // namespace modDSSock
