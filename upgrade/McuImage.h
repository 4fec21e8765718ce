#pragma once

#include <QByteArray>
#include <QString>

// A controller firmware image as the controller takes it: 512-byte blocks, each named by its byte offset, and a
// verification over the whole image. No widgets: the firmware sender (upgrade/McuFirmwareSender.h) holds one image
// in memory for the length of an upgrade and builds every frame's parameters from that copy.
namespace McuImage {

constexpr int BlockSize = 512;
// The verification reads the four bytes from 8192 on, and carries the size in 16 bits.
constexpr int MinSize = 8196;
constexpr int MaxSize = 65535;

enum class Read { Ok, Unreadable, OutOfRange };

// Reads the whole image of a regular file into image. Unreadable when it is no regular file or cannot be read;
// OutOfRange when its size lies outside MinSize..MaxSize (a larger file is not read at all). image stays empty
// unless Ok.
Read read(const QString &path, QByteArray *image);

// The parameters of command 19: the controller number, the offset (bits 8-15, 0-7) and the 512 image bytes from
// the offset, 0xFF where the image ends before the block does.
QByteArray blockParams(quint8 mcu, const QByteArray &image, int offset);

// The parameters of command 20: the controller number, the image bytes at 8195, 8194, 8193 and 8192, the size
// (bits 8-15, 0-7) and the sum of all image bytes modulo 2^32, most significant byte first. The image must hold at
// least MinSize bytes.
QByteArray checkParams(quint8 mcu, const QByteArray &image);

// The sum of the bytes as unsigned values, modulo 2^32.
quint32 byteSum(const QByteArray &bytes);

} // namespace McuImage
