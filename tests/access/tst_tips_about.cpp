/*
 * Exercises the tips window (InfoWindow) and the About window through their widgets. It checks
 * titles, sizes, button texts, centring on screens of given sizes, random Next Tip draws, and that
 * ImplicitInstance returns the one open instance. The start-up check box is set from
 * Module1::PrefsTipsTicked when a window opens, and the flag is stored when the window closes.
 * Closing stores it only in memory, without creating the prefs file. A shown tip is recognised by
 * comparing it with the seventeen Resources pictures through tipIndex.
 */
#include "WindowCount.h"
#include "Resources/Resources.h"
#include "app/Module1.h"
#include "help/InfoWindow.h"
#include "generator/w_PasswordGenerator.h"
#include "help/wAbout.h"
#include "help/w_Help.h"
#include "platform/ImageWell.h"
#include "platform/Label.h"
#include "support/TestCase.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QTextEdit>

#include <set>

class TipsAboutTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void tipsWindowDesign();
    void boxFollowsTheFlagAndClosingStoresIt_data();
    void boxFollowsTheFlagAndClosingStoresIt();
    void tipsWindowIsCentred_data();
    void tipsWindowIsCentred();
    void generatorAndHelpCentreAsTheTipsDo_data();
    void generatorAndHelpCentreAsTheTipsDo();
    void everyTipCanBeDrawn();
    void showingAgainKeepsTipAndBox();
    void aboutShowsLogoNameVersionAndRights();

private:
    // The order of this list defines the indices that tipIndex returns: tip1 is 0 and tip17 is 16.
    static std::vector<platform::Picture> tips() {
        return {Resources::tip1(),  Resources::tip2(),  Resources::tip3(),  Resources::tip4(),  Resources::tip5(),
                Resources::tip6(),  Resources::tip7(),  Resources::tip8(),  Resources::tip9(),  Resources::tip10(),
                Resources::tip11(), Resources::tip12(), Resources::tip13(), Resources::tip14(), Resources::tip15(),
                Resources::tip16(), Resources::tip17()};
    }
    static int tipIndex(const platform::Picture &shown) {
        const auto all = tips();
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i] && all[i] == shown)
                return int(i);
        return -1;
    }
};

void TipsAboutTest::tipsWindowDesign() {
    Module1::PrefsTipsTicked = 1;
    QPointer<InfoWindow> w = platform::ImplicitInstance<InfoWindow>();
    QCOMPARE(w->windowTitle(), QStringLiteral("Tips Of The Day"));
    QCOMPARE(QSize(w->Width(), w->Height()), QSize(600, 400));
    QVERIFY(w->windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!(w->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(w->CheckBox1->text(), QStringLiteral("Show tips on startup"));
    QCOMPARE(w->PushButton2->text(), QStringLiteral("Next Tip"));
    QCOMPARE(w->PushButton3->text(), QStringLiteral("Close"));
    // Close being the default button is why the Return key below closes the window.
    QCOMPARE(w->DefaultButton(), w->PushButton3);
    QVERIFY(w->ImageWell1->Image());
    QCOMPARE(w->ImageWell1->Image(), Resources::didyouknow());
    QVERIFY(tipIndex(w->ImageWell2->Image()) >= 0);

    // Return presses Close.
    QTest::keyClick(w, Qt::Key_Return);
    QVERIFY(isClosed(w));
    // The box was left alone, so the stored flag stays 1.
    QCOMPARE(Module1::PrefsTipsTicked, qint64(1));
}

// Only a flag of exactly 1 opens with the box ticked; 0, 2 and -1 all open unticked. On closing,
// the stored value is 1 if the box ends ticked, else 0, whichever close path is used. For example,
// in "2, Close" the unticked box is left alone, so 2 becomes 0; in "-1, ticked, Close" one click
// ticks it, so -1 becomes 1.
void TipsAboutTest::boxFollowsTheFlagAndClosingStoresIt_data() {
    QTest::addColumn<qint64>("flag");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<bool>("toggle");
    QTest::addColumn<bool>("closeBox");
    QTest::addColumn<qint64>("stored");
    QTest::newRow("1, Close") << qint64(1) << true << false << false << qint64(1);
    QTest::newRow("1, close box") << qint64(1) << true << false << true << qint64(1);
    QTest::newRow("1, unticked, Close") << qint64(1) << true << true << false << qint64(0);
    QTest::newRow("1, unticked, close box") << qint64(1) << true << true << true << qint64(0);
    QTest::newRow("0, Close") << qint64(0) << false << false << false << qint64(0);
    QTest::newRow("0, ticked, close box") << qint64(0) << false << true << true << qint64(1);
    QTest::newRow("0, ticked, Close") << qint64(0) << false << true << false << qint64(1);
    QTest::newRow("2, Close") << qint64(2) << false << false << false << qint64(0);
    QTest::newRow("2, close box") << qint64(2) << false << false << true << qint64(0);
    QTest::newRow("-1, ticked, Close") << qint64(-1) << false << true << false << qint64(1);
}

void TipsAboutTest::boxFollowsTheFlagAndClosingStoresIt() {
    QFETCH(qint64, flag);
    QFETCH(bool, ticked);
    QFETCH(bool, toggle);
    QFETCH(bool, closeBox);
    QFETCH(qint64, stored);
    Module1::PrefsTipsTicked = flag;
    QPointer<InfoWindow> w = platform::ImplicitInstance<InfoWindow>();
    QCOMPARE(w->CheckBox1->isChecked(), ticked);

    if (toggle)
        w->CheckBox1->click();
    // Ticking alone changes nothing elsewhere until the window closes.
    QCOMPARE(Module1::PrefsTipsTicked, flag);

    if (closeBox)
        w->close();
    else
        w->PushButton3->click();
    QVERIFY(isClosed(w));
    QCOMPARE(Module1::PrefsTipsTicked, stored);
    // Closing sets the flag only in memory; the prefs file is still absent afterwards.
    QVERIFY(!QFile::exists(h->prefsFile()));

    // A fresh window reads the flag again.
    QPointer<InfoWindow> next = platform::ImplicitInstance<InfoWindow>();
    // A closed window is not reused: asking again builds a new one, which reads the stored flag.
    QVERIFY(next != w);
    QCOMPARE(next->CheckBox1->isChecked(), stored == 1);
}

// The expected corners are (screen minus 600 by 400) halved and rounded down. 1440 by 900 gives
// 420 and 250. 1281 by 901 gives 681/2 = 340 and 501/2 = 250. A 500-wide screen gives -50, so the
// left edge may go negative, while a 400-high screen leaves the top at 0.
void TipsAboutTest::tipsWindowIsCentred_data() {
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");
    QTest::newRow("1440 x 900") << QSize(1440, 900) << 420 << 250;
    QTest::newRow("901 high") << QSize(1281, 901) << 340 << 250;
    QTest::newRow("smaller than the window") << QSize(500, 400) << -50 << 0;
}

void TipsAboutTest::tipsWindowIsCentred() {
    QFETCH(QSize, screen);
    QFETCH(int, left);
    QFETCH(int, top);
    h->setScreenSize(screen);
    QPointer<InfoWindow> w = platform::ImplicitInstance<InfoWindow>();
    QCOMPARE(w->Left(), left);
    QCOMPARE(w->Top(), top);
}

void TipsAboutTest::generatorAndHelpCentreAsTheTipsDo_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QPoint>("place");
    QTest::newRow("generator, 1440 x 900") << "generator" << QSize(1440, 900) << QPoint(509, 311);
    QTest::newRow("generator, 1366 x 768") << "generator" << QSize(1366, 768) << QPoint(472, 245);
    QTest::newRow("help, 1440 x 900") << "help" << QSize(1440, 900) << QPoint(294, 143);
    QTest::newRow("help, 1366 x 768") << "help" << QSize(1366, 768) << QPoint(257, 77);
    // Larger than the screen: held inside it, its text and "close" within what shows.
    QTest::newRow("help, 800 x 600") << "help" << QSize(800, 600) << QPoint(0, 0);
}

void TipsAboutTest::generatorAndHelpCentreAsTheTipsDo() {
    QFETCH(QString, window);
    QFETCH(QSize, screen);
    QFETCH(QPoint, place);
    h->setScreenSize(screen);
    platform::Window *w = window == QLatin1String("help")
                              ? static_cast<platform::Window *>(platform::ImplicitInstance<w_Help>())
                              : platform::ImplicitInstance<w_PasswordGenerator>();
    QCOMPARE(QPoint(w->Left(), w->Top()), place);
    // Besides the exact corner, the whole frame must lie on the screen. The 800 by 600 help row
    // depends on this, since its window is held at 0, 0.
    QVERIFY(QRect(QPoint(0, 0), screen).contains(w->frameGeometry()));
    if (auto *help = qobject_cast<w_Help *>(w)) {
        // The help window's own client area in its own coordinates; its button and text area must
        // both fit inside it.
        const QRect shown(QPoint(0, 0), QSize(help->Width(), help->Height()));
        QVERIFY(shown.contains(help->PushButton1->geometry()));
        QVERIFY(shown.contains(help->TextArea1->geometry()));
    }
}

void TipsAboutTest::everyTipCanBeDrawn() {
    for (const platform::Picture &tip : tips())
        QVERIFY(tip);
    QPointer<InfoWindow> w = platform::ImplicitInstance<InfoWindow>();
    std::set<int> seen;
    bool repeated = false;
    int previous = tipIndex(w->ImageWell2->Image());
    // A tip stays unseen with odds below 17 * (16/17)^400 = 5.0e-10, and no draw repeats the one
    // before with odds (16/17)^400 = 2.9e-11: together below 5.3e-10.
    for (int draw = 0; draw < 400; ++draw) {
        w->PushButton2->click();
        const int shown = tipIndex(w->ImageWell2->Image());
        QVERIFY(shown >= 0);
        // Draws may repeat the tip just shown, and across 400 draws at least one such repeat is
        // expected.
        repeated = repeated || shown == previous;
        previous = shown;
        seen.insert(shown);
    }
    // All seventeen tips must have appeared; the header picture stays the same throughout.
    QCOMPARE(int(seen.size()), 17);
    QVERIFY(repeated);
    QCOMPARE(w->ImageWell1->Image(), Resources::didyouknow());
}

void TipsAboutTest::showingAgainKeepsTipAndBox() {
    Module1::PrefsTipsTicked = 1;
    QPointer<InfoWindow> w = platform::ImplicitInstance<InfoWindow>();
    // This unticks the box, a change the flag does not see until the window closes.
    w->CheckBox1->click();
    const platform::Picture tip = w->ImageWell2->Image();
    // The flag still says 1; only a fresh window would read it.

    for (int again = 0; again < 20; ++again) {
        QPointer<InfoWindow> same = platform::ImplicitInstance<InfoWindow>();
        same->Show();
        // Every request returns the open window rather than a new one, and Show leaves its tip and
        // box as they were.
        QCOMPARE(same, w);
    }
    QCOMPARE(w->ImageWell2->Image(), tip);
    QVERIFY(!w->CheckBox1->isChecked());
    QCOMPARE(openWindows<InfoWindow>(), 1);
}

void TipsAboutTest::aboutShowsLogoNameVersionAndRights() {
    QPointer<wAbout> w = platform::ImplicitInstance<wAbout>();
    QCOMPARE(w->windowTitle(), QStringLiteral("About"));
    QCOMPARE(QSize(w->Width(), w->Height()), QSize(346, 254));
    QVERIFY(w->windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!(w->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));

    QVERIFY(w->Canvas1->Backdrop());
    QCOMPARE(w->Canvas1->Backdrop(), Resources::TessarySMALL());
    QCOMPARE(w->Label1->Text(), QStringLiteral("Tessary"));
    QVERIFY(w->Label1->font().bold());
    QCOMPARE(w->Label1->font().pointSizeF(), 16.0);
    QCOMPARE(w->Label2->Text(), QStringLiteral("Version 1.2"));
    QVERIFY(w->Label3->Text().contains(QLatin1String("Tessary authors")));
    for (platform::Label *label : {w->Label1, w->Label2, w->Label3}) {
        QVERIFY(label->alignment() & Qt::AlignHCenter);
        // Nothing is cut off: each line fits its label.
        QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(), qPrintable(label->text()));
    }
    // Centred on the 1440 x 900 screen like the other small windows.
    QCOMPARE(w->Left(), 547);
    QCOMPARE(w->Top(), 323);
    // The About window is a single instance; asking again returns this window.
    QCOMPARE(platform::ImplicitInstance<wAbout>(), w);
}

TESSARY_TEST_MAIN(TipsAboutTest)
#include "tst_tips_about.moc"
