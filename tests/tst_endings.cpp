// SPDX-License-Identifier: MIT
// How a game process ends, and what its store holds afterwards: signals end
// it in order, a kill loses nothing the player saw recorded, two copies on
// one store keep both players' scores and options, and a store that is not
// a file is never opened. Every case runs the save helper as a real process
// and drives it with its commands.
#include "savevalues.h"
#include "store/nativestore.h"
#include "storecopy.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using storecopy::Copy;

QStringList storeValues(const QString& cFile)
{
    store::NativeStore s(cFile);
    return savevalues::read(s);
}

// The value of one "Section/Key" in the file.
QString valueOf(const QString& cFile, const QString& cKey)
{
    return storeValues(cFile).value(savevalues::kKeys.indexOf(cKey));
}

QString tableOf(const QString& cFile)
{
    const QStringList a = storeValues(cFile);
    QStringList aRows;
    for (int k = 1; k <= 4; ++k)
        aRows << a[4 + k] + QLatin1Char(' ') + a[8 + k];
    return aRows.join(QLatin1Char('|'));
}

// A change made in a running copy, and what the store must then hold.
struct Change {
    const char* cCommand;
    const char* cKey;
    const char* cValue;
};

const Change kChanges[] = {
    {"flash", "Startup/Flash", "False"},
    {"pre", "Startup/Pre", "False"},
    {"enter 30000 Ada", "List/N1", "Ada"},
    {"level 7", "Startup/Level", "7"},
    {"clear", "List/S1", "0"},
    // Nothing in the game keeps a value only in memory any more; this one
    // does, so that only the save at the end can have written it.
    {"hold 9", "Startup/Level", "9"},
    {"ask 30000", "List/N1", "Your Name Here"},
};

enum class Node { Fifo, LinkToFifo, Socket, Device, LinkToDevice, Folder, LinkToFolder };

} // namespace

Q_DECLARE_METATYPE(Node)

class TestEndings : public QObject {
    Q_OBJECT
private slots:
    void signalEndsInOrder_data();
    void signalEndsInOrder();
    void lostDisplayKeepsWhatWasRecorded();
    void twoCopiesKeepBoth();
    void storeNotAFile_data();
    void storeNotAFile();
    void linkToAFileStaysALink();
};

void TestEndings::signalEndsInOrder_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("change"); // index into kChanges
    const QList<QPair<const char*, int>> aSignals {{"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGINT", SIGINT}};
    for (const auto& s : aSignals) {
        QTest::addRow("%s after an option", s.first) << s.second << 0;
        QTest::addRow("%s after an entry", s.first) << s.second << 2;
        QTest::addRow("%s with a value held in memory", s.first) << s.second << 5;
    }
    // The signal closes the name window too, which enters the score under
    // the name in its box.
    QTest::newRow("SIGTERM while the name window is open") << int(SIGTERM) << 6;
    // SIGKILL gives the game no chance: what it wrote at once must be there.
    for (int i = 0; i < 5; ++i)
        QTest::addRow("SIGKILL after %s", kChanges[i].cCommand) << int(SIGKILL) << i;
}

void TestEndings::signalEndsInOrder()
{
    QFETCH(int, signal);
    QFETCH(int, change);
    const Change& c = kChanges[change];
    QTemporaryDir dir;
    const QString cFile = dir.filePath(QStringLiteral("Kelvarin_QX1.conf"));
    Copy g(cFile);
    QCOMPARE(g.line(), QStringLiteral("ready"));
    if (QByteArray(c.cCommand).startsWith("ask")) {
        g.p.write(QByteArray(c.cCommand) + '\n');
        QCOMPARE(g.line(), QStringLiteral("asking"));
    } else {
        g.send(QString::fromLatin1(c.cCommand));
    }
    g.signal(signal);
    QVERIFY2(g.ended(), "the game did not end on the signal");
    if (signal == SIGKILL) {
        QCOMPARE(g.p.exitStatus(), QProcess::CrashExit);
    } else {
        // Ended on its own, in order, and says which signal ended it.
        QCOMPARE(g.p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(g.p.exitCode(), 128 + signal);
    }
    QCOMPARE(valueOf(cFile, QString::fromLatin1(c.cKey)), QString::fromLatin1(c.cValue));
}

void TestEndings::lostDisplayKeepsWhatWasRecorded()
{
    // A display server of the test's own, ended under the game: the game
    // gets no event first, it is simply gone.
    QProcess x;
    x.start(QStringLiteral("Xvfb"),
            {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
             QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("640x480x24")});
    if (!x.waitForStarted(10000))
        QSKIP("no Xvfb here");
    QByteArray cDisplay;
    while (!cDisplay.contains('\n') && x.waitForReadyRead(10000))
        cDisplay += x.readAllStandardOutput();
    QVERIFY2(!cDisplay.trimmed().isEmpty(), "Xvfb named no display");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + QString::fromLatin1(cDisplay.trimmed()));

    QTemporaryDir dir;
    const QString cFile = dir.filePath(QStringLiteral("Kelvarin_QX1.conf"));
    Copy g(cFile, env);
    QCOMPARE(g.line(), QStringLiteral("ready"));
    g.send(QStringLiteral("enter 30000 Ada"));
    g.send(QStringLiteral("flash"));
    x.terminate();
    QVERIFY(x.waitForFinished(10000));
    QVERIFY2(g.ended(), "the game outlived its display");
    QCOMPARE(valueOf(cFile, QStringLiteral("List/N1")), QStringLiteral("Ada"));
    QCOMPARE(valueOf(cFile, QStringLiteral("Startup/Flash")), QStringLiteral("False"));
}

void TestEndings::twoCopiesKeepBoth()
{
    // Both copies start on the first run's store; each enters a score and
    // switches an option of its own; the last to end must not undo the other.
    QTemporaryDir dir;
    const QString cFile = dir.filePath(QStringLiteral("Kelvarin_QX1.conf"));
    {
        store::NativeStore s(cFile);
        QVERIFY(savevalues::write(s, savevalues::oldValues()));
    }
    Copy a(cFile);
    Copy b(cFile);
    QCOMPARE(a.line(), QStringLiteral("ready"));
    QCOMPARE(b.line(), QStringLiteral("ready"));
    a.send(QStringLiteral("enter 30000 Ada"));
    a.send(QStringLiteral("flash"));
    b.send(QStringLiteral("enter 20000 Bo"));
    b.send(QStringLiteral("pre"));
    // Each table window shows the merged table.
    const QString cBoth = QStringLiteral("Ada 30000|Vesk 25243|Bo 20000|Oru 10370");
    QCOMPARE(b.send(QStringLiteral("table")), cBoth);
    // A second entry in the first copy goes into the table as it now stands.
    a.send(QStringLiteral("enter 25243 Cy"));
    const QString cAll = QStringLiteral("Ada 30000|Cy 25243|Vesk 25243|Bo 20000");
    QCOMPARE(a.send(QStringLiteral("table")), cAll);
    a.send(QStringLiteral("quit"));
    QVERIFY(a.ended());
    b.send(QStringLiteral("quit"));
    QVERIFY(b.ended());
    QCOMPARE(a.p.exitCode(), 0);
    QCOMPARE(b.p.exitCode(), 0);
    QCOMPARE(tableOf(cFile), cAll);
    QCOMPARE(valueOf(cFile, QStringLiteral("Startup/Flash")), QStringLiteral("False"));
    QCOMPARE(valueOf(cFile, QStringLiteral("Startup/Pre")), QStringLiteral("False"));
    // The lock beside the store is gone with the copies.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList {QStringLiteral("Kelvarin_QX1.conf")});
}

void TestEndings::storeNotAFile_data()
{
    QTest::addColumn<Node>("node");
    QTest::newRow("a FIFO") << Node::Fifo;
    QTest::newRow("a link to a FIFO") << Node::LinkToFifo;
    QTest::newRow("a socket") << Node::Socket;
    QTest::newRow("a device node") << Node::Device;
    QTest::newRow("a link to a device node") << Node::LinkToDevice;
    QTest::newRow("a folder") << Node::Folder;
    QTest::newRow("a link to a folder") << Node::LinkToFolder;
}

void TestEndings::storeNotAFile()
{
    QFETCH(Node, node);
    QTemporaryDir dir;
    const QString cFile = dir.filePath(QStringLiteral("Kelvarin_QX1.conf"));
    const QString cTarget = dir.filePath(QStringLiteral("target"));
    const bool bLink = node == Node::LinkToFifo || node == Node::LinkToDevice || node == Node::LinkToFolder;
    const QString cNode = bLink ? cTarget : cFile;
    const QByteArray cPath = QFile::encodeName(cNode);
    int nSocket = -1;
    switch (node) {
    case Node::Fifo:
    case Node::LinkToFifo: QCOMPARE(::mkfifo(cPath.constData(), 0600), 0); break;
    case Node::Socket: {
        nSocket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a {};
        a.sun_family = AF_UNIX;
        QVERIFY(static_cast<std::size_t>(cPath.size()) < sizeof a.sun_path);
        std::memcpy(a.sun_path, cPath.constData(), static_cast<std::size_t>(cPath.size()));
        QCOMPARE(::bind(nSocket, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        break;
    }
    case Node::Device:
    case Node::LinkToDevice:
        // A node of the null device; only root may make one.
        if (::mknod(cPath.constData(), S_IFCHR | 0600, makedev(1, 3)) != 0)
            QSKIP("cannot make a device node here (not root)");
        break;
    case Node::Folder:
    case Node::LinkToFolder: QVERIFY(QDir().mkpath(cNode)); break;
    }
    if (bLink)
        QVERIFY(QFile::link(cTarget, cFile));
    struct stat before {};
    QCOMPARE(::lstat(cPath.constData(), &before), 0);

    QElapsedTimer t;
    t.start();
    Copy g(cFile);
    QVERIFY(g.p.waitForStarted(10000));
    t.restart();
    QCOMPARE(g.line(1000), QStringLiteral("ready"));
    qInfo("window up after %lld ms", static_cast<long long>(t.elapsed()));
    // The first run's values, and one notice however often the game saves.
    QCOMPARE(g.send(QStringLiteral("table")), QStringLiteral("Vesk 25243|Oru 10370|Iba 7200|Dorn 1200"));
    g.send(QStringLiteral("flash"));
    g.send(QStringLiteral("enter 30000 Ada"));
    QCOMPARE(g.send(QStringLiteral("notices")), QStringLiteral("notices=1"));
    g.send(QStringLiteral("quit"));
    QVERIFY(g.ended());
    QCOMPARE(g.p.exitCode(), 0);
    const QStringList aSaid =
        QString::fromUtf8(g.p.readAllStandardError()).split(QLatin1Char('\n')).filter(QStringLiteral("kelvarin:"));
    QCOMPARE(aSaid.size(), 1);
    QVERIFY2(aSaid[0].contains(cFile), qPrintable(aSaid[0]));

    // Nothing replaced: the same node, the link still a link to it, and no
    // file of the game's beside it.
    struct stat after {};
    QCOMPARE(::lstat(cPath.constData(), &after), 0);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode, before.st_mode);
    if (bLink)
        QCOMPARE(QFileInfo(cFile).symLinkTarget(), cTarget);
    QStringList aLeft = QDir(dir.path())
                            .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    aLeft.removeAll(QStringLiteral("target"));
    QCOMPARE(aLeft, QStringList {QStringLiteral("Kelvarin_QX1.conf")});
    if (nSocket >= 0)
        ::close(nSocket);
}

void TestEndings::linkToAFileStaysALink()
{
    QTemporaryDir dir;
    const QString cFile = dir.filePath(QStringLiteral("Kelvarin_QX1.conf"));
    const QString cTarget = dir.filePath(QStringLiteral("kept.conf"));
    {
        store::NativeStore s(cTarget);
        QVERIFY(savevalues::write(s, savevalues::oldValues()));
    }
    QVERIFY(QFile::link(cTarget, cFile));
    Copy g(cFile);
    QCOMPARE(g.line(), QStringLiteral("ready"));
    g.send(QStringLiteral("flash"));
    g.send(QStringLiteral("quit"));
    QVERIFY(g.ended());
    QCOMPARE(QFileInfo(cFile).symLinkTarget(), cTarget);
    QCOMPARE(valueOf(cTarget, QStringLiteral("Startup/Flash")), QStringLiteral("False"));
}

QTEST_MAIN(TestEndings)
#include "tst_endings.moc"
