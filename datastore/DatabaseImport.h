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

// The most rows the instrument's own runs store under the numbers of one day (the day's date and three digits), and so
// the most of today's numbers a file may spend: more leaves today's runs less room than the instrument's own export
// ever does, since nothing but runs brings rows under today's numbers (a download takes none of them). Weighed from
// the shortest run the instrument allows (instrument/MachineControl, every ramp taken as instant and the lid as hot
// already): the DNA program of 40 cycles (the run modes are 40, 45 and 400 cycles, and a run stores its rows at its
// fortieth reading, never before). To its first reading, the first cycle's holds of 195 s and 40 s and the read
// pass's settling of 5 s; then 39 cycles of holds of 15 s and 35 s and the settling of 5 s each: 2,385 s from the start
// to the rows. The engine ends 2 s after the last reading and its stop holds 5 s more, which the next start waits
// for: two runs store their rows at least 2,392 s apart. A day of 25 hours (the end of summer time) has room for 38
// such moments (37 a day of 24 hours), 16 rows each (8 wells, FAM and HEX): 608.
//
// A file's rows of today, and of every past day the record of the numbers handed out keeps
// (HandedNumbers::earliestDay() on: the clock can be set back onto any of them, and the day's runs then number after
// what it spent), are weighed by what every later door does with them, not by their count: a door that takes rows away
// (a clear, the next import, a delete) keeps the largest number of each such day they hold as handed out
// (HandedNumbers), and with it every number below, so a row spends every number of its day up to its own. What the day
// has spent counts as well: the numbers up to the last one handed out that day, which its runs took and past which they
// skipped the rows of earlier files, and the largest number of the day the live rows hold, which the import's own door
// keeps before the file takes their place (the live rows may be all that proves it). A row at or below that costs
// nothing; a row above it may hold no number past 608. So a file that takes any of a day's numbers leaves the runs of
// that day after it at least the other 391 (24 runs), however its numbers are spread and however many files, runs and
// doors come before or after it: one row at 999 refuses the file, while the instrument's own export comes back while
// the live file still holds its rows (or a door kept their numbers), and so does another instrument's export of a day
// (numbered from 001, no further than its runs reach in a day). Where the record of the numbers handed out cannot be
// read, or the day's entry in it is lost (both its copies fail their checks), or the live rows cannot be read, what the
// day has spent is not known, and a file with any row of that day is refused, a file with none taken (where the door
// can keep the live rows' numbers: an unread record cannot, unless the live file holds none); once the record reads
// again such a file is weighed as ever, while a lost entry stays lost for its day. Rows of days further back than the
// record keeps are not weighed.
constexpr int ShortestRunSeconds = 2392;
constexpr int LongestDaySeconds = 25 * 3600;
constexpr int RunRows = 16;
constexpr int RunsADayMax = LongestDaySeconds / ShortestRunSeconds + 1;
constexpr int DayRunRowsMax = RunsADayMax * RunRows;
static_assert(DayRunRowsMax == 608);

// The most log lines of today a file may hold. Nothing writes the operation log by itself: a line is written when
// someone confirms a changed setting (the screen's question answered as it is left), and one or two at each start of
// the program. A line every 18 s around the clock, through a day of 25 hours, is 5,000 lines, far more than a day of
// the instrument's own use comes to; that is the room today keeps of its 9,999 counters, and the rest is what a file
// may hold of it. So the instrument's own export made today comes back (unless today held imported lines besides, or
// was used at that pace), and the lines of the rest of the day find their counters.
constexpr int LogLineSeconds = 18;
constexpr int DayLogLinesRoom = LongestDaySeconds / LogLineSeconds;
constexpr int DayLogLinesMax = 9999 - DayLogLinesRoom;
static_assert(DayLogLinesRoom == 5000 && DayLogLinesMax == 4999);

// Reads the file at foreign under key and writes target, a new file under the same key, with the sample table and
// the operation-log table made from the program's own schema and every row of the foreign file's tables of those
// names. Refused (false, with the reason in *why, and no target left) when the file cannot be read under the key,
// its schema holds anything else, the sample table has no row, a table holds more rows than the instrument can
// come to hold of it (SampleInfoAccess::ModelMax results and SampleInfoAccess::OtherRowsMax rows that are no
// results; LogInfoAccess::MaxRows log rows; counted as the rows are copied), a value is not of the shape the
// instrument writes into its column (SampleInfoAccess::columnShape, LogInfoAccess::columnShape: no text wider, a
// key no longer, an isDone that is a channel 0, 1 or 2), a log row is not of the form the instrument writes as a
// whole (LogInfoAccess::isOwnForm: the key its own Date followed by a counter 0001 to 9999, Date and Time in their
// forms), a step takes over its time, or target would grow past maxBytes. Refused as well when a row is numbered in a
// day after the instrument's date (the clock's, at the import): a sample row under the instrument's own key form
// whose key spells such a day, or a log row of such a Date; and when the file leaves today, or a past day the record
// of the numbers handed out keeps, no room for the instrument's own: a sample row under such a day's own keys above
// what the day has spent (its last number handed out, and the live rows' largest of it) whose number is past
// DayRunRowsMax, any such row while the record cannot be read or holds the day's entry lost or the live rows cannot be
// read, or more than DayLogLinesMax log rows of today (the log numbers its lines by the table alone, which the file
// replaces). So every file the instrument's own export can produce is taken (unless its clock was set back past rows
// it had stored, a day of it holds rows an import or a download brought besides its own and the live file and the
// record no longer hold them, or a day's numbers are not known), and no row taken costs a later store or reader more
// than the instrument's own rows do. Both files are in the app dir; target must not exist.
bool rebuild(const QString &foreign, const QString &target, const QString &key, qint64 maxBytes, QString *why);

} // namespace DatabaseImport
