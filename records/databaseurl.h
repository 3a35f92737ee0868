#pragma once
// Where the calibration history lives: a URL from the environment or the
// settings, else an SQLite file in the data folder.
#include <QString>
#include <QStringList>

namespace qm {

class SettingsStore;

inline constexpr const char* kDatabaseEnv = "QM07_DATABASE";

// A database as Qt SQL opens it.
struct DatabaseTarget {
    QString driver; // "QSQLITE" or "QPSQL"
    QString databaseName;
    QString host; // a host name or a socket folder
    int port = -1;
    QString user;
    QString password;
    QStringList options; // the server's connection options, key=value
    QString url;         // as configured, for messages (without the password)
};

// postgresql://user[:password]@host[:port]/db, postgresql://user@/db?host=/socket/dir,
// postgres:// alike, sqlite:///path/file.sqlite; a plain absolute path is an SQLite file.
// The server's other parameters (?sslmode=verify-full&...) go to its driver; one
// it does not take, or any on an SQLite file, is refused with a one-line reason.
bool ParseDatabaseUrl(const QString& url, DatabaseTarget& target, QString* error);

// DefaultDataFolder()/calibrations.sqlite; empty when there is no data folder.
QString DefaultDatabaseFile();

// The URL in force: QM07_DATABASE, else settings "Database"/"Url", else the
// default SQLite file (as a sqlite:// URL).
QString ConfiguredDatabaseUrl(const SettingsStore& settings);

// The local file as a URL, for recording there when the configured server is away.
QString LocalDatabaseUrl();

} // namespace qm
