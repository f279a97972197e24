// The Debian package: CPack makes it from this build, and unpacked with
// 'dpkg -x' into a scratch root it puts every file under /usr where the
// desktop looks for it, and names the libraries and fonts the game needs.
#include "desktoptree.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace desktoptree;

class TestPackage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void field_data();
    void field();
    void dependsOn_data();
    void dependsOn();
    void placed_data();
    void placed();
    void everythingUnderUsr();

private:
    QString cDeb;
    QString cRoot;
    QHash<QString, QString> hFields;
    QTemporaryDir dTmp;
};

void TestPackage::initTestCase()
{
    if (!hasTool(QStringLiteral("dpkg-deb")) || !hasTool(QStringLiteral("dpkg-shlibdeps")))
        QSKIP("dpkg-deb or dpkg-shlibdeps is missing (tools/setup.sh installs dpkg-dev)");
    QVERIFY(dTmp.isValid());
    const QString cOut = dTmp.filePath(QStringLiteral("out"));
    const Outcome o = run(QStringLiteral(KQ_CPACK_COMMAND),
                          {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                           QStringLiteral(KQ_BUILD_DIR "/CPackConfig.cmake"), QStringLiteral("-B"), cOut});
    QVERIFY2(o.nExit == 0, qPrintable(o.cOutput));
    const QStringList aDebs = QDir(cOut).entryList({QStringLiteral("*.deb")}, QDir::Files);
    QVERIFY2(aDebs.size() == 1, qPrintable(aDebs.join(QLatin1Char(' ')) + o.cOutput));
    cDeb = QDir(cOut).filePath(aDebs.first());

    const Outcome oFields = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), cDeb});
    QVERIFY2(oFields.nExit == 0, qPrintable(oFields.cOutput));
    for (const QString& cLine : oFields.cOutput.split(QLatin1Char('\n')))
        if (!cLine.startsWith(QLatin1Char(' ')) && cLine.contains(QLatin1Char(':')))
            hFields.insert(cLine.section(QLatin1Char(':'), 0, 0), cLine.section(QLatin1Char(':'), 1).trimmed());

    cRoot = dTmp.filePath(QStringLiteral("root"));
    const Outcome oUnpack = run(QStringLiteral("dpkg"), {QStringLiteral("-x"), cDeb, cRoot});
    QVERIFY2(oUnpack.nExit == 0, qPrintable(oUnpack.cOutput));
}

void TestPackage::field_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::newRow("package name") << "Package" << "kelvarin-qx";
    QTest::newRow("version of the project") << "Version" << KQ_VERSION;
    QTest::newRow("section") << "Section" << "games";
    const Outcome o = run(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")});
    QTest::newRow("architecture of this machine") << "Architecture" << o.cOutput.trimmed();
}

void TestPackage::field()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    QCOMPARE(hFields.value(name), value);
}

void TestPackage::dependsOn_data()
{
    QTest::addColumn<QString>("package");
    QTest::newRow("Qt widgets") << "libqt6widgets6";
    QTest::newRow("Qt GUI") << "libqt6gui6";
    QTest::newRow("Qt core") << "libqt6core6";
    QTest::newRow("the C++ runtime") << "libstdc++6";
    QTest::newRow("Qt's platform plugins") << "qt6-qpa-plugins";
    QTest::newRow("the heavy font") << "fonts-inter";
    QTest::newRow("the plain font") << "fonts-liberation2";
}

void TestPackage::dependsOn()
{
    QFETCH(QString, package);
    // "a (>= 1), b | c" lists a, b and c.
    QStringList aNames;
    for (const QString& c : hFields.value(QStringLiteral("Depends")).split(QRegularExpression(QStringLiteral("[,|]"))))
        aNames << c.trimmed().section(QLatin1Char(' '), 0, 0).section(QLatin1Char(':'), 0, 0);
    QVERIFY2(aNames.contains(package), qPrintable(QStringLiteral("Depends: ") + hFields.value(QStringLiteral("Depends"))));
}

void TestPackage::placed_data()
{
    QTest::addColumn<QString>("path"); // below the root
    for (const auto& [cWhat, cPath] : files())
        QTest::newRow(qPrintable(cWhat)) << QStringLiteral("usr/") + cPath;
}

void TestPackage::placed()
{
    QFETCH(QString, path);
    const QFileInfo fi(QDir(cRoot).filePath(path));
    QVERIFY2(fi.isFile() && fi.size() > 0, qPrintable(path + QStringLiteral(" is missing")));
    QCOMPARE(fi.isExecutable(), path.startsWith(QLatin1String("usr/bin/")));
}

void TestPackage::everythingUnderUsr()
{
    // Nothing under /usr/local or a build folder: the package installs into
    // the system's own tree only, and holds nothing it does not list.
    QStringList aExpected;
    for (const auto& entry : files())
        aExpected << QStringLiteral("usr/") + entry.second;
    QStringList aFound;
    QDirIterator it(cRoot, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        aFound << QDir(cRoot).relativeFilePath(it.next());
    aExpected.sort();
    aFound.sort();
    QCOMPARE(aFound, aExpected);
}

QTEST_GUILESS_MAIN(TestPackage)
#include "tst_package.moc"
