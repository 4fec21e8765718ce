#pragma once

// The report page and the screens' charts name two Windows font families, "Microsoft YaHei" and "mini"; both
// are mapped to Debian's "WenQuanYi Micro Hei", which has the Chinese glyphs their texts need. Without the
// mapping both fall back to a Latin-only font. Start-up calls it, and so does every test that draws.
void substituteReportFonts();
