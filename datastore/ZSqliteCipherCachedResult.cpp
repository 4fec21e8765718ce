/*
 * Keeps fetched rows in one flat array, so that a result which can only step forward can also be
 * read backwards and by row number. Moves within the cached rows only change at(); a move beyond
 * them calls gotoNext() of the derived class, which writes the next row into the slots it is
 * given. The derived class has to call init() with the column count before rows are stored. A
 * forward-only result reuses the slots of a single row instead.
 */
#include "ZSqliteCipherCachedResult.h"

#include <QtGlobal>

namespace {
// Rows reserved when a scrollable result set starts; the cache doubles (by at most 10000 slots a step) beyond it.
constexpr int InitialCacheRows = 128;
constexpr int MaxGrowthSlots = 10000;
} // namespace

class ZSqliteCipherCachedResultPrivate
{
public:
    void init(int count, bool fo)
    {
        Q_ASSERT(count > 0);
        cleanup();
        forwardOnly = fo;
        colCount = count;
        if (fo) {
            cache.resize(count);
            // The single row counts as filled from the start, so the range checks in data() and
            // isNull() let its columns through.
            rowCacheEnd = count;
        } else {
            cache.resize(qsizetype(InitialCacheRows) * count);
        }
    }

    void cleanup()
    {
        cache.clear();
        forwardOnly = false;
        atEnd = false;
        colCount = 0;
        rowCacheEnd = 0;
    }

    // The first slot of the next row to cache (always 0 for a forward-only result, which keeps one row).
    int nextIndex()
    {
        if (forwardOnly)
            return 0;
        const int index = rowCacheEnd;
        // With 3 columns the cache starts at 384 slots. Row 128 needs slots 384 to 386, so it
        // doubles to 768; from 12000 slots it grows to 22000 and not to 24000.
        while (index + colCount > cache.size())
            cache.resize(qMax(cache.size() + colCount,
                              qMin(cache.size() * 2, cache.size() + MaxGrowthSlots)));
        rowCacheEnd += colCount;
        return index;
    }

    // nextIndex() claims the slots before the row is known to exist, so a failed fetch has to give
    // them back.
    void revertLast()
    {
        if (!forwardOnly)
            rowCacheEnd -= colCount;
    }

    bool canSeek(int row) const
    {
        if (forwardOnly || row < 0)
            return false;
        return rowCacheEnd >= (row + 1) * colCount;
    }

    int cachedRows() const
    {
        Q_ASSERT(!forwardOnly && colCount > 0);
        return rowCacheEnd / colCount;
    }

    ZSqliteCipherCachedResult::ValueCache cache;
    int rowCacheEnd = 0; // one past the last filled slot
    int colCount = 0;
    bool forwardOnly = false;
    bool atEnd = false; // the back end has no more rows
};

ZSqliteCipherCachedResult::ZSqliteCipherCachedResult(const QSqlDriver *db)
    : QSqlResult(db)
    , d(std::make_unique<ZSqliteCipherCachedResultPrivate>())
{
}

ZSqliteCipherCachedResult::~ZSqliteCipherCachedResult() = default;

void ZSqliteCipherCachedResult::init(int colCount)
{
    d->init(colCount, isForwardOnly());
}

void ZSqliteCipherCachedResult::cleanup()
{
    setAt(QSql::BeforeFirstRow);
    setActive(false);
    d->cleanup();
}

void ZSqliteCipherCachedResult::clearValues()
{
    setAt(QSql::BeforeFirstRow);
    d->rowCacheEnd = 0;
    d->atEnd = false;
}

bool ZSqliteCipherCachedResult::fetch(int i)
{
    if (!isActive() || i < 0)
        return false;
    if (at() == i)
        return true;

    if (d->forwardOnly) {
        if (at() > i || at() == QSql::AfterLastRow)
            return false;
        // Rows before the wanted one are stepped over without copying their values.
        while (at() < i - 1) {
            if (!gotoNext(d->cache, -1))
                return false;
            setAt(at() + 1);
        }
        if (!gotoNext(d->cache, 0))
            return false;
        setAt(at() + 1);
        return true;
    }

    if (d->canSeek(i)) {
        setAt(i);
        return true;
    }
    if (d->rowCacheEnd > 0)
        setAt(d->cachedRows());
    // With rows 0 and 1 cached and row 4 wanted, at() starts at 2 and rises by one with each
    // cached row, so the loop ends at 5, when row 4 is in the cache.
    while (at() < i + 1) {
        if (!cacheNext()) {
            // From an empty cache at() starts one lower and the loop asks for a row beyond the
            // wanted one. When that row does not exist, the wanted one may still be cached.
            if (d->canSeek(i))
                break;
            return false;
        }
    }
    setAt(i);
    return true;
}

bool ZSqliteCipherCachedResult::fetchNext()
{
    if (d->canSeek(at() + 1)) {
        setAt(at() + 1);
        return true;
    }
    return cacheNext();
}

bool ZSqliteCipherCachedResult::fetchPrevious()
{
    return fetch(at() - 1);
}

bool ZSqliteCipherCachedResult::fetchFirst()
{
    if (d->forwardOnly && at() != QSql::BeforeFirstRow)
        return false;
    if (d->canSeek(0)) {
        setAt(0);
        return true;
    }
    return cacheNext();
}

bool ZSqliteCipherCachedResult::fetchLast()
{
    if (d->atEnd) {
        if (d->forwardOnly)
            return false;
        return fetch(d->cachedRows() - 1);
    }

    // Counted separately because at() no longer holds a row number once the end is reached:
    // starting before the first of three rows, last goes from -1 to 2.
    int last = at();
    while (fetchNext())
        ++last;
    if (d->forwardOnly && at() == QSql::AfterLastRow) {
        setAt(last);
        return true;
    }
    return fetch(last);
}

QVariant ZSqliteCipherCachedResult::data(int i)
{
    // Row 2, column 1 of a result with 3 columns is slot 2 * 3 + 1 = 7.
    const int index = d->forwardOnly ? i : at() * d->colCount + i;
    if (i < 0 || i >= d->colCount || at() < 0 || index >= d->rowCacheEnd)
        return QVariant();
    return d->cache.at(index);
}

bool ZSqliteCipherCachedResult::isNull(int i)
{
    const int index = d->forwardOnly ? i : at() * d->colCount + i;
    if (i < 0 || i >= d->colCount || at() < 0 || index >= d->rowCacheEnd)
        return true;
    return d->cache.at(index).isNull();
}

bool ZSqliteCipherCachedResult::cacheNext()
{
    if (d->atEnd)
        return false;

    // A forward-only result keeps the row it has until a new one replaces it, so that the last row stays
    // readable after fetchLast() has stepped past it.
    if (isForwardOnly() && d->cache.size() != d->colCount)
        d->cache.resize(d->colCount);

    if (!gotoNext(d->cache, d->nextIndex())) {
        d->revertLast();
        d->atEnd = true;
        return false;
    }
    setAt(at() + 1);
    return true;
}

int ZSqliteCipherCachedResult::colCount() const
{
    return d->colCount;
}

ZSqliteCipherCachedResult::ValueCache &ZSqliteCipherCachedResult::cache()
{
    return d->cache;
}

void ZSqliteCipherCachedResult::virtual_hook(int id, void *data)
{
    QSqlResult::virtual_hook(id, data);
}

void ZSqliteCipherCachedResult::detachFromResultSet()
{
    cleanup();
}

// Cached numbers were converted under the old policy, so they are dropped. The result is inactive
// afterwards, which means the policy has to be set before the query is executed.
void ZSqliteCipherCachedResult::setNumericalPrecisionPolicy(QSql::NumericalPrecisionPolicy policy)
{
    QSqlResult::setNumericalPrecisionPolicy(policy);
    cleanup();
}
