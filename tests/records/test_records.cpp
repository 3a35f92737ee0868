// The calibration history on both backends: what goes in comes out, newest
// first; two processes adding at once lose nothing; an old schema is upgraded
// with its records; a newer one is left alone.
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>
#include <set>

#include "core/settings.h"
#include "records/operatorfields.h"
#include "records/recordstore.h"
#include "support/testdatabases.h"

using namespace qm;

namespace {

CalibrationRecord Sample(const QString& serial, RecordKind kind, int minute) {
    CalibrationRecord r = NewRecord(
        kind, {QStringLiteral("Jana Nováková"), QStringLiteral("HBM Z4A 500 kg, cert. 1234/26")},
        QDateTime(QDate(2026, 12, 6), QTime(8, minute), Qt::UTC));
    r.device = QStringLiteral("QM-07R v2.1");
    r.serialNo = serial;
    r.block = kind == RecordKind::Constants ? -1 : 0x00;
    r.imageBefore = QByteArray("FSN\x01\x00", 5);
    r.imageAfter = QByteArray(184, '\x81');
    r.backupPath = QStringLiteral("/data/QM-07R/backups/%1-00-20261206-080000.bin").arg(serial);
    r.points = {{0, 0, std::nullopt}, {1.000123456789, 250.5, 0.0125}, {-2.5, -600.25, 0}};
    r.nonLinearity = minute % 2 ? std::optional<double>(0.031) : std::nullopt;
    r.result = minute % 3 ? 1 : -10005;
    r.resultText = minute % 3 ? QString() : QStringLiteral("byte 5 was echoed with another value");
    return r;
}

// The child process of concurrentProcessesLoseNothing: adds count records.
int AddRecords(const QString& url, int count, const QString& serial) {
    RecordStore store;
    if (!store.open(url).ok()) return 2;
    for (int i = 0; i < count; ++i) {
        CalibrationRecord r = Sample(serial, RecordKind::BlockWrite, i % 60);
        if (!store.add(r).ok()) return 1;
    }
    return 0;
}

} // namespace

class TestRecords : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    QString freshUrl() {
        QFETCH(QString, backend);
        return testing::FreshDatabaseUrl(backend, m_dir);
    }

  private slots:
    void recordsComeBackNewestFirst_data() { testing::AddBackendRows(); }
    void recordsComeBackNewestFirst() {
        QFETCH(QString, backend);
        QM_SKIP_WITHOUT_SERVER(backend);
        RecordStore store;
        QCOMPARE(store.open(freshUrl()).text, QString());
        std::vector<CalibrationRecord> added;
        for (auto [serial, kind, minute] : {std::tuple{"A", RecordKind::Calibration, 1},
                                            {"B", RecordKind::Restore, 2},
                                            {"A", RecordKind::BlockWrite, 3},
                                            {"A", RecordKind::Constants, 4}}) {
            added.push_back(Sample(serial, kind, minute));
            QCOMPARE(store.add(added.back()).text, QString());
            QVERIFY(added.back().id > 0);
            QVERIFY(added.back().certificateNo.startsWith("QM07-2026-"));
        }
        CalibrationRecord got;
        QVERIFY(store.get(added[1].id, got).ok());
        QCOMPARE(got, added[1]);

        std::vector<CalibrationRecord> all, ofA;
        QVERIFY(store.history(all).ok());
        QVERIFY(store.history(ofA, "A").ok());
        QCOMPARE(all.size(), 4u);
        QCOMPARE(ofA.size(), 3u);
        QCOMPARE(all.front(), added[3]);
        QCOMPARE(ofA.back(), added[0]);
        std::set<QString> certificates;
        for (const CalibrationRecord& r : all)
            certificates.insert(r.certificateNo);
        QCOMPARE(certificates.size(), 4u);

        // The latest calibration of A is the block write; the constants write is no calibration.
        QVERIFY(store.latest("A", got).ok());
        QCOMPARE(got.id, added[2].id);
        QCOMPARE(store.latest("C", got).code, int(kDbNotFound));
        QCOMPARE(store.get(9999, got).code, int(kDbNotFound));
    }

    void concurrentProcessesLoseNothing_data() { testing::AddBackendRows(); }
    void concurrentProcessesLoseNothing() {
        QFETCH(QString, backend);
        QM_SKIP_WITHOUT_SERVER(backend);
        const QString url = freshUrl();
        constexpr int kEach = 40;
        QProcess a, b;
        for (QProcess* p : {&a, &b})
            p->start(QCoreApplication::applicationFilePath(),
                     {"--add", url, QString::number(kEach), p == &a ? "A" : "B"});
        for (QProcess* p : {&a, &b}) {
            QVERIFY(p->waitForFinished(120000));
            QCOMPARE(p->exitCode(), 0);
        }
        RecordStore store;
        QVERIFY(store.open(url).ok());
        std::vector<CalibrationRecord> all;
        QVERIFY(store.history(all).ok());
        QCOMPARE(all.size(), size_t(2 * kEach));
        std::set<QString> certificates;
        for (const CalibrationRecord& r : all) {
            certificates.insert(r.certificateNo);
            QCOMPARE(r.points.size(), 3u);
        }
        QCOMPARE(certificates.size(), size_t(2 * kEach));
    }

    // A history of the first version: points as JSON in the row, the device
    // constants as block -1. The upgrade keeps every record and number.
    void upgradeFromVersion1KeepsRecords_data() { testing::AddBackendRows(); }
    void upgradeFromVersion1KeepsRecords() {
        QFETCH(QString, backend);
        QM_SKIP_WITHOUT_SERVER(backend);
        const QString url = freshUrl();
        {
            RecordStore v1;
            QVERIFY(v1.open(url, 1).ok());
            QSqlQuery q(v1.database());
            const QString insert = QStringLiteral(
                "INSERT INTO calibrations (certificate_no, recorded_at, bench, operator_name,"
                " reference_standard, device, serial_no, block, image_before, backup_path,"
                " image_after, points, result, result_text) VALUES"
                " ('QM07-2025-000001', '2025-03-01T10:00:00.000Z', 'bench1', 'Petr', 'ref', "
                "'QM-07R',"
                " 'S1', 0, NULL, '/b.bin', NULL, '[[0,0,null],[1.5,300.25,0.5]]', 1, ''),"
                " ('QM07-2025-000002', '2025-03-02T10:00:00.000Z', 'bench1', 'Petr', 'ref', "
                "'QM-07R',"
                " '', -1, NULL, '', NULL, '[]', 1, '')");
            QVERIFY2(q.exec(insert), qPrintable(q.lastError().text()));
        }
        RecordStore store;
        QCOMPARE(store.open(url).text, QString());
        QSqlQuery version(store.database());
        QVERIFY(version.exec("SELECT version FROM schema_version") && version.next());
        QCOMPARE(version.value(0).toInt(), kSchemaVersion);

        std::vector<CalibrationRecord> all;
        QVERIFY(store.history(all).ok());
        QCOMPARE(all.size(), 2u);
        QCOMPARE(all[0].kind, RecordKind::Constants);
        const CalibrationRecord& old = all[1];
        QCOMPARE(old.kind, RecordKind::Calibration);
        QCOMPARE(old.certificateNo, QString("QM07-2025-000001"));
        QCOMPARE(old.timeUtc, QDateTime(QDate(2025, 3, 1), QTime(10, 0), Qt::UTC));
        const std::vector<CalibrationPoint> points{{0, 0, std::nullopt}, {1.5, 300.25, 0.5}};
        QCOMPARE(old.points, points);
        QCOMPARE(old.nonLinearity, std::nullopt);

        // The upgraded history takes new records with the next number.
        CalibrationRecord next = Sample("S1", RecordKind::Calibration, 5);
        QVERIFY(store.add(next).ok());
        QCOMPARE(next.certificateNo, QString("QM07-2026-000003"));
    }

    void newerSchemaIsLeftAlone_data() { testing::AddBackendRows(); }
    void newerSchemaIsLeftAlone() {
        QFETCH(QString, backend);
        QM_SKIP_WITHOUT_SERVER(backend);
        const QString url = freshUrl();
        {
            RecordStore store;
            QVERIFY(store.open(url).ok());
            QVERIFY(QSqlQuery(store.database()).exec("UPDATE schema_version SET version = 3"));
        }
        RecordStore store;
        const DatabaseStatus s = store.open(url);
        QCOMPARE(s.code, int(kDbTooNew));
        QVERIFY(s.text.contains("version 3"));
        QVERIFY(!store.isOpen());
    }

    void urls_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected"); // driver|database|host|port|user, or "" for refused
        auto row = [](const char* name, const char* url, const char* expected) {
            QTest::newRow(name) << QString(url) << QString(expected);
        };
        row("server", "postgresql://lab:secret@db.lab:5433/qm07", "QPSQL|qm07|db.lab|5433|lab");
        row("socket", "postgres://qm07@/hist?host=/run/postgresql",
            "QPSQL|hist|/run/postgresql|-1|qm07");
        row("sqlite url", "sqlite:///var/lib/qm/c.sqlite", "QSQLITE|/var/lib/qm/c.sqlite||-1|");
        row("plain path", "/tmp/c.sqlite", "QSQLITE|/tmp/c.sqlite||-1|");
        row("no database", "postgresql://lab@db.lab/", "");
        row("no file", "sqlite:///", "");
        row("other scheme", "mysql://lab@db/qm07", "");
        row("relative", "calibrations.sqlite", "");
    }
    void urls() {
        QFETCH(QString, url);
        QFETCH(QString, expected);
        DatabaseTarget t;
        QString error;
        const bool ok = ParseDatabaseUrl(url, t, &error);
        QCOMPARE(ok, !expected.isEmpty());
        if (!ok) {
            QVERIFY(error.contains(url));
            return;
        }
        QCOMPARE(QStringList({t.driver, t.databaseName, t.host, QString::number(t.port), t.user})
                     .join('|'),
                 expected);
        QVERIFY(!t.url.contains("secret"));
    }

    // The environment wins over the settings, which win over the local file.
    void configuredUrl() {
        MemorySettingsStore settings;
        const QByteArray saved = qgetenv(kDatabaseEnv);
        qunsetenv(kDatabaseEnv);
        QVERIFY(ConfiguredDatabaseUrl(settings).endsWith("/QM-07R/calibrations.sqlite"));
        settings.setValue("Database", "Url", "postgresql://a@b/c");
        QCOMPARE(ConfiguredDatabaseUrl(settings), QString("postgresql://a@b/c"));
        qputenv(kDatabaseEnv, "postgresql://x@y/z");
        QCOMPARE(ConfiguredDatabaseUrl(settings), QString("postgresql://x@y/z"));
        qputenv(kDatabaseEnv, saved);
    }
};

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc == 5 && QByteArray(argv[1]) == "--add")
        return AddRecords(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt(),
                          QString::fromLocal8Bit(argv[4]));
    TestRecords t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_records.moc"
