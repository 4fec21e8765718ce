#pragma once

#include <QString>
#include <QStringList>

// The printers' folder "<app>/print": the report bitmaps and the USB printer's working files.
namespace PrintFiles {

QString folder();                        // "<app>/print"
QString file(const QString &name);       // "<app>/print/<name>"

// Removes the regular files of the folder (links themselves, never what they point at); sub-folders stay. The
// printers run it when they are made, so bitmaps left by failed jobs do not pile up.
void purgeFolder();

// Deletes a job's bitmap after printing. The job list is command data, so only a regular file inside the print
// folder is removed; any other path is left in place with a debug line. True when the file is gone.
bool removeJobFile(const QString &path);

// Whether the file is a whole Windows bitmap: "BM", a header that makes sense, and at least as many bytes of pixel
// data after its offset as its width, height and depth (or, compressed, its image size) call for. The image
// readers print a bitmap cut short as far as it goes, which would pass a partial page for a printed report.
bool isWholeBitmap(const QString &path);

} // namespace PrintFiles
