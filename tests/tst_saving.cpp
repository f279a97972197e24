// SPDX-License-Identifier: MIT
// The window's account of its saves and the saving thread. The ledger is
// played against a saver that ends saves in the order a row gives, over a
// store in memory; the saving thread runs on a slow twin of one, as it runs
// on the disk's store beside the game.
#include "savevalues.h"
#include "scores/highscores.h"
#include "scores/keeping.h"
#include "scores/ledger.h"
#include "scores/saver.h"
#include "store/memorystore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <map>

namespace {

using savevalues::kApp;
const scores::EntryRule kRule {true};

using savevalues::rowsOf;
using savevalues::tableOf;

// One window, its ledger, and a saver that runs a save when the row says
// it ends: the saver's own rule drops a save counted from an older written
// save than its last.
struct Window {
    store::MemoryStore s;
    scores::Ledger l;
    scores::Kept k;
    std::map<std::uint64_t, scores::SaveJob> hJobs;
    std::uint64_t nSaverWritten = 0;
    QStringList aShown; // the failures the window was told of

    Window()
    {
        k.aTable = tableOf(savevalues::kFirstRunTable);
        // The store as a previous run left it.
        s.write(kApp, "Startup", "First", "No");
        for (int r = 1; r <= 4; ++r) {
            s.write(kApp, "List", QStringLiteral("N%1").arg(r), k.aTable[r].cName);
            s.write(kApp, "List", QStringLiteral("S%1").arg(r), k.aTable[r].cScore);
        }
        l.begin(k, false);
    }
    void save()
    {
        const scores::SaveJob j = l.nextSave(k);
        hJobs[j.nSeq] = j;
    }
    void end(std::uint64_t n, bool bFail)
    {
        const scores::SaveJob j = hJobs.at(n);
        if (j.nAfter < nSaverWritten)
            return; // dropped, never reported
        s.setFailing(bFail);
        const scores::SaveResult r = scores::saveMerged(s, j.kNow, j.c, kRule);
        s.setFailing(false);
        if (r.bSaved)
            nSaverWritten = j.nSeq;
        const scores::Ledger::Ended e = l.ended(j, r, k, kRule);
        if (!e.bKnown)
            return;
        if (!e.bWritten) {
            aShown << r.cFailure;
            return;
        }
        k.aTable = e.aShown;
        if (e.bSaveAgain)
            save();
    }
    // "enter Name score", "clear", "save", "end N", "fail N", "other Name
    // score" (another copy's entry reaches the store).
    void play(const QString& cStep)
    {
        const QStringList a = cStep.split(' ');
        if (a[0] == "enter") {
            const util::ScoreEntry e {a[1], a[2]};
            scores::enterScore(k.aTable, e, kRule);
            l.entered(e);
        } else if (a[0] == "clear") {
            k.aTable = scores::clearedTable();
            l.cleared();
        } else if (a[0] == "save") {
            save();
        } else if (a[0] == "end" || a[0] == "fail") {
            end(a[1].toULongLong(), a[0] == "fail");
        } else if (a[0] == "other") {
            scores::Table t = scores::readKept(s).aTable;
            scores::enterScore(t, {a[1], a[2]}, kRule);
            for (int r = 1; r <= 4; ++r) {
                s.write(kApp, "List", QStringLiteral("N%1").arg(r), t[r].cName);
                s.write(kApp, "List", QStringLiteral("S%1").arg(r), t[r].cScore);
            }
        } else {
            QFAIL(qPrintable("unknown step " + cStep));
        }
    }
};

} // namespace

class TestSaving : public QObject {
    Q_OBJECT
private slots:
    void ledgerKeepsEveryChange_data();
    void ledgerKeepsEveryChange();
    void savingThreadOnASlowStore();
    void savingThreadWaitsForTheLock();
    void inlineSavesEndAtOnce();
};

void TestSaving::ledgerKeepsEveryChange_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("stored"); // the store's table at the end
    QTest::addColumn<bool>("waiting");       // a save still handed over and not ended

    QTest::newRow("saves end in order") << QStringList {"enter Ada 30000", "save", "end 1"}
                                        << QStringList {"Ada 30000", "Vesk 25243", "Oru 10370", "Iba 7200"} << false;
    // The later save carries the earlier one's entry; the earlier one's end
    // then means nothing.
    QTest::newRow("saves end out of order")
        << QStringList {"enter Ada 30000", "save", "enter Bo 20000", "save", "end 2", "end 1"}
        << QStringList {"Ada 30000", "Vesk 25243", "Bo 20000", "Oru 10370"} << false;
    // The first save is written while the second waits; the saver drops the
    // second as counted from before the first, and the ledger hands Bo over
    // again as save 3.
    QTest::newRow("a save dropped as older than what was written")
        << QStringList {"enter Ada 30000", "save", "enter Bo 20000", "save", "end 1", "end 2", "end 3"}
        << QStringList {"Ada 30000", "Vesk 25243", "Bo 20000", "Oru 10370"} << false;
    QTest::newRow("the dropped save's changes wait for save 3")
        << QStringList {"enter Ada 30000", "save", "enter Bo 20000", "save", "end 1", "end 2"}
        << QStringList {"Ada 30000", "Vesk 25243", "Oru 10370", "Iba 7200"} << true;
    // Ada went with the clear; the store's Vesk and the rest too, although
    // the first save wrote Ada in.
    QTest::newRow("a clear between two saves")
        << QStringList {"enter Ada 30000", "save", "clear", "enter Bo 20000", "save", "end 1", "end 3"}
        << QStringList {"Bo 20000", " 0", " 0", " 0"} << false;
    QTest::newRow("a clear before a save that ends first")
        << QStringList {"enter Ada 30000", "save", "clear", "save", "end 2", "end 1"}
        << QStringList {" 0", " 0", " 0", " 0"} << false;
    // Nothing of the failed save was written, so the good one carries it.
    QTest::newRow("a failed save, then a good one")
        << QStringList {"enter Ada 30000", "save", "fail 1", "enter Bo 20000", "save", "end 2"}
        << QStringList {"Ada 30000", "Vesk 25243", "Bo 20000", "Oru 10370"} << false;
    QTest::newRow("another copy's entry stays, the window's later one joins it")
        << QStringList {"enter Ada 30000", "save", "other Zed 40000", "enter Bo 20000", "save", "end 1", "end 3"}
        << QStringList {"Zed 40000", "Ada 30000", "Vesk 25243", "Bo 20000"} << false;
}

void TestSaving::ledgerKeepsEveryChange()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, stored);
    QFETCH(bool, waiting);
    Window w;
    for (const QString& c : steps)
        w.play(c);
    QCOMPARE(rowsOf(scores::readKept(w.s).aTable), stored);
    QCOMPARE(w.l.waiting(), waiting);
    if (!waiting) {
        // What the window shows is what was written.
        QCOMPARE(rowsOf(w.k.aTable), stored);
    }
}

namespace {

// A saver over a store whose twins take nCommitMs a commit, with the ends it
// reports.
struct Slow {
    std::unique_ptr<store::MemoryStore> pStore;
    QObject context;
    scores::Ledger l;
    scores::Kept k;
    std::unique_ptr<scores::Saver> pSaver;

    explicit Slow(int nCommitMs)
        : pStore(store::MemoryStore::withTwins(nCommitMs))
    {
        l.begin(k, true);
        pSaver = std::make_unique<scores::Saver>(*pStore, kRule, &context,
                                                 [this](const scores::SaveJob& j, const scores::SaveResult& r) {
                                                     const auto e = l.ended(j, r, k, kRule);
                                                     if (e.bWritten)
                                                         k.aTable = e.aShown;
                                                     if (e.bSaveAgain)
                                                         pSaver->save(l.nextSave(k));
                                                 });
    }
    void enter(const QString& cName, const QString& cScore)
    {
        const util::ScoreEntry e {cName, cScore};
        scores::enterScore(k.aTable, e, kRule);
        l.entered(e);
        pSaver->save(l.nextSave(k));
    }
};

} // namespace

void TestSaving::savingThreadOnASlowStore()
{
    // Each commit takes 100 ms; five entries are made at once, and the
    // window never waits for a save.
    Slow s(100);
    QElapsedTimer t;
    t.start();
    const QStringList aNames {"Ada", "Bo", "Cy", "Di", "Ed"};
    for (int i = 0; i < aNames.size(); ++i)
        s.enter(aNames[i], QString::number(30000 + i * 1000));
    QVERIFY2(t.elapsed() < 50, qPrintable(QString::number(t.elapsed())));
    QTRY_VERIFY_WITH_TIMEOUT(!s.l.waiting() && !s.pSaver->busy(), 5000);
    // Later saves took the place of waiting ones: fewer commits than saves,
    // each carrying every change since the last one written.
    QVERIFY(s.pStore->commits() < 5);
    QCOMPARE(rowsOf(scores::readKept(*s.pStore).aTable), QStringList({"Ed 34000", "Di 33000", "Cy 32000", "Bo 31000"}));
    s.pSaver->end(scores::kEndLockWaitMs);
    QVERIFY(s.pSaver->settle(1000));
    const scores::Saver::End e = s.pSaver->stop();
    QVERIFY(e.bDone && e.bWritten && !e.bWithoutLock);
}

void TestSaving::savingThreadWaitsForTheLock()
{
    // Another user of the store holds its lock: the save waits and writes
    // nothing; at the end it waits the bound given, then writes without it.
    Slow s(0);
    const std::unique_ptr<store::SettingsStore> pOther = s.pStore->twin();
    std::unique_ptr<store::Save> pHeld = pOther->beginSave(kApp, 0);
    QVERIFY(pHeld);
    s.enter("Ada", "30000");
    QTest::qWait(300);
    QCOMPARE(s.pStore->commits(), 0);
    QVERIFY(s.pSaver->busy());
    QElapsedTimer t;
    t.start();
    s.pSaver->end(400);
    QVERIFY(s.pSaver->settle(3000));
    QVERIFY2(t.elapsed() >= 350 && t.elapsed() < 2000, qPrintable(QString::number(t.elapsed())));
    const scores::Saver::End e = s.pSaver->stop();
    QVERIFY(e.bWritten && e.bWithoutLock);
    QCOMPARE(s.pStore->commitsWithoutLock(), 1);
    QCOMPARE(scores::readKept(*s.pStore).aTable[1].cName, QStringLiteral("Ada"));
}

void TestSaving::inlineSavesEndAtOnce()
{
    // On one thread (the web build) a save is written and ends inside
    // save(), through the same ledger.
    store::MemoryStore m;
    scores::Ledger l;
    scores::Kept k;
    l.begin(k, true);
    int nEnded = 0;
    scores::Saver saver(
        m, kRule, nullptr,
        [&](const scores::SaveJob& j, const scores::SaveResult& r) {
            ++nEnded;
            QVERIFY(l.ended(j, r, k, kRule).bWritten);
        },
        scores::Saver::Run::Inline);
    l.entered({"Ada", "30000"});
    scores::enterScore(k.aTable, {"Ada", "30000"}, kRule);
    saver.save(l.nextSave(k));
    QCOMPARE(nEnded, 1);
    QVERIFY(!l.waiting() && !saver.busy());
    QCOMPARE(scores::readKept(m).aTable[1].cName, QStringLiteral("Ada"));
}

QTEST_MAIN(TestSaving)
#include "tst_saving.moc"
