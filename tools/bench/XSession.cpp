#include "XSession.h"

#include <QElapsedTimer>
#include <QStandardPaths>

XSession::XSession() {
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
        m_problem = QStringLiteral("needs Xvfb");
        return;
    }
    // Xvfb picks a free display and writes its number to the given descriptor.
    m_server.setProgram(QStringLiteral("Xvfb"));
    // Without -noreset it refuses connections for a moment whenever its last client has left.
    m_server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                           QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1440x900x24"),
                           QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    m_server.setStandardErrorFile(QProcess::nullDevice());
    m_server.start();
    QByteArray number;
    QElapsedTimer waited;
    waited.start();
    while (!number.contains('\n') && waited.elapsed() < 20000 && m_server.state() != QProcess::NotRunning) {
        m_server.waitForReadyRead(100);
        number += m_server.readAllStandardOutput();
    }
    if (!number.contains('\n')) {
        m_problem = QStringLiteral("Xvfb did not start");
        return;
    }
    m_display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());

    m_driver = std::make_unique<XDriver>(m_display);
    if (!m_driver->Problem().isEmpty()) {
        m_problem = m_driver->Problem();
        return;
    }
    // The clipboard manager, as most desktops run one, on a connection of its own.
    m_manager = std::make_unique<XDriver>(m_display);
    if (!m_manager->OwnSelection("CLIPBOARD_MANAGER"))
        m_problem = QStringLiteral("cannot run a clipboard manager");
}

XSession::~XSession() {
    m_manager.reset();
    m_driver.reset();
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        if (!m_server.waitForFinished(5000)) {
            m_server.kill();
            m_server.waitForFinished();
        }
    }
}

bool XSession::ManagerAskedToKeep() {
    return m_manager->AskedFor("SAVE_TARGETS");
}
