/*
 * Fetches one web page and adds a URL row for each link on it, leaving out links that contain any
 * keyword of the list. Get keeps the typed address without its scheme, registers a receiver with
 * frmHTTP under kRequestKind and starts the connect. m_bFetching stays true from then until the
 * page arrives, the connect fails or the fetch is cancelled. On arrival, getURL takes the href
 * values from pageLinks and drops mailto and non-HTTP links. It resolves the rest with getFullURL
 * against the page address, adds the unfiltered ones and closes the dialog. A static QPointer
 * records the latest dialog for loadedInstance, and done and the destructor cancel a pending
 * fetch.
 */
#include "sitedata/frmAddURLFromWeb.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>

#include "core/modCommon.h"
#include "core/modCommonHtml.h"
#include "mainwindow/frmMain.h"
#include "platform/CommonControls.h"
#include "platform/Dialogs.h"
#include "platform/EventLoop.h"
#include "platform/KeyedListView.h"
#include "transport/HttpRequest.h"
#include "transport/frmHTTP.h"
#include "transport/modDSSockSocket.h"
#include "transport/modDSSockUrl.h"

namespace {

const QString kTitle = QStringLiteral("Add URL from Web");

QPointer<frmAddURLFromWeb> &openDialog()
{
    // A QPointer turns null when its dialog is destroyed, so loadedInstance then returns null
    // rather than a dangling pointer.
    static QPointer<frmAddURLFromWeb> dialog;
    return dialog;
}

// The link up to its first blank, CR or LF, without the quotation marks around it.
QString cleanLink(QString link)
{
    // pageLinks hands over everything up to ">", so for input `page.html" target=x` the cut at the
    // blank gives `page.html"`, and the final chop gives "page.html".
    link = link.trimmed();
    if (link.startsWith(QLatin1Char('"')))
        link.remove(0, 1);
    for (QChar end : {QChar(u' '), QChar(u'\r'), QChar(u'\n')}) {
        const qsizetype cut = link.indexOf(end);
        if (cut >= 0)
            link = link.left(cut).trimmed();
    }
    if (link.endsWith(QLatin1Char('"')) || link.endsWith(QLatin1Char('\'')))
        link = link.chopped(1).trimmed();
    return link;
}

QString withoutScheme(const QString &url)
{
    const qsizetype scheme = url.indexOf(QStringLiteral("://"));
    return scheme < 0 ? url : url.mid(scheme + 3);
}

// The page address without query or fragment: links never resolve through them.
QString pageBase(const QString &pageURL)
{
    // For example "a.org/dir/p.html?x=1#t" gives "a.org/dir/p.html".
    const qsizetype cut = pageURL.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    return cut < 0 ? pageURL : pageURL.left(cut);
}

// The path with its "." and ".." segments worked out (the path starts with "/").
QString withoutDotSegments(const QString &path)
{
    const QStringList segments = path.split(QLatin1Char('/'));
    QStringList kept;
    // Starting at 1 skips the empty segment before the leading "/". For "/a/b/../c" the ".." drops
    // "b", giving "/a/c". A ".." with nothing kept is dropped, so a path never climbs above "/".
    for (qsizetype i = 1; i < segments.size(); ++i) {
        const QString &segment = segments.at(i);
        const bool last = i == segments.size() - 1;
        if (segment == QLatin1String("..") && !kept.isEmpty())
            kept.removeLast();
        if (segment != QLatin1String("..") && segment != QLatin1String("."))
            kept.append(segment);
        else if (last)
            kept.append(QString());
    }
    return QLatin1Char('/') + kept.join(QLatin1Char('/'));
}

// A relative link joined to the page's folder as text, so that the link keeps every escape and
// character the page wrote; the link as it is when the page has no host.
QString joinedLink(const QString &base, const QString &link)
{
    const qsizetype hostStart = base.indexOf(QStringLiteral("//")) + 2;
    const qsizetype pathStart = base.indexOf(QLatin1Char('/'), hostStart);
    const QString origin = pathStart < 0 ? base : base.left(pathStart);
    // An empty host, as when the page address was empty, leaves the link unresolved.
    if (origin.size() <= hostStart)
        return link;
    // A link starting with "//" names its own host and is given the http scheme.
    if (link.startsWith(QStringLiteral("//")))
        return QStringLiteral("http:") + link;
    const QString pagePath = pathStart < 0 ? QStringLiteral("/") : base.mid(pathStart);
    const qsizetype tail = link.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    const QString linkPath = tail < 0 ? link : link.left(tail);
    const QString rest = tail < 0 ? QString() : link.mid(tail);
    QString path = pagePath;
    if (linkPath.startsWith(QLatin1Char('/')))
        path = linkPath;
    else if (!linkPath.isEmpty())
        path = pagePath.left(pagePath.lastIndexOf(QLatin1Char('/')) + 1) + linkPath;
    return origin + withoutDotSegments(path) + rest;
}

} // namespace

frmAddURLFromWeb::frmAddURLFromWeb(KeyedListView *urlList, QWidget *parent) : QDialog(parent), m_urlList(urlList)
{
    // Same fallback as frmAddURL: no list and no main window leaves m_urlList null, and getURL
    // then adds no rows.
    if (!m_urlList) {
        if (frmMain *main = frmMain::existing())
            m_urlList = main->lsvSiteURLs;
    }
    setObjectName(QStringLiteral("frmAddURLFromWeb"));
    setWindowTitle(kTitle);
    setModal(true);

    txtWebURL = new QLineEdit(this);
    txtWebURL->setObjectName(QStringLiteral("txtWebURL"));
    txtKeyword = new QLineEdit(this);
    txtKeyword->setObjectName(QStringLiteral("txtKeyword"));
    lstKeywords = new QListWidget(this);
    lstKeywords->setObjectName(QStringLiteral("lstKeywords"));
    lstKeywords->setSelectionMode(QAbstractItemView::ExtendedSelection);
    const QStringList captions = {QStringLiteral("&Add"), QStringLiteral("&Remove"), QStringLiteral("&Get"),
                                  QStringLiteral("&Cancel")};
    for (int i = 0; i < captions.size(); ++i) {
        auto *button = new QPushButton(captions[i], this);
        button->setObjectName(QStringLiteral("Command1_") + QString::number(i));
        // No button takes Enter; the returnPressed connections below route Enter to Add in the
        // keyword box and to Get in the URL box.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
        Command1.append(button);
    }
    StatusBar1 = new Platform::StatusBar(1, this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Website URL:"), this), 0, 0);
    grid->addWidget(txtWebURL, 0, 1);
    grid->addWidget(Command1[GetButton], 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Do not add URL which contains the keywords below:"), this), 1, 0, 1, 3);
    grid->addWidget(txtKeyword, 2, 0, 1, 2);
    grid->addWidget(Command1[AddButton], 2, 2);
    grid->addWidget(lstKeywords, 3, 0, 2, 2);
    grid->addWidget(Command1[RemoveButton], 3, 2, Qt::AlignTop);
    grid->addWidget(Command1[CancelButton], 4, 2, Qt::AlignBottom);
    grid->addWidget(StatusBar1, 5, 0, 1, 3);
    // Tab goes through the controls as they stand, row by row.
    const QList<QWidget *> tabOrder = {txtWebURL, Command1[GetButton], txtKeyword, Command1[AddButton],
                                       lstKeywords, Command1[RemoveButton], Command1[CancelButton]};
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    connect(txtKeyword, &QLineEdit::returnPressed, this, [this] { Command1_Click(AddButton); });
    connect(txtWebURL, &QLineEdit::returnPressed, this, [this] { Command1_Click(GetButton); });

    // The last dialog constructed is the one loadedInstance returns.
    openDialog() = this;
    Form_Load();
}

frmAddURLFromWeb::~frmAddURLFromWeb()
{
    // Stops a still-pending request so the shared fetcher is not left working for a destroyed
    // dialog.
    cancelFetch();
}

frmAddURLFromWeb *frmAddURLFromWeb::loadedInstance()
{
    return openDialog();
}

void frmAddURLFromWeb::Form_Load()
{
    modCommon::centerForm(this);
    txtWebURL->setText(QStringLiteral("www."));
}

void frmAddURLFromWeb::Command1_Click(int index)
{
    switch (index) {
    case AddButton: addFilter(); break;
    case RemoveButton: removeFilters(); break;
    case GetButton: startFetch(); break;
    case CancelButton: reject(); break;
    default: break;
    }
}

void frmAddURLFromWeb::addFilter()
{
    // An empty keyword is refused; a filled one is added as typed, and the box keeps its text.
    if (txtKeyword->text().isEmpty()) {
        Platform::msgBox(QStringLiteral("Please enter a Filter string you want to add."), Platform::Information, kTitle);
        txtKeyword->setFocus();
        return;
    }
    lstKeywords->addItem(txtKeyword->text());
}

void frmAddURLFromWeb::removeFilters()
{
    // selectedItems returns a list taken before the loop, and deleting an item removes it from the
    // list widget.
    for (QListWidgetItem *item : lstKeywords->selectedItems())
        delete item;
}

void frmAddURLFromWeb::startFetch()
{
    const QString typed = txtWebURL->text().trimmed();
    // The address without its scheme is the base that relative links are later joined to.
    m_sPageURL = withoutScheme(typed);
    StatusBar1->setPanelText(1, QStringLiteral("Connecting to : ") + m_sPageURL);
    Platform::setBusyPointer(true);

    frmHTTP::PageReceiver receiver;
    // The int argument is not used here.
    receiver.pageArrived = [this](const QString &page, int) {
        // A page of a fetch the user has cancelled is not wanted any more.
        if (!m_bFetching)
            return;
        // Links are relative to where the page was found, after any redirect.
        if (const frmHTTP *fetch = frmHTTP::loadedInstance())
            m_sPageURL = withoutScheme(fetch->currentURL());
        getURL(page);
    };
    receiver.connectFailed = [this] {
        m_bFetching = false;
        StatusBar1->setPanelText(1, QString());
    };
    frmHTTP::setReceiver(kRequestKind, this, receiver);
    // Set before Connect so a page or failure reported during or after the call finds the flag
    // already raised and is not dropped.
    m_bFetching = true;
    frmHTTP *fetch = frmHTTP::instance();
    // The tag lets cancelFetch tell whether the shared fetcher is still working on this dialog's
    // request before disconnecting it.
    fetch->Tag = kRequestKind;
    // Without its scheme an https page would be asked for over plain HTTP: it goes to be refused.
    fetch->Connect(modDSSock::isHttpsAddress(typed) ? typed : m_sPageURL);
}

void frmAddURLFromWeb::cancelFetch()
{
    // Does nothing when no fetch is pending, so a second call, as from the destructor after done,
    // is harmless.
    if (!m_bFetching)
        return;
    m_bFetching = false;
    frmHTTP *fetch = frmHTTP::loadedInstance();
    // The tag is compared ignoring case; a fetcher now serving another request is left alone.
    if (fetch && fetch->Tag.compare(kRequestKind, Qt::CaseInsensitive) == 0)
        modDSSock::SocketDisconnect(fetch->dsSocket2);
    Platform::setBusyPointer(false);
}

void frmAddURLFromWeb::done(int result)
{
    // accept and reject both end in done, so every way of closing the dialog cancels a pending
    // fetch first.
    cancelFetch();
    QDialog::done(result);
}

bool frmAddURLFromWeb::isFiltered(const QString &url) const
{
    for (int i = 0; i < lstKeywords->count(); ++i) {
        const QString filter = lstKeywords->item(i)->text();
        if (!filter.isEmpty() && url.contains(filter, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

void frmAddURLFromWeb::getURL(const QString &sNewData)
{
    // Cleared first so the accept at the end, which runs done and cancelFetch, finds no fetch
    // pending and does not disconnect.
    m_bFetching = false;
    StatusBar1->setPanelText(1, QStringLiteral("Resolving data ......"));
    Platform::setBusyPointer(true);
    for (const QString &raw : pageLinks(sNewData)) {
        // "mailto:" is dropped wherever it appears; other schemes such as "javascript:" are caught
        // after cleanLink.
        if (raw.isEmpty() || raw.contains(QStringLiteral("mailto:"), Qt::CaseInsensitive)
            || hasOtherScheme(cleanLink(raw)))
            continue;
        const QString url = getFullURL(raw);
        if (url.isEmpty() || isFiltered(url) || !m_urlList)
            continue;
        // A URL already listed keeps its row.
        m_urlList->addRow(url, {url}, QStringLiteral("HTMLFile"));
    }
    StatusBar1->setPanelText(1, QStringLiteral("Done"));
    Platform::setBusyPointer(false);
    // Closes after one page even when no link was added.
    accept();
}

QString frmAddURLFromWeb::getFullURL(const QString &sNewURL) const
{
    // Resolves against the address stored at Get, or the address after a redirect once the page
    // arrived.
    return getFullURL(m_sPageURL, sNewURL);
}

QString frmAddURLFromWeb::getFullURL(const QString &pageURL, const QString &sNewURL)
{
    const QString link = cleanLink(sNewURL);
    // A link that already has an HTTP scheme is kept as written.
    if (modDSSock::hasHttpScheme(link))
        return link;
    return joinedLink(QStringLiteral("http://") + pageBase(pageURL), link);
}

QStringList frmAddURLFromWeb::pageLinks(const QString &page)
{
    QStringList links;
    // From `<a href="x.html" class=y>` the taken text is `x.html" class=y`; cleanLink later cuts
    // it down to "x.html".
    qsizetype href = modCommon::indexOfNoCase(page, u"href=");
    while (href >= 0) {
        qsizetype start = href + 5;
        // An opening quotation mark is not part of the link; an unquoted link starts at once.
        if (start < page.size() && (page.at(start) == QLatin1Char('"') || page.at(start) == QLatin1Char('\'')))
            ++start;
        const qsizetype close = page.indexOf(QLatin1Char('>'), start);
        // An "href=" with no ">" after it ends the scan, and the links found so far are returned.
        if (close < 0)
            break;
        links.append(page.mid(start, close - start));
        // The search resumes after the ">", so one tag gives at most one link.
        href = modCommon::indexOfNoCase(page, u"href=", close + 1);
    }
    return links;
}

bool frmAddURLFromWeb::hasOtherScheme(const QString &link)
{
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):"));
    const QRegularExpressionMatch match = scheme.match(link);
    if (!match.hasMatch())
        return false;
    const QString name = match.captured(1);
    return name.compare(QLatin1String("http"), Qt::CaseInsensitive) != 0
        && name.compare(QLatin1String("https"), Qt::CaseInsensitive) != 0;
}
