#pragma once

#include "TestAccess.h"

#include "datastore/HandedNumbers.h"
#include "platform/FileOps.h"

#include <QFile>

// While one lives, the record of the numbers handed out can keep nothing: it is gone since a start (as a damaged
// medium leaves it) and every write of it is refused, so whatever takes rows away cannot first keep their numbers.
class UnkeptNumbers
{
public:
    UnkeptNumbers()
    {
        QFile::remove(HandedNumbers::path());
        TestAccess::reset<HandedNumbers>();
        TestAccess::setFileOpsHook([record = HandedNumbers::path()](FileOps::Step step, const QString &path) {
            return step != FileOps::Step::Write || path != record;
        });
    }
    ~UnkeptNumbers() { TestAccess::setFileOpsHook({}); }
    UnkeptNumbers(const UnkeptNumbers &) = delete;
    UnkeptNumbers &operator=(const UnkeptNumbers &) = delete;
};
