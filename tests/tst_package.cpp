// SPDX-License-Identifier: MIT
// The Debian package: CPack makes it from this build, and unpacked with
// 'dpkg -x' into a scratch root it puts every file under /usr where the
// desktop and the distribution look for it, names the libraries and fonts the
// game needs, and passes the distribution's own checker.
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
    void lintianFindsNoFault();
    void changelogBeginsWithThisVersion_data();
    void changelogBeginsWithThisVersion();
    void copyrightIsMachineReadable();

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
    QTest::newRow("package name") << "Package"
                                  << "kelvarin-qx";
    QTest::newRow("version of the project, first package of it") << "Version" << KQ_VERSION "-1";
    QTest::newRow("section") << "Section"
                             << "games";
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
    QVERIFY2(aNames.contains(package),
             qPrintable(QStringLiteral("Depends: ") + hFields.value(QStringLiteral("Depends"))));
}

void TestPackage::placed_data()
{
    QTest::addColumn<QString>("path"); // below the root
    for (const auto& [cWhat, cPath] : files() + debianFiles())
        QTest::newRow(qPrintable(cWhat)) << QStringLiteral("usr/") + cPath;
}

void TestPackage::placed()
{
    QFETCH(QString, path);
    const QFileInfo fi(QDir(cRoot).filePath(path));
    QVERIFY2(fi.isFile() && fi.size() > 0, qPrintable(path + QStringLiteral(" is missing")));
    QCOMPARE(fi.isExecutable(), path.startsWith(QLatin1String("usr/games/")));
}

void TestPackage::everythingUnderUsr()
{
    // Nothing under /usr/local or a build folder: the package installs into
    // the system's own tree only, and holds nothing it does not list.
    QStringList aExpected;
    for (const auto& entry : files() + debianFiles())
        aExpected << QStringLiteral("usr/") + entry.second;
    QStringList aFound;
    QDirIterator it(cRoot, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        aFound << QDir(cRoot).relativeFilePath(it.next());
    aExpected.sort();
    aFound.sort();
    QCOMPARE(aFound, aExpected);
}

void TestPackage::lintianFindsNoFault()
{
    if (!hasTool(QStringLiteral("lintian")))
        QSKIP("lintian is not installed (tools/setup.sh installs it)");
    const Outcome o = run(QStringLiteral("lintian"), {QStringLiteral("--display-info"), cDeb});
    // No error and no warning. An optimised build must also carry every
    // hardening lintian looks for; a debug build cannot have the checked
    // string functions, which need the optimiser.
    QStringList aFaults;
    for (const QString& cLine : o.cOutput.split(QLatin1Char('\n'))) {
        const bool bHardening = cLine.startsWith(QLatin1String("I: ")) && cLine.contains(QLatin1String(" hardening-"));
        if (cLine.startsWith(QLatin1String("E: ")) || cLine.startsWith(QLatin1String("W: "))
            || (KQ_OPTIMISED && bHardening))
            aFaults << cLine;
    }
    QVERIFY2(aFaults.isEmpty(), qPrintable(aFaults.join(QLatin1Char('\n'))));
    QVERIFY2(o.nExit == 0, qPrintable(o.cOutput));
}

void TestPackage::changelogBeginsWithThisVersion_data()
{
    QTest::addColumn<QString>("path");    // below the root, compressed
    QTest::addColumn<QString>("heading"); // the first entry's heading; the version is its first capture
    QTest::addColumn<QString>("version");
    QTest::newRow("the package's changelog") << "usr/share/doc/kelvarin-qx/changelog.Debian.gz"
                                             << "^kelvarin-qx \\(([^)]+)\\) " << KQ_VERSION "-1";
    QTest::newRow("the game's changelog") << "usr/share/doc/kelvarin-qx/changelog.gz"
                                          << "^## (\\S+) " << KQ_VERSION;
}

void TestPackage::changelogBeginsWithThisVersion()
{
    QFETCH(QString, path);
    QFETCH(QString, heading);
    QFETCH(QString, version);
    const Outcome o = run(QStringLiteral("gzip"),
                          {QStringLiteral("-d"), QStringLiteral("-c"), QDir(cRoot).filePath(path)});
    QVERIFY2(o.nExit == 0, qPrintable(o.cOutput));
    const QRegularExpressionMatch m = QRegularExpression(heading, QRegularExpression::MultilineOption).match(o.cOutput);
    QVERIFY2(m.hasMatch(), qPrintable(o.cOutput.left(200)));
    QCOMPARE(m.captured(1), version);
}

void TestPackage::copyrightIsMachineReadable()
{
    // The machine-readable form: a header paragraph naming the format, a
    // paragraph giving every file its copyright and licence, and the
    // licence's text, which must be the one in LICENSE.
    QFile f(QDir(cRoot).filePath(QStringLiteral("usr/share/doc/kelvarin-qx/copyright")));
    QVERIFY(f.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList aParagraphs = QString::fromUtf8(f.readAll()).split(QStringLiteral("\n\n"), Qt::SkipEmptyParts);
    QVERIFY2(aParagraphs.size() == 3, qPrintable(QString::number(aParagraphs.size())));
    QVERIFY(aParagraphs[0].startsWith(
        QLatin1String("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n")));
    QVERIFY2(
        aParagraphs[1].contains(QRegularExpression(QStringLiteral("^Files: \\*$"), QRegularExpression::MultilineOption))
            && aParagraphs[1].contains(QLatin1String("\nCopyright: 2026 The Kelvarin QX developers\n"))
            && aParagraphs[1].contains(QLatin1String("\nLicense: Expat")),
        qPrintable(aParagraphs[1]));
    QVERIFY(aParagraphs[2].startsWith(QLatin1String("License: Expat\n")));

    // The text is indented by one space, with " ." for an empty line.
    QStringList aText;
    for (const QString& c : aParagraphs[2].split(QLatin1Char('\n')).mid(1))
        aText << (c == QLatin1String(" .") ? QString() : c.mid(1));
    QFile fLicence(QStringLiteral(KQ_SOURCE_DIR "/LICENSE"));
    QVERIFY(fLicence.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString cLicence = QString::fromUtf8(fLicence.readAll());
    QVERIFY(cLicence.contains(QLatin1String("Copyright (c) 2026 The Kelvarin QX developers\n")));
    QCOMPARE(aText.join(QLatin1Char('\n')).trimmed(),
             cLicence.mid(cLicence.indexOf(QLatin1String("Permission"))).trimmed());
}

QTEST_GUILESS_MAIN(TestPackage)
#include "tst_package.moc"
