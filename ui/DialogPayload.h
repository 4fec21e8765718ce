#pragma once

#include <QMetaType>
#include <QPointer>

class SampleInfoAccess;
class SampleInfoModel;

// What a screen lends to a dialog it opens. The dialog works on the screen's own object, never on a copy; the
// pointer empties itself should the screen's object go while the dialog is open.

// The history screen's access object: the query dialogs set their filter on it.
struct SampleAccessRef
{
    QPointer<SampleInfoAccess> access;
};
Q_DECLARE_METATYPE(SampleAccessRef)

// One well of the measurement screen: its FAM record, which the sample editor edits in place, and the well's index
// 0 to 7 (0 to 3 the first row, 4 to 7 the second).
struct SampleRecordRef
{
    QPointer<SampleInfoModel> record;
    int location = 0;
};
Q_DECLARE_METATYPE(SampleRecordRef)
