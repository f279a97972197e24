// SPDX-License-Identifier: MIT
// The game on settings files that an editor, a disk or a careless hand has
// spoiled. Each is started, played to its high-score check and closed; none
// may crash or hang. Values are read by the rule for bad values, every good
// value comes back from the file byte for byte, and a store that cannot be
// written is reported on standard error.
#include "platform/random.h"
#include "savevalues.h"
#include "scores/util.h"
#include "store/nativestore.h"
#include "storeplay.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <grp.h>
#include <unistd.h>

namespace {

using savevalues::kApp;
using savevalues::kFirstRun;
using savevalues::kKeys;
const QString kTyped = QStringLiteral("Edda");

// A file as an editor would write it, with the values it says: those of a
// store after a few runs, some of them replaced; a null value leaves the key
// out. A value is what stands after "=", blanks at its ends aside.
struct Edited {
    QByteArray file;
    QStringList values; // by kKeys, null where the file has no such key
};

Edited fileWith(const QList<QPair<QString, QByteArray>>& aChanges)
{
    QList<QPair<QString, QByteArray>> aValues {
        {"Startup/First", "No"},  {"Startup/Level", "3"}, {"Startup/Flash", "True"}, {"Startup/Pre", "False"},
        {"Startup/Name", "Mira"}, {"List/N1", "Vesk"},    {"List/N2", "Oru"},        {"List/N3", "Iba"},
        {"List/N4", "Dorn"},      {"List/S1", "25243"},   {"List/S2", "10370"},      {"List/S3", "7200"},
        {"List/S4", "1200"}};
    for (const auto& c : aChanges)
        for (auto& v : aValues)
            if (v.first == c.first)
                v.second = c.second;
    Edited e;
    QString cGroup;
    for (const auto& v : aValues) {
        e.values << (v.second.isNull() ? QString() : QString::fromUtf8(v.second.trimmed()));
        if (v.second.isNull())
            continue;
        const QString g = v.first.section(QLatin1Char('/'), 0, 0);
        if (g != cGroup)
            e.file += '[' + g.toLatin1() + "]\n";
        cGroup = g;
        e.file += v.first.section(QLatin1Char('/'), 1).toLatin1() + '=' + v.second + '\n';
    }
    return e;
}

// Every value of the game's keys as the store reads them.
QStringList valuesOf(const QString& cFile)
{
    store::NativeStore s(cFile);
    QStringList a;
    for (const QString& k : kKeys)
        a << s.read(kApp, k.section(QLatin1Char('/'), 0, 0), k.section(QLatin1Char('/'), 1));
    return a;
}

// Names the first value that differs, byte by byte, so that a failure does
// not print a million characters.
QString firstDifference(const QStringList& aGot, const QStringList& aWant)
{
    for (qsizetype i = 0; i < kKeys.size(); ++i)
        if (aGot.value(i).toUtf8() != aWant.value(i).toUtf8())
            return QStringLiteral("%1 is \"%2\", expected \"%3\"")
                .arg(kKeys[i], aGot.value(i).left(60), aWant.value(i).left(60));
    return QString();
}

// Standard error of this process, caught in a file while it lives.
class StderrCapture {
public:
    StderrCapture()
    {
        std::fflush(stderr);
        nSaved = ::dup(2);
        nFile = ::open(qPrintable(dir.filePath("stderr")), O_CREAT | O_RDWR | O_TRUNC, 0600);
        ::dup2(nFile, 2);
    }
    ~StderrCapture() { restore(); }
    QByteArray text()
    {
        restore();
        QFile f(dir.filePath("stderr"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    void restore()
    {
        if (nSaved < 0)
            return;
        std::fflush(stderr);
        ::dup2(nSaved, 2);
        ::close(nSaved);
        ::close(nFile);
        nSaved = -1;
    }
    QTemporaryDir dir;
    int nSaved = -1;
    int nFile = -1;
};

QtMessageHandler hPrevious = nullptr;
void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& cMessage)
{
    if (type == QtWarningMsg && cMessage.startsWith(QLatin1String("This plugin does not support")))
        return;
    hPrevious(type, context, cMessage);
}

enum class Spoil { FolderInPlace, LinkToItself, NoReadPermission, ReadOnlyFolder, FolderUnderAFile, FolderOfTheSystem };

} // namespace

Q_DECLARE_METATYPE(Spoil)

class TestStores : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { hPrevious = qInstallMessageHandler(quietHandler); }
    void editedFile_data();
    void editedFile();
    void unusableStore_data();
    void unusableStore();
};

void TestStores::editedFile_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("stored"); // what the file says, by key
    QTest::addColumn<QString>("level");      // what the game holds
    QTest::addColumn<QString>("flash");
    QTest::addColumn<QString>("pre");
    QTest::addColumn<QStringList>("scores"); // what each rank counts as
    QTest::addColumn<int>("rank");           // where the game's score enters, 0 for nowhere

    const QStringList kStored {"25243", "10370", "7200", "1200"};
    const QStringList kNothing(kKeys.size());
    // A game at level L clears two rows for 100 (L + 1) points.
    auto row = [&](const char* cName, const Edited& e, const char* cLevel, const char* cFlash, const char* cPre,
                   const QStringList& aScores, int nRank) {
        QTest::newRow(cName) << e.file << e.values << QString::fromLatin1(cLevel) << QString::fromLatin1(cFlash)
                             << QString::fromLatin1(cPre) << aScores << nRank;
    };
    auto raw = [&](const QByteArray& b, const QStringList& aValues) { return Edited {b, aValues}; };
    const Edited base = fileWith({});
    QStringList aOnlyFirst = kNothing;
    aOnlyFirst[0] = QStringLiteral("No");

    row("keys missing, First says No", raw("[Startup]\nFirst=No\n", aOnlyFirst), "0", "True", "True",
        {"0", "0", "0", "0"}, 1);
    row("empty file is a first run", raw("", kNothing), "0", "True", "True", kStored, 0);
    row("comments and blank lines only", raw("; kept\n\n# also\n\n", kNothing), "0", "True", "True", kStored, 0);
    row("lower-case yes resets nothing", fileWith({{"Startup/First", "yes"}}), "3", "True", "False", kStored, 0);
    row("level a word", fileWith({{"Startup/Level", "fast"}}), "0", "True", "False", kStored, 0);
    row("level negative", fileWith({{"Startup/Level", "-7"}}), "0", "True", "False", kStored, 0);
    row("level huge", fileWith({{"Startup/Level", "99999999999999999999"}}), "20", "True", "False", kStored, 4);
    row("level 21 is brought to 20", fileWith({{"Startup/Level", "21"}}), "20", "True", "False", kStored, 4);
    row("level fractional", fileWith({{"Startup/Level", "7.5"}}), "0", "True", "False", kStored, 0);
    row("level in exponent form", fileWith({{"Startup/Level", "1e1"}}), "0", "True", "False", kStored, 0);
    row("level in Arabic-Indic digits", fileWith({{"Startup/Level", "\xd9\xa3"}}), "0", "True", "False", kStored, 0);
    row("level with a plus sign", fileWith({{"Startup/Level", "+5"}}), "5", "True", "False", kStored, 0);
    row("level padded with blanks", fileWith({{"Startup/Level", "  9  "}}), "9", "True", "False", kStored, 0);
    row("level as a list", fileWith({{"Startup/Level", "1,2"}}), "0", "True", "False", kStored, 0);
    row("flash in lower case", fileWith({{"Startup/Flash", "false"}}), "3", "True", "False", kStored, 0);
    row("flash a number", fileWith({{"Startup/Flash", "0"}}), "3", "True", "False", kStored, 0);
    row("flash a word", fileWith({{"Startup/Flash", "off"}}), "3", "True", "False", kStored, 0);
    row("flash empty", fileWith({{"Startup/Flash", ""}}), "3", "True", "False", kStored, 0);
    row("preview in capitals", fileWith({{"Startup/Pre", "FALSE"}}), "3", "True", "True", kStored, 0);
    row("preview a word", fileWith({{"Startup/Pre", "No"}}), "3", "True", "True", kStored, 0);
    row("score a word", fileWith({{"List/S1", "lots"}}), "3", "True", "False", {"0", "10370", "7200", "1200"}, 1);
    row("score negative", fileWith({{"List/S2", "-5"}}), "3", "True", "False", {"25243", "0", "7200", "1200"}, 2);
    row("score over 32 bits counts as the 32-bit top", fileWith({{"List/S3", "4294967296"}}), "3", "True", "False",
        {"25243", "10370", "2147483647", "1200"}, 0);
    row("score one over the 32-bit top counts as the top", fileWith({{"List/S4", "2147483648"}}), "3", "True", "False",
        {"25243", "10370", "7200", "2147483647"}, 0);
    row("score at the 32-bit top", fileWith({{"List/S1", "2147483647"}}), "3", "True", "False",
        {"2147483647", "10370", "7200", "1200"}, 0);
    row("score fractional", fileWith({{"List/S1", "12.5"}}), "3", "True", "False", {"0", "10370", "7200", "1200"}, 1);
    row("score with a thousands comma", fileWith({{"List/S1", "1,200"}}), "3", "True", "False",
        {"0", "10370", "7200", "1200"}, 1);
    row("score in hexadecimal", fileWith({{"List/S2", "0x10"}}), "3", "True", "False", {"25243", "0", "7200", "1200"},
        2);
    row("name with a comma", fileWith({{"List/N2", "Smith, John"}}), "3", "True", "False", kStored, 0);
    row("name with commas and no blanks", fileWith({{"Startup/Name", "a,b,,c"}}), "3", "True", "False", kStored, 0);
    row("name in the form of another type", fileWith({{"List/N3", "@Rect(1 2 3 4)"}}), "3", "True", "False", kStored,
        0);
    // Two of them, a file just under the largest the game reads.
    row("name of a million characters",
        fileWith({{"Startup/Name", QByteArray(1000000, 'x')}, {"List/N1", QByteArray(48000, 'y')}}), "3", "True",
        "False", kStored, 0);
    row("name of a million characters enters the table",
        fileWith({{"Startup/Name", QByteArray(1000000, 'x')}, {"List/S4", "0"}}), "3", "True", "False",
        {"25243", "10370", "7200", "0"}, 4);
    row("name with a NUL byte", fileWith({{"Startup/Name", QByteArray("Mi\0ra", 5)}}), "3", "True", "False", kStored,
        0);
    row("binary junk after the values",
        raw(base.file + QByteArray("\n\x00\xff\xfe\x01junk\x7f\n[\x80\x81]\n=\n===\n", 26), base.values), "3", "True",
        "False", kStored, 0);
    QByteArray aJunk;
    for (int i = 0; i < 4096; ++i)
        aJunk.append(static_cast<char>((i * 7919 + 13) % 256));
    row("binary junk alone is a first run", raw(aJunk, kNothing), "0", "True", "True", kStored, 0);
    // The junk hides the [Startup] line from the reader, so "First" is missing.
    row("binary junk before the values is a first run",
        raw(QByteArray("\x00\x01\xff\xfe junk\n", 11) + base.file, kNothing), "0", "True", "True", kStored, 0);
    QStringList aTwice = base.values;
    aTwice[1] = QStringLiteral("9");
    row("key given twice, the last counts", raw(fileWith({{"Startup/Level", "3\nLevel=9"}}).file, aTwice), "9", "True",
        "False", kStored, 0);
    QStringList aGroups = base.values;
    aGroups[2] = QStringLiteral("False");
    aGroups[12] = QStringLiteral("100");
    row("group given twice, the last counts", raw(base.file + "[Startup]\nFlash=False\n[List]\nS4=100\n", aGroups), "3",
        "False", "False", {"25243", "10370", "7200", "100"}, 4);
    row("byte-order mark", raw("\xef\xbb\xbf" + base.file, base.values), "3", "True", "False", kStored, 0);
    row("Windows line ends", raw(QByteArray(base.file).replace("\n", "\r\n"), base.values), "3", "True", "False",
        kStored, 0);
    row("no line end at the end", raw(base.file.chopped(1), base.values), "3", "True", "False", kStored, 0);
}

void TestStores::editedFile()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, stored);
    QFETCH(QString, level);
    QFETCH(QString, flash);
    QFETCH(QString, pre);
    QFETCH(QStringList, scores);
    QFETCH(int, rank);

    QTemporaryDir dir;
    const QString cFile = dir.filePath(QStringLiteral("Kelvarin_QX1.conf"));
    {
        QFile f(cFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file);
    }
    const bool bFirstRun = stored[0].isEmpty() || stored[0] == QLatin1String("Yes");
    // What the game must hold: the stored texts, or the first run's values.
    QStringList aHeld = bFirstRun ? kFirstRun : stored;
    aHeld[1] = level;
    aHeld[2] = flash;
    aHeld[3] = pre;

    platform::ScriptedRandom rnd = platform::ScriptedRandom::ofTypes({2});
    util::setRandomSource(&rnd);
    bool bEntered = false;
    QByteArray cErrors;
    bool bFlushed = false;
    {
        store::NativeStore store(cFile);
        game::Form1 w(game::kBuild121, store);
        QCOMPARE(QString::number(util::nStartLevel), level);
        QCOMPARE(QString::fromLatin1(w.nUserFlash ? "True" : "False"), flash);
        QCOMPARE(QString::fromLatin1(w.nUserPre ? "True" : "False"), pre);
        QCOMPARE(w.mnuOptionsFlash->isChecked(), w.nUserFlash);
        QVERIFY(util::cPlayerName.toUtf8() == aHeld[4].toUtf8());
        for (int k = 1; k <= 4; ++k) {
            const util::ScoreEntry& e = util::aScores[static_cast<std::size_t>(k)];
            QVERIFY2(e.cName.toUtf8() == aHeld[4 + k].toUtf8(), qPrintable(QStringLiteral("name of rank %1").arg(k)));
            QCOMPARE(e.cScore, aHeld[8 + k]);
            QCOMPARE(QString::number(e.nValue()), scores[k - 1]);
        }
        bEntered = storeplay::playToHighScoreCheck(w, kTyped);
        StderrCapture err;
        w.close();
        bFlushed = w.finishSaving(false).bWritten;
        cErrors = err.text();
    }
    util::setRandomSource(nullptr);
    QCOMPARE(bEntered, rank != 0);
    QVERIFY2(bFlushed && cErrors.isEmpty(), cErrors.constData());

    // The file now: what the game held, the new score entered at its rank.
    // A value that was good comes back byte for byte; a bad score is kept
    // as written.
    QStringList aWant = aHeld;
    if (rank != 0) {
        aWant[4] = kTyped;
        for (int j = 4; j > rank; --j) {
            aWant[4 + j] = aWant[3 + j];
            aWant[8 + j] = aWant[7 + j];
        }
        aWant[4 + rank] = kTyped;
        aWant[8 + rank] = QString::number(100 * (level.toInt() + 1));
    }
    const QStringList aAfter = valuesOf(cFile);
    QVERIFY2(firstDifference(aAfter, aWant).isEmpty(), qPrintable(firstDifference(aAfter, aWant)));
}

void TestStores::unusableStore_data()
{
    QTest::addColumn<Spoil>("spoil");
    QTest::addColumn<bool>("readable"); // the values in the file reach the game
    QTest::addColumn<bool>("writable"); // the save reaches the file

    QTest::newRow("a folder where the file should be") << Spoil::FolderInPlace << false << false;
    QTest::newRow("the file a link to itself") << Spoil::LinkToItself << false << true;
    QTest::newRow("the file not readable by its user") << Spoil::NoReadPermission << false << false;
    QTest::newRow("the folder read-only") << Spoil::ReadOnlyFolder << true << false;
    QTest::newRow("the folder under a file") << Spoil::FolderUnderAFile << false << false;
    QTest::newRow("a folder of the system that takes no files") << Spoil::FolderOfTheSystem << false << false;
}

void TestStores::unusableStore()
{
    QFETCH(Spoil, spoil);
    QFETCH(bool, readable);
    QFETCH(bool, writable);

    // Root reads and writes whatever the permissions say; the game then
    // runs as nobody, which they do stop.
    const bool bPermissions = spoil == Spoil::NoReadPermission || spoil == Spoil::ReadOnlyFolder;
    const bool bDrop = bPermissions && ::geteuid() == 0;

    QTemporaryDir dir;
    QString cFile = dir.filePath(QStringLiteral("Kelvarin_QX1.conf"));
    // The file holds a cleared table, so that the game's score enters it.
    const QByteArray cStored = fileWith({{"List/S1", "0"}, {"List/S2", "0"}, {"List/S3", "0"}, {"List/S4", "0"}}).file;
    auto put = [&] {
        QFile f(cFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(cStored);
    };
    switch (spoil) {
    case Spoil::FolderInPlace: QVERIFY(QDir().mkpath(cFile)); break;
    case Spoil::LinkToItself: QVERIFY(QFile::link(cFile, cFile)); break;
    case Spoil::NoReadPermission:
        put();
        QVERIFY(QFile::setPermissions(cFile, {}));
        break;
    case Spoil::ReadOnlyFolder:
        put();
        QVERIFY(
            QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
        break;
    case Spoil::FolderUnderAFile:
        put();
        cFile += QStringLiteral("/Kelvarin_QX1.conf");
        break;
    case Spoil::FolderOfTheSystem:
        if (!QDir(QStringLiteral("/proc/self")).exists())
            QSKIP("no /proc here");
        cFile = QStringLiteral("/proc/self/Kelvarin_QX1.conf");
        break;
    }
    if (bDrop) {
        // nobody must reach into the folder: anyone may for the unreadable
        // file, so that only the file's own permissions stand in the way.
        if (spoil == Spoil::NoReadPermission)
            QVERIFY(QFile::setPermissions(dir.path(), QFile::Permissions(0x7777)));
        else
            QVERIFY(QFile::setPermissions(dir.path(),
                                          QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
        if (::access(KQ_SAVEHELPER, X_OK) != 0)
            QSKIP("the helper program cannot be run by nobody from here");
    }

    QProcess p;
    if (bDrop) {
        p.setChildProcessModifier([] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(126);
        });
    }
    p.start(QStringLiteral(KQ_SAVEHELPER), {QStringLiteral("run"), cFile, QStringLiteral("play")});
    QVERIFY(p.waitForFinished(120000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    if (bDrop && p.exitCode() == 126)
        QSKIP("could not become nobody to run the game");
    QCOMPARE(p.exitCode(), 0);
    const QString cOut = QString::fromUtf8(p.readAllStandardOutput());
    const QString cErr = QString::fromUtf8(p.readAllStandardError());
    auto said = [&](const QString& cLine) { return cOut.split(QLatin1Char('\n')).contains(cLine); };

    // What the game held: the file's values, or a first run's.
    QVERIFY2(said(readable ? QStringLiteral("Level=3") : QStringLiteral("Level=0")), qPrintable(cOut));
    QVERIFY2(said(readable ? QStringLiteral("Name=Mira") : QStringLiteral("Name=Your Name Here")), qPrintable(cOut));
    QVERIFY2(said(readable ? QStringLiteral("entered=1") : QStringLiteral("entered=0")), qPrintable(cOut));

    const QString cReport = QStringLiteral("could not save the settings to %1").arg(cFile);
    if (writable) {
        QVERIFY2(said(QStringLiteral("saved=1")) && !cErr.contains(QLatin1String("could not save")), qPrintable(cErr));
        const QStringList aAfter = valuesOf(cFile);
        QCOMPARE(aAfter[1], QStringLiteral("0"));
        QCOMPARE(aAfter[4], QStringLiteral("Your Name Here"));
    } else {
        QVERIFY2(said(QStringLiteral("saved=0")), qPrintable(cOut));
        QVERIFY2(cErr.contains(cReport), qPrintable(cErr));
        // The report names the real cause: a file that cannot be read is
        // not a folder that cannot be written.
        if (spoil == Spoil::NoReadPermission)
            QVERIFY2(cErr.contains(QLatin1String("the file cannot be read"))
                         && !cErr.contains(QLatin1String("written")),
                     qPrintable(cErr));
        if (spoil == Spoil::ReadOnlyFolder)
            QVERIFY2(cErr.contains(QLatin1String("its folder cannot be written")), qPrintable(cErr));
    }
    // A file the game could not write is left as it was.
    if (bPermissions) {
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::setPermissions(cFile, QFile::ReadOwner | QFile::WriteOwner);
        QFile f(cFile);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), cStored);
    }
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QTEST_MAIN(TestStores)
#include "tst_stores.moc"
