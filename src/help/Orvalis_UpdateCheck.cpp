// The update check: compares the version number published on the maker's web site with our own.
#include "mainwindow/Orvalis.h"

#include "BuildSettings.h"
#include "app/App.h"
#include "platform/Dialogs.h"
#include "platform/Http.h"
#include "platform/Numbers.h"
#include "platform/System.h"

namespace {

const int UpdateTimeoutMs = 5000;

QString updateHost() {
    return QString::fromUtf8(BuildSettings::UpdateHost);
}

QString downloadPage() {
    QString address = QStringLiteral("http://") + updateHost();
    if (BuildSettings::UpdatePort != 80)
        address += QLatin1Char(':') + QString::number(BuildSettings::UpdatePort);
    return address + QLatin1Char('/');
}

} // namespace

bool Orvalis::_CommandsCheckForNewVersion_Action() {
    // Blocks without an event loop, so no other command can start meanwhile.
    const QString body = platform::HttpGet(updateHost(), BuildSettings::UpdatePort,
                                           QStringLiteral("/TSYcurrentversion.txt"), UpdateTimeoutMs);
    const float newest = float(platform::Val(body));
    if (newest == 0.0f) {
        platform::MsgBox(
            QStringLiteral("There was a problem communicating with the website - please try again later."));
        return false;
    }

    const QString ownText = QString::number(App::Instance()->MajorVersion()) + QLatin1Char('.') +
                            QString::number(App::Instance()->MinorVersion());
    const float own = float(platform::Val(ownText));
    if (own >= newest) {
        platform::MsgBox(
            platform::MessageLines({QStringLiteral("Your version is ") + platform::Str(own),
                                    QStringLiteral("Current version is ") + platform::Str(newest), QString(),
                                    QStringLiteral("You're currently up to date with Tessary!")}));
        return false;
    }

    if (platform::MsgBoxYesNo(platform::MessageLines(
            {QStringLiteral("Version ") + platform::Str(newest) + QStringLiteral(" is available."),
             QStringLiteral("You are currently running version ") + platform::Str(own), QString(),
             QStringLiteral("Download the new version of Tessary?")})))
        platform::ShowURL(downloadPage());
    return false;
}
