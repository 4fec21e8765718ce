#pragma once

#include <QMetaType>
#include <QPointer>

class SampleInfoAccess;

// What a screen lends to a dialog it opens. The dialog works on the screen's own object, never on a copy; the
// pointer empties itself should the screen's object go while the dialog is open.

// The history screen's access object: the query dialogs set their filter on it.
struct SampleAccessRef
{
    QPointer<SampleInfoAccess> access;
};
Q_DECLARE_METATYPE(SampleAccessRef)
