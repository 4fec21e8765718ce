/*
 * Adds application-wide Qt font substitutions, which Qt consults only when a requested family is
 * missing.
 */
#include "ReportFonts.h"

#include <QFont>
#include <QString>

void substituteReportFonts()
{
    const QString cjk = QStringLiteral("WenQuanYi Micro Hei");
    QFont::insertSubstitution(QStringLiteral("Microsoft YaHei"), cjk);
    QFont::insertSubstitution(QStringLiteral("mini"), cjk);
}
