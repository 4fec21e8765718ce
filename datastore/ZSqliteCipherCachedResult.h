#pragma once

#include <QList>
#include <QSqlResult>
#include <QVariant>

#include <memory>

class ZSqliteCipherCachedResultPrivate;

// A result that keeps the rows it has fetched, so that a back end which can only step forward still serves
// scrollable queries (seek, previous, first, last). A forward-only query keeps just the current row.
//
// A subclass supplies gotoNext(): it fills one row into the value cache, starting at the given slot. A slot of -1
// means the caller only wants to move past the row and needs none of its values.
class ZSqliteCipherCachedResult : public QSqlResult
{
public:
    using ValueCache = QList<QVariant>;

    ~ZSqliteCipherCachedResult() override;

protected:
    explicit ZSqliteCipherCachedResult(const QSqlDriver *db);

    // Sizes the cache for rows of colCount values; call it once the column count of a new result set is known.
    void init(int colCount);
    // Forgets every cached row and the column count and makes the result inactive.
    void cleanup();
    // Forgets the cached rows but keeps the column layout, ready for a new execution.
    void clearValues();

    virtual bool gotoNext(ValueCache &values, int index) = 0;

    QVariant data(int i) override;
    bool isNull(int i) override;
    bool fetch(int i) override;
    bool fetchNext() override;
    bool fetchPrevious() override;
    bool fetchFirst() override;
    bool fetchLast() override;

    int colCount() const;
    ValueCache &cache();

    void virtual_hook(int id, void *data) override;
    void detachFromResultSet() override;
    void setNumericalPrecisionPolicy(QSql::NumericalPrecisionPolicy policy) override;

private:
    bool cacheNext();

    std::unique_ptr<ZSqliteCipherCachedResultPrivate> d;
};
