#include "Harness.h"

#include "app/Module1.h"
#include "platform/Database.h"
#include "platform/Window.h"
#include "store/EntriesDatabase.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QWidget>
#include <QFile>

#include <sys/stat.h>

namespace testing {

namespace {
const char *const HomeVariables[] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"};
}

Harness::Harness() {
    const QString root = m_home.path();
    QDir(root).mkpath(QStringLiteral(".local/share"));
    QDir(root).mkpath(QStringLiteral(".config"));
    QDir(root).mkpath(QStringLiteral("Desktop"));
    qputenv("HOME", root.toUtf8());
    qputenv("XDG_DATA_HOME", (root + QStringLiteral("/.local/share")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_CACHE_HOME", (root + QStringLiteral("/.cache")).toUtf8());

    Module1::Db.reset();
    Module1::MasterPassword.clear();
    Module1::PrefsTipsTicked = 0;
    Module1::PrefsMainWindowHeight = 0;
    Module1::PrefsMainWindowWidth = 0;
    Module1::PrefsListboxSize.clear();

    platform::Seams &s = platform::seams();
    s.messageBox = [this](const platform::MessageRequest &request) {
        requests << request;
        m_messages << request.text;
        if (request.kind == platform::MessageKind::Ok)
            return true;
        if (m_answers.empty()) {
            QTest::qFail(qPrintable(QStringLiteral("unexpected question: ") + request.text), __FILE__, __LINE__);
            return false;
        }
        const bool yes = m_answers.front().value_or(request.defaultAnswer == platform::Answer::Yes);
        m_answers.pop_front();
        return yes;
    };
    s.fileDialog = [this](const platform::FileRequest &request) -> std::optional<QString> {
        fileRequests << request;
        if (m_files.empty()) {
            QTest::qFail(qPrintable(QStringLiteral("unexpected file dialog: ") + request.title), __FILE__, __LINE__);
            return std::nullopt;
        }
        const std::optional<QString> choice = m_files.front();
        m_files.pop_front();
        return choice;
    };
    s.openUrl = [this](const QUrl &url) {
        openedUrls << url;
        return desktopOpensUrls;
    };
    s.now = [this] {
        return m_now.isValid() ? m_now : QDateTime::currentDateTime();
    };
    s.screenSize = [this] {
        return m_screen;
    };
    s.playSound = [this](const QString &file) {
        soundsPlayed << file;
    };
    s.quit = [this](int code) {
        quitCodes << code;
    };
    s.executableFile = [this] {
        return m_executable.isEmpty() ? QCoreApplication::applicationFilePath() : m_executable;
    };
    s.httpTimeoutMs = 0;
}

Harness::~Harness() {
    closeAllWindows();
    platform::seams() = platform::Seams();
    Module1::Db.reset();
}

QString Harness::dataFolder() const {
    return EntriesDatabase::DataFolder();
}

QString Harness::databaseFile() const {
    return EntriesDatabase::DatabaseFile();
}

QString Harness::prefsFile() const {
    return home() + QStringLiteral("/.local/share/Tessary Prefs/prefs.txt");
}

QString Harness::desktop() const {
    return home() + QStringLiteral("/Desktop");
}

QStringList Harness::takeMessages() {
    QStringList taken;
    taken.swap(m_messages);
    return taken;
}

void Harness::createDatabase() {
    EntriesDatabase::FirstRunCreation();
    Module1::Db = EntriesDatabase::NewDatabaseObject();
}

std::unique_ptr<platform::SQLiteDatabase> Harness::connect() const {
    auto db = std::make_unique<platform::SQLiteDatabase>();
    db->DatabaseFile = databaseFile();
    db->EncryptionKey = EntriesDatabase::DatabaseKey();
    if (!db->Connect())
        return nullptr;
    return db;
}

QList<QStringList> Harness::query(const QString &sql) const {
    QList<QStringList> rows;
    auto db = connect();
    if (!db)
        return rows;
    auto records = db->SQLSelect(sql);
    if (!records)
        return rows;
    for (; !records->Eof(); records->MoveNext()) {
        QStringList row;
        for (int c = 0; c < records->ColumnCount(); ++c)
            row << records->ColumnText(c);
        rows << row;
    }
    return rows;
}

void Harness::exec(const QString &sql) const {
    auto db = connect();
    QVERIFY2(db, "cannot connect a second time");
    db->SQLExecute(sql);
    QVERIFY2(!db->Error(), qPrintable(db->ErrorMessage()));
    db->Commit();
}

int Harness::mode(const QString &path) {
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

void Harness::closeAllWindows() {
    for (int round = 0; round < 3; ++round) {
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget *w : windows) {
            const auto *window = qobject_cast<const platform::Window *>(w);
            if (w->isVisible() || (window && !window->IsClosed())) // an editor Lock Screen hid is still open
                w->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

QString Harness::leftovers() const {
    QStringList problems;
    if (!m_answers.empty())
        problems << QStringLiteral("%1 queued answer(s) never asked for").arg(m_answers.size());
    if (!m_files.empty())
        problems << QStringLiteral("%1 queued file choice(s) never used").arg(m_files.size());
    if (!m_messages.isEmpty())
        problems << QStringLiteral("messages not checked: ") + m_messages.join(QStringLiteral(" | "));
    return problems.join(QStringLiteral("; "));
}

} // namespace testing
