#pragma once

#include <QString>

// A database file from outside the instrument (the one a USB stick brings) turned into one of the program's own.
//
// Such a file is encrypted under the device key, but anyone with one instrument's export can write it, and a
// database file carries SQL of its own: triggers that run on every insert, views and generated columns that run on
// every read, expression indexes that run on every write. None of that may reach the live database. So the file is
// only read, on a connection that runs none of it (triggers and views off, defensive, the schema untrusted, query
// only), its schema is refused unless it holds nothing but the instrument's tables with exactly the columns the
// program makes (and plain indexes of theirs), and its rows are copied value by value into a new file made with
// the program's own schema. The new file is what may replace the live database; the foreign file is never opened
// by anything else.
namespace DatabaseImport {

// The longest any one step on the foreign file may take (its schema read, a row): past it the import is refused.
// A file of the instrument's own tables takes a few milliseconds a step, its largest row included.
constexpr qint64 StepBoundMs = 5000;

// Reads the file at foreign under key and writes target, a new file under the same key, with the sample table and
// the operation-log table made from the program's own schema and every row of the foreign file's tables of those
// names. Refused (false, with the reason in *why, and no target left) when the file cannot be read under the key,
// its schema holds anything else, the sample table has no row, a table holds more rows than the instrument can
// come to hold of it (SampleInfoAccess::ModelMax results and SampleInfoAccess::OtherRowsMax rows that are no
// results; LogInfoAccess::MaxRows log rows; counted as the rows are copied), a value is not of the shape the
// instrument writes into its column (SampleInfoAccess::columnShape, LogInfoAccess::columnShape: no text wider, a
// key no longer, an isDone that is a channel 0, 1 or 2), a log row is not of the form the instrument writes as a
// whole (LogInfoAccess::isOwnForm: the key its own Date followed by a counter 0001 to 9999, Date and Time in their
// forms), a step takes over its time, or target would grow past maxBytes. So every file the instrument's own export
// can produce is taken, and no row taken costs a later store or reader more than the instrument's own rows do. Both
// files are in the app dir; target must not exist.
bool rebuild(const QString &foreign, const QString &target, const QString &key, qint64 maxBytes, QString *why);

} // namespace DatabaseImport
