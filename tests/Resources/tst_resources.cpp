/*
 * Checks the Resources accessors against a bundle the test builds in its home. It checks where the
 * folder is found relative to the executable, that a missing picture is looked for again until it
 * loads and is then kept, and that a missing sound is not looked for again. A last test loads
 * every shipped picture from the real bundle and checks some of their sizes.
 */
#include "Resources/Resources.h"
#include "platform/Sound.h"
#include "support/TestCase.h"

#include <QDir>
#include <QFile>

// Each accessor keeps its result for the whole run, so every accessor is used by one test only.
class ResourcesTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void folderSitsBesideTheExecutablesFolder();
    void missingPictureIsTriedAgainUntilItLoads();
    void missingSoundIsNotTriedAgain();
    void everyPictureOfTheBundleLoads();

private:
    // A bundle of our own: <home>/bundle/bin/tessary and <home>/bundle/Resources.
    QString makeBundle() {
        const QString bundle = h->home() + QStringLiteral("/bundle");
        QDir().mkpath(bundle + QStringLiteral("/bin"));
        QDir().mkpath(bundle + QStringLiteral("/Resources"));
        // Resources::Folder() is measured from this executable path, so the empty Resources folder
        // beside bin becomes the one the accessors read.
        h->setExecutableFile(bundle + QStringLiteral("/bin/tessary"));
        return bundle + QStringLiteral("/Resources");
    }
    // The real files, found beside the test executable's own folder, which the tests copy into
    // their bundle when they need a file to appear.
    static QString shipped(const char *file) {
        return QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources/") + QLatin1String(file);
    }
};

void ResourcesTest::folderSitsBesideTheExecutablesFolder() {
    const QString resources = makeBundle();
    // Comparing absolute paths settles the "bin/../Resources" form against the plain one.
    QCOMPARE(QDir(Resources::Folder()).absolutePath(), QDir(resources).absolutePath());
}

void ResourcesTest::missingPictureIsTriedAgainUntilItLoads() {
    const QString resources = makeBundle();
    QVERIFY(!Resources::page_add());
    // A second miss is still null, so a failed load is not kept.
    QVERIFY(!Resources::page_add());
    QVERIFY(QFile::copy(shipped("page_add.png"), resources + QStringLiteral("/page_add.png")));
    const platform::Picture loaded = Resources::page_add();
    QVERIFY(loaded);
    QVERIFY(QFile::remove(resources + QStringLiteral("/page_add.png")));
    // Once loaded, the picture is kept: with its file gone, the accessor still answers the object
    // it loaded.
    QCOMPARE(Resources::page_add(), loaded); // the same object, not read again
}

void ResourcesTest::missingSoundIsNotTriedAgain() {
    const QString resources = makeBundle();
    QVERIFY(!Resources::lock());
    QVERIFY(QFile::copy(shipped("lock.mp3"), resources + QStringLiteral("/lock.mp3")));
    // A sound that was missing at its first use stays missing even after its file appears.
    QVERIFY(!Resources::lock());
}

void ResourcesTest::everyPictureOfTheBundleLoads() {
    using Accessor = platform::Picture (*)();
    // This test builds no bundle, so these accessors read the shipped folder. No other test uses
    // them, so none has a kept result yet.
    const Accessor pictures[] = {
        Resources::page_edit,     Resources::page_delete,  Resources::help,       Resources::database_refresh,
        Resources::database_save, Resources::table_import, Resources::world,      Resources::thequitbutton,
        Resources::lock_go,       Resources::export_excel, Resources::didyouknow, Resources::change_password,
        Resources::TESSARYSCREEN, Resources::TessarySMALL, Resources::cbticked,   Resources::cbunticked,
        Resources::tip1,          Resources::tip2,         Resources::tip3,       Resources::tip4,
        Resources::tip5,          Resources::tip6,         Resources::tip7,       Resources::tip8,
        Resources::tip9,          Resources::tip10,        Resources::tip11,      Resources::tip12,
        Resources::tip13,         Resources::tip14,        Resources::tip15,      Resources::tip16,
        Resources::tip17};
    for (Accessor picture : pictures) {
        const platform::Picture first = picture();
        QVERIFY(first && !first->isNull());
        // A second call gives back the same object rather than a new read.
        QCOMPARE(picture(), first);
    }
    // Fixed pixel sizes tell that each of these accessors loads its own file and not another
    // picture.
    QCOMPARE(Resources::TESSARYSCREEN()->size(), QSize(827, 476));
    QCOMPARE(Resources::TessarySMALL()->size(), QSize(104, 103));
    QCOMPARE(Resources::cbticked()->size(), QSize(74, 85));
    QCOMPARE(Resources::didyouknow()->size(), QSize(560, 121));
    QCOMPARE(Resources::tip17()->size(), QSize(560, 195));
}

TESSARY_TEST_MAIN(ResourcesTest)
#include "tst_resources.moc"
