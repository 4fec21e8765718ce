#pragma once

#include <QLineEdit>
#include <QString>

// A field's length limit that works on the user's edits (textEdited): an edit that leaves more than max
// characters loses the character before the cursor, the one just typed. In Qt 6 that backspace is itself reported
// as an edit; trimming guards against it, so a candidate of several characters that overshoots keeps all but its
// last one instead of being cut back to max.
inline void trimTypedOvershoot(QLineEdit *field, const QString &text, int max, bool &trimming)
{
    if (trimming || text.size() <= max)
        return;
    trimming = true;
    field->backspace();
    trimming = false;
}
