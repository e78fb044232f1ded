#include "app/Module1.h"
#include "mainwindow/MainToolbar.h"
#include "mainwindow/Orvalis.h"
#include "platform/Label.h"
#include "platform/Listbox.h"
#include "support/TestCase.h"

#include <QTabWidget>

class MainWindowTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void screenshot();
};

void MainWindowTest::screenshot()
{
    h->createDatabase();
    for (int i = 0; i < 20; ++i) {
        h->exec(QStringLiteral("INSERT INTO tessary (info1, website1, username1, password1, dateentered1) VALUES "
                               "('Account %1', 'www.site%1.example', 'user%1', 'pw%1secret', '14/12/2026 10:0%2')")
                    .arg(20 - i)
                    .arg(i % 10));
        h->exec(QStringLiteral("INSERT INTO telephone (tname1, tadd1, temail1, thomephone1, tmobile1) VALUES "
                               "('Person %1', '%1 High Street', 'p%1@mail.example', '01234 5678%1', '07700 9000%1')")
                    .arg(i));
    }
    Module1::PrefsMainWindowWidth = 1101;
    Module1::PrefsMainWindowHeight = 634;
    Module1::PrefsListboxSize = QStringLiteral("13");
    Orvalis *w = platform::ImplicitInstance<Orvalis>();
    QCOMPARE(w->TNOE->Text(), QStringLiteral("20"));
    w->grab().save(QStringLiteral("/tmp/orvalis.png"));
}

TESSARY_TEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
