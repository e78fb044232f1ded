/*
 * Checks that login, the tips window and the About window still work when the bundle's Resources
 * folder is empty. Login must close the form, open the main and tips windows and play no sound.
 * The tips window's picture wells must stay empty through Close and repeated Next Tip draws. About
 * must show with no backdrop. Each case first calls emptyBundle, which creates bin and Resources
 * under the test home and points the executable path into bin.
 */
#include "WindowCount.h"
#include "access/LoginForm.h"
#include "app/Module1.h"
#include "help/InfoWindow.h"
#include "help/wAbout.h"
#include "mainwindow/Orvalis.h"
#include "platform/ImageWell.h"
#include "support/TestCase.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>

// A bundle whose Resources folder holds none of the pictures and no lock sound. The sound is looked
// for once per run, so every case of this executable runs against the same empty bundle.
class MissingAssetsTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void loginWithoutLockSound();
    void tipsWindowWithoutPictures();
    void aboutWithoutLogo();

private:
    void emptyBundle() {
        QVERIFY(QDir(h->home()).mkpath(QStringLiteral("bundle/bin")));
        QVERIFY(QDir(h->home()).mkpath(QStringLiteral("bundle/Resources")));
        h->setExecutableFile(h->home() + QStringLiteral("/bundle/bin/tessary"));
    }
};

void MissingAssetsTest::loginWithoutLockSound() {
    emptyBundle();
    h->createDatabase();
    // Set to 1 so a tips window opens after the login, which the last comparison expects as
    // exactly one InfoWindow.
    Module1::PrefsTipsTicked = 1;
    QPointer<LoginForm> w = platform::ImplicitInstance<LoginForm>();
    w->TextField2->setText(QStringLiteral("5079"));
    w->PushButton1->click();

    QVERIFY(isClosed(w));
    QVERIFY(h->soundsPlayed.isEmpty());
    QCOMPARE(openWindows<Orvalis>(), 1);
    QCOMPARE(openWindows<InfoWindow>(), 1);
}

void MissingAssetsTest::tipsWindowWithoutPictures() {
    emptyBundle();
    QPointer<InfoWindow> w = platform::ImplicitInstance<InfoWindow>();
    QVERIFY(!w->ImageWell1->Image());
    QVERIFY(!w->ImageWell2->Image());
    // Twenty draws give Next Tip many chances to produce a picture, and none may.
    for (int draw = 0; draw < 20; ++draw) {
        w->PushButton2->click();
        QVERIFY(!w->ImageWell2->Image());
    }
    w->PushButton3->click();
    QVERIFY(isClosed(w));
}

void MissingAssetsTest::aboutWithoutLogo() {
    emptyBundle();
    QPointer<wAbout> w = platform::ImplicitInstance<wAbout>();
    QVERIFY(!w->Canvas1->Backdrop());
    QVERIFY(w->isVisible());
}

TESSARY_TEST_MAIN(MissingAssetsTest)
#include "tst_missing_assets.moc"
