#pragma once

#include <QString>

// The two font families the language table names (Windows fonts; start-up substitutes a Debian font for both).
inline constexpr char FontFamilyYaHei[] = "Microsoft YaHei";
inline constexpr char FontFamilySegoeUi[] = "Segoe UI";

// What the language number chooses: start-up applies all of it, the system settings screen reloads the file.
struct LanguageSettings
{
    QString fontFamily;
    QString translationFile; // under the app dir
    QString inputType;       // of the on-screen input panel
};

// An unknown number takes language 0's font and file, but types English.
LanguageSettings languageSettings(int language);
