// The calibration history on both backends and the certificate made from it:
// what goes in comes out, newest first; two processes adding at once lose
// nothing; an old schema is upgraded with its records, a newer one left alone.
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>
#include <set>

#include "core/codepages.h"
#include "core/settings.h"
#include "records/operatorfields.h"
#include "records/recordedwrite.h"
#include "records/recordstore.h"
#include "records/writeoutcome.h"
#include "report/certificate.h"
#include "report/certificatefigures.h"
#include "report/certificatetexts.h"
#include "report/curveplot.h"
#include "support/ctlrunner.h"
#include "support/files.h"
#include "support/layoutimage.h"
#include "support/testdatabases.h"

using namespace qm;

namespace {

constexpr int kEach = 40; // records each process adds at once

// Points on the layout image's curve (0, 0), (1, 250), (2, 500) kg, full
// scale 500, 3 decimals: off the curve and one past its end.
CalibrationRecord Sample(const QString& serial, RecordKind kind, int minute) {
    CalibrationRecord r = NewRecord(
        kind, {QStringLiteral("Jana Nováková"), QStringLiteral("HBM Z4A 500 kg, cert. 1234/26")},
        QDateTime(QDate(2026, 12, 6), QTime(9, minute), Qt::UTC));
    r.device = QStringLiteral("QM-07R v2.1");
    r.serialNo = serial;
    r.block = kind == RecordKind::Constants ? -1 : 0x00;
    r.imageBefore = QByteArray("FSN\x01\x00", 5);
    r.imageAfter = testing::LayoutImage();
    r.backupPath = QStringLiteral("/data/QM-07R/backups/%1-00-20261206-093000.bin").arg(serial);
    // With the device's own indications, as found before the write.
    r.points = {{0.0001, 0.02, 0.004, 0.05, 0.001},
                {1.0004, 250, {}, 250.4, {}},
                {1.9996, 499.95, 0.011, 500.6, 0.002},
                {2.2, 550.3, 0, 551, 0}};
    if (kind == RecordKind::Verification) {
        r.block = -1;
        r.checks = 1;
        r.fullScale = 550.3;
        r.displayDigit = 0.01;
        r.tolerance = 0.1;
        r.referenceUncertainty = 0.02;
        r.verdict = QStringLiteral("fail");
    }
    r.nonLinearity = minute % 2 ? std::optional<double>(0.0421) : std::nullopt;
    r.bytesSent = minute % 2 ? std::optional<int>(37) : std::nullopt;
    r.result = minute % 3 ? 1 : -10005;
    r.resultText = minute % 3 ? QString() : QStringLiteral("byte 5 was echoed with another value");
    return r;
}

// Signal, reference, curve, deviation %, spread as the certificate prints them:
// the deviation from the points' best-fit line (as the window shows it) in % of
// the points' 550.3, not of the 500 left in the stored full scale. A spread
// above 5 digits (0.005) marks a point taken before the reading settled.
const QStringList kRows = {"0.000100 0.020 0.025 0.014 0.004", "1.000400 250.000 250.100 -0.023 –",
                           "1.999600 499.950 499.900 -0.016 0.011 *",
                           "2.200000 550.300 550.000 0.025 0.000"};

// The texts of a language file by number (both files decode as windows-1250).
QMap<int, QString> LanguageTexts(const QString& file) {
    QMap<int, QString> texts;
    for (const QByteArray& line : testing::FileBytes(QM_LANG_DIR + file).split('\n'))
        if (const int n = line.left(line.indexOf('=')).toInt(); n >= kFirstCertificateText)
            texts.insert(n, FromCodePage(line.mid(line.indexOf('=') + 1).trimmed(), 1250));
    return texts;
}

// The words of a PDF as pdftotext lays them out, blanks simplified.
QString PdfText(const QString& pdf) {
    QProcess text;
    text.start("pdftotext", {"-layout", pdf, "-"});
    text.waitForFinished(30000);
    return QString::fromUtf8(text.readAllStandardOutput()).simplified();
}

// The child process of concurrentProcessesLoseNothing.
int AddRecords(const QString& url, const QString& serial) {
    RecordStore store;
    if (!store.open(url).ok()) return 2;
    for (int i = 0; i < kEach; ++i) {
        CalibrationRecord r = Sample(serial, RecordKind::Calibration, i);
        r.result = kRecordDone;
        if (!store.add(r).ok()) return 1;
    }
    return 0;
}

} // namespace

class TestRecords : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // A fresh history on the backend the row names.
    QString freshUrl() { return testing::FreshDatabaseUrl(QTest::currentDataTag(), m_dir); }

  private slots:
    void init() { QM_SKIP_WITHOUT_SERVER(QString(QTest::currentDataTag())); }

    void recordsComeBackNewestFirst_data() { testing::AddBackendRows(); }
    void recordsComeBackNewestFirst() {
        RecordStore store;
        QCOMPARE(store.open(freshUrl()).text, QString());
        std::vector<CalibrationRecord> added;
        for (auto [serial, kind, minute] : {std::tuple{"A", RecordKind::Calibration, 1},
                                            {"B", RecordKind::Restore, 2},
                                            {"A", RecordKind::BlockWrite, 3},
                                            {"A", RecordKind::Constants, 4},
                                            {"A", RecordKind::Verification, 5}}) {
            added.push_back(Sample(serial, kind, minute));
            QCOMPARE(store.add(added.back()).text, QString());
            // Only the successful calibration takes a certificate number.
            QVERIFY(added.back().id > 0);
            QCOMPARE(added.back().certificateNo.startsWith("QM07-2026-" + store.historyId() + "-"),
                     kind == RecordKind::Calibration);
        }
        CalibrationRecord got;
        QVERIFY(store.get(added[1].id, got).ok());
        QCOMPARE(got, added[1]);
        std::vector<CalibrationRecord> all, ofA;
        QVERIFY(store.history(all).ok() && store.history(ofA, "A").ok());
        QCOMPARE(all.size(), 5u);
        QCOMPARE(all.front(), added[4]);
        QCOMPARE(ofA.size(), 4u);
        QCOMPARE(ofA.back(), added[0]);
        // The latest calibration of A is the calibration: neither the block write,
        // the constants write nor the verification is one.
        QVERIFY(store.latest("A", got).ok());
        QCOMPARE(got.id, added[0].id);
        QCOMPARE(store.latest("C", got).code, int(kDbNotFound));
        QCOMPARE(store.get(9999, got).code, int(kDbNotFound));
    }

    void concurrentProcessesLoseNothing_data() { testing::AddBackendRows(); }
    void concurrentProcessesLoseNothing() {
        const QString url = freshUrl();
        QProcess a, b;
        for (QProcess* p : {&a, &b})
            p->start(QCoreApplication::applicationFilePath(), {"--add", url, p == &a ? "A" : "B"});
        for (QProcess* p : {&a, &b})
            QVERIFY(p->waitForFinished(120000) && p->exitCode() == 0);
        RecordStore store;
        std::vector<CalibrationRecord> all;
        QVERIFY(store.open(url).ok() && store.history(all).ok());
        std::set<QString> certificates;
        for (const CalibrationRecord& r : all) {
            certificates.insert(r.certificateNo);
            QCOMPARE(r.points.size(), 4u);
        }
        QCOMPARE(certificates.size(), size_t(2 * kEach));
    }

    // A history of the first version (points as JSON in the row, the device
    // constants as block -1) is upgraded keeping every record and number; a
    // newer one is left alone.
    void schemaVersions_data() { testing::AddBackendRows(); }
    void schemaVersions() {
        const QString url = freshUrl();
        {
            RecordStore v1;
            QVERIFY(v1.open(url, 1).ok());
            QSqlQuery q(v1.database());
            QVERIFY2(q.exec("INSERT INTO calibrations (certificate_no, recorded_at, bench,"
                            " operator_name, reference_standard, device, serial_no, block,"
                            " backup_path, points, result, result_text) VALUES"
                            " ('QM07-2025-000001', '2025-03-01T10:00:00.000Z', 'b', 'Petr', 'r',"
                            " 'QM-07R', 'S1', 0, '/b.bin', '[[0,0,null],[1.5,300.25,0.5]]', 1, ''),"
                            " ('QM07-2025-000002', '2025-03-02T10:00:00.000Z', 'b', 'Petr', 'r',"
                            " 'QM-07R', '', -1, '', '[]', 1, '')"),
                     qPrintable(q.lastError().text()));
        }
        RecordStore store;
        QCOMPARE(store.open(url).text, QString());
        QCOMPARE(RecordStore().open(url).text, QString()); // upgraded once, not again
        std::vector<CalibrationRecord> all;
        QVERIFY(store.history(all).ok());
        QCOMPARE(all.size(), 2u);
        QCOMPARE(all[0].kind, RecordKind::Constants);
        QCOMPARE(all[1].certificateNo, QString("QM07-2025-000001"));
        const std::vector<CalibrationPoint> points{{0, 0, std::nullopt, std::nullopt, std::nullopt},
                                                   {1.5, 300.25, 0.5, std::nullopt, std::nullopt}};
        QCOMPARE(all[1].points, points);
        QCOMPARE(all[1].bytesSent, std::nullopt); // not counted then
        CalibrationRecord next = Sample("S1", RecordKind::Calibration, 5);
        QVERIFY(store.add(next).ok());
        QVERIFY(QRegularExpression("^[0-9A-Z]{6}$").match(store.historyId()).hasMatch());
        QCOMPARE(next.certificateNo, "QM07-2026-" + store.historyId() + "-000003");
        // Another history (a second bench, the local fallback) numbers apart.
        RecordStore other;
        CalibrationRecord elsewhere = next;
        QVERIFY(other.open(freshUrl()).ok() && other.add(elsewhere).ok());
        QVERIFY(elsewhere.certificateNo.endsWith("-000001") &&
                other.historyId() != store.historyId());

        QVERIFY(QSqlQuery(store.database()).exec("UPDATE schema_version SET version = 99"));
        RecordStore newer;
        const DatabaseStatus s = newer.open(url);
        QCOMPARE(s.code, int(kDbTooNew));
        QVERIFY(s.text.contains("version 99") && !newer.isOpen());
    }

    // A write is recorded in two steps: started before its first byte (no
    // certificate, no calibration yet), then its outcome once. A connection
    // gone read-only is replaced for the outcome; a history that takes no
    // row (a full disk, a file without rights) refuses the start.
    void writeInTwoSteps_data() { testing::AddBackendRows(); }
    void writeInTwoSteps() {
        const QString readOnly = QTest::currentDataTag() == QString("sqlite")
                                     ? "PRAGMA query_only = 1"
                                     : "SET SESSION default_transaction_read_only = on";
        RecordStore store;
        QVERIFY(store.open(freshUrl()).ok());
        CalibrationRecord rec = Sample("S1", RecordKind::Calibration, 1), got;
        QCOMPARE(store.begin(rec).text, QString());
        QVERIFY(store.get(rec.id, got).ok());
        QCOMPARE(got.result, kRecordStarted);
        QVERIFY(got.certificateNo.isEmpty() && got.imageAfter.isEmpty());
        QCOMPARE(store.latest("S1", got).code, int(kDbNotFound));

        QVERIFY(QSqlQuery(store.database()).exec(readOnly));
        QCOMPARE(store.finish(rec).text, QString());
        QVERIFY(store.get(rec.id, got).ok() && store.latest("S1", got).ok());
        QCOMPARE(got, rec);
        QVERIFY(!rec.certificateNo.isEmpty());
        QCOMPARE(store.finish(rec).code, int(kDbNotFound)); // never finished twice

        CalibrationRecord refused = Sample("S2", RecordKind::BlockWrite, 2), unsent = refused;
        QVERIFY(store.begin(unsent).ok() && store.discard(unsent.id).ok());
        QCOMPARE(testing::RefuseWrites(store.database(), "INSERT"), QString());
        QVERIFY(!store.begin(refused).ok());
        std::vector<CalibrationRecord> all;
        QVERIFY(store.history(all).ok());
        QCOMPARE(all.size(), 1u);
    }

    // A write's record, as both front ends make it: the local file only when
    // the front end agrees (never offered in place of itself); an outcome
    // stored there says where it was started; a calibration's points take the
    // curve's spreads.
    void recordingAWrite() {
        qputenv("XDG_DATA_HOME", m_dir.filePath("data").toUtf8());
        std::vector<HistoryStep> asked;
        const auto answer = [&asked](bool agree) -> LocalFallback {
            return [&asked, agree](HistoryStep step, const QString&, const DatabaseStatus&) {
                asked.push_back(step);
                return agree;
            };
        };
        RecordStore store;
        QCOMPARE(OpenWriteHistory(store, "mysql://lab@db/qm07", {}).code, int(kDbBadUrl));
        QVERIFY(OpenWriteHistory(store, "mysql://lab@db/qm07", answer(true)).ok());
        QCOMPARE(store.url(), LocalDatabaseUrl());

        const QString url = testing::FreshDatabaseUrl("sqlite", m_dir);
        QVERIFY(OpenWriteHistory(store, url, answer(true)).ok());
        const QString startedIn = store.url();
        CalibrationRecord rec = Sample("S1", RecordKind::Calibration, 2), got;
        QVERIFY(BeginWriteRecord(store, rec, {}).ok());
        const qint64 started = rec.id;
        SaveReport report;
        report.readBack = ReadBack::Agrees;
        report.imageAfter = rec.imageAfter;
        const CurveFacts facts{{{0.5, 12.5, 0.01}, {}, {0.25, {}, {}}}, 0.07};
        QCOMPARE(testing::RefuseWrites(store.database(), "UPDATE"), QString());
        QVERIFY(!RecordBlockWrite(store, rec, report, facts, answer(false)).ok());
        QVERIFY(store.url() != LocalDatabaseUrl());
        QVERIFY(RecordBlockWrite(store, rec, report, facts, answer(true)).ok());
        QCOMPARE(store.url(), LocalDatabaseUrl());
        QVERIFY(store.get(rec.id, got).ok());
        QCOMPARE(
            got.resultText,
            QString("written and read back (started as #%1 in %2)").arg(started).arg(startedIn));
        QCOMPARE(got.points.at(0).spread, 0.5);
        QCOMPARE(got.points.at(0).indicated, 12.5);
        QCOMPARE(got.points.at(0).indicatedSd, 0.01);
        QVERIFY(!got.points.at(1).spread);
        QCOMPARE(got.points.at(2).spread, 0.25);
        QCOMPARE(got.nonLinearity, 0.07);

        QCOMPARE(testing::RefuseWrites(store.database(), "INSERT"), QString());
        CalibrationRecord next = Sample("S2", RecordKind::BlockWrite, 3);
        QVERIFY(!BeginWriteRecord(store, next, answer(true)).ok());
        QCOMPARE(asked, (std::vector{HistoryStep::Open, HistoryStep::Finish, HistoryStep::Finish}));
    }

    // A shared history read back: rows of a kind a newer program wrote are
    // left out and named; the rest come a page at a time, ties in time
    // included, each once; reading waits for no other bench's write.
    void readingTheHistory_data() { testing::AddBackendRows(); }
    void readingTheHistory() {
        const QString url = freshUrl();
        RecordStore store;
        QVERIFY(store.open(url).ok());
        QSqlQuery q(store.database());
        QVERIFY2(q.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                        "450) INSERT INTO calibrations (kind, recorded_at, bench, operator_name,"
                        " reference_standard, device, serial_no, block, backup_path, result,"
                        " result_text) SELECT CASE WHEN i = 7 THEN 'inspection' ELSE 'write' "
                        "END, '2026-12-0' || CAST(1 + i % 3 AS TEXT) || 'T10:00:00.000Z', 'b',"
                        " 'o', 'r', 'd', 'S', 0, '', 1, '' FROM n"),
                 qPrintable(q.lastError().text()));
        std::vector<CalibrationRecord> all;
        std::vector<qint64> skipped;
        QVERIFY(store.history(all, {}, &skipped).ok());
        QCOMPARE(skipped, std::vector<qint64>{7});
        QCOMPARE(all.size(), 449u);
        for (size_t i = 1; i < all.size(); ++i)
            QVERIFY(std::pair(all[i - 1].timeUtc, all[i - 1].id) >
                    std::pair(all[i].timeUtc, all[i].id));
        CalibrationRecord got;
        QCOMPARE(store.get(7, got).code, int(kDbNotFound));
        if (QTest::currentDataTag() != QString("sqlite")) return;
        QVERIFY(QSqlQuery(store.database()).exec("BEGIN IMMEDIATE")); // another bench writes
        RecordStore reader;
        QCOMPARE(reader.open(url).text, QString());
        QVERIFY(reader.history(all).ok());
    }

    void urls_data() {
        QTest::addColumn<QString>("url");
        // driver|database|host|port|user|password|options, or "" for refused
        QTest::addColumn<QString>("expected");
        for (auto [url, expected] :
             {std::pair{"postgresql://lab:secret@db.lab:5433/qm07",
                        "QPSQL|qm07|db.lab|5433|lab|secret|connect_timeout=5"},
              {"postgresql://lab:p%40ss%3A1@db/qm07",
               "QPSQL|qm07|db|-1|lab|p@ss:1|connect_timeout=5"},
              {"postgres://qm07@/hist?host=/run/postgresql&sslmode=verify-full",
               "QPSQL|hist|/run/postgresql|-1|qm07||sslmode=verify-full,connect_timeout=5"},
              {"postgresql://lab@db/qm07?connect_timeout=20",
               "QPSQL|qm07|db|-1|lab||connect_timeout=20"},
              {"sqlite:///var/lib/qm/c.sqlite", "QSQLITE|/var/lib/qm/c.sqlite||-1|||"},
              {"postgresql://lab@db.lab/", ""},
              {"postgresql://lab@db/qm07?sslmode=require%20dbname=x", ""},
              {"postgresql://lab@db/qm07?nosuch=1", ""},
              {"sqlite:///var/lib/qm/c.sqlite?mode=ro", ""},
              {"sqlite:///", ""},
              {"mysql://lab@db/qm07", ""}})
            QTest::newRow(url) << QString(url) << QString(expected);
    }
    void urls() {
        QFETCH(QString, url);
        QFETCH(QString, expected);
        DatabaseTarget t;
        QString error;
        QCOMPARE(ParseDatabaseUrl(url, t, &error), !expected.isEmpty());
        QVERIFY(expected.isEmpty() ? error.contains(url)
                                   : !t.url.contains("secret") && !t.url.contains("p%40"));
        if (!expected.isEmpty())
            QCOMPARE(QStringList({t.driver, t.databaseName, t.host, QString::number(t.port), t.user,
                                  t.password, t.options.join(',')})
                         .join('|'),
                     expected);
    }

    // The environment wins over the settings, which win over the local file.
    void configuredUrl() {
        MemorySettingsStore settings;
        qunsetenv(kDatabaseEnv);
        QCOMPARE(ConfiguredDatabaseUrl(settings), LocalDatabaseUrl());
        settings.setValue("Database", "Url", "postgresql://a@b/c");
        QCOMPARE(ConfiguredDatabaseUrl(settings), QString("postgresql://a@b/c"));
        qputenv(kDatabaseEnv, "postgresql://x@y/z");
        QCOMPARE(ConfiguredDatabaseUrl(settings), QString("postgresql://x@y/z"));
    }

    // The certificate's plot as the screen's: value across, signal upwards. A
    // point low in value and midway in signal stands left of the middle.
    void certificatePlotAxes() {
        CertificateFigures f;
        f.rows = {{0, 0, {}, {}, {}}, {1, 100, {}, {}, {}}, {2, 1000, {}, {}, {}}};
        QImage image(1000, 800, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        DrawCurvePlot(painter, QRectF(0, 0, 1000, 800), f, "value", "signal");
        painter.end();
        const auto ringNear = [&image](int x, int y) {
            for (int dy = -60; dy <= 60; ++dy)
                for (int dx = -60; dx <= 60; ++dx)
                    if (image.pixelColor(x + dx, y + dy).red() > 150 &&
                        image.pixelColor(x + dx, y + dy).blue() < 80)
                        return true;
            return false;
        };
        // Ranges (-250, 1250) and (-0.5, 2.5): the point at 23% across, half way up.
        QVERIFY(ringNear(280, 390));
        QVERIFY(!ringNear(530, 590)); // where signal across would put it
    }

    // Without a stored image there is no curve value; the deviations come from
    // the points alone.
    void figuresWithoutStoredImage() {
        CalibrationRecord bare = Sample("S", RecordKind::Calibration, 1);
        bare.imageAfter.clear();
        const CertificateFigures b = FiguresOf(bare);
        QVERIFY(!b.storedDecoded && !b.rows[0].curveValue);
        QCOMPARE(PercentText(b.rows.back().deviation.value_or(0)), "0.025");
        QCOMPARE(b.fullScale, 550.3);
    }

    // en.lang numbers the certificate's texts as the built-in English does,
    // and the Czech file has every text.
    void languageFilesHoldEveryText() {
        const QMap<int, QString> en = LanguageTexts("/en.lang"), cs = LanguageTexts("/qm07r.lang");
        const CertificateTexts builtIn;
        const CertificateTexts read = CertificateTextsFrom([&](int n) { return en.value(n); });
        QCOMPARE(QStringList({read.title, read.deviation, read.done, read.asFound, read.record}),
                 QStringList({builtIn.title, builtIn.deviation, builtIn.done, builtIn.asFound,
                              builtIn.record}));
        QCOMPARE(cs.keys(), en.keys());
    }

    // A Czech certificate with both tables: no header is cut to fit its column;
    // the remark on an unsettled point is in Czech too. A blank operator and
    // standard are said to be missing, also on the signature line, and so is a
    // standard's uncertainty of 0.
    void czechCertificate() {
        const QMap<int, QString> cs = LanguageTexts("/qm07r.lang");
        const CertificateTexts t = CertificateTextsFrom([&](int n) { return cs.value(n); });
        CalibrationRecord rec = Sample("S", RecordKind::Calibration, 1);
        CalibrationRecord check = Sample("S", RecordKind::Verification, 2);
        rec.operatorName = " ";
        rec.referenceStandard.clear();
        check.referenceUncertainty = 0; // the setting's default: none typed
        const QString pdf = m_dir.filePath("cs.pdf");
        QString error;
        QVERIFY2(WriteCertificate(rec, t, pdf, &error, &check), qPrintable(error));
        const QString page = PdfText(pdf);
        for (const QString& expected :
             QStringList{t.unsettled.arg("0.005 kg"), "Kalibroval neuvedeno", "Etalon neuvedeno",
                         "Kalibroval: neuvedeno", "[%] neuvedeno"})
            QVERIFY2(page.contains(expected), qPrintable(expected + " not in: " + page));
        QVERIFY(!page.contains("()"));
        const QStringList words = page.split(u' ');
        for (const QString& header : {t.signal, t.reference, t.curveValue, t.deviation, t.spread,
                                      t.indicated, t.error, t.errorFS, t.expanded})
            for (const QString& word : header.split(u' '))
                QVERIFY2(words.contains(word), qPrintable(word + " not in: " + words.join(' ')));
    }

    // qm07ctl history and certificate, the PDF read back with pdftotext.
    void historyAndCertificate_data() { testing::AddBackendRows(); }
    void historyAndCertificate() {
        const QString url = freshUrl();
        // Newer than the calibration: one that failed, a block write, a text
        // with control characters from another bench, a row of a newer kind.
        CalibrationRecord rec = Sample("AC04WSK7", RecordKind::Calibration, 1),
                          older = Sample("AC04WSK7", RecordKind::Calibration, 0),
                          failed = Sample("AC04WSK7", RecordKind::Calibration, 3),
                          write = Sample("AC04WSK7", RecordKind::BlockWrite, 4),
                          check = Sample("AC04WSK7", RecordKind::Verification, 2);
        write.operatorName = QString::fromLatin1("Eve\x1b]0;x\x07\r");
        {
            RecordStore store;
            QVERIFY(store.open(url).ok());
            for (CalibrationRecord* r : {&rec, &older, &failed, &write}) {
                QVERIFY(store.add(*r).ok());
                check.checks = rec.id;
            }
            QVERIFY(store.add(check).ok());
            QVERIFY(QSqlQuery(store.database())
                        .exec("UPDATE calibrations SET kind = 'inspection' WHERE id = " +
                              QString::number(older.id)));
        }
        qputenv(kDatabaseEnv, url.toLocal8Bit());
        const auto ctl = [&](const QStringList& args) {
            return testing::RunCtl(args, m_dir.path(), QString());
        };
        const QJsonArray all =
            QJsonDocument::fromJson(ctl({"history", "--serial", "AC04WSK7", "--json"}).out).array();
        QCOMPARE(all.size(), 4);
        QCOMPARE(all[3]["id"].toInteger(), rec.id);
        QVERIFY(all[3]["points"][1]["spread"].isNull());
        QCOMPARE(all[2]["kind"].toString(), "verification");
        QCOMPARE(all[2]["points"][3]["indicated"].toDouble(), 551.0);
        const testing::CtlRun plain = ctl({"history"});
        QCOMPARE(plain.exitCode, 0);
        QVERIFY2(plain.out.contains("Eve\\x1b]0;x\\x07\\x0d  ") &&
                     plain.err.contains("1 record(s)") &&
                     plain.err.contains("#" + QByteArray::number(older.id)),
                 plain.out + plain.err);
        QProcess full;
        full.setProcessEnvironment(testing::CtlEnvironment(m_dir.path(), QString()));
        full.setStandardOutputFile("/dev/full");
        full.start(QM07CTL_PATH, {"history"});
        QVERIFY(full.waitForFinished(30000));
        QCOMPARE(full.exitCode(), 2);

        const QString pdf = m_dir.filePath(QTest::currentDataTag() + QString(".pdf"));
        const testing::CtlRun cert = ctl({"certificate", "--serial", "AC04WSK7", "-o", pdf});
        QVERIFY2(cert.exitCode == 0, cert.err.constData());
        const QString page = PdfText(pdf);
        // As found and as left: 551 shown at 550.3 is 0.7 off, 0.127 % FS, beyond
        // the 0.1 % tolerance.
        const QStringList asFound{"As found", "550.300 551.000 0.700 0.127"};
        const QString remark = "* Captured with a spread above 5 display digits (0.005 kg)";
        const QStringList asLeft{"As left", "Verdict fail", "Approved by", "0.020"};
        for (const QString& expected :
             kRows + asFound + asLeft +
                 QStringList{remark, "cert. 1234/26, U (k = 2) = 0.020 %", "AC04WSK7",
                             rec.certificateNo, "Load cell 500 kg", "Nováková", "0.042"})
            QVERIFY2(page.contains(expected), qPrintable(expected + " not in: " + page));
        // A picture of the first page beside the test program, for a reader to look at.
        const QString png = QCoreApplication::applicationDirPath() + "/certificate-page1";
        QProcess picture;
        picture.start("pdftoppm",
                      {"-png", "-r", "60", "-f", "1", "-l", "1", "-singlefile", pdf, png});
        QVERIFY(picture.waitForFinished(30000) && picture.exitCode() == 0);
        QVERIFY(testing::FileBytes(png + ".png").startsWith("\x89PNG"));
        const testing::CtlRun alone =
            ctl({"certificate", "--id", QString::number(check.id), "-o", pdf});
        QVERIFY2(alone.exitCode == 0, alone.err.constData());
        const QString report = PdfText(pdf);
        for (const QString& expected :
             asFound.mid(1) + QStringList{"report Record No.", "Verdict fail", "Approved by"})
            QVERIFY2(report.contains(expected), qPrintable(expected + " not in: " + report));
        QVERIFY(!report.contains("written and read back") && !report.contains("As left"));
        // In the language of a file; one that is not there is bad input.
        QCOMPARE(ctl({"certificate", "--serial", "AC04WSK7", "--language",
                      QM_LANG_DIR "/qm07r.lang", "-o", pdf})
                     .exitCode,
                 0);
        QVERIFY(PdfText(pdf).contains("Kalibrační list"));
        QCOMPARE(ctl({"certificate", "--id", "1", "--language", "cz", "-o", pdf}).exitCode, 2);
        QCOMPARE(ctl({"certificate", "--serial", "NOSUCH", "-o", pdf}).exitCode, 9);
        QCOMPARE(ctl({"certificate", "--id", QString::number(failed.id), "-o", pdf}).exitCode, 9);
        QCOMPARE(ctl({"certificate", "--id", "1", "--serial", "S", "-o", pdf}).exitCode, 2);
    }
};

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv); // the certificate's plot draws text
    if (argc == 4 && QByteArray(argv[1]) == "--add")
        return AddRecords(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    TestRecords t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_records.moc"
