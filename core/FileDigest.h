#pragma once

#include <QString>

// Digests of whole files, read in blocks so that a file of any size costs one block of memory.
namespace FileDigest {

// The file's SHA-1 as 40 lowercase hexadecimal digits (as sha1sum prints it); empty when the file cannot be opened
// or a read fails.
QString sha1Hex(const QString &path);

} // namespace FileDigest
