// SPDX-License-Identifier: MIT
// A program the test starts, in a process group of its own, so that nothing
// the test does to its own group reaches it; ended by its id when it
// outlives its use.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <csignal>
#include <unistd.h>

namespace fixture {

class Child {
public:
    Child(const QString& cProgram, const QStringList& aArgs, const QProcessEnvironment& env,
          const QString& cFolder = QString())
    {
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(cFolder);
        p.setChildProcessModifier([] { ::setpgid(0, 0); });
        p.start(cProgram, aArgs);
        p.waitForStarted(10000);
    }
    ~Child()
    {
        if (p.state() == QProcess::NotRunning)
            return;
        ::kill(static_cast<pid_t>(p.processId()), SIGKILL);
        p.waitForFinished(5000);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool running() const { return p.state() == QProcess::Running; }
    bool finished(int nWaitMs) { return p.state() == QProcess::NotRunning || p.waitForFinished(nWaitMs); }
    void signal(int nSignal) { ::kill(static_cast<pid_t>(p.processId()), nSignal); }

    QProcess p;
};

} // namespace fixture
