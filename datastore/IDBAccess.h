#pragma once

#include <QObject>
#include <QString>

// Base of the table-access classes. Before a class creates its table it asks isCreate(): a table whose stored
// columns (names, declared types, their number and order) are not exactly those of the class's field list is
// dropped with its rows, since the rest of the system, and the readers the file is handed to, rely on that exact
// layout. Rows are not migrated.
//
// Field list: the text between the parentheses of the class's CREATE TABLE statement, definitions separated by
// "," without blanks, each a name, one blank and the declared type; the key column followed by
// " PRIMARY KEY NOT NULL". Constraints are not compared.
//
// Table names are constants of the calling class; they are written into the statements as identifiers, so a
// name that is not a plain identifier is refused. Every check runs under the process-wide database lock, on the
// calling thread's connection.
class IDBAccess : public QObject
{
    Q_OBJECT
public:
    // The shape a column's values take from the instrument's own paths, which a row from outside (an import, a
    // download) must have as well. Text: a text (or NULL) of at most maxBytes bytes of UTF-8. Number: an integer,
    // a real, NULL, or the text of a number that is none ("nan", "inf", "-inf": at most maxBytes). Byte: an integer
    // within what a one-byte field holds, or NULL. Channel: a detection channel as a run or the lab server writes
    // it, 0 (no result), 1 (FAM) or 2 (HEX), or NULL.
    struct ColumnShape
    {
        enum Kind { Text, Number, Byte, Channel };
        Kind kind;
        int maxBytes;
    };

    explicit IDBAccess(QObject *parent = nullptr);
    ~IDBAccess() override = default;

    // Creates the class's table when needed; the base has none.
    virtual void createTable();
    // True when the caller is to create the table now: it is missing, or it differed and has just been dropped.
    // Only what was read decides: where the schema or the table's columns cannot be read (a read the operating
    // system refused, a lock), nothing is created and nothing is dropped.
    virtual bool isCreate(QString tableName, QString fieldList);
    // True when the stored table's columns were read and differ from the field list.
    virtual bool compareField(QString tableName, QString fieldList);

protected:
    static bool isPlainIdentifier(const QString &name);

private:
    enum class Columns { Same, Differ, Unread };
    // The stored table's columns against the field list; Unread when they could not be read whole.
    static Columns storedColumns(const QString &tableName, QString fieldList);
};
