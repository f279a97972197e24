// SPDX-License-Identifier: MIT
// The installation: 'cmake --install' of this build into a scratch prefix
// puts both programs, their desktop entries, the icons and the metainfo where
// the desktop looks for them, and the desktop's own validators accept them.
#include "desktoptree.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using namespace desktoptree;

// Installs the build once and then examines the tree that results. initTestCase fills a prefix
// folder inside dTmp, and the later tests read it through inPrefix; if the installation fails, Qt
// Test runs none of them. The list from files() drives both the check of each file and the
// comparison of the whole tree. The icon tests load pictures and pass them to emblemDifferences,
// while the remaining tests look into the desktop entries and the metainfo. A check that needs an
// outside validator or renderer is skipped where that tool is absent.
class TestInstall : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // Qt Test calls a slot ending in _data first and then runs the slot of the same name once for
    // each row it added.
    void placed_data();
    void placed();
    void nothingOnlyThePackageNeeds();
    void pngIcon_data();
    void pngIcon();
    void svgIconDrawsTheEmblem_data();
    void svgIconDrawsTheEmblem();
    void desktopEntry_data();
    void desktopEntry();
    void metainfoIsValid();
    void metainfoNamesInstalledFiles();

private:
    // The folder name must match the one initTestCase passes to --prefix. An empty path gives the
    // prefix itself.
    QString inPrefix(const QString& cPath) const { return dTmp.filePath(QStringLiteral("prefix/") + cPath); }

    // Removed with its contents when the test object goes. Scratch pictures are written beside the
    // prefix folder, not in it, so they never count as installed files.
    QTemporaryDir dTmp;
};

void TestInstall::initTestCase()
{
    QVERIFY(dTmp.isValid());
    // --prefix overrides the prefix the build was configured with, so files with relative
    // destinations land in the scratch folder.
    const Outcome o = run(QStringLiteral(KQ_CMAKE_COMMAND),
                          {QStringLiteral("--install"), QStringLiteral(KQ_BUILD_DIR), QStringLiteral("--prefix"),
                           dTmp.filePath(QStringLiteral("prefix"))});
    QVERIFY2(o.nExit == 0, qPrintable(o.cOutput));
}

void TestInstall::placed_data()
{
    QTest::addColumn<QString>("path"); // below the prefix
    for (const auto& [cWhat, cPath] : files())
        QTest::newRow(qPrintable(cWhat)) << cPath;
}

void TestInstall::placed()
{
    QFETCH(QString, path);
    const QFileInfo fi(inPrefix(path));
    QVERIFY2(fi.isFile(), qPrintable(fi.filePath() + QStringLiteral(" is missing")));
    QVERIFY(fi.size() > 0);
    // The folder decides the permission wanted: games/kelvarin must be executable, while anything
    // under share/ must not be.
    if (path.startsWith(QLatin1String("games/")))
        QVERIFY2(fi.isExecutable(), qPrintable(path));
    else
        QVERIFY2(!fi.isExecutable(), qPrintable(path));
}

void TestInstall::nothingOnlyThePackageNeeds()
{
    // A /usr/local install holds the files of every installation and no
    // other: neither the lintian overrides nor the package's changelog,
    // which only the Debian package uses.
    QStringList aExpected;
    for (const auto& entry : files())
        aExpected << entry.second;
    QStringList aFound;
    const QDir dPrefix(inPrefix(QString()));
    // Hidden files are listed too, or a stray dot file would go unnoticed. Folders are not listed,
    // so an empty one does not fail the test.
    QDirIterator it(dPrefix.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        aFound << dPrefix.relativeFilePath(it.next());
    // The iterator gives no fixed order, so both lists are sorted before they are compared. The
    // comparison covers missing and surplus files alike, and a path that files() names twice fails
    // as well.
    aExpected.sort();
    aFound.sort();
    QCOMPARE(aFound, aExpected);
}

void TestInstall::pngIcon_data()
{
    QTest::addColumn<int>("size");
    for (int n : kIconSizes)
        QTest::newRow(qPrintable(QStringLiteral("%1 px").arg(n))) << n;
}

void TestInstall::pngIcon()
{
    QFETCH(int, size);
    // The namespace must be spelled out: within this class a plain pngIcon means the test slot,
    // which takes no size.
    const QImage img(inPrefix(desktoptree::pngIcon(size)));
    QVERIFY2(!img.isNull(), "not a picture");
    QCOMPARE(img.size(), QSize(size, size));
    QVERIFY(img.hasAlphaChannel());
    // An empty text means that the picture passes; otherwise the text becomes the failure message.
    const QString cDiff = emblemDifferences(img);
    QVERIFY2(cDiff.isEmpty(), qPrintable(cDiff));
}

void TestInstall::svgIconDrawsTheEmblem_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("at 64 px") << 64;
    QTest::newRow("at 256 px") << 256;
}

void TestInstall::svgIconDrawsTheEmblem()
{
    // The SVG is drawn by hand after the emblem; rendered by another program
    // it must show what the PNGs, drawn by the game, show.
    QFETCH(int, size);
    if (!hasTool(QStringLiteral("rsvg-convert")))
        QSKIP("librsvg's rsvg-convert is not installed (tools/setup.sh installs it)");
    const QString cSvg = inPrefix(QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(kAppId));
    // The size is part of the name, so the rows do not overwrite each other's picture.
    const QString cPng = dTmp.filePath(QStringLiteral("svg-%1.png").arg(size));
    // librsvg is what the desktops draw SVG icons with.
    const Outcome o = run(QStringLiteral("rsvg-convert"),
                          {QStringLiteral("--width"), QString::number(size), QStringLiteral("--height"),
                           QString::number(size), QStringLiteral("--output"), cPng, cSvg});
    QVERIFY2(o.nExit == 0, qPrintable(o.cOutput));
    const QImage img(cPng);
    // A picture that could not be loaded has size 0 x 0, so this catches missing or unreadable
    // output too.
    QCOMPARE(img.size(), QSize(size, size));
    const QString cDiff = emblemDifferences(img);
    QVERIFY2(cDiff.isEmpty(), qPrintable(cDiff));
}

void TestInstall::desktopEntry_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("program");
    QTest::newRow("kelvarin") << kAppId + QStringLiteral(".desktop") << QStringLiteral("kelvarin");
    QTest::newRow("kelvarin-1.2") << kAppId + QStringLiteral("12.desktop") << QStringLiteral("kelvarin-1.2");
}

void TestInstall::desktopEntry()
{
    QFETCH(QString, file);
    QFETCH(QString, program);
    const QString cFile = inPrefix(QStringLiteral("share/applications/") + file);
    // A key the entry lacks reads as an empty string, which fails the checks below.
    const QHash<QString, QString> h = readDesktopEntry(cFile);
    QCOMPARE(h.value(QStringLiteral("Type")), QStringLiteral("Application"));
    // Exec holds the bare program name without a folder, so the next check looks for that program
    // under games/.
    QCOMPARE(h.value(QStringLiteral("Exec")), program);
    QVERIFY(QFileInfo(inPrefix(QStringLiteral("games/") + program)).isExecutable());
    QCOMPARE(h.value(QStringLiteral("Icon")), kAppId);
    QCOMPARE(h.value(QStringLiteral("Terminal")), QStringLiteral("false"));
    // The list may end in a semicolon: "Game;BlocksGame;" gives two names once the empty part is
    // dropped. Whole names are compared, so BlocksGame alone does not count as Game.
    const QStringList aCategories = h.value(QStringLiteral("Categories")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QVERIFY2(aCategories.contains(QLatin1String("Game")) && aCategories.contains(QLatin1String("BlocksGame")),
             qPrintable(h.value(QStringLiteral("Categories"))));
    QVERIFY(!h.value(QStringLiteral("Name")).isEmpty());
    QVERIFY(!h.value(QStringLiteral("Comment")).isEmpty());

    // The checks above come first so that they can still fail a row where the validator is absent.
    if (!hasTool(QStringLiteral("desktop-file-validate")))
        QSKIP("desktop-file-validate is not installed (tools/setup.sh installs desktop-file-utils)");
    const Outcome o = run(QStringLiteral("desktop-file-validate"), {cFile});
    // The validator may print warnings and still exit with 0, so any output fails the row.
    QVERIFY2(o.nExit == 0 && o.cOutput.trimmed().isEmpty(), qPrintable(o.cOutput));
}

void TestInstall::metainfoIsValid()
{
    if (!hasTool(QStringLiteral("appstreamcli")))
        QSKIP("appstreamcli is not installed (tools/setup.sh installs appstream)");
    // --no-net keeps the result independent of a network connection, and --pedantic adds the
    // slightest remarks to the output.
    const Outcome o = run(QStringLiteral("appstreamcli"),
                          {QStringLiteral("validate"), QStringLiteral("--pedantic"), QStringLiteral("--no-net"),
                           inPrefix(QStringLiteral("share/metainfo/%1.metainfo.xml").arg(kAppId))});
    QVERIFY2(o.nExit == 0, qPrintable(o.cOutput));
    // Remarks read "P: <id>:<line>: <tag> ...". The one allowed is the hint
    // about capitals in the id, which its reverse-DNS form keeps.
    QStringList aRemarks;
    // The first \S+ takes the id and line, the group takes the tag: "W: app:7: some-tag" yields
    // some-tag and is kept as a remark. Lines of another form, such as a summary, are ignored.
    const QRegularExpression reRemark(QStringLiteral("^[EWIP]: \\S+ (\\S+)"));
    for (const QString& cLine : o.cOutput.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = reRemark.match(cLine);
        if (m.hasMatch() && m.captured(1) != QLatin1String("cid-contains-uppercase-letter"))
            aRemarks << cLine;
    }
    QVERIFY2(aRemarks.isEmpty(), qPrintable(o.cOutput));
}

void TestInstall::metainfoNamesInstalledFiles()
{
    // Software centres find the programs and the entries through the
    // metainfo; each name in it must be a file of the installation.
    QFile f(inPrefix(QStringLiteral("share/metainfo/%1.metainfo.xml").arg(kAppId)));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&f);
    QString cId, cProjectLicence, cMetadataLicence;
    QStringList aLaunchables, aBinaries, aReleases;
    while (!xml.atEnd()) {
        // readElementText moves on to the element's end tag, so the next readNext continues behind
        // it. Elements are matched by name at any depth, and if id or a licence occurs twice the
        // last one counts.
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("id"))
            cId = xml.readElementText();
        else if (xml.name() == QLatin1String("project_license"))
            cProjectLicence = xml.readElementText();
        else if (xml.name() == QLatin1String("metadata_license"))
            cMetadataLicence = xml.readElementText();
        else if (xml.name() == QLatin1String("launchable"))
            aLaunchables << xml.readElementText();
        else if (xml.name() == QLatin1String("binary"))
            aBinaries << xml.readElementText();
        else if (xml.name() == QLatin1String("release"))
            aReleases << xml.attributes().value(QLatin1String("version")).toString();
    }
    // The loop also ends at a parse error, so this tells a complete reading from a broken one. A
    // child element inside one of the texts read above is such an error.
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(cId, kAppId);
    // The game's licence, and the one that lets centres copy the metainfo.
    QCOMPARE(cProjectLicence, QStringLiteral("MIT"));
    QCOMPARE(cMetadataLicence, QStringLiteral("CC0-1.0"));
    // Order and number count here: a further launchable or a swapped pair fails.
    QCOMPARE(aLaunchables, QStringList({kAppId + QStringLiteral(".desktop"), kAppId + QStringLiteral("12.desktop")}));
    for (const QString& c : aLaunchables)
        QVERIFY2(QFileInfo(inPrefix(QStringLiteral("share/applications/") + c)).isFile(), qPrintable(c));
    QCOMPARE(aBinaries, QStringList({QStringLiteral("kelvarin"), QStringLiteral("kelvarin-1.2")}));
    for (const QString& c : aBinaries)
        QVERIFY2(QFileInfo(inPrefix(QStringLiteral("games/") + c)).isExecutable(), qPrintable(c));
    // Newest first: this build, then the earlier one.
    QCOMPARE(aReleases, QStringList({QStringLiteral(KQ_VERSION), QStringLiteral("1.2")}));
}

// Loading a QImage needs no GUI application, so the test runs without a display.
QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
