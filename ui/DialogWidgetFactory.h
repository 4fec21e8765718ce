#pragma once

#include "IDialogWidget.h"

#include <QHash>
#include <QObject>
#include <functional>

// Turns a dialog number into a new dialog object. As with the screens, the dialog classes are entered in a
// process-wide table by explicit registration calls at start-up; a later entry for a number replaces the earlier one.
class DialogWidgetFactory : public QObject
{
    Q_OBJECT
public:
    // Makes a new dialog object without a parent; the caller owns it.
    using Creator = std::function<IDialogWidget *()>;

    explicit DialogWidgetFactory(QObject *parent = nullptr);

    // A new dialog object for the number; null (and a debug line) for a number without an entry.
    IDialogWidget *getDialogWidget(IDialogWidget::DialogType type);

    // Enters or replaces the entry of a dialog number. Numbers that are not dialog numbers are refused.
    static bool registerDialog(IDialogWidget::DialogType type, Creator creator);
    template <class Dialog>
    static bool registerDialog(IDialogWidget::DialogType type)
    {
        return registerDialog(type, [] { return static_cast<IDialogWidget *>(new Dialog(nullptr)); });
    }

    static bool isRegistered(int type);

private:
    friend class TestAccess;
    // Function-local so that registering never depends on the order in which static objects are made.
    static QHash<int, Creator> &table();
};
