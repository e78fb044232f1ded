// Any preferences file: the loader reads it without failing, and what it read, once written back by
// the preferences write, loads again as the same four values in a file of exactly four lines.
#include "FuzzCheck.h"
#include "app/Module1.h"
#include "app/Preferences.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

struct Values {
    qint64 tips, width, height;
    QString textSize;
    bool operator==(const Values &) const = default;
};

Values held() {
    return {Module1::PrefsTipsTicked, Module1::PrefsMainWindowWidth, Module1::PrefsMainWindowHeight,
            Module1::PrefsListboxSize};
}

void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(bytes) == bytes.size());
}

} // namespace

// The application-data folder is a private temporary one for the whole run.
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    static char folder[] = "/tmp/tessary-fuzz-prefs-XXXXXX";
    if (!mkdtemp(folder))
        std::abort();
    setenv("HOME", folder, 1);
    setenv("XDG_DATA_HOME", folder, 1);
    QDir().mkpath(Preferences::FolderPath());
    std::atexit([] { QDir(QString::fromLocal8Bit(folder)).removeRecursively(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    writeFile(Preferences::FilePath(), QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    Module1::PrefsTipsTicked = Module1::PrefsMainWindowWidth = Module1::PrefsMainWindowHeight = -1;
    Module1::PrefsListboxSize = QStringLiteral("unread");
    Preferences::Load();
    const Values loaded = held();
    FUZZ_CHECK(!loaded.textSize.contains(u'\n'));

    Preferences::Write();
    QFile written(Preferences::FilePath());
    FUZZ_CHECK(written.open(QIODevice::ReadOnly));
    FUZZ_CHECK(written.readAll().count('\n') == 4);
    written.close();

    Module1::PrefsTipsTicked = Module1::PrefsMainWindowWidth = Module1::PrefsMainWindowHeight = -1;
    Module1::PrefsListboxSize.clear();
    Preferences::Load();
    FUZZ_CHECK(held() == loaded);
    return 0;
}
