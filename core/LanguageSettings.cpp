/*
 * Turns a language number into font, translation file path and input type by indexing a fixed
 * table, with a fallback for numbers outside it.
 */
#include "LanguageSettings.h"

#include "platform/Paths.h"

#include <iterator>

LanguageSettings languageSettings(int language)
{
    struct Row
    {
        const char *family;
        const char *file;
        const char *inputType;
    };
    // A row's position is its language number, so a new language goes at the end; 3 picks
    // lan/Ostlin_zh_jt.qm and types chinese.
    static const Row rows[] = {
        {FontFamilyYaHei, "lan/Ostlin_zh.qm", "zhuyin"},      {FontFamilySegoeUi, "lan/Ostlin_en.qm", "english"},
        {FontFamilySegoeUi, "lan/Ostlin_sp.qm", "english"},   {FontFamilyYaHei, "lan/Ostlin_zh_jt.qm", "chinese"},
        {FontFamilySegoeUi, "lan/Ostlin_por.qm", "english"},  {FontFamilySegoeUi, "lan/Ostlin_jp.qm", "english"},
    };
    const bool known = language >= 0 && language < int(std::size(rows));
    const Row &row = rows[known ? language : 0];
    LanguageSettings s;
    s.fontFamily = QLatin1String(row.family);
    s.translationFile = Paths::app(QLatin1String(row.file));
    // Only language 0 itself types zhuyin; an unknown number reads Traditional Chinese but types English.
    s.inputType = known ? QLatin1String(row.inputType) : QStringLiteral("english");
    return s;
}
