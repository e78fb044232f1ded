// The update check: compares the version number published on the maker's web site with our own.
#include "mainwindow/Orvalis.h"

#include "BuildSettings.h"
#include "app/App.h"
#include "platform/Dialogs.h"
#include "platform/Http.h"
#include "platform/Version.h"
#include "platform/System.h"

#include <QPointer>
#include <QScopeGuard>

namespace {

// The user hears back within five seconds of the click, whatever holds the exchange up; the
// exchange gets all but the time it takes to show the message on a busy machine.
const int UpdateTimeoutMs = 5000;
const int MessageMarginMs = 250;

QUrl makersSite() {
    return platform::WebSite(QUrl(QString::fromUtf8(BuildSettings::UpdateUrl)));
}

QUrl versionFile(const QUrl &site) {
    QUrl file = site;
    QString folder = site.path();
    while (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    file.setPath(folder + QStringLiteral("/TSYcurrentversion.txt"));
    return file;
}

// Whatever the site's own scheme, the user is sent to its pages over https only.
QString downloadPage(const QUrl &site) {
    QUrl page;
    page.setScheme(QStringLiteral("https"));
    page.setHost(site.host());
    page.setPort(site.port());
    page.setPath(QStringLiteral("/"));
    return page.toString();
}

} // namespace

bool Orvalis::_CommandsCheckForNewVersion_Action() {
    if (m_checkingForUpdate)
        return false;
    m_checkingForUpdate = true;
    // What the user did meanwhile may close this window (Quit, Lock Screen) and delete it.
    const QPointer<Orvalis> self(this);
    const auto done = qScopeGuard([self] {
        if (self)
            self->m_checkingForUpdate = false;
    });

    const QUrl site = makersSite();
    const platform::HttpReply reply = platform::HttpGet(versionFile(site), UpdateTimeoutMs - MessageMarginMs);
    // The wait held the user's clicks and keys back; they are carried out now, before a message that
    // would block their windows and drop them. After a Quit or a Lock Screen nobody is left to tell.
    platform::DeliverHeldInput();
    if (!self || IsClosed())
        return false;
    // An error page is no version file, whatever number its text begins with.
    const bool answered = reply.status >= 200 && reply.status <= 299;
    const QString newest = answered ? platform::LeadingVersion(reply.body) : QString();
    if (newest.isEmpty()) {
        platform::MsgBox(
            QStringLiteral("There was a problem communicating with the website - please try again later."));
        return false;
    }

    const QString own = QString::number(App::Instance()->MajorVersion()) + QLatin1Char('.') +
                        QString::number(App::Instance()->MinorVersion());
    if (platform::CompareVersions(own, newest) >= 0) {
        platform::MsgBox(platform::MessageLines({QStringLiteral("Your version is ") + own,
                                                 QStringLiteral("Current version is ") + newest, QString(),
                                                 QStringLiteral("You're currently up to date with Tessary!")}));
        return false;
    }

    if (platform::MsgBoxYesNo(
            platform::MessageLines({QStringLiteral("Version ") + newest + QStringLiteral(" is available."),
                                    QStringLiteral("You are currently running version ") + own, QString(),
                                    QStringLiteral("Download the new version of Tessary?")})))
        platform::ShowURL(downloadPage(site));
    return false;
}
