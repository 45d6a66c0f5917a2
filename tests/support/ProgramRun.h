#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace vek::test {

// What the built program did when run with some arguments.
struct ProgramRun {
    int code; // -1 when it crashed or did not finish
    QString out, err;
};

// Runs the program (path given by the test target) offscreen, logged in as user.
inline ProgramRun RunProgram(const QString &program, const QStringList &args, const QString &user = "admin",
                             const QString &password = "admin")
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VEK2000_USER", user);
    env.insert("VEK2000_PASSWORD", password);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(program, args);
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

} // namespace vek::test
