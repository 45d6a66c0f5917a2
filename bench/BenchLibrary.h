#pragma once

#include "platform/TDModule.h"

#include <QDate>
#include <QString>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <functional>
#include <vector>

namespace vek::bench {

constexpr int kRows = 1000000;
constexpr int kSmallRows = 1000;
constexpr int kScreen = 40;
constexpr int kFirstRows = 128; // what the record set reads before the worker's keys
constexpr int kPageRows = 64;   // and a page after that
inline const char *const kBig = "big";
inline const char *const kSmall = "small";

// The benchmark library: a catalog, a million-row table and a thousand-row copy of its
// start, with footers flagged in the dictionary; kept between runs at VEK_BENCH_LIBRARY.
struct Library {
    QTemporaryDir dir;
    QString path;
    TDModule db;
    sqlite3 *raw = nullptr; // the same file through the bare C API, read-only
};
Library *OpenLibrary();
void CloseLibrary(Library *lib);

// The rows of "big", the same on every run and engine.
void ForEachRow(const std::function<void(int id, const QString &name, const QString &cls, double score, const QDate &born)> &row);

// The statements the grid runs on "big", as the floor runs them.
QString FirstRowsSql(const QString &orderBy);
QString KeysSql(const QString &orderBy);

void FloorFirstRows(const QString &sql, int rows);
std::vector<sqlite3_int64> FloorKeys(const QString &sql);
void FloorTree();
void FloorFooters();
// Runs sql on the bare connection and reads every column of every row; the row count.
long FloorRows(const QString &sql);

// Rows from .. from+count-1 (positions in keys) read a page at a time by key range.
void FloorRowsByKey(const std::vector<sqlite3_int64> &keys, int from, int count);

} // namespace vek::bench
