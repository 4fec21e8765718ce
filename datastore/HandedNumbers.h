#pragma once

#include <QDate>
#include <QMap>
#include <QString>

#include <functional>
#include <sys/types.h>

class TestAccess;

// The numbers of each day that the instrument has handed out as keys of its results (SampleInfoAccess::addModel),
// kept where a restart finds them: a result's key goes to the lab server with the result, whether or not the row
// could be stored, and the server keeps what it is sent by that key. A number once handed out is never handed out
// again for another result, so no result sent later takes the place of one sent before. The database cannot be
// what remembers it: a row refused by a full medium is in no file, and a history delete, a clear, an import or a
// restore from a backup takes rows away whose keys the server still holds.
//
// For each day the record holds the largest number handed out (the numbers go up within a day: a row never takes one
// at or below this mark). The file
// ("config/handed_numbers" of the app dir) has a fixed size and is made once, while there is room (prepare(), at
// start-up and at every reopen of the database); a number is written into it in place and flushed before the
// store goes on, so it is kept on a medium that is full by then. Each day has two copies of its entry in different
// blocks, the newer one written over the older, so a write torn by a power cut leaves the previous mark whole. The
// file keeps Days days; a new day beyond them takes the place of an empty entry, then of one that no longer checks,
// then of the earliest day's, but only of a day before today and before the new day itself: never today's or a later
// day's entry, whatever the clock shows. The clock can come back to such a day (a year typed wrong, a board clock that
// lost its time, each set right again), and its entry alone may prove numbers whose rows are gone; a number of another
// day that finds no other entry is not kept (handOut() false), and a door that finds none for today or a later day is
// refused (keepHeld() false). What this process handed out it remembers besides, whether or not the file took it.
//
// A number reaches a row, and so the lab server, only once the file holds it on storage (handOut() true): what could
// not be kept where a restart finds it is never used as if it were, since after a restart an import, a clear, a
// restore or a delete could take the row away that alone still held it, and the number would be handed out again.
// Only a flush that succeeded proves a mark on storage: a mark is kept once a write of it and a flush after it (of the
// descriptor that wrote, and of the folder where the file was made anew) succeeded in this process, or the file held
// it when this process read it. After a write or a flush of an entry that failed, the file still reads back what was
// written (the kernel keeps its copy of a write-back the medium refused), so that read proves nothing: until a write
// and a flush of the entry succeed again, every keep of it writes and flushes, the retry included, and a keep that
// cannot is refused.
//
// What takes rows away (an import that replaces the database, a clear, a delete) first has the file keep the largest
// number of each day those rows hold, and today's mark as it reads (keepHeld()): each of those entries is written and
// flushed, with one flush, even where the file reads the mark already, since those bytes may be only what the kernel
// kept of an earlier process's write whose flush failed, and a read cannot tell them from a mark on storage. Where
// that cannot be done, nothing is taken away. So the rows on the instrument when the door was used prove their
// numbers whatever damage of the file the program can read comes after (an entry lost, the file missing, emptied, cut
// short, a copy damaged), and whatever the page cache held of a flush that failed before. Beyond reach are the
// numbers of rows taken away before such a damage, and of days further back than the file keeps. A restore from a
// backup replaces only a database that fails the open's test (DbManage), as one that is no readable database does,
// which proves no number; rows whose read failed (an I/O error) prove nothing of their numbers, and a door that
// cannot read them takes nothing away.
//
// A read of the file that fails (an error, or fewer bytes than the file holds) is never taken for an empty record:
// it is said in the debug log, nothing is written over the file until a read succeeds, and the day's numbers are
// not known meanwhile (last() is -1); each use tries the read again. A file that is missing (a new instrument)
// is an empty record, and so is a name the record is never kept under (a folder, a symbolic link); nothing can be
// kept there, so no number is handed out to a row until a file of the record's own stands at the name. An entry
// whose two copies both fail their checks is said in the debug log at every read, and what it held of its day is
// lost: last() gives what the file holds besides, and the day's mark is known lost (*lost) as long as the entry
// stays, which no later write of the same day takes the place of.
class HandedNumbers
{
public:
    static constexpr int Days = 512;

    // The file, under the app dir.
    static QString path();
    // The largest number of the date ("yyyyMMdd") handed out, by this process or before; 0 when none; -1 when the
    // file cannot be read. *lost (when given) tells whether an entry of the date fails its checks in both copies:
    // the numbers it held are not known, whatever the rest of the file holds.
    static int last(const QString &date, bool *lost = nullptr);
    // Records that the date's numbers up to this one were handed out. True once the file holds it on storage; false
    // when it could not be kept so, the file unread, no file of the record's own at its name, or no entry the date
    // may take included: then the number goes to no row (this process still never hands it out again).
    static bool handOut(const QString &date, int number);
    // Keeps each date's ("yyyyMMdd") number as handed out, as handOut() does, but as the largest number rows about to
    // be taken away hold rather than one handed out now, and today's mark (the clock's day) as last() reads it: every
    // one of those days' entries is written, with the larger of its mark and the number, and flushed once, even where
    // the file reads it already. Days before earliestDay() are left out. Where the days and those the file holds are
    // more than it keeps, the days before today give way, the earliest first; where today and the days after it alone
    // are (a clock set back past the rows of so many days), nothing is written, since each of those marks may be all
    // that proves its day's numbers once the clock comes back to it, and the debug log says why. True once the flush
    // succeeded; false when a write or the flush failed, the file cannot be read, or the days after today do not fit:
    // then the rows must stay.
    static bool keepHeld(const QMap<QString, int> &marks);
    // The earliest day whose mark keepHeld() keeps now: Days - 1 days before the clock's date. An earlier day would
    // take the place of a later one's entry.
    static QDate earliestDay();
    // Makes the file where it is missing, or not whole, with what it held. False when it could not be made, or
    // could not be read (then it is left as it is).
    static bool prepare();

private:
    friend class TestAccess;
    static void forget(); // as a new process starts: nothing read, nothing remembered
    // What reads the file in place of pread (a test fails a read with it); an empty function brings pread back.
    using Reader = std::function<ssize_t(int fd, void *buffer, size_t bytes, off_t offset)>;
    static void setReader(Reader reader);
};
